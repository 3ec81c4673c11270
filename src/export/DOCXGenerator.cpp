/*
 * Turns a Markdown tree into the bytes of a Word package without holding up the caller. Each
 * generate() call starts a self-owned run that copies its input, numbers the diagram blocks and
 * has them drawn one by one, each answer queuing the next step. When none are left, buildPackage()
 * assembles and zips the parts on a pool thread, and a watcher brings the result back to the run's
 * own thread. Both the cancelled and the finished path end in finish(), which replies and
 * schedules the run's deletion.
 */
#include "export/DOCXGenerator.h"

#include "document/DocumentTheme.h"
#include "document/MermaidRenderer.h"
#include "export/DocxArchive.h"
#include "export/DocxPackageParts.h"
#include "export/settings/ExportSettings.h"
#include "platform/ProcessActivity.h"

#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace {

// One generation: its copies of the input, the diagrams drawn so far and the
// idle inhibitor, from start to the one answer. Lives on the main thread and
// deletes itself once it has answered.
class DocxRun : public QObject
{
public:
    DocxRun(const MarkdownAST &ast, const DocumentTheme &theme, const ExportSettings &settings, ExportReply reply,
            DOCXGenerator::DiagramRenderer renderer)
        : m_ast(ast)
        , m_theme(theme)
        , m_settings(settings)
        , m_reply(std::move(reply))
        , m_renderer(std::move(renderer))
        , m_activity(QStringLiteral("DOCX Export in progress"))
    {
    }

    void start()
    {
        m_blocks = DocxDiagrams::collect(m_ast.nodes);
        // The map is keyed by node address, so the tree handed to buildPackage() later must be
        // this same m_ast; a copy would have other addresses and its blocks would not be found.
        for (size_t i = 0; i < m_blocks.size(); ++i)
            m_diagrams.numberOf.insert(m_blocks[i], int(i));
        renderNext();
    }

private:
    bool shouldStop() const { return m_reply.isCancelled() || m_reply.isAbandoned(); }

    // Diagrams one after another, never in parallel; each answer comes back
    // through the event loop, so nothing here waits in a nested loop.
    void renderNext()
    {
        // Cancellation is looked at before each diagram and once more before packaging; after
        // package() has started, the run goes on to its result.
        if (shouldStop()) {
            finish(ExportError(ExportError::Kind::cancelled));
            return;
        }
        // Without a renderer no picture is stored, and packaging starts at once.
        if (m_next >= m_blocks.size() || !m_renderer) {
            package();
            return;
        }
        const int number = int(m_next++);
        m_renderer(m_blocks[size_t(number)]->text, DOCXGenerator::diagramWidth, this,
                   [this, number](std::optional<QByteArray> png) {
                       // A diagram that does not draw is written as code.
                       if (png && !png->isEmpty())
                           m_diagrams.png.insert(number, *png);
                       // Queued rather than called directly, so a renderer that answers at once
                       // does not nest one call per diagram on the stack.
                       QMetaObject::invokeMethod(this, [this] { renderNext(); }, Qt::QueuedConnection);
                   });
    }

    void package()
    {
        // The watcher is connected before it gets its future, so even work that ends immediately
        // is reported.
        auto *watcher = new QFutureWatcher<ExportResult>(this);
        connect(watcher, &QFutureWatcher<ExportResult>::finished, this,
                [this, watcher] { finish(watcher->result()); });
        // The run outlives the work: it is deleted only after the answer.
        watcher->setFuture(QtConcurrent::run([this] {
            return DOCXGenerator::buildPackage(m_ast, m_theme, m_settings, m_diagrams,
                                               QDateTime::currentDateTimeUtc());
        }));
    }

    void finish(const ExportResult &result)
    {
        m_reply.deliver(result);
        // Deletion is deferred because this can run inside a signal of the watcher, which is a
        // child of the run.
        deleteLater();
    }

    const MarkdownAST m_ast;
    const DocumentTheme m_theme;
    const ExportSettings m_settings;
    ExportReply m_reply;
    DOCXGenerator::DiagramRenderer m_renderer;
    ProcessActivity m_activity;
    std::vector<const MarkdownNode *> m_blocks;
    size_t m_next = 0;
    DocxDiagrams m_diagrams;
};

} // namespace

DOCXGenerator::DOCXGenerator()
    : DOCXGenerator([](const QString &source, double width, QObject *context, DiagramCompletion done) {
        MermaidRenderer::renderPNG(source, width, context, std::move(done));
    })
{
}

DOCXGenerator::DOCXGenerator(DiagramRenderer renderer)
    : m_renderer(std::move(renderer))
{
}

void DOCXGenerator::generate(const MarkdownAST &ast, const DocumentTheme &theme, const ExportSettings &settings,
                             ExportReply reply)
{
    // The run takes its own copy of the renderer and has no parent, so it does not depend on this
    // generator staying alive.
    auto *run = new DocxRun(ast, theme, settings, std::move(reply), m_renderer);
    run->start();
}

ExportResult DOCXGenerator::buildPackage(const MarkdownAST &ast, const DocumentTheme &theme,
                                         const ExportSettings &settings, const DocxDiagrams &diagrams,
                                         const QDateTime &now)
{
    using namespace DocxPackageParts;
    DocxDocumentWriter writer(settings.textDirection, diagrams);
    const QString document = writer.documentXML(ast.nodes, settings);

    // Numbers may have gaps: if diagram 1 of 0, 1 and 2 was not drawn, the list is 0, 2 and the
    // files are mermaid_0.png and mermaid_2.png. The relationships part and the media entries both
    // use this list, so they name the same pictures.
    QList<int> pictures = diagrams.png.keys();
    std::sort(pictures.begin(), pictures.end());

    QList<DocxArchiveEntry> entries = {
        {QStringLiteral("[Content_Types].xml"), contentTypesXML(!pictures.isEmpty()).toUtf8()},
        {QStringLiteral("_rels/.rels"), packageRelationshipsXML().toUtf8()},
        {QStringLiteral("word/document.xml"), document.toUtf8()},
        {QStringLiteral("word/styles.xml"), stylesXML(theme).toUtf8()},
        {QStringLiteral("word/numbering.xml"), numberingXML(writer.lists()).toUtf8()},
        {QStringLiteral("word/_rels/document.xml.rels"), documentRelationshipsXML(pictures).toUtf8()},
        {QStringLiteral("docProps/core.xml"), corePropertiesXML(settings, now).toUtf8()},
        {QStringLiteral("docProps/app.xml"), appPropertiesXML().toUtf8()},
    };
    for (const int number : pictures)
        entries.append({QStringLiteral("word/media/mermaid_%1.png").arg(number), diagrams.png.value(number)});
    return makeZipArchive(entries);
}
