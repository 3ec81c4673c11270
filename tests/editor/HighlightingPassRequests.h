#pragma once

#include "editor/HighlightingPass.h"

#include <memory>

// A colouring pass request as the editor makes one: dark palette colours or
// the highlighter's own, collapsed colour swatches, the caret in the middle,
// and the pass to build on.
inline HighlightingPass::Request passRequestFor(const QString &text, bool palette,
                                                std::shared_ptr<const HighlightingPass::Result> previous = nullptr)
{
    HighlightingPass::Request request;
    request.text = text;
    if (palette)
        request.palette = VeskThemeCSS::ColorPalette::dark();
    request.collapseHexColors = true;
    request.caret = int(text.size()) / 2;
    request.previous = std::move(previous);
    return request;
}
