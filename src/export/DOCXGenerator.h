#pragma once

#include "export/DOCXGenerating.h"
#include "export/DocxDocumentWriter.h"

#include <QDateTime>

#include <functional>
#include <optional>

// Writes a document as a Word package (Office Open XML, ECMA-376), all in
// memory. Diagram blocks are drawn first, one after another on the main
// thread; then the XML parts are built and zipped on a worker thread. Each
// run keeps its state in a run object of its own, so one generator may start
// any number of runs, even at once. Nothing here writes files.
class DOCXGenerator : public DOCXGenerating
{
public:
    using DiagramCompletion = std::function<void(std::optional<QByteArray> png)>;
    // Draws one diagram `width` points wide; answers later, on the main
    // thread, unless `context` is gone first. MermaidRenderer::renderPNG in
    // the program, fakes in tests.
    using DiagramRenderer =
        std::function<void(const QString &source, double width, QObject *context, DiagramCompletion done)>;

    DOCXGenerator();
    explicit DOCXGenerator(DiagramRenderer renderer);

    void generate(const MarkdownAST &ast, const DocumentTheme &theme, const ExportSettings &settings,
                  ExportReply reply) override;

    // The package from diagrams already drawn, synchronously: what a run
    // does on its worker thread once the pictures are in.
    static ExportResult buildPackage(const MarkdownAST &ast, const DocumentTheme &theme,
                                     const ExportSettings &settings, const DocxDiagrams &diagrams,
                                     const QDateTime &now);

    // Width in points at which diagrams are drawn.
    static constexpr double diagramWidth = 800;

private:
    DiagramRenderer m_renderer;
};
