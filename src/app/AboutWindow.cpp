#include "app/AboutWindow.h"

#include "app/StyleKit.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

AboutWindow::AboutWindow(std::function<void()> onClose, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , m_onClose(std::move(onClose))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowTitle(tr("About tallowPress"));
    setFixedSize(width, height);

    auto *close = new QPushButton(QStringLiteral("✕"), this);
    close->setObjectName(QStringLiteral("aboutClose"));
    close->setToolTip(tr("Close"));
    close->setFlat(true);
    close->setFixedSize(28, 28);
    close->move(width - 16 - close->width(), 16);
    connect(close, &QPushButton::clicked, this, &AboutWindow::closeAbout);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(40, 60, 40, 40);
    layout->setSpacing(12);
    layout->addStretch(1);
    const auto addLine = [this, layout](const QString &text, const QFont &font, const QColor &colour) {
        auto *label = new QLabel(text, this);
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignCenter);
        label->setFont(font);
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, colour);
        label->setPalette(palette);
        layout->addWidget(label);
    };
    addLine(QStringLiteral("tallowPress"), StyleKit::styleFont(32, QFont::Bold), StyleKit::styleTextPrimary());
    addLine(tr("Version %1").arg(QCoreApplication::applicationVersion()), StyleKit::styleFontBody(),
            StyleKit::styleTextSecondary());
    layout->addSpacing(24);
    addLine(QStringLiteral("tallowPress contributors"), StyleKit::styleFontSmall(), StyleKit::styleTextSecondary());
    layout->addStretch(2);

    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void AboutWindow::closeAbout()
{
    if (m_onClose)
        m_onClose();
    close();
}

void AboutWindow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
    painter.fillPath(shape, StyleKit::styleSurface());
    painter.setPen(StyleKit::styleBorder());
    painter.drawPath(shape);
}

void AboutWindow::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    m_dragging = true;
    m_dragOffset = event->globalPosition().toPoint() - frameGeometry().topLeft();
}

void AboutWindow::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragging || !(event->buttons() & Qt::LeftButton))
        return QWidget::mouseMoveEvent(event);
    move(event->globalPosition().toPoint() - m_dragOffset);
}
