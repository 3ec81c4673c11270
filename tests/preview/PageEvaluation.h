#pragma once

#include "preview/PreviewInputGate.h"
#include "preview/PreviewPaneCoordinator.h"
#include "preview/PreviewWebPage.h"

#include "TestSupport.h"

#include <QKeyEvent>
#include <QVariant>
#include <QWebEngineView>

#include <memory>
#include <utility>

// Runs a script in the coordinator's page and waits (bounded) for its result.
inline QVariant evaluateInPage(PreviewPaneCoordinator *coordinator, const QString &script, int timeoutMs = 20000)
{
    auto result = std::make_shared<std::pair<bool, QVariant>>(false, QVariant());
    coordinator->page()->runJavaScript(script, [result](const QVariant &value) { *result = {true, value}; });
    waitUntil([&] { return result->first; }, timeoutMs);
    return result->second;
}

// A key press given to the view, as the user's own input (a Shift key: the
// page sees nothing it acts on). The gate's clock stands still from then on,
// so that what the page asks next counts as following the input however
// slowly the machine answers.
inline void giveUserInput(PreviewPaneCoordinator &coordinator, QWebEngineView &view)
{
    coordinator.inputGate()->setClock([] { return qint64(0); });
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Shift, Qt::NoModifier);
    QCoreApplication::sendEvent(&view, &press);
}

// A shown preview with its coordinator and no space past the page's end, so
// that places on the page are the page's own.
struct ShownPreviewPane
{
    QWebEngineView view;
    PreviewPaneCoordinator coordinator{&view, nullptr};

    ShownPreviewPane()
    {
        view.resize(800, 600);
        view.show();
        coordinator.setScrollPastEnd(false);
    }

    QVariant evaluate(const QString &script, int timeoutMs = 60000)
    {
        return evaluateInPage(&coordinator, script, timeoutMs);
    }
};
