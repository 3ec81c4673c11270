#include "editor/TableOfContents.h"

#include "document/FencedCode.h"
#include "document/HTMLRenderer.h"
#include "document/MarkdownParser.h"
#include "platform/TextTrim.h"

#include <QRegularExpression>
#include <QHash>
#include <QSet>
#include <QStringList>

namespace {

// The ids the renderer gives a document's headings, numbered alike: the first
// of a kind keeps its slug, later ones get "-1", "-2" … past ids in use.
class HeadingIds
{
public:
    QString next(const QString &plainText)
    {
        const QString slug = HTMLRenderer::headingSlug(plainText);
        QString id = slug;
        if (m_used.contains(id)) {
            int &suffix = m_nextSuffix[slug];
            do {
                id = slug + QLatin1Char('-') + QString::number(++suffix);
            } while (m_used.contains(id));
        }
        m_used.insert(id);
        return id;
    }

private:
    QSet<QString> m_used;
    QHash<QString, int> m_nextSuffix;
};

// Every heading the page will show (setext ones and those in quotes and lists
// too) takes an id in document order; keyed by the heading's first line.
void collectHeadingIds(const MarkdownNodes &nodes, HeadingIds &ids, QHash<int, QString> &idByLine)
{
    for (const MarkdownNode &node : nodes) {
        if (node.kind == MarkdownNodeKind::heading) {
            const QString id = ids.next(MarkdownNode::plainTextOfNodes(node.content));
            if (node.sourceLine && !idByLine.contains(*node.sourceLine))
                idByLine.insert(*node.sourceLine, id);
        }
        collectHeadingIds(node.content, ids, idByLine);
        for (const MarkdownNodes &item : node.items)
            collectHeadingIds(item, ids, idByLine);
    }
}

QHash<int, QString> renderedHeadingIds(const QString &documentText)
{
    HeadingIds ids;
    QHash<int, QString> idByLine;
    collectHeadingIds(MarkdownParser().parse(documentText).nodes, ids, idByLine);
    return idByLine;
}

// For a heading line the page does not show as a heading (inside raw HTML):
// the id its text would have, parsed as a heading so markup is left out.
QString slugOfTitle(const QString &title)
{
    const MarkdownAST ast = MarkdownParser().parse(QStringLiteral("# ") + title);
    if (ast.nodes.size() == 1 && ast.nodes.front().kind == MarkdownNodeKind::heading)
        return HTMLRenderer::headingSlug(MarkdownNode::plainTextOfNodes(ast.nodes.front().content));
    return HTMLRenderer::headingSlug(title);
}

} // namespace

QString buildTableOfContents(const QString &documentText)
{
    static const QRegularExpression headingPattern(QStringLiteral("^(#{1,6})\\s+(.+)$"),
                                                   QRegularExpression::MultilineOption);

    const QHash<int, QString> idByLine = renderedHeadingIds(documentText);
    const FencedCode code(documentText);
    QStringList lines{QStringLiteral("## Table of Contents\n")};
    int line = 1;
    qsizetype counted = 0;
    auto matches = headingPattern.globalMatch(documentText);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        line += int(QStringView(documentText).mid(counted, match.capturedStart() - counted).count(QLatin1Char('\n')));
        counted = match.capturedStart();
        if (code.contains(line))
            continue;
        const qsizetype level = match.capturedLength(1);
        const QString title = trimSpacesAndTabs(match.captured(2));
        if (title.toLower() == QLatin1String("table of contents"))
            continue;
        const QString anchor = idByLine.contains(line) ? idByLine.value(line) : slugOfTitle(title);
        lines.append(QString(2 * (level - 1), QLatin1Char(' ')) + QStringLiteral("- [") + title
                     + QStringLiteral("](#") + anchor + QLatin1Char(')'));
    }
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}
