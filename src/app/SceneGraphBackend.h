#pragma once

#include <QString>
#include <QStringList>

// Which scene graph the preview's web view is composed with. Composing the
// window through OpenGL pays off on a GPU; when OpenGL is rasterised in
// software (llvmpipe, or no GPU at all) every repaint, caret blinks included,
// would copy the whole window through that emulation, and Qt Quick's own
// software renderer draws the same page at a fraction of the cost.
namespace SceneGraphBackend {

// True for the renderer names of software OpenGL implementations.
bool isSoftwareRenderer(const QString &glRenderer);

// The name of the OpenGL renderer this session would get; empty when no
// OpenGL context can be made at all.
QString probeGLRenderer();

// Whether a machine with these GPU device files (under /dev: "dri/…",
// "nvidia…") can have OpenGL other than a software rasteriser.
bool hasGPU(const QStringList &deviceFiles);

// Before the application object exists: on a machine without a GPU, the
// windows get no OpenGL at all (QT_XCB_GL_INTEGRATION=none), so that the
// software rasteriser, tens of megabytes of code with a thread per core, is
// never loaded only to find out that it is one. The web view composes in
// software all the same. Leaves the choice alone when the user made one in
// the environment.
void prepareBeforeApplication();

// Picks the software scene graph when OpenGL is software-rasterised or
// missing. Leaves the choice alone when the user made one in the environment
// (QT_QUICK_BACKEND, QSG_RHI_BACKEND) or the platform draws no windows.
// Must run after the application object exists and before any web view.
void chooseForThisMachine();

} // namespace SceneGraphBackend
