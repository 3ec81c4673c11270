#pragma once

#include "preview/PreviewPaneCoordinator.h"
#include "preview/PreviewWebPage.h"

#include "TestSupport.h"

#include <QVariant>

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
