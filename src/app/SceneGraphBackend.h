#pragma once

#include <QString>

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

// Picks the software scene graph when OpenGL is software-rasterised or
// missing. Leaves the choice alone when the user made one in the environment
// (QT_QUICK_BACKEND, QSG_RHI_BACKEND) or the platform draws no windows.
// Must run after the application object exists and before any web view.
void chooseForThisMachine();

} // namespace SceneGraphBackend
