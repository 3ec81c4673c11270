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
    if (glRenderer.trimmed().isEmpty())
        return true;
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

} // namespace

bool hasGPU(const QStringList &deviceFiles)
{
    for (const QString &file : deviceFiles) {
        if (file.startsWith(QLatin1String("dri/")) || file.startsWith(QLatin1String("nvidia")))
            return true;
    }
    return false;
}

void prepareBeforeApplication()
{
    if (userChoseGraphics() || qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION"))
        return;
    constexpr QDir::Filters anyFile = QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot;
    QStringList deviceFiles;
    for (const QString &name : QDir(QStringLiteral("/dev/dri")).entryList(anyFile))
        deviceFiles.append(QStringLiteral("dri/") + name);
    deviceFiles += QDir(QStringLiteral("/dev")).entryList({QStringLiteral("nvidia*")}, anyFile);
    if (!hasGPU(deviceFiles))
        qputenv("QT_XCB_GL_INTEGRATION", "none");
}

void chooseForThisMachine()
{
    if (userChoseGraphics())
        return;
    const QString platform = QGuiApplication::platformName();
    if (platform == u"offscreen" || platform == u"minimal")
        return;
    if (openGLLeftOut() || isSoftwareRenderer(probeGLRenderer()))
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
}

} // namespace SceneGraphBackend
