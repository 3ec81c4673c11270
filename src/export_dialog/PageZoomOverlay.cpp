/*
 * Shows one page enlarged over the parent widget, with paging and closing. Opening, closing and
 * stepping change the selection and then call refresh(), which derives visibility, label, arrows,
 * spinner and layout from the stored state and the model's thumbnails. When the selected page has
 * not been asked for yet, refresh() starts a rendering, whose answer stores the sharp image and
 * refreshes again. Painting and the placing of the child widgets both start from cardRect(), so
 * they stay in line.
 */
#include "export_dialog/PageZoomOverlay.h"

#include "export_dialog/PDFPreviewViewModel.h"
#include "platform/Icons.h"
#include "style/Spinner.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

namespace {

constexpr int stackSpacing = 16;
constexpr int cardRadius = 8;
// The thumbnail under the spinner: drawn from an image this many times
// smaller, which softens it like a blur of about two points.
constexpr int blurFactor = 3;

// The opacity goes into the alpha of the palette's text colour, so the text blends with what is
// painted behind it. Bold text keeps the inherited size, other text is set to 9.5 points.
QLabel *whiteText(const QString &content, qreal opacity, bool bold, QWidget *parent)
{
    auto *label = new QLabel(content, parent);
    QFont font = label->font();
    if (bold)
        font.setWeight(QFont::DemiBold);
    else
        font.setPointSizeF(9.5);
    label->setFont(font);
    QPalette palette = label->palette();
    QColor colour = Qt::white;
    colour.setAlphaF(opacity);
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

} // namespace

// Spinner, controls and hint have no layout of their own in the overlay; placeChildren() positions
// them by hand. The model is held by reference and must outlive its use here.
PageZoomOverlay::PageZoomOverlay(PDFPreviewViewModel &model, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_spinner(new Spinner(30, this))
    , m_controls(new QWidget(this))
{
    setObjectName(QStringLiteral("pageZoomOverlay"));
    // Without a focus policy that takes the keyboard, Escape would not arrive in keyPressEvent().
    setFocusPolicy(Qt::StrongFocus);
    m_spinner->setColor(Qt::white);
    m_spinner->hide();

    auto *row = new QHBoxLayout(m_controls);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(20);
    m_pageLabel = whiteText(QString(), 1.0, true, m_controls);
    m_pageLabel->setObjectName(QStringLiteral("zoomPageLabel"));
    row->addWidget(m_pageLabel);
    auto makeButton = [this](const char *name, const QString &accessible, auto step) {
        auto *button = new QToolButton(m_controls);
        button->setObjectName(QString::fromLatin1(name));
        button->setAccessibleName(accessible);
        button->setAutoRaise(true);
        // A click on an arrow leaves the focus with the overlay, so Escape still closes it
        // afterwards.
        button->setFocusPolicy(Qt::NoFocus);
        button->setIconSize(QSize(20, 20));
        button->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));
        connect(button, &QToolButton::clicked, this, step);
        return button;
    };
    m_previous = makeButton("zoomPrevious", QStringLiteral("Previous Page"), [this] { showPrevious(); });
    m_next = makeButton("zoomNext", QStringLiteral("Next Page"), [this] { showNext(); });
    auto *steps = new QHBoxLayout;
    steps->setSpacing(12);
    steps->addWidget(m_previous);
    steps->addWidget(m_next);
    row->addLayout(steps);
    m_hint = whiteText(QStringLiteral("Click anywhere or press Escape to close"), 0.7, false, this);

    // Thumbnails decide the page count and the first picture, settings the orientation that
    // cardRect() reads; a change in either needs the same refresh.
    connect(&m_model, &PDFPreviewViewModel::thumbnailsChanged, this, &PageZoomOverlay::refresh);
    connect(&m_model, &PDFPreviewViewModel::settingsChanged, this, &PageZoomOverlay::refresh);
    hide();
}

QSize PageZoomOverlay::cardLimits(bool isLandscape)
{
    return isLandscape ? QSize(600, 450) : QSize(450, 600);
}

int PageZoomOverlay::pageCount() const
{
    return int(m_model.thumbnails().size());
}

// An index beyond the present pages is kept: the overlay stays hidden until a refresh finds enough
// thumbnails. A negative index changes nothing.
void PageZoomOverlay::open(int pageIndex)
{
    select(pageIndex);
}

// With m_selected empty, refresh() hides the overlay and a rendering still under way is dropped by
// its callback. That callback then no longer clears m_loading, so it is cleared here.
void PageZoomOverlay::close()
{
    m_selected.reset();
    m_highRes.reset();
    m_loading = false;
    m_requested.reset();
    refresh();
}

void PageZoomOverlay::showPrevious()
{
    if (m_selected && *m_selected - 1 >= 0)
        select(*m_selected - 1);
}

// Stops at the last page instead of wrapping: with 3 pages, index 2 would lead to 3, which is not
// below 3.
void PageZoomOverlay::showNext()
{
    if (m_selected && *m_selected + 1 < pageCount())
        select(*m_selected + 1);
}

void PageZoomOverlay::select(int index)
{
    if (index < 0)
        return;
    // The old sharp image must go before the refresh, or shownImage() would show it for the new
    // page. Clearing m_requested makes refresh() ask for a rendering even if the same page is
    // selected again.
    m_highRes.reset();
    m_selected = index;
    m_requested.reset();
    refresh();
}

void PageZoomOverlay::loadHighRes()
{
    // Needs a selection; refresh() calls this after checking that there is one.
    const int index = *m_selected;
    m_requested = index;
    m_loading = true;
    m_highRes.reset();
    m_model.generateHighResThumbnail(index, this, [this, index](std::optional<QImage> image) {
        // Only for the page still shown; a page left behind drops its answer.
        if (m_selected != index)
            return;
        // An empty answer ends the loading too; shownImage() then stays with the thumbnail, drawn
        // without the softening.
        m_highRes = std::move(image);
        m_loading = false;
        refresh();
    });
}

void PageZoomOverlay::refresh()
{
    const int count = pageCount();
    const bool shown = m_selected && *m_selected < count;
    if (!shown) {
        // Gone with the pages, not closed: back on the same page, with a new
        // rendering, once it exists again.
        m_requested.reset();
        hide();
        return;
    }
    // Equal once this page has been asked for, so the refresh that follows the answer does not
    // start another rendering.
    if (m_requested != m_selected)
        loadHighRes();
    const int index = *m_selected;
    m_pageLabel->setText(QStringLiteral("Page %1 of %2").arg(index + 1).arg(count));
    const bool several = count >= 2;
    m_previous->setVisible(several);
    m_next->setVisible(several);
    // The icon's colour tells whether a step is possible, so state and icon are set together.
    const auto arrow = [this](QToolButton *button, const QString &name, bool enabled) {
        button->setEnabled(enabled);
        button->setIcon(Icons::pixmap(name, 20, enabled ? QColor(Qt::white) : QColor(Qt::gray), devicePixelRatioF()));
    };
    arrow(m_previous, QStringLiteral("chevron.left"), index > 0);
    arrow(m_next, QStringLiteral("chevron.right"), index < count - 1);
    m_spinner->setVisible(m_loading);
    if (!isVisible()) {
        if (parentWidget())
            setGeometry(parentWidget()->rect());
        show();
        raise();
    }
    setFocus(Qt::OtherFocusReason);
    // Comes after the label and the arrows, since their text and visibility alter the size hint of
    // m_controls.
    placeChildren();
    update();
}

QImage PageZoomOverlay::shownImage() const
{
    if (m_highRes)
        return *m_highRes;
    if (m_selected && *m_selected < pageCount())
        return m_model.thumbnails().at(*m_selected);
    return {};
}

QRect PageZoomOverlay::cardRect() const
{
    const bool landscape = m_model.settings().orientation == PageOrientation::landscape;
    // The same stack that placeChildren() builds under the card: gap, controls, gap, hint. Change
    // both together.
    const int below = stackSpacing + m_controls->sizeHint().height() + stackSpacing + m_hint->sizeHint().height();
    // Within the limits and within the dialog, the labels below included.
    const QSize limits = cardLimits(landscape).boundedTo(QSize(width() - 2 * stackSpacing,
                                                               height() - below - 2 * stackSpacing));
    const QImage image = shownImage();
    // Example: an 800 × 600 overlay with 66 below the card leaves 768 × 502, so portrait limits
    // become 450 × 502. A 300 × 400 image then gets 376 × 502 and sits at (212, 16). Without an
    // image the card fills the limits.
    const QSize size = image.isNull() ? limits : image.size().scaled(limits, Qt::KeepAspectRatio);
    const int total = size.height() + below;
    return {QPoint((width() - size.width()) / 2, (height() - total) / 2), size};
}

void PageZoomOverlay::placeChildren()
{
    const QRect card = cardRect();
    m_spinner->move(card.center() - QPoint(m_spinner->width() / 2, m_spinner->height() / 2));
    const QSize controls = m_controls->sizeHint();
    // QRect::bottom() is the last row inside the rectangle, hence the + 1 before the gap.
    m_controls->setGeometry((width() - controls.width()) / 2, card.bottom() + 1 + stackSpacing, controls.width(),
                            controls.height());
    const QSize hint = m_hint->sizeHint();
    m_hint->setGeometry((width() - hint.width()) / 2, m_controls->geometry().bottom() + 1 + stackSpacing,
                        hint.width(), hint.height());
}

void PageZoomOverlay::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, qRound(255 * 0.6)));
    const QRect card = cardRect();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // A soft shadow ten points down.
    painter.setPen(Qt::NoPen);
    // Ten nested shapes, each black with alpha 8 of 255. Near the card they all overlap and add up
    // to about 27 %, while 9.5 points out just the largest remains, which gives the soft edge.
    for (int ring = 10; ring >= 1; ring -= 1) {
        painter.setBrush(QColor(0, 0, 0, qRound(255 * 0.3 / 10)));
        const qreal grow = ring;
        painter.drawRoundedRect(QRectF(card).translated(0, 10).adjusted(-grow, -grow, grow, grow), cardRadius + grow,
                                cardRadius + grow);
    }
    QPainterPath face;
    face.addRoundedRect(QRectF(card), cardRadius, cardRadius);
    painter.fillPath(face, Qt::white);
    painter.setClipPath(face);

    QImage image = shownImage();
    if (!m_highRes && m_loading && !image.isNull()) {
        // The small copy is made once per thumbnail and reused by later paints until the cache key
        // differs.
        if (m_blurredKey != image.cacheKey()) {
            m_blurred = image.scaled(image.size() / blurFactor, Qt::KeepAspectRatio, Qt::SmoothTransformation);
            m_blurredKey = image.cacheKey();
        }
        image = m_blurred;
    }
    if (!image.isNull()) {
        // Stretching the reduced copy back to the card is what softens it: a 300 × 400 thumbnail
        // shrinks to about 100 × 133 and is drawn at the full card size.
        QRectF target(QPointF(0, 0), QSizeF(image.size()).scaled(QSizeF(card.size()), Qt::KeepAspectRatio));
        target.moveCenter(QRectF(card).center());
        painter.drawImage(target, image);
    }
}

void PageZoomOverlay::mouseReleaseEvent(QMouseEvent *event)
{
    // A left click closes wherever it lands on the overlay, the picture included. Other buttons do
    // nothing, but are accepted so that they do not go on to the parent.
    if (event->button() == Qt::LeftButton)
        close();
    event->accept();
}

void PageZoomOverlay::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // Only the overlay: the dialog must not see this Escape.
        close();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void PageZoomOverlay::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeChildren();
}
