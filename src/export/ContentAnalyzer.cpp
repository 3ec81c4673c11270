#include "export/ContentAnalyzer.h"

#include "document/MarkdownAST.h"
#include "export/settings/ExportSettings.h"
#include "platform/Graphemes.h"

#include <QUuid>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Space separators (Zs), tab, U+000A to U+000D and U+0085. The line and
// paragraph separators U+2028 and U+2029 do not split words. All of these lie
// in the basic plane, so a code-unit walk sees every one.
bool isWordSeparator(QChar c)
{
    const char16_t u = c.unicode();
    return u == u'\t' || (u >= 0x0A && u <= 0x0D) || u == 0x85 || c.category() == QChar::Separator_Space;
}

// Every character that ends a line of code; CR LF is two of them.
bool isLineBreak(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x0A && u <= 0x0D) || u == 0x85 || u == 0x2028 || u == 0x2029;
}

int64_t lengthOf(const QString &text)
{
    return int64_t(Graphemes::count(text));
}

// A double as a whole number towards zero, kept within 64 bits.
int64_t truncated(double value)
{
    constexpr double limit = 9.0e18;
    return int64_t(std::clamp(std::trunc(value), -limit, limit));
}

// Estimated lines of one heading, code block, table and image beyond their text.
constexpr int64_t linesPerHeading = 3;
constexpr int64_t linesPerCodeBlock = 5;
constexpr int64_t linesPerTable = 8;
constexpr int64_t linesPerImage = 15;
constexpr double characterWidth = 7.0;   // points
constexpr double lineHeight = 14.0;      // points

// One analyze() call: its issue list and counts.
class Walk
{
public:
    QList<ContentIssue> issues;
    ContentStats stats;

    void node(const MarkdownNode &node, int64_t level)
    {
        using Kind = MarkdownNodeKind;
        switch (node.kind) {
        case Kind::heading: {
            ++stats.headingCount;
            const int64_t length = countText(MarkdownNode::plainTextOfNodes(node.content));
            imagesIn(node.content);
            if (length > ContentAnalyzer::longHeadingThreshold && node.level < 3)
                raise(ContentIssueType::longHeading, ContentIssueSeverity::info,
                      QStringLiteral("Long heading (%1 characters)").arg(length),
                      QStringLiteral("Consider shortening the heading for better readability"));
            break;
        }
        case Kind::paragraph:
            countText(MarkdownNode::plainTextOfNodes(node.content));
            imagesIn(node.content);
            break;
        case Kind::codeBlock:
            codeBlock(node.text);
            break;
        case Kind::blockquote:
            for (const MarkdownNode &child : node.content)
                this->node(child, level);
            break;
        case Kind::unorderedList:
        case Kind::orderedList:
            list(node.items, level);
            break;
        case Kind::table:
            table(node.header, node.rows);
            break;
        case Kind::text:
            countText(node.text);
            break;
        case Kind::image:
            image();
            break;
        case Kind::link:
        case Kind::taskListItem:
            // Their text is not counted, but a picture in them still fills
            // the page.
            imagesIn(node.content);
            break;
        case Kind::listItem:
        case Kind::thematicBreak:
        case Kind::emphasis:
        case Kind::strong:
        case Kind::strikethrough:
        case Kind::code:
        case Kind::html:
        case Kind::lineBreak:
        case Kind::softBreak:
            break;
        }
    }

private:
    void raise(ContentIssueType type, ContentIssueSeverity severity, const QString &description,
               const QString &suggestion)
    {
        issues.append({QUuid::createUuid(), type, severity, description, suggestion});
    }

    // Adds the text's characters and words; returns its length.
    int64_t countText(const QString &text)
    {
        const int64_t length = lengthOf(text);
        stats.characterCount += length;
        stats.wordCount += ContentAnalyzer::countWords(text);
        return length;
    }

    void image()
    {
        if (++stats.imageCount == 1)
            raise(ContentIssueType::largeImage, ContentIssueSeverity::info,
                  QStringLiteral("Document contains images"), QStringLiteral("Images are scaled to fit page width"));
    }

    // The parser puts every picture inside inline content (paragraphs,
    // headings, links, table cells, task items), where the text counts read
    // only plain text; the pictures are counted here, in document order.
    void imagesIn(const MarkdownNodes &nodes)
    {
        for (const MarkdownNode &node : nodes) {
            if (node.kind == MarkdownNodeKind::image)
                image();
            imagesIn(node.content);
            for (const MarkdownNodes &item : node.items)
                imagesIn(item);
            imagesInRow(node.header);
            for (const TableRow &row : node.rows)
                imagesInRow(row);
        }
    }

    void imagesInRow(const TableRow &row)
    {
        for (const TableCell &cell : row)
            imagesIn(cell.content);
    }

    void list(const std::vector<MarkdownNodes> &items, int64_t parentLevel)
    {
        const int64_t level = parentLevel + 1;
        stats.maxNestingDepth = std::max(stats.maxNestingDepth, level);
        if (level > ContentAnalyzer::deepNestingThreshold && !hasIssue(ContentIssueType::deepNesting))
            raise(ContentIssueType::deepNesting, ContentIssueSeverity::info,
                  QStringLiteral("Deeply nested list (depth: %1)").arg(level),
                  QStringLiteral("Deep nesting may affect readability"));
        for (const MarkdownNodes &item : items) {
            for (const MarkdownNode &child : item)
                node(child, level);
        }
    }

    bool hasIssue(ContentIssueType type) const
    {
        return std::any_of(issues.cbegin(), issues.cend(),
                           [type](const ContentIssue &issue) { return issue.type == type; });
    }

    void table(const TableRow &header, const std::vector<TableRow> &rows)
    {
        ++stats.tableCount;
        // The header decides the width; longer rows do not.
        const int64_t columns = int64_t(header.size());
        stats.maxTableColumns = std::max(stats.maxTableColumns, columns);
        if (columns > ContentAnalyzer::wideTableThreshold)
            raise(ContentIssueType::wideTable,
                  columns >= 8 ? ContentIssueSeverity::error : ContentIssueSeverity::warning,
                  QStringLiteral("Table has %1 columns").arg(columns),
                  QStringLiteral("Consider using landscape orientation or splitting the table"));
        // Cells add characters but no words.
        auto countRow = [this](const TableRow &row) {
            for (const TableCell &cell : row) {
                stats.characterCount += lengthOf(MarkdownNode::plainTextOfNodes(cell.content));
                imagesIn(cell.content);
            }
        };
        countRow(header);
        for (const TableRow &row : rows)
            countRow(row);
    }

    void codeBlock(const QString &code)
    {
        ++stats.codeBlockCount;
        // Line breaks count as characters; code adds no words.
        stats.characterCount += lengthOf(code);
        int64_t longest = 0;
        qsizetype lineStart = 0;
        for (qsizetype i = 0; i <= code.size(); ++i) {
            if (i < code.size() && !isLineBreak(code.at(i)))
                continue;
            const QStringView line = QStringView(code).mid(lineStart, i - lineStart);
            const int64_t length = Graphemes::isOneUnitPerCharacter(line) ? line.size()
                                                                          : lengthOf(line.toString());
            longest = std::max(longest, length);
            lineStart = i + 1;
        }
        stats.maxCodeLineLength = std::max(stats.maxCodeLineLength, longest);
        if (longest > ContentAnalyzer::longCodeLineThreshold)
            raise(ContentIssueType::longCodeLine,
                  longest > 120 ? ContentIssueSeverity::warning : ContentIssueSeverity::info,
                  QStringLiteral("Code line with %1 characters").arg(longest),
                  longest <= 100 ? QStringLiteral("Long lines may wrap in the PDF")
                                 : QStringLiteral("Consider landscape orientation or smaller font size"));
    }
};

} // namespace

ContentAnalysis ContentAnalyzer::analyze(const MarkdownAST &ast, const ExportSettings &settings) const
{
    Walk walk;
    for (const MarkdownNode &node : ast.nodes)
        walk.node(node, 0);
    return {walk.issues, estimatePageCount(walk.stats, settings), walk.stats};
}

int64_t ContentAnalyzer::estimatePageCount(const ContentStats &stats, const ExportSettings &settings)
{
    const QSizeF page = settings.pageSize();
    const double contentWidth = page.width() - (double(settings.marginLeft) + double(settings.marginRight));
    const double contentHeight = page.height() - (double(settings.marginTop) + double(settings.marginBottom));
    const int64_t charactersPerLine = std::max<int64_t>(truncated(contentWidth / characterWidth), 1);
    const int64_t linesPerPage = truncated(contentHeight / lineHeight);
    // No whole line fits (and for negative room the quotient below is
    // negative): one page, rather than a division by zero.
    if (linesPerPage <= 0)
        return 1;
    const int64_t lines = stats.characterCount / charactersPerLine + linesPerHeading * stats.headingCount
        + linesPerCodeBlock * stats.codeBlockCount + linesPerTable * stats.tableCount
        + linesPerImage * stats.imageCount;
    return std::max<int64_t>(truncated(std::ceil(double(lines) / double(linesPerPage))), 1);
}

int ContentAnalyzer::countWords(const QString &text)
{
    int words = 0;
    bool inWord = false;
    for (const QChar c : text) {
        if (isWordSeparator(c)) {
            inWord = false;
        } else if (!inWord) {
            inWord = true;
            ++words;
        }
    }
    return words;
}
