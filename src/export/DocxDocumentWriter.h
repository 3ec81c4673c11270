#pragma once

#include "document/MarkdownAST.h"
#include "export/settings/TextDirection.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <vector>

struct ExportSettings;

// The diagram pictures of one run: each diagram block (a code block whose
// language is "mermaid" in any case) numbered in document order, and the PNG
// of every number that rendered.
struct DocxDiagrams
{
    QHash<const MarkdownNode *, int> numberOf;
    QHash<int, QByteArray> png;

    // The diagram blocks of the tree in document order, through every
    // container that can hold a code block.
    static std::vector<const MarkdownNode *> collect(const MarkdownNodes &nodes);
};

// One list of the document as numbering.xml must define it: every list gets
// its own numbering instance (w:num), so each starts again at its own start.
struct DocxListNumbering
{
    bool ordered = false;
    int level = 0;   // w:ilvl, the list's nesting depth up to 8
    int start = 1;   // first number of an ordered list
};

// Writes word/document.xml from the syntax tree: one paragraph style per
// block kind, direct run formatting for bold, italic, strike-through and
// code, a numbering instance per list, grid tables, centred diagram pictures,
// placeholders for links and images, right-to-left properties for rtl text.
// Everything that forms a paragraph of its own (a heading or rule inside a
// list item, a nested list, a code block) is written after the paragraph it
// was met in, never inside it.
class DocxDocumentWriter
{
public:
    DocxDocumentWriter(TextDirection direction, const DocxDiagrams &diagrams);

    QString documentXML(const MarkdownNodes &nodes, const ExportSettings &settings);

    // The lists met by documentXML, in order; list i has numbering id i + 1.
    const std::vector<DocxListNumbering> &lists() const { return m_lists; }

    // The deepest list level numbering.xml defines; deeper lists stay there.
    static constexpr int maxListLevel = 8;

private:
    using Deferred = std::vector<const MarkdownNode *>;

    void block(QString &out, const MarkdownNode &node, int depth);
    void blocks(QString &out, const Deferred &nodes, int depth);
    // A node in a paragraph: runs into out, whole-paragraph nodes into after.
    void inlineNode(QString &out, Deferred &after, const MarkdownNode &node);
    void inlineNodes(QString &out, Deferred &after, const MarkdownNodes &nodes);

    void paragraph(QString &out, const MarkdownNode &node, int depth);
    void heading(QString &out, const MarkdownNode &node, int depth);
    void quote(QString &out, const MarkdownNode &node, int depth);
    void list(QString &out, const MarkdownNode &node, int depth);
    void listItem(QString &out, const MarkdownNodes &item, int numId, int depth);
    void taskItem(QString &out, const MarkdownNode &node, int depth);
    void codeBlock(QString &out, const MarkdownNode &node);
    void codeParagraphs(QString &out, const QString &code);
    void diagram(QString &out, int number, const QByteArray &png);
    void table(QString &out, const MarkdownNode &node, int depth);
    void cellRuns(QString &out, Deferred &after, const MarkdownNodes &content, bool header);
    void formatted(QString &out, Deferred &after, const MarkdownNode &node, QLatin1String property);

    // <w:bidi/> for right-to-left text, else nothing.
    QLatin1String rtlProperties() const;
    // w:p with the properties (in schema order; none leaves out w:pPr) and runs.
    static void appendParagraph(QString &out, const QString &properties, QStringView runs);
    void section(QString &out, const ExportSettings &settings) const;

    TextDirection m_direction;
    const DocxDiagrams &m_diagrams;
    std::vector<DocxListNumbering> m_lists;
};
