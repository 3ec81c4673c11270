/*
 * Checks two decisions with tables of plain values, so neither a window nor a graphics device is
 * needed: whether an OpenGL renderer name means software drawing, and whether a list of device
 * file names shows a GPU.
 */
#include "app/SceneGraphBackend.h"

#include <gtest/gtest.h>

TEST(SceneGraphBackendTest, SoftwareOpenGLIsToldFromAGPU)
{
    // The AMD row also contains "LLVM 15.0.6", as the llvmpipe row does, so matching on "LLVM"
    // alone would wrongly call that card software.
    const struct
    {
        const char *renderer;
        bool software;
    } cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"Mesa OffScreen / softpipe", true},
        {"Software Rasterizer", true},
        {"Google SwiftShader", true},
        {"", true}, // no OpenGL at all
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)", false},
        {"NVIDIA GeForce RTX 3060/PCIe/SSE2", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SceneGraphBackend::isSoftwareRenderer(QString::fromLatin1(c.renderer)), c.software) << c.renderer;
}

TEST(SceneGraphBackendTest, AGPUIsToldByItsDeviceFiles)
{
    // One matching name is enough, as with "dri/renderD128" alone. The last row holds near misses:
    // "dxg" and "galcore" must not match as mere prefixes, although "nvidia0" and "mali0" count
    // with their numbers.
    const struct
    {
        QStringList files;
        bool gpu;
    } cases[] = {
        {{}, false},
        {{QStringLiteral("null"), QStringLiteral("tty0"), QStringLiteral("fuse")}, false},
        {{QStringLiteral("dri/card0"), QStringLiteral("dri/renderD128")}, true},
        {{QStringLiteral("dri/renderD128")}, true},
        {{QStringLiteral("nvidia0"), QStringLiteral("nvidiactl")}, true},
        {{QStringLiteral("dxg")}, true},
        {{QStringLiteral("mali0")}, true},
        {{QStringLiteral("kgsl-3d0")}, true},
        {{QStringLiteral("galcore")}, true},
        {{QStringLiteral("pvrsrvkm")}, true},
        {{QStringLiteral("dxgkrnl-not-a-gpu"), QStringLiteral("galcore0")}, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SceneGraphBackend::hasGPU(c.files), c.gpu) << c.files.join(QLatin1Char(' ')).toStdString();
}
