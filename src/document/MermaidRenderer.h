#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

class QObject;

// Turns one Mermaid diagram source into a PNG picture through an off-screen web
// view (the DOCX export puts diagrams into documents this way). Each call owns
// its own view for its duration; nothing is kept between calls.
class MermaidRenderer
{
public:
    // PNG data, or none when the diagram could not be drawn.
    using Completion = std::function<void(std::optional<QByteArray> png)>;

    // Renders `source` `width` points wide (the height follows the content).
    // Returns at once; `done` runs later on the main thread exactly once, with
    // none when Mermaid is missing, rejects the source, is not ready within the
    // poll limit, the page dies or the snapshot fails. When `context` is
    // destroyed first, the render stops and `done` is not called.
    static void renderPNG(const QString &source, double width, QObject *context, Completion done);
};
