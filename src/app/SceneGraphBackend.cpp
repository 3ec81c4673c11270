/*
 * Decides whether Qt Quick draws with its software renderer or is left to its own choice.
 * prepareBeforeApplication belongs before the application object, because the xcb platform plugin
 * reads its variable while starting; chooseForThisMachine needs that object, yet must run before
 * the first QQuickWindow, after which the graphics API can no longer be set. A graphics choice in
 * the user's environment makes both step aside.
 */
#include "app/SceneGraphBackend.h"

#include <QDir>
#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QQuickWindow>
#include <QSGRendererInterface>

namespace SceneGraphBackend {

bool isSoftwareRenderer(const QString &glRenderer)
{
    // A failed probe yields an empty name, so a machine without working OpenGL counts as software.
    if (glRenderer.trimmed().isEmpty())
        return true;
    // Matched anywhere in the name and in any case: "LLVMPIPE (256 bits)" counts as software.
    static const char *const softwareNames[] = {"llvmpipe", "softpipe", "software rasterizer", "swiftshader",
                                                "swrast", "lavapipe"};
    for (const char *name : softwareNames) {
        if (glRenderer.contains(QLatin1String(name), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

QString probeGLRenderer()
{
    QOpenGLContext context;
    if (!context.create())
        return {};
    QOffscreenSurface surface;
    surface.setFormat(context.format());
    surface.create();
    if (!surface.isValid() || !context.makeCurrent(&surface))
        return {};
    const auto *name = reinterpret_cast<const char *>(context.functions()->glGetString(GL_RENDERER));
    // Copied while the context is current, as the characters belong to the GL implementation.
    const QString renderer = name ? QString::fromLatin1(name) : QString();
    context.doneCurrent();
    return renderer;
}

namespace {

bool userChoseGraphics()
{
    return !qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND") || !qEnvironmentVariableIsEmpty("QSG_RHI_BACKEND");
}

bool openGLLeftOut()
{
    return qgetenv("QT_XCB_GL_INTEGRATION") == "none";
}

// Set when this program left OpenGL out, so that the programs it starts
// (a file manager, a browser) do not inherit the choice.
bool leftOutHere = false;

// Device files of GPUs: DRM, NVIDIA's own, WSL's and those of ARM vendor drivers.
const QStringList GpuDevicePatterns = {QStringLiteral("nvidia*"), QStringLiteral("dxg"), QStringLiteral("mali*"),
                                       QStringLiteral("kgsl*"), QStringLiteral("galcore"), QStringLiteral("pvr*")};

} // namespace

bool hasGPU(const QStringList &deviceFiles)
{
    // Names are relative to /dev. "nvidia0" matches "nvidia*" by its prefix "nvidia", while "dxg"
    // has to match exactly.
    for (const QString &file : deviceFiles) {
        if (file.startsWith(QLatin1String("dri/")))
            return true;
        for (const QString &pattern : GpuDevicePatterns) {
            if (pattern.endsWith(QLatin1Char('*')) ? file.startsWith(QStringView(pattern).chopped(1)) : file == pattern)
                return true;
        }
    }
    return false;
}

void prepareBeforeApplication()
{
    if (userChoseGraphics() || qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION"))
        return;
    // Device files are neither regular files nor folders; without QDir::System they would not be
    // listed.
    constexpr QDir::Filters anyFile = QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot;
    QStringList deviceFiles;
    for (const QString &name : QDir(QStringLiteral("/dev/dri")).entryList(anyFile))
        deviceFiles.append(QStringLiteral("dri/") + name);
    deviceFiles += QDir(QStringLiteral("/dev")).entryList(GpuDevicePatterns, anyFile);
    if (!hasGPU(deviceFiles)) {
        qputenv("QT_XCB_GL_INTEGRATION", "none");
        leftOutHere = true;
    }
}

void chooseForThisMachine()
{
    if (userChoseGraphics())
        return;
    const QString platform = QGuiApplication::platformName();
    if (platform == u"offscreen" || platform == u"minimal")
        return;
    // With OpenGL left out the probe is skipped, whether this program or the user set "none".
    const bool software = openGLLeftOut() || isSoftwareRenderer(probeGLRenderer());
    // The windowing system has read the choice by now.
    if (leftOutHere)
        qunsetenv("QT_XCB_GL_INTEGRATION");
    if (software)
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
}

} // namespace SceneGraphBackend
