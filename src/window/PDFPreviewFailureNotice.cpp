/*
 * Tells the user that the PDF preview failed and offers another attempt. The notice keeps no state
 * of its own: the generator's failure text and the window's preview switch decide together whether
 * it shows, and a change of either runs refresh().
 */
#include "window/PDFPreviewFailureNotice.h"

#include "style/StyleKit.h"
#include "window/PreviewPDFGenerator.h"
#include "window/WindowState.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

PDFPreviewFailureNotice::PDFPreviewFailureNotice(PreviewPDFGenerator &generator, WindowState &state,
                                                 QWidget *parent)
    : QWidget(parent)
    , m_generator(generator)
    , m_state(state)
    , m_message(new QLabel(this))
    , m_tryAgain(new QPushButton(tr("Try Again"), this))
{
    setObjectName(QStringLiteral("pdfPreviewFailureNotice"));
    // A plain child widget does not fill its background by itself; without this the Window colour
    // below would have no effect.
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, StyleKit::styleSurfaceHigh());
    colours.setColor(QPalette::WindowText, StyleKit::styleTextPrimary());
    setPalette(colours);

    // The engine's description of what went wrong is outside text.
    m_message->setTextFormat(Qt::PlainText);
    m_message->setWordWrap(true);
    m_tryAgain->setObjectName(QStringLiteral("pdfPreviewTryAgainButton"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(10, 4, 10, 4);
    row->addWidget(m_message, 1);
    row->addWidget(m_tryAgain);

    // The click does not hide the notice; it goes once the generator reports an empty failure.
    connect(m_tryAgain, &QPushButton::clicked, &m_generator, &PreviewPDFGenerator::generatePreviewPDF);
    connect(&m_generator, &PreviewPDFGenerator::failureChanged, this, &PDFPreviewFailureNotice::refresh);
    connect(&m_state, &WindowState::showPDFPreviewChanged, this, &PDFPreviewFailureNotice::refresh);
    refresh();
}

void PDFPreviewFailureNotice::refresh()
{
    const QString &failure = m_generator.failure();
    // An empty failure leaves the old text in place, unseen because the notice is hidden just
    // below.
    if (!failure.isEmpty())
        m_message->setText(tr("The PDF preview could not be made: %1").arg(failure));
    setVisible(m_state.showPDFPreview() && !failure.isEmpty());
}
