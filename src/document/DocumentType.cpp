/*
 * Sorts files into Markdown, HTML, code or plain text, by extension or by content, and picks the
 * highlighter language for an extension. Both extension lookups use hash tables that are built on
 * first use and then kept. Content detection instead lower-cases the start of the text and runs an
 * ordered series of marker checks on it, where the first hit decides. Reordering those checks
 * changes the result for mixed text.
 */
#include "document/DocumentType.h"

#include "platform/Graphemes.h"

#include <QHash>
#include <QTextBoundaryFinder>

#include <initializer_list>

namespace {


// Matching is case-sensitive, so the caller passes text that is already lower-cased and needles
// written in lower case.
bool containsAny(QStringView text, std::initializer_list<const char *> needles)
{
    for (const char *needle : needles) {
        if (text.contains(QLatin1String(needle)))
            return true;
    }
    return false;
}

bool startsWithAny(QStringView text, std::initializer_list<const char *> prefixes)
{
    for (const char *prefix : prefixes) {
        if (text.startsWith(QLatin1String(prefix)))
            return true;
    }
    return false;
}

const std::initializer_list<const char *> htmlTagOpenings = {
    "<div", "<svg", "<table", "<section", "<article", "<nav", "<header",
    "<footer", "<main", "<form", "<canvas", "<style", "<span style",
};

using ExtensionTable = QHash<QString, QString>;

// Turns rows of a value and its extensions into a map from extension to value: {"ruby", {"rb"}} is
// stored as "rb" to "ruby". An extension listed twice keeps the later row's value, because insert
// replaces.
ExtensionTable makeTable(std::initializer_list<std::pair<const char *, std::initializer_list<const char *>>> rows)
{
    ExtensionTable table;
    for (const auto &[value, extensions] : rows) {
        for (const char *extension : extensions)
            table.insert(QString::fromLatin1(extension), QString::fromLatin1(value));
    }
    return table;
}

const ExtensionTable &documentTypeByExtension()
{
    // Unlisted extensions are code, so only the other kinds need rows.
    static const ExtensionTable table = makeTable({
        {"markdown", {"md", "markdown", "mdown", "mkd", "mkdn"}},
        {"html", {"html", "htm", "xhtml"}},
        {"plainText", {"txt", "text", "log", ""}},
    });
    return table;
}

// One language may serve several formats: "html" gives "xml", "toml" gives "ini" and "h" gives
// "objectivec".
const ExtensionTable &languageByExtension()
{
    static const ExtensionTable table = makeTable({
        {"swift", {"swift"}},
        {"objectivec", {"m", "mm", "h"}},
        {"c", {"c"}},
        {"cpp", {"cpp", "cc", "cxx", "hpp"}},
        {"javascript", {"js", "jsx", "mjs", "cjs"}},
        {"typescript", {"ts", "tsx"}},
        {"python", {"py", "pyw"}},
        {"ruby", {"rb"}},
        {"php", {"php"}},
        {"java", {"java"}},
        {"kotlin", {"kt", "kts"}},
        {"go", {"go"}},
        {"rust", {"rs"}},
        {"csharp", {"cs"}},
        {"fsharp", {"fs"}},
        {"vbnet", {"vb"}},
        {"json", {"json"}},
        {"xml", {"xml", "xhtml", "html", "htm"}},
        {"yaml", {"yaml", "yml"}},
        {"ini", {"toml", "ini", "conf", "cfg", "env", "properties"}},
        {"css", {"css"}},
        {"scss", {"scss", "sass"}},
        {"less", {"less"}},
        {"sql", {"sql"}},
        {"bash", {"sh", "bash", "zsh", "fish"}},
        {"powershell", {"ps1"}},
        {"r", {"r"}},
        {"lua", {"lua"}},
        {"perl", {"perl", "pl"}},
        {"scala", {"scala"}},
        {"clojure", {"clj"}},
        {"dart", {"dart"}},
        {"elm", {"elm"}},
        {"elixir", {"ex", "exs"}},
        {"erlang", {"erl", "hrl"}},
        {"haskell", {"hs"}},
        {"ocaml", {"ml", "mli"}},
        {"nim", {"nim"}},
        {"dockerfile", {"dockerfile"}},
        {"makefile", {"makefile"}},
        {"cmake", {"cmake"}},
    });
    return table;
}

// One marker anywhere in the head is enough, not only at the start of a line. "- [x]" also covers
// "- [X]", because the text arrives lower-cased.
bool showsMarkdown(QStringView head)
{
    return containsAny(head, {"# ", "## ", "```", "- [ ]", "- [x]", "![", "[pagebreak]", "---\n", "[["})
        || (head.contains(QLatin1Char('[')) && head.contains(QLatin1String("](")))
        || head.contains(QLatin1String("**")) || head.contains(QLatin1String("__"));
}

} // namespace

QString DocumentType::rawValue() const
{
    return toRaw(m_value);
}

std::optional<DocumentType> DocumentType::fromRawValue(const QString &raw)
{
    if (const auto value = fromRaw<Value>(raw))
        return DocumentType(*value);
    return std::nullopt;
}

DocumentType DocumentType::fromFileExtension(const QString &extension)
{
    const QString raw = documentTypeByExtension().value(extension.toLower(), QStringLiteral("code"));
    // The dereference needs each table value and the "code" fallback to be spelled as in
    // RawValues; otherwise the optional would be empty. "MD" is looked up as "md" and gives
    // markdown, "rs" has no row and gives code.
    return *fromRaw<Value>(raw);
}

DocumentType DocumentType::detectFromContent(const QString &text)
{
    // Only the first 2000 characters count, so lower-case no more than those.
    const QString lowered = Graphemes::prefix(QStringView(text).trimmed(), 2000).toString().toLower();
    // The three heads are views into lowered, so it must stay alive and unchanged while they are
    // used.
    const QStringView head2000 = Graphemes::prefix(lowered, 2000);
    const QStringView head1000 = Graphemes::prefix(head2000, 1000);
    const QStringView head500 = Graphemes::prefix(head1000, 500);

    if (startsWithAny(head500, {"<!doctype html", "<html", "<head", "<body", "<!"}))
        return html;
    // A leading tag wins over Markdown markers further on.
    if (startsWithAny(head500, htmlTagOpenings))
        return html;
    if (showsMarkdown(head1000))
        return markdown;
    // Reached only without a Markdown marker in the first 1000 characters. A "<table" at character
    // 1500 then makes the text HTML, while a "**" there goes unseen.
    if (containsAny(head2000, htmlTagOpenings))
        return html;
    return plainText;
}

QString DocumentType::highlightLanguage(const QString &lowerCasedExtension)
{
    // No lower-casing here, unlike fromFileExtension: "RS" would miss the "rs" key and get
    // "plaintext".
    return languageByExtension().value(lowerCasedExtension, QStringLiteral("plaintext"));
}
