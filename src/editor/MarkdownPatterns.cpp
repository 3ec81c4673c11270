/*
 * Finds the stretches of Markdown and embedded HTML to colour and returns them as a flat list of
 * painting operations. paintOps runs a table of compiled expressions over the whole text, one
 * after another, and records the chosen capture group of their matches. Overlapping operations are
 * not merged, so the order of the table decides which comes last. Matches of HTML tags and style
 * values are searched again with smaller expressions, whose operations follow that of the match
 * itself.
 */
#include "editor/MarkdownPatterns.h"

#include <QRegularExpression>

#include <vector>

namespace MarkdownPatterns {
namespace {

// Names the second search, if one is due, inside a match.
enum class Nested { none, tagAttributes, styleProperties };

struct Pattern
{
    QRegularExpression expression;
    int group = 0; // the capture group painted
    Role role;
    bool boldFont = false;
    bool strikethrough = false;
    // When false the match itself is not painted and just bounds the nested search.
    bool paints = true;
    Nested nested = Nested::none;
};

// Line ends of every kind (LF, CRLF, CR, U+2028, U+2029) end a line for "^",
// "$" and ".", as in the text the user sees.
QRegularExpression compile(const char *pattern, QRegularExpression::PatternOptions options = {})
{
    // The newline verb is valid only at the very start of an expression, so it is put in front
    // here and not written into the patterns.
    return QRegularExpression(QStringLiteral("(*ANY)") + QString::fromUtf8(pattern), options);
}

constexpr auto lines = QRegularExpression::MultilineOption;
constexpr auto caseless = QRegularExpression::CaseInsensitiveOption;

// Compiled once per thread that colours (the patterns are shared read-only
// state of that thread only).
const std::vector<Pattern> &patterns()
{
    thread_local const std::vector<Pattern> table = [] {
        std::vector<Pattern> list;
        const auto add = [&list](QRegularExpression expression, int group, Role role, bool bold = false,
                                 bool strike = false, bool paints = true, Nested nested = Nested::none) {
            list.push_back({std::move(expression), group, role, bold, strike, paints, nested});
        };
        add(compile(R"(^(#{1,6})\s+(.*)$)", lines), 0, Role::heading, true);
        add(compile(R"((\*\*|__)(.*?)\1)"), 0, Role::bold, true);
        // The lookarounds refuse doubled markers, so the asterisks of bold text do not match as
        // italic.
        add(compile(R"((?<!\*|_)(\*|_)(?!\*|_)(.*?)(?<!\*|_)\1(?!\*|_))"), 0, Role::italic);
        add(compile(R"(`([^`\n\r]+)`)"), 0, Role::code);
        add(compile(R"(^```\w*$)", lines), 0, Role::code);
        add(compile(R"(\[([^\]]+)\]\(([^)]+)\))"), 0, Role::link);
        // The link row above also matches an image with alt text but leaves out its exclamation
        // mark; this row takes in the mark and allows an empty alt text.
        add(compile(R"(!\[([^\]]*?)\]\(([^)]+)\))"), 0, Role::link);
        // Group 2 leaves the indentation unpainted: in an indented "12. x" just "12." is coloured.
        add(compile(R"(^(\s*)([-*+]|\d+\.)\s)", lines), 2, Role::listMarker);
        add(compile(R"(^(\s*-\s*)(\[[ xX]\]))", lines), 2, Role::listMarker);
        add(compile(R"(^(>+)\s?)", lines), 0, Role::blockquote);
        add(compile(R"(^([-*_]{3,})\s*$)", lines), 0, Role::comment);
        add(compile(R"(\[pagebreak\])", caseless), 0, Role::special, true);
        add(compile(R"(~~(.*?)~~)"), 0, Role::comment, false, true);
        add(compile(R"(\|)"), 0, Role::listMarker);
        add(compile(R"(\[\[([^\]|]+)(\|([^\]]+))?\]\])"), 0, Role::link);
        add(compile(R"(!\[\[([^\]]+)\]\])"), 0, Role::special);
        add(compile(R"((?<=\s|^)#[a-zA-Z][a-zA-Z0-9_/-]*)", lines), 0, Role::italic);
        add(compile(R"(</?([a-zA-Z][a-zA-Z0-9]*)(\s[^>]*)?>)"), 0, Role::keyword, false, false, true, Nested::tagAttributes);
        add(compile(R"(<!--[\s\S]*?-->)"), 0, Role::comment);
        // The pattern contains a parenthesis followed by a quote, which would end a plain raw
        // string, hence the "re" delimiter.
        add(compile(R"re(style="([^"]+)")re"), 1, Role::link, false, false, false, Nested::styleProperties);
        add(compile(R"(&[a-zA-Z]+;|&#\d+;)"), 0, Role::special);
        return list;
    }();
    return table;
}

const QRegularExpression &attributeName()
{
    thread_local const QRegularExpression expression = compile(R"(([a-zA-Z-]+)=)");
    return expression;
}

const QRegularExpression &quotedValue()
{
    thread_local const QRegularExpression expression = compile(R"("[^"]*"|'[^']*')");
    return expression;
}

const QRegularExpression &styleProperty()
{
    thread_local const QRegularExpression expression = compile(R"(([a-zA-Z-]+)\s*:)");
    return expression;
}

// Paints `group` of every match of `expression` found inside [from, to).
void paintWithin(QVector<PaintOp> &ops, const QString &text, const QRegularExpression &expression, int from, int to,
                 int group, Role role)
{
    // Matches count from the start of the cut-out part, so `from` is added back below.
    const QString part = text.mid(from, to - from);
    auto matches = expression.globalMatch(part);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        if (match.capturedStart(group) < 0 || match.capturedLength(group) == 0)
            continue;
        ops.push_back({from + int(match.capturedStart(group)), int(match.capturedLength(group)), role});
    }
}

} // namespace

QVector<PaintOp> paintOps(const QString &text)
{
    QVector<PaintOp> ops;
    const int textLength = int(text.size());
    for (const Pattern &pattern : patterns()) {
        if (!pattern.expression.isValid())
            continue;
        auto matches = pattern.expression.globalMatch(text);
        while (matches.hasNext()) {
            const QRegularExpressionMatch match = matches.next();
            const int start = int(match.capturedStart(pattern.group));
            const int length = int(match.capturedLength(pattern.group));
            // A group that took no part in the match reports a start of -1.
            if (start < 0 || start + length > textLength)
                continue;
            if (pattern.paints && length > 0)
                ops.push_back({start, length, pattern.role, pattern.boldFont, pattern.strikethrough});
            // Group 2 holds the attributes; a bare tag such as one for bold has none and is left
            // at that.
            if (pattern.nested == Nested::tagAttributes && match.capturedStart(2) >= 0) {
                const int from = int(match.capturedStart(2));
                const int to = int(match.capturedEnd(2));
                paintWithin(ops, text, attributeName(), from, to, 1, Role::link);
                // Quoted values come after the names on purpose: in href="?id=1" the "id" also
                // matches as a name, and the string operation then covers it.
                paintWithin(ops, text, quotedValue(), from, to, 0, Role::string);
            } else if (pattern.nested == Nested::styleProperties && length > 0) {
                paintWithin(ops, text, styleProperty(), start, start + length, 1, Role::link);
            }
        }
    }
    return ops;
}

} // namespace MarkdownPatterns
