#pragma once

#include <QString>

#include <optional>

// The page resources that ship with the program: the Space Grotesk font face,
// the KaTeX style sheet and script and the Mermaid script. Read from disk on
// every call; callers that render often keep their own copies.
namespace PageResources {

// How a style sheet reaches its fonts: by file URLs into the resources (pages
// the program shows), or carried inside as data URLs (pages that leave the
// program and must open anywhere).
enum class FontLinks { files, embedded };

// The @font-face rule for Space Grotesk; empty when the font is missing.
QString fontFaceCSS(FontLinks links = FontLinks::files);

// The KaTeX style sheet with its font URLs pointing into the resources; empty
// when the sheet is missing or unreadable. Embedded, only the WOFF2 fonts are
// kept, which every current browser reads.
QString katexCSS(FontLinks links = FontLinks::files);

// The KaTeX script; none when missing or unreadable.
std::optional<QString> katexScript();

// The Mermaid script; none when missing or unreadable.
std::optional<QString> mermaidScript();

} // namespace PageResources
