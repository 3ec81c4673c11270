#pragma once

#include "preview/PreviewPaneCoordinator.h"
#include "preview/PreviewWebPage.h"

#include "TestSupport.h"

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
