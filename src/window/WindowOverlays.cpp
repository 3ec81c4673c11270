#include "window/WindowOverlays.h"

#include "platform/FloatingWindowStacking.h"
#include "window/SlotHost.h"

#include <QEvent>
#include <QVBoxLayout>

namespace {

// Stacks hide while empty so they never catch clicks meant for the content.
void refreshStack(QWidget *stack)
{
    bool any = false;
    for (QWidget *child : stack->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        any = any || !child->isHidden();
    stack->setVisible(any);
    stack->adjustSize();
}

} // namespace

WindowOverlays::WindowOverlays(QWidget *window)
    : QObject(window)
    , m_window(window)
    , m_topStack(makeStack())
    , m_bottomStack(makeStack())
    , m_focusOverlay(new SlotHost(window))
    , m_centreOverlay(new SlotHost(window))
    , m_sheetLayer(new QWidget(window))
    , m_presentationOverlay(new SlotHost(window))
{
    m_sheetLayer->setObjectName(QStringLiteral("sheetLayer"));
    m_sheetLayer->setAttribute(Qt::WA_StyledBackground);
    m_sheetLayer->setStyleSheet(QStringLiteral("#sheetLayer { background: rgba(0, 0, 0, 77); }"));
    auto *sheetLayout = new QVBoxLayout(m_sheetLayer);
    sheetLayout->setAlignment(Qt::AlignCenter);
    m_sheetLayer->hide();
    // A window that stays above the others (About) steps down while a sheet
    // shows, or it would cover the sheet's middle.
    FloatingWindowStacking::markAsSheet(m_sheetLayer);
    window->installEventFilter(this);
    for (SlotHost *host : {m_focusOverlay, m_centreOverlay, m_presentationOverlay})
        connect(host, &SlotHost::contentChanged, this, &WindowOverlays::place);
}

QWidget *WindowOverlays::makeStack()
{
    auto *stack = new QWidget(m_window);
    auto *layout = new QVBoxLayout(stack);
    layout->setContentsMargins(0, 8, 0, 8);
    layout->setSpacing(8);
    stack->hide();
    // A toast whose content changes size (a capsule going from its timer to
    // "Transcribing...") asks for a new layout: the stack is placed anew.
    stack->installEventFilter(this);
    return stack;
}

void WindowOverlays::addTopBanner(QWidget *banner)
{
    m_topStack->layout()->addWidget(banner);
    banner->show();
    // Bound to this object: while the window is torn down the overlays go
    // before the stacks, and a banner that dies with its stack must not
    // call back into them.
    connect(banner, &QObject::destroyed, this, [this] {
        refreshStack(m_topStack);
        place();
    });
    refreshStack(m_topStack);
    place();
}

void WindowOverlays::addBottomToast(QWidget *toast)
{
    m_bottomStack->layout()->addWidget(toast);
    toast->show();
    connect(toast, &QObject::destroyed, this, [this] {
        refreshStack(m_bottomStack);
        place();
    });
    refreshStack(m_bottomStack);
    place();
}

void WindowOverlays::showSheet(QWidget *sheet)
{
    if (m_sheet == sheet)
        return;
    if (QWidget *old = m_sheet.data()) {
        // Closed here: the end below says so once, and a sheet replaced by
        // another closes nothing.
        disconnect(old, &QObject::destroyed, this, nullptr);
        delete old;
    }
    m_sheet = sheet;
    if (!sheet) {
        if (!m_sheetLayer->isHidden()) {
            m_sheetLayer->hide();
            Q_EMIT sheetClosed();
        }
        return;
    }
    m_sheetLayer->layout()->addWidget(sheet);
    sheet->show();
    // A widget announces its end before its guards are cleared, so m_sheet
    // still names it here: compare, or a sheet that closes itself (the
    // welcome sheet's buttons) leaves the layer over the window, taking
    // every click. Bound to this object, as the banners are: while the
    // window is torn down the overlays go before the layer, and a sheet that
    // dies with the layer must not read them.
    connect(sheet, &QObject::destroyed, this, [this](QObject *gone) {
        if (m_sheet && m_sheet.data() != gone)
            return;
        m_sheet.clear();
        m_sheetLayer->hide();
        Q_EMIT sheetClosed();
    });
    m_sheetLayer->show();
    place();
    sheet->setFocus();
}

void WindowOverlays::closeSheet()
{
    showSheet(nullptr);
}

void WindowOverlays::setContentMargins(int top, int bottom)
{
    m_top = top;
    m_bottom = bottom;
    place();
}

void WindowOverlays::place()
{
    const QRect area = m_window->rect();
    const auto centredAt = [&](QWidget *stack, int y) {
        const QSize size = stack->sizeHint().boundedTo(area.size());
        stack->setGeometry((area.width() - size.width()) / 2, y, size.width(), size.height());
        stack->raise();
    };
    centredAt(m_topStack, m_top);
    centredAt(m_bottomStack, area.height() - m_bottom - m_bottomStack->sizeHint().height());

    const QSize focus = m_focusOverlay->sizeHint();
    const QRect free = focusArea();
    m_focusOverlay->setGeometry(qMax(free.left(), free.right() + 1 - focus.width() - 12), 12, focus.width(),
                                focus.height());
    m_focusOverlay->raise();
    m_centreOverlay->setGeometry(area);
    m_centreOverlay->raise();
    m_sheetLayer->setGeometry(area);
    m_sheetLayer->raise();
    m_presentationOverlay->setGeometry(area);
    m_presentationOverlay->raise();
    Q_EMIT placed();
}

QRect WindowOverlays::bottomToastsRect() const
{
    return m_bottomStack->isHidden() ? QRect() : m_bottomStack->geometry();
}

QRect WindowOverlays::focusArea() const
{
    QRect area = m_window->rect();
    if (!m_cornerObstacle || !m_cornerObstacle->isVisible())
        return area;
    const QRect obstacle(m_cornerObstacle->mapTo(m_window, QPoint(0, 0)), m_cornerObstacle->size());
    if (obstacle.top() > 12 + m_focusOverlay->sizeHint().height())
        return area;
    if (obstacle.center().x() > area.center().x())
        area.setRight(qMin(area.right(), obstacle.left() - 1));
    else
        area.setLeft(qMax(area.left(), obstacle.right() + 1));
    return area;
}

void WindowOverlays::setCornerObstacle(QWidget *widget)
{
    if (m_cornerObstacle)
        m_cornerObstacle->removeEventFilter(this);
    m_cornerObstacle = widget;
    if (widget)
        widget->installEventFilter(this);
    place();
}

bool WindowOverlays::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (watched == m_window && (type == QEvent::Resize || type == QEvent::Show))
        place();
    else if (watched == m_cornerObstacle.data()
             && (type == QEvent::Show || type == QEvent::Hide || type == QEvent::Move || type == QEvent::Resize))
        place();
    else if ((watched == m_topStack || watched == m_bottomStack) && event->type() == QEvent::LayoutRequest)
        place();
    return QObject::eventFilter(watched, event);
}
