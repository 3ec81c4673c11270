#pragma once

#include <QString>

#include <optional>

// The page resources that ship with the program: the Space Grotesk font face,
// the KaTeX style sheet and script and the Mermaid script. Read from disk on
// every call; callers that render often keep their own copies.
namespace PageResources {

// The @font-face rule for Space Grotesk; empty when the font is missing.
QString fontFaceCSS();

// The KaTeX style sheet with its font URLs pointing into the resources; empty
// when the sheet is missing or unreadable.
QString katexCSS();

// The KaTeX script; none when missing or unreadable.
std::optional<QString> katexScript();

// The Mermaid script; none when missing or unreadable.
std::optional<QString> mermaidScript();

} // namespace PageResources
