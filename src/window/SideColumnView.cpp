/*
 * Builds the side column: two tab buttons in a header, a content area with a slot for each tab,
 * and a resize handle. Presses and drags go to SideColumnController, which writes WindowState, and
 * the state's signals bring the change back here. From there refresh picks the tab and runs the
 * transition, while relayout sets the geometry. attachToWindow has to come before content is set,
 * because the slots are handed the context it stores.
 */
#include "window/SideColumnView.h"

#include "platform/Icons.h"
#include "platform/PaintedTransition.h"
#include "style/StyleKit.h"
#include "window/SharedWindowSettings.h"
#include "window/SideColumnController.h"
#include "window/SlotHost.h"
#include "window/WindowState.h"

#include <QAbstractButton>
#include <QDragEnterEvent>
#include <QTimer>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

// A tab label: symbol and title, accent-tinted while its tab is selected.
class SidebarTabButton : public QAbstractButton
{
public:
    SidebarTabButton(const QString &symbol, const QString &title, QWidget *parent)
        : QAbstractButton(parent)
        , m_symbol(symbol)
    {
        setText(title);
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
        setFont(StyleKit::styleFont(11, QFont::Medium));
        // A drag that rests on the tab opens it, as desktop tab bars do, so
        // what is dragged can be dropped on the tab's content.
        setAcceptDrops(true);
        m_dragHover->setSingleShot(true);
        m_dragHover->setInterval(SideColumnView::dragHoverSwitchMs);
        connect(m_dragHover, &QTimer::timeout, this, [this] {
            // Clicking the selected tab would hide the column, so the check is made again here:
            // the tab may have been selected while the drag was resting on it.
            if (!isChecked())
                click();
        });
    }

    QSize sizeHint() const override
    {
        // Margin 8, icon 11, gap 4, text, margin 8: a title 30 wide gives 61. A font height of 14
        // gives 4 + 14 + 4 = 22. paintEvent places icon and text by the same numbers, so the two
        // have to change together.
        const int textWidth = fontMetrics().horizontalAdvance(text());
        return {8 + 11 + 4 + textWidth + 8, 4 + qMax(11, fontMetrics().height()) + 4};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor accent = StyleKit::styleAccent();
        const QColor foreground = isChecked() ? accent : StyleKit::styleTextSecondary();
        if (isChecked()) {
            QColor tint = accent;
            tint.setAlphaF(0.12);
            QPainterPath path;
            path.addRoundedRect(QRectF(rect()), 6, 6);
            painter.fillPath(path, tint);
        }
        const int iconSize = 11;
        const QPixmap icon = Icons::pixmap(m_symbol, iconSize, foreground, devicePixelRatioF());
        painter.drawPixmap(8, (height() - iconSize) / 2, icon);
        painter.setPen(foreground);
        painter.drawText(QRect(8 + iconSize + 4, 0, width() - 8 - iconSize - 4, height()),
                         Qt::AlignVCenter | Qt::AlignLeft, text());
    }

    void dragEnterEvent(QDragEnterEvent *event) override
    {
        if (!isChecked())
            m_dragHover->start();
        // Taken, so the tab hears when the drag leaves it; the moves are
        // refused, so nothing is dropped on the tab itself.
        event->accept();
    }

    void dragMoveEvent(QDragMoveEvent *event) override { event->ignore(); }
    void dragLeaveEvent(QDragLeaveEvent *) override { m_dragHover->stop(); }
    void dropEvent(QDropEvent *event) override
    {
        m_dragHover->stop();
        event->ignore();
    }

private:
    QString m_symbol;
    QTimer *m_dragHover = new QTimer(this);
};

// The 6-wide strip on the column's inner edge; dragging it resizes the column.
class ResizeHandle : public QWidget
{
public:
    explicit ResizeHandle(QWidget *parent)
        : QWidget(parent)
    {
        setCursor(Qt::SizeHorCursor);
        setAttribute(Qt::WA_NoSystemBackground);
    }

    SideColumnController *controller = nullptr;
    // Asked on each move of a drag instead of being stored, so a change of the side setting is
    // followed.
    std::function<bool()> columnOnLeft;

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        if (event->button() != Qt::LeftButton)
            return;
        // Global coordinates, because the handle moves with the column's edge as the width
        // changes, and local ones would shift under the pointer.
        m_pressX = event->globalPosition().x();
        m_pressed = true;
        m_dragging = false;
    }

    void mouseMoveEvent(QMouseEvent *event) override
    {
        if (!m_pressed || !controller)
            return;
        const double x = event->globalPosition().x();
        // A drag begins once the pointer has moved a point; a click changes nothing.
        if (!m_dragging && std::abs(x - m_pressX) < 1)
            return;
        m_dragging = true;
        controller->dragChanged(m_pressX, x, columnOnLeft && columnOnLeft());
    }

    void mouseReleaseEvent(QMouseEvent *) override
    {
        // dragEnded follows only a press that became a drag, so a plain click leaves the stored
        // width untouched.
        if (m_dragging && controller)
            controller->dragEnded();
        m_pressed = false;
        m_dragging = false;
    }

private:
    double m_pressX = 0;
    bool m_pressed = false;
    bool m_dragging = false;
};

QLabel *placeholder(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    // Plain text keeps Qt from guessing that a translated string is rich text.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    label->setFont(StyleKit::styleFontSmall());
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, StyleKit::styleTextSecondary());
    label->setPalette(palette);
    return label;
}

} // namespace

// The initialisers run in the order the header declares the members, and later ones use earlier
// ones as parents: the header comes before its buttons, the content area before its slots and
// placeholders. Reordering the members would break that.
SideColumnView::SideColumnView(QWidget *parent)
    : QWidget(parent)
    , m_header(new QWidget(this))
    , m_filesButton(new SidebarTabButton(QStringLiteral("folder"), tr("Files"), m_header))
    , m_aiButton(new SidebarTabButton(QStringLiteral("sparkles"), tr("AI"), m_header))
    , m_contentArea(new QWidget(this))
    , m_files(new SlotHost(m_contentArea))
    , m_ai(new SlotHost(m_contentArea))
    , m_filesPlaceholder(placeholder(tr("The vault's notes and folders will show here."), m_contentArea))
    , m_aiPlaceholder(placeholder(tr("The AI workspace will show here."), m_contentArea))
    , m_handle(new ResizeHandle(this))
{
    m_header->setAutoFillBackground(true);
    QPalette headerPalette = m_header->palette();
    headerPalette.setColor(QPalette::Window, StyleKit::styleSurfaceLow());
    m_header->setPalette(headerPalette);
    // Filling or emptying a slot has to hide or show its placeholder, which refresh works out.
    connect(m_files, &SlotHost::contentChanged, this, &SideColumnView::refresh);
    connect(m_ai, &SlotHost::contentChanged, this, &SideColumnView::refresh);
}

void SideColumnView::attachToWindow(const WindowSlotContext &context)
{
    // Meant for one call per view: a second would add a second set of connections, and one press
    // would then run selectSidebarTab twice.
    m_context = context;
    auto *handle = static_cast<ResizeHandle *>(m_handle);
    handle->controller = context.sideColumn;
    SharedWindowSettings *settings = context.settings;
    handle->columnOnLeft = [settings] { return !settings || settings->aiPanelOnLeft(); };

    SideColumnController *controller = context.sideColumn;
    // A checkable button flips its own mark on a click. Pressing the selected tab hides the column
    // but leaves the tab as it is, so no tab change would put the mark right; the refresh
    // afterwards sets it from the state again.
    connect(m_filesButton, &QAbstractButton::clicked, this, [this, controller] {
        if (controller)
            controller->selectSidebarTab(SideColumnController::filesTab);
        refresh();
    });
    connect(m_aiButton, &QAbstractButton::clicked, this, [this, controller] {
        if (controller)
            controller->selectSidebarTab(SideColumnController::aiTab);
        refresh();
    });
    if (WindowState *state = context.state) {
        connect(state, &WindowState::activeSidebarTabRawChanged, this, &SideColumnView::refresh);
        // When a drag ends, the stored width changes while the live width is still set, so
        // relayout gives the content its new width at that point. Moves during the drag reach
        // relayout through resizeEvent instead.
        connect(state, &WindowState::sidebarWidthChanged, this, &SideColumnView::relayout);
    }
    if (settings)
        connect(settings, &SharedWindowSettings::aiPanelOnLeftChanged, this, &SideColumnView::relayout);
    refresh();
}

void SideColumnView::setFilesContent(QWidget *content)
{
    m_files->setContent(content, m_context);
}

void SideColumnView::setAIContent(QWidget *content)
{
    m_ai->setContent(content, m_context);
}

void SideColumnView::refresh()
{
    // "files" shows the vault sidebar; any other tab shows the AI panel, and
    // a tab that is neither highlights no button.
    const QString tab = m_context.state ? m_context.state->activeSidebarTabRaw() : SideColumnController::aiTab;
    const bool files = tab == SideColumnController::filesTab;
    // A tab switch in a shown column: the old content fades while the new
    // one slides in from the column's edge.
    const bool switches = m_showsFiles && *m_showsFiles != files && isVisible();
    m_showsFiles = files;
    QPixmap before;
    if (switches) {
        // A transition still running is finished first, so that the capture shows the settled tab.
        // The capture has to come before the slots are switched below, or it would show the new
        // content.
        for (PaintedTransition *running : {m_tabIn.data(), m_tabOut.data()})
            if (running)
                running->finish();
        before = PaintedTransition::capture(m_contentArea);
    }
    m_filesButton->setChecked(files);
    m_aiButton->setChecked(tab == SideColumnController::aiTab);
    m_files->setAllowed(files);
    m_ai->setAllowed(!files);
    m_filesPlaceholder->setVisible(files && !m_files->content());
    m_aiPlaceholder->setVisible(!files && !m_ai->content());
    relayout();
    if (!switches)
        return;
    const bool onLeft = !m_context.settings || m_context.settings->aiPanelOnLeft();
    // relayout has run by now, so this is the area's current geometry. An area 294 wide slides in
    // from an offset of -294 when the column is on the left and from 294 when it is on the right.
    const QRect area = m_contentArea->geometry();
    const QEasingCurve curve(QEasingCurve::InOutQuad);
    m_tabIn = PaintedTransition::slideIn(this, area, m_contentArea, StyleKit::styleSurface(), tabTransitionMs, curve,
                                         QPoint(onLeft ? -area.width() : area.width(), 0));
    m_tabOut = PaintedTransition::fadeOut(this, area, before, tabTransitionMs, curve);
}

void SideColumnView::relayout()
{
    const bool onLeft = !m_context.settings || m_context.settings->aiPanelOnLeft();
    // A column 300 wide leaves 294 for header and content. On the left these start at 0 and the
    // handle sits at 294; on the right the handle sits at 0 and they start at 6. The floor of 0
    // covers a column narrower than its handle.
    const int stackWidth = qMax(0, width() - handleWidth);
    const int stackX = onLeft ? 0 : handleWidth;
    m_handle->setGeometry(onLeft ? stackWidth : 0, 0, handleWidth, height());
    m_header->setGeometry(stackX, 0, stackWidth, headerHeight);
    const QSize button = m_filesButton->sizeHint();
    m_filesButton->setGeometry(8, (headerHeight - button.height()) / 2, button.width(), button.height());
    const QSize aiButton = m_aiButton->sizeHint();
    m_aiButton->setGeometry(8 + button.width(), (headerHeight - aiButton.height()) / 2, aiButton.width(),
                            aiButton.height());
    m_contentArea->setGeometry(stackX, headerHeight, stackWidth, qMax(0, height() - headerHeight));

    // During a drag the content keeps the stored width and the area clips
    // it; otherwise it takes the column's width (narrower than stored while
    // the window is too narrow for it).
    const bool dragged = m_context.state && m_context.state->sidebarLiveDragWidth();
    const int contentWidth = dragged ? int(std::lround(m_context.state->sidebarWidth())) : stackWidth;
    const QRect content(0, 0, contentWidth, m_contentArea->height());
    // Slots and placeholders share one rectangle, whether shown or hidden, so switching tabs or
    // emptying a slot needs no geometry of its own.
    for (QWidget *child : {static_cast<QWidget *>(m_files), static_cast<QWidget *>(m_ai), m_filesPlaceholder,
                           m_aiPlaceholder})
        child->setGeometry(content);
}

void SideColumnView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    relayout();
}

void SideColumnView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool onLeft = !m_context.settings || m_context.settings->aiPanelOnLeft();
    QPainterPath path;
    // The handle's strip is left out of the fill. The content area has no fill set here, so this
    // surface is what shows beside the content when a drag makes the column wider than the stored
    // width.
    path.addRoundedRect(QRectF(onLeft ? 0 : handleWidth, 0, width() - handleWidth, height()), 4, 4);
    painter.fillPath(path, StyleKit::styleSurface());
}
