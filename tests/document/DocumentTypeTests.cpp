/*
 * Checks the rules that sort a text into markdown, html, code or plainText, first by file
 * extension and then by content, plus the mapping from an extension to a highlighter's language
 * name and the raw string form of a type. The tests are tables of input and expected result,
 * looped over with the input streamed into the failure message, so a broken row names itself. They
 * share no state and can run in any order.
 */
#include "document/DocumentType.h"

#include <gtest/gtest.h>

TEST(DocumentType, FromFileExtension)
{
    // Upper-case rows show that the lookup ignores case. An empty or unlisted extension such as
    // "log" falls back to plainText, while "csv" counts as code.
    const std::pair<const char *, DocumentType> cases[] = {
        {"md", DocumentType::markdown},   {"MD", DocumentType::markdown},  {"mkdn", DocumentType::markdown},
        {"htm", DocumentType::html},      {"XHTML", DocumentType::html},   {"txt", DocumentType::plainText},
        {"", DocumentType::plainText},    {"log", DocumentType::plainText}, {"csv", DocumentType::code},
        {"py", DocumentType::code},       {"zig", DocumentType::code},
    };
    for (const auto &[extension, expected] : cases)
        EXPECT_EQ(DocumentType::fromFileExtension(QString::fromLatin1(extension)), expected) << extension;
}

TEST(DocumentType, DetectFromContent)
{
    // The two lengths bracket how far detection looks: a tag after 1000 characters is still found,
    // one after 2000 is not.
    const QString filler(1000, QLatin1Char('a'));
    const QString longFiller(2000, QLatin1Char('a'));
    // Where a text holds both kinds of marker, the earlier one decides here: a leading div wins
    // over the bold inside it, and leading bold wins over a later div. In the accent rows, 998
    // letters plus two asterisks make exactly 1000 characters, while 999 letters push the second
    // asterisk out, so the marker is no longer whole. The 9001-unit cluster plus 997 letters is
    // again 998 characters.
    const std::pair<QString, DocumentType> cases[] = {
        {QStringLiteral("   <div>**bold**</div>"), DocumentType::html},
        {QStringLiteral("<!-- note -->\n# Heading"), DocumentType::html},
        {QStringLiteral("<!DOCTYPE html><p>x"), DocumentType::html},
        {QStringLiteral("**bold** then <div>x</div>"), DocumentType::markdown},
        {QStringLiteral("words <span style=\"color:red\">x</span>"), DocumentType::html},
        {QStringLiteral("just words"), DocumentType::plainText},
        {QStringLiteral("my_var__name"), DocumentType::markdown},
        {QStringLiteral("- [X] done"), DocumentType::markdown},
        {QStringLiteral("see [a](b)"), DocumentType::markdown},
        {QStringLiteral("a\n---\nb"), DocumentType::markdown},
        {QString(), DocumentType::plainText},
        {filler + QStringLiteral("# late"), DocumentType::plainText},
        {longFiller + QStringLiteral("<div>"), DocumentType::plainText},
        {filler + QStringLiteral("<div>"), DocumentType::html},
        // Characters are user-perceived: 998 accented letters of two code
        // units each leave the marker inside the first 1000 characters.
        {QStringLiteral("e\u0301").repeated(998) + QStringLiteral("**"), DocumentType::markdown},
        {QStringLiteral("e\u0301").repeated(999) + QStringLiteral("**"), DocumentType::plainText},
        // One cluster longer than the finder's first window still counts as one character.
        {QStringLiteral("e") + QString(9000, QChar(0x0301)) + filler.left(997) + QStringLiteral("**"),
         DocumentType::markdown},
        {QStringLiteral("e") + QString(9000, QChar(0x0301)) + filler.left(998) + QStringLiteral("**"),
         DocumentType::plainText},
    };
    for (const auto &[text, expected] : cases)
        EXPECT_EQ(DocumentType::detectFromContent(text), expected) << text.left(60).toStdString();
}

TEST(DocumentType, HighlightLanguage)
{
    // Unlike the type lookup above, this one is case-sensitive: "PY" gives plaintext although "py"
    // is code. An extension can also count as code and still have no language, as "zig" does.
    const std::pair<const char *, const char *> cases[] = {
        {"swift", "swift"}, {"h", "objectivec"}, {"hpp", "cpp"},          {"mjs", "javascript"},
        {"html", "xml"},    {"toml", "ini"},     {"sass", "scss"},        {"zsh", "bash"},
        {"exs", "elixir"},  {"mli", "ocaml"},    {"makefile", "makefile"}, {"zig", "plaintext"},
        {"md", "plaintext"}, {"", "plaintext"},  {"PY", "plaintext"},
    };
    for (const auto &[extension, language] : cases)
        EXPECT_EQ(DocumentType::highlightLanguage(QString::fromLatin1(extension)), QString::fromLatin1(language))
            << extension;
}

TEST(DocumentType, RawValues)
{
    // The parse returns an optional, so an unknown raw value would compare unequal here rather
    // than crash.
    for (DocumentType type : {DocumentType::markdown, DocumentType::html, DocumentType::code, DocumentType::plainText})
        EXPECT_EQ(DocumentType::fromRawValue(type.rawValue()), type);
    EXPECT_EQ(DocumentType(DocumentType::plainText).rawValue(), QStringLiteral("plainText"));
    // Raw values must match in case too: "plaintext" is the highlighter's word above, not the raw
    // value "plainText".
    EXPECT_FALSE(DocumentType::fromRawValue(QStringLiteral("plaintext")).has_value());
}
