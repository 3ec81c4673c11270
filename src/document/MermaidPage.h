#pragma once

#include <QString>

// The minimal page that draws one Mermaid diagram off screen. The diagram source
// is shown escaped in the page and handed to the drawing script as JSON data
// only, never as script text; Mermaid runs in its strict mode so a diagram
// cannot add script or links. The page marks its pre.mermaid element: an svg
// inside (or "data-processed") once drawn, "data-render-failed" when Mermaid is
// missing or rejects the source. Empty when the page's own script or style
// sheet is missing from the resources.
QString mermaidPageHTML(const QString &source);

// The configuration keys a diagram's own directives ("%%{init: …}%%" and the
// configuration in its front matter) may not change, as a JavaScript array
// for Mermaid's "secure" setting: Mermaid's own, and those whose text Mermaid
// writes into the diagram's style sheet as it stands (a font family, the
// theme's CSS), through which a diagram would lay its own rules over the
// page's. Colours and the theme stay the diagram's to choose.
QString diagramSecureKeys();

// Evaluates in the page to "ready", "failed" or "pending".
QString mermaidReadinessScript();

// Evaluates in the page to the height of its content, in CSS pixels.
QString mermaidPageHeightScript();
