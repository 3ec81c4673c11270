#include "platform/FloatingWindowStacking.h"

#include <QApplication>
#include <QEvent>
#include <QVariant>
#include <QWidget>
#include <QWindow>

#include <utility>

namespace {

bool isFloating(const QWidget &window)
{
    return window.isWindow() && window.isVisible() && !window.isMinimized()
        && window.windowFlags().testFlag(Qt::WindowStaysOnTopHint);
}

// Marks a window this filter put above a floating window.
constexpr const char *aboveFloatingProperty = "tpAboveFloatingWindow";
// Marks a widget shown as a sheet inside its window.
constexpr const char *sheetProperty = "tpWindowSheet";

bool isSheet(const QWidget &widget)
{
    if (widget.property(sheetProperty).toBool())
        return true;
    return widget.isWindow() && widget.windowModality() == Qt::WindowModal
        && !widget.windowFlags().testFlag(Qt::WindowStaysOnTopHint);
}

} // namespace

FloatingWindowStacking::FloatingWindowStacking(QObject *parent)
    : QObject(parent)
{
    qApp->installEventFilter(this);
}

QWidget *FloatingWindowStacking::floatingWindowFor(const QWidget &window)
{
    if (!window.isWindow() || window.windowFlags().testFlag(Qt::WindowStaysOnTopHint))
        return nullptr;
    const Qt::WindowType type = window.windowType();
    if (type == Qt::Popup || type == Qt::ToolTip || type == Qt::SplashScreen || type == Qt::Desktop)
        return nullptr;
    // A sheet blocks only its own window, which it must stay with; a window
    // that another one owns is that window's business.
    if (window.windowModality() == Qt::WindowModal)
        return nullptr;
    if (window.windowModality() != Qt::ApplicationModal && window.parentWidget())
        return nullptr;
    QWidget *floating = nullptr;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (top != &window && isFloating(*top))
            floating = top;
    }
    return floating;
}

void FloatingWindowStacking::markAsSheet(QWidget *sheet)
{
    sheet->setProperty(sheetProperty, true);
}

void FloatingWindowStacking::sheetShown(QWidget *sheet)
{
    if (m_sheets.contains(sheet))
        return;
    m_sheets.append(sheet);
    connect(sheet, &QObject::destroyed, this, &FloatingWindowStacking::sheetGone, Qt::UniqueConnection);
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (!isFloating(*top) || m_steppedDown.contains(top) || top->isAncestorOf(sheet))
            continue;
        // The widget keeps its flag: only what the window manager is told
        // changes, so the window is not shown anew and comes back as it was.
        if (QWindow *handle = top->windowHandle()) {
            handle->setFlags(handle->flags() & ~Qt::WindowStaysOnTopHint);
            m_steppedDown.append(top);
        }
    }
    if (!m_steppedDown.isEmpty())
        sheet->window()->raise();
}

void FloatingWindowStacking::sheetGone(QObject *sheet)
{
    if (!m_sheets.removeAll(sheet) || !m_sheets.isEmpty())
        return;
    for (const LivePointer<QWidget> &top : std::exchange(m_steppedDown, {})) {
        if (!top || !top->windowHandle())
            continue;
        top->windowHandle()->setFlags(top->windowFlags());
        if (top->isVisible())
            top->raise();
    }
}

bool FloatingWindowStacking::eventFilter(QObject *watched, QEvent *event)
{
    if ((event->type() == QEvent::Show || event->type() == QEvent::Hide) && watched->isWidgetType()
        && isSheet(*static_cast<QWidget *>(watched))) {
        auto *sheet = static_cast<QWidget *>(watched);
        // A sheet counts once it is on screen; a hidden window's sheet does
        // not.
        if (event->type() == QEvent::Show)
            QMetaObject::invokeMethod(this, [this, sheet = QPointer<QWidget>(sheet)] {
                if (sheet && sheet->isVisible())
                    sheetShown(sheet);
            }, Qt::QueuedConnection);
        else
            sheetGone(sheet);
    }
    // Show comes before the window is mapped, so the window manager reads the
    // new owner with the window's first appearance.
    if (event->type() != QEvent::Show || !watched->isWidgetType())
        return QObject::eventFilter(watched, event);
    auto *window = static_cast<QWidget *>(watched);
    QWindow *handle = window->isWindow() ? window->windowHandle() : nullptr;
    if (!handle)
        return QObject::eventFilter(watched, event);
    // X11 names an owner only for dialogs: a window of its own (the feedback
    // form, the settings) is shown as a dialog while it must stay above.
    const bool ownWindow = window->windowType() == Qt::Window;
    if (QWidget *floating = floatingWindowFor(*window)) {
        if (ownWindow)
            handle->setFlags((handle->flags() & ~Qt::WindowType_Mask) | Qt::Dialog);
        handle->setTransientParent(floating->windowHandle());
        window->setProperty(aboveFloatingProperty, true);
    } else if (window->property(aboveFloatingProperty).toBool()) {
        // Shown again after the floating window went: as it was.
        if (ownWindow)
            handle->setFlags(window->windowFlags());
        QWidget *owner = window->parentWidget();
        handle->setTransientParent(owner ? owner->window()->windowHandle() : nullptr);
        window->setProperty(aboveFloatingProperty, QVariant());
    }
    return QObject::eventFilter(watched, event);
}
