#include "app/Application.h"

#include "ai/engine/AIProviderDiscovery.h"
#include "ai/engine/ConversationManager.h"
#include "app/SceneGraphBackend.h"
#include "platform/MediaBackend.h"
#include "platform/PreviewScheme.h"
#include "vault/VaultManager.h"

#include <QApplication>

#include <unistd.h>

namespace Application {

void prepareEnvironment()
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    SceneGraphBackend::prepareBeforeApplication();
    PreviewScheme::registerScheme();
    MediaBackend::preferFFmpeg();
    // Chromium refuses to start its sandbox as root; the preview needs WebEngine.
    if (geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
}

void describe(QCoreApplication &app)
{
    app.setOrganizationName(QStringLiteral("tallowPress"));
    app.setApplicationName(QStringLiteral("tallowPress"));
    app.setApplicationVersion(QStringLiteral(TALLOWPRESS_VERSION));
}

void startServices()
{
    // Here and not on the manager's first use: a render thread may be first.
    VaultManager::shared().restoreVaultAtLaunch();
    // The settings page finds the last scan's results whenever it opens.
    AIProviderDiscovery::shared();
    // The chat history loads once, before any window's chat asks for it.
    ConversationManager::shared();
}

} // namespace Application
