/*
 * Stacks a header, a separator line, a switchable content area and a progress strip into one
 * column. Most model signals end in one full refresh, which works out the content afresh, turns
 * the stack to the matching notice or to the page list, and hands the list its thumbnails. The
 * layout choice takes a detour: a click on the toggle only writes the defaults, and the defaults'
 * change signal then updates the icon and the list. The build methods create the widgets that the
 * refresh methods use without null checks, so all the building comes first.
 */
#include "export_dialog/ExportPreviewPane.h"

#include "export_dialog/ExportPageList.h"
#include "export_dialog/PDFPreviewViewModel.h"
#include "platform/Icons.h"
#include "platform/UserDefaults.h"
#include "style/Spinner.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QColor paneBackground(0x10, 0x14, 0x1a);
const QColor secondaryText(0xc4, 0xc6, 0xd0);

// A `pointSize` of 0 keeps the label's inherited size, which the notice titles rely on; 9.5, for
// instance, replaces it.
QLabel *text(const QString &content, qreal pointSize, bool bold, const QColor &colour, QWidget *parent)
{
    auto *label = new QLabel(content, parent);
    QFont font = label->font();
    if (pointSize > 0)
        font.setPointSizeF(pointSize);
    if (bold)
        font.setWeight(QFont::DemiBold);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

QLabel *symbol(const QString &name, int size, const QColor &colour, QWidget *parent)
{
    auto *label = new QLabel(parent);
    // Drawn for the parent's pixel ratio so that the symbol stays sharp on a scaled display. The
    // parent must not be null.
    label->setPixmap(Icons::pixmap(name, size, colour, parent->devicePixelRatioF()));
    label->setAlignment(Qt::AlignCenter);
    return label;
}

} // namespace

ExportPreviewPane::ExportPreviewPane(PDFPreviewViewModel &model, UserDefaults &defaults, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_defaults(defaults)
{
    setObjectName(QStringLiteral("previewPane"));
    // A plain child widget does not fill itself with its palette's Window colour unless this is
    // set, so the background colour below depends on it.
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, paneBackground);
    setPalette(palette);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildHeader());
    auto *line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    QPalette linePalette = line->palette();
    linePalette.setColor(QPalette::WindowText, QColor(0x45, 0x47, 0x4b));
    line->setPalette(linePalette);
    column->addWidget(line);

    m_stack = new QStackedWidget(this);
    // The stack order must match the order of the Content enumerators, because refresh() uses the
    // enumerator's value as the index: continuousPage is 0, generating 1, error 2, empty 3, and
    // the list, added last, is 4 for pages. A new enumerator needs its widget at the same
    // position.
    for (Content content : {Content::continuousPage, Content::generating, Content::error, Content::empty})
        m_stack->addWidget(buildNotice(content));
    m_list = new ExportPageList(m_stack);
    m_stack->addWidget(m_list);
    // The stretch of 1 gives the content area the spare height; the header and the strip keep
    // their own.
    column->addWidget(m_stack, 1);
    column->addWidget(buildProgressStrip());

    connect(m_list, &ExportPageList::pageClicked, this, &ExportPreviewPane::pageClicked);
    connect(&m_model, &PDFPreviewViewModel::settingsChanged, this, &ExportPreviewPane::refresh);
    connect(&m_model, &PDFPreviewViewModel::thumbnailsChanged, this, &ExportPreviewPane::refresh);
    // A new page count does not choose the content again; refreshPages() works with the m_content
    // of the last full refresh.
    connect(&m_model, &PDFPreviewViewModel::pageCountChanged, this, &ExportPreviewPane::refreshPages);
    connect(&m_model, &PDFPreviewViewModel::isGeneratingChanged, this, &ExportPreviewPane::refresh);
    connect(&m_model, &PDFPreviewViewModel::errorMessageChanged, this, &ExportPreviewPane::refresh);
    // Progress moves the bar alone, so the page list is not set again at each step.
    connect(&m_model, &PDFPreviewViewModel::generationProgressChanged, this, [this] {
        m_progress->setValue(qRound(m_model.generationProgress() * 1000));
    });
    // Reacts to a change of the key from whatever source, so a switch made elsewhere through the
    // same defaults object shows here too. Other keys are ignored.
    connect(&m_defaults, &UserDefaults::valueChanged, this, [this](const QString &key) {
        if (key == gridLayoutKey) {
            refreshToggle();
            m_list->setGridLayout(useGridLayout());
        }
    });
    // The signals report only later changes, so the first state is set by hand.
    refreshToggle();
    m_list->setGridLayout(useGridLayout());
    refresh();
}

// The order of the tests is the priority. A continuous export wins over everything; a run without
// thumbnails hides an error message still set; an error hides thumbnails that exist. With 3
// thumbnails, no error and a run in progress the result is pages, so finished pages stay visible
// while the rest are made.
ExportPreviewPane::Content ExportPreviewPane::contentFor(const PDFPreviewViewModel &model)
{
    if (!model.settings().pdfOptions.paginated)
        return Content::continuousPage;
    if (model.isGenerating() && model.thumbnails().isEmpty())
        return Content::generating;
    if (model.errorMessage())
        return Content::error;
    if (model.thumbnails().isEmpty())
        return Content::empty;
    return Content::pages;
}

bool ExportPreviewPane::useGridLayout() const
{
    // Without a stored choice the pages stand in a column.
    return m_defaults.boolValue(gridLayoutKey, false);
}

void ExportPreviewPane::setUseGridLayout(bool grid)
{
    // Writes only a real change and touches no widget: the icon and the list follow through the
    // valueChanged connection made in the constructor.
    if (grid != useGridLayout())
        m_defaults.setValue(gridLayoutKey, grid);
}

bool ExportPreviewPane::showsProgress() const
{
    // Independent of the content: the strip can stand below the generating notice as well as below
    // pages already made.
    return m_model.isGenerating() && m_model.settings().pdfOptions.paginated;
}

QWidget *ExportPreviewPane::buildHeader()
{
    auto *header = new QWidget(this);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(12, 6, 12, 6);
    row->addWidget(text(QStringLiteral("Pages"), 9.5, false, secondaryText, header));
    row->addStretch(1);
    m_toggle = new QToolButton(header);
    m_toggle->setObjectName(QStringLiteral("layoutToggle"));
    m_toggle->setAutoRaise(true);
    m_toggle->setIconSize(QSize(12, 12));
    m_toggle->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));
    connect(m_toggle, &QToolButton::clicked, this, [this] { setUseGridLayout(!useGridLayout()); });
    row->addWidget(m_toggle);
    return header;
}

void ExportPreviewPane::refreshToggle()
{
    // The icon shows the layout in use, while the tooltip and the accessible name tell what a
    // click does. In grid layout that is the grid symbol with "Switch to column layout".
    const bool grid = useGridLayout();
    m_toggle->setIcon(Icons::pixmap(grid ? QStringLiteral("square.grid.2x2") : QStringLiteral("rectangle.grid.1x2"),
                                    12, secondaryText, devicePixelRatioF()));
    const QString help = grid ? QStringLiteral("Switch to column layout") : QStringLiteral("Switch to grid layout");
    m_toggle->setToolTip(help);
    m_toggle->setAccessibleName(help);
}

// Builds one page of the stack, its items centred vertically between two equal stretches. The
// error case also sets m_errorText, which refresh() needs. The pages case adds nothing, and the
// constructor does not ask for it, since the list takes that place.
QWidget *ExportPreviewPane::buildNotice(Content content)
{
    auto *notice = new QWidget(this);
    auto *stack = new QVBoxLayout(notice);
    stack->setSpacing(12);
    stack->addStretch(1);
    switch (content) {
    case Content::continuousPage: {
        notice->setObjectName(QStringLiteral("continuousPageNotice"));
        stack->addWidget(symbol(QStringLiteral("scroll"), 40, secondaryText, notice));
        stack->addWidget(text(QStringLiteral("Continuous Page"), 0, true, palette().color(QPalette::WindowText), notice));
        QLabel *detail = text(QStringLiteral("Preview not available for non-paginated export"), 9.5, false,
                              secondaryText, notice);
        detail->setWordWrap(true);
        detail->setContentsMargins(16, 0, 16, 0);
        stack->addWidget(detail);
        break;
    }
    case Content::generating: {
        notice->setObjectName(QStringLiteral("generatingNotice"));
        stack->addWidget(
            text(QStringLiteral("Click Page Preview to Zoom"), 0, true, palette().color(QPalette::WindowText), notice));
        // The layout already puts 12 between neighbours, so the extra needed for a gap of 10 is 10
        // - 12 = -2.
        stack->addSpacing(10 - stack->spacing());
        auto *spinner = new Spinner(24, notice);
        stack->addWidget(spinner, 0, Qt::AlignHCenter);
        stack->addWidget(text(QStringLiteral("Generating preview..."), 0, false, secondaryText, notice));
        break;
    }
    case Content::error: {
        notice->setObjectName(QStringLiteral("errorNotice"));
        stack->addWidget(symbol(QStringLiteral("exclamationmark.triangle"), 32, QColor(0xff, 0x9f, 0x0a), notice));
        stack->addWidget(text(QStringLiteral("Preview Error"), 0, true, palette().color(QPalette::WindowText), notice));
        m_errorText = text(QString(), 9.5, false, secondaryText, notice);
        m_errorText->setObjectName(QStringLiteral("errorText"));
        // Keeps markup characters in a message literal; automatic detection could read them as
        // rich text.
        m_errorText->setTextFormat(Qt::PlainText);
        m_errorText->setWordWrap(true);
        m_errorText->setContentsMargins(16, 0, 16, 0);
        stack->addWidget(m_errorText);
        auto *retry = new QPushButton(QStringLiteral("Retry"), notice);
        retry->setObjectName(QStringLiteral("retryButton"));
        // Changes nothing in the pane directly; the notice gives way once the model's signals lead
        // to a refresh.
        connect(retry, &QPushButton::clicked, this, [this] { m_model.startPreview(); });
        stack->addWidget(retry, 0, Qt::AlignHCenter);
        break;
    }
    case Content::empty:
        notice->setObjectName(QStringLiteral("emptyNotice"));
        stack->addWidget(symbol(QStringLiteral("doc.text"), 32, secondaryText, notice));
        stack->addWidget(text(QStringLiteral("No preview available"), 0, false, secondaryText, notice));
        break;
    case Content::pages:
        break;
    }
    stack->addStretch(1);
    return notice;
}

QWidget *ExportPreviewPane::buildProgressStrip()
{
    m_progressStrip = new QWidget(this);
    m_progressStrip->setObjectName(QStringLiteral("progressStrip"));
    auto *stack = new QVBoxLayout(m_progressStrip);
    stack->setContentsMargins(16, 8, 16, 8);
    stack->setSpacing(4);
    m_progress = new QProgressBar(m_progressStrip);
    // The bar counts in whole numbers, so the progress fraction is scaled to thousandths: 0.425
    // becomes 425.
    m_progress->setRange(0, 1000);
    m_progress->setTextVisible(false);
    m_progress->setFixedHeight(4);
    stack->addWidget(m_progress);
    stack->addWidget(text(QStringLiteral("Generating..."), 8.5, false, secondaryText, m_progressStrip));
    return m_progressStrip;
}

void ExportPreviewPane::refresh()
{
    // Must come first: the stack index, the error text and refreshPages() all depend on the stored
    // content.
    m_content = contentFor(m_model);
    m_stack->setCurrentIndex(int(m_content));
    // contentFor() answers error only when the model has a message, so there is a value to
    // dereference here.
    if (m_content == Content::error)
        m_errorText->setText(*m_model.errorMessage());
    m_progressStrip->setVisible(showsProgress());
    m_progress->setValue(qRound(m_model.generationProgress() * 1000));
    refreshPages();
}

// Relies on m_content being current. Under a notice the list is emptied, so it keeps no cards from
// an earlier preview while it is hidden.
void ExportPreviewPane::refreshPages()
{
    m_list->setLandscape(m_model.settings().orientation == PageOrientation::landscape);
    // Pages still being drawn follow the ones made as loading cards.
    if (m_content == Content::pages)
        m_list->setPages(m_model.thumbnails(), m_model.loadingPageCount());
    else
        m_list->setPages({});
}
