#include "style/SteadyScrollBarRule.h"

#include "platform/ApplicationEventTap.h"

#include <QAbstractScrollArea>
#include <QEvent>

SteadyScrollBarRule::SteadyScrollBarRule(QObject *parent)
    : QObject(parent)
{
    ApplicationEventTap::watch(this, {QEvent::Show}, [](QObject *watched, QEvent *) {
        if (watched->isWidgetType())
            apply(*static_cast<QWidget *>(watched));
        return false;
    });
}

SteadyScrollBarRule::~SteadyScrollBarRule()
{
    ApplicationEventTap::unwatch(this);
}

bool SteadyScrollBarRule::fitsPagesToItsWidth(const QWidget &widget)
{
    return widget.inherits("QPdfView");
}

void SteadyScrollBarRule::apply(QWidget &widget)
{
    if (!fitsPagesToItsWidth(widget))
        return;
    if (auto *view = qobject_cast<QAbstractScrollArea *>(&widget))
        view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}
