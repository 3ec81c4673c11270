#include "platform/FloatingWindowStacking.h"

#include <QApplication>
#include <QEvent>
#include <QVariant>
#include <QWidget>
#include <QWindow>

namespace {

bool isFloating(const QWidget &window)
{
    return window.isWindow() && window.isVisible() && !window.isMinimized()
        && window.windowFlags().testFlag(Qt::WindowStaysOnTopHint);
}

// Marks a window this filter put above a floating window.
constexpr const char *aboveFloatingProperty = "tpAboveFloatingWindow";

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

bool FloatingWindowStacking::eventFilter(QObject *watched, QEvent *event)
{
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
