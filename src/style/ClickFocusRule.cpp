#include "style/ClickFocusRule.h"

#include "platform/ApplicationEventTap.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

ClickFocusRule::ClickFocusRule(QWidget &window)
    : QObject(&window)
    , m_window(window)
{
    // A widget's showing is told to that widget alone, so the rule watches
    // the application's shows, through the filter every tab shares.
    ApplicationEventTap::watch(this, {QEvent::Show}, [this](QObject *watched, QEvent *) {
        if (watched->isWidgetType()) {
            auto *widget = static_cast<QWidget *>(watched);
            if (widget->window() == &m_window)
                apply(*widget);
        }
        return false;
    });
    apply(window);
    for (QWidget *widget : window.findChildren<QWidget *>())
        apply(*widget);
}

ClickFocusRule::~ClickFocusRule()
{
    // Before the window's widgets go, not when the object itself has.
    ApplicationEventTap::unwatch(this);
}

bool ClickFocusRule::isForTyping(const QWidget &widget)
{
    if (const auto *combo = qobject_cast<const QComboBox *>(&widget))
        return combo->isEditable();
    // A widget that takes text from an input method is a text field of its
    // own making; a web view and a view of PDF pages by their class names,
    // as this library links neither the web engine nor the PDF module. A
    // page scrolls by the keys once clicked into.
    return widget.testAttribute(Qt::WA_InputMethodEnabled) || qobject_cast<const QLineEdit *>(&widget)
           || qobject_cast<const QTextEdit *>(&widget) || qobject_cast<const QPlainTextEdit *>(&widget)
           || qobject_cast<const QAbstractItemView *>(&widget) || qobject_cast<const QAbstractSpinBox *>(&widget)
           || widget.inherits("QWebEngineView") || widget.inherits("QPdfView");
}

void ClickFocusRule::apply(QWidget &widget)
{
    const Qt::FocusPolicy policy = widget.focusPolicy();
    if (!(policy & Qt::ClickFocus))
        return;
    for (const QWidget *within = &widget; within; within = within->parentWidget()) {
        if (isForTyping(*within))
            return;
        if (within->isWindow())
            break;
    }
    // A wheel that takes the keys takes a click too: both go.
    widget.setFocusPolicy(policy & Qt::TabFocus ? Qt::TabFocus : Qt::NoFocus);
}

