#include "editor/TableOfContents.h"

#include "document/HTMLRenderer.h"
#include "document/MarkdownParser.h"
#include "platform/TextTrim.h"

#include <QRegularExpression>
#include <QHash>
#include <QSet>
#include <QStringList>

namespace {

// The heading's text as the renderer reads it: the title parsed as a heading,
// so emphasis marks, link targets and closing hashes are left out.
QString renderedHeadingText(const QString &title)
{
    static const MarkdownParser parser;
    const MarkdownAST ast = parser.parse(QStringLiteral("# ") + title);
    if (ast.nodes.size() == 1 && ast.nodes.front().kind == MarkdownNodeKind::heading)
        return MarkdownNode::plainTextOfNodes(ast.nodes.front().content);
    return title;
}

// The ids the renderer gives the document's headings, numbered alike: the
// first of a kind keeps its slug, later ones get "-1", "-2" … past ids in use.
class HeadingIds
{
public:
    QString next(const QString &title)
    {
        const QString slug = HTMLRenderer::headingSlug(renderedHeadingText(title));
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

} // namespace

QString buildTableOfContents(const QString &documentText)
{
    static const QRegularExpression headingPattern(QStringLiteral("^(#{1,6})\\s+(.+)$"),
                                                   QRegularExpression::MultilineOption);

    QStringList lines{QStringLiteral("## Table of Contents\n")};
    HeadingIds headingIds;
    auto matches = headingPattern.globalMatch(documentText);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        const qsizetype level = match.capturedLength(1);
        const QString title = trimSpacesAndTabs(match.captured(2));
        // The renderer numbers every heading, a skipped contents heading included,
        // so its id is taken before the entries that follow it.
        const QString anchor = headingIds.next(title);
        if (title.toLower() == QLatin1String("table of contents"))
            continue;
        lines.append(QString(2 * (level - 1), QLatin1Char(' ')) + QStringLiteral("- [") + title
                     + QStringLiteral("](#") + anchor + QLatin1Char(')'));
    }
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}
