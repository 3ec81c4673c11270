/*
 * Checks how a document's type is chosen from its content and file extension, and when another
 * type is offered. Recognised content outweighs the extension; otherwise the extension decides,
 * and with neither the text is plain. A suggestion follows from the content alone and stays empty
 * when it would name the current type.
 */
#include "preview/DocumentTypeRules.h"

#include <gtest/gtest.h>

TEST(DocumentTypeRulesTest, ContentDecidesOverTheExtensionWhenRecognised)
{
    struct Case
    {
        const char *name;
        QString content;
        QString extension;
        DocumentType expected;
    };
    // The 5000 leading blanks do not use up the 2000 characters examined. After 1990 letters the
    // five-character tag ends at 1995 and is seen; after 1998 letters just its first two
    // characters are left, which match nothing.
    const Case cases[] = {
        {"txt holding an HTML page", QStringLiteral("<!DOCTYPE html><html></html>"), QStringLiteral("txt"),
         DocumentType::html},
        {"md without markers", QStringLiteral("just words"), QStringLiteral("md"), DocumentType::markdown},
        {"py without markers", QStringLiteral("just words"), QStringLiteral("py"), DocumentType::code},
        {"py with a Markdown heading", QStringLiteral("# comment"), QStringLiteral("py"), DocumentType::markdown},
        {"unknown extension", QStringLiteral("just words"), QStringLiteral("xyz"), DocumentType::code},
        {"no extension", QStringLiteral("just words"), QString(), DocumentType::plainText},
        {"no file, Markdown", QStringLiteral("**bold**"), QString(), DocumentType::markdown},
        {"long text, tag within the first 2000 characters",
         QString(5000, u' ') + QString(1990, u'a') + QStringLiteral("<div>") + QString(10000, u'c'), QString(),
         DocumentType::html},
        {"long text, tag cut by the limit",
         QString(5000, u' ') + QString(1998, u'a') + QStringLiteral("<div>") + QString(10000, u'c'), QString(),
         DocumentType::plainText},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DocumentTypeRules::detect(c.content, c.extension), c.expected);
    }
}

TEST(DocumentTypeRulesTest, SuggestsOnlyARecognisedDifferentType)
{
    const QString page = QStringLiteral("<html><body></body></html>");
    EXPECT_EQ(DocumentTypeRules::suggestion(page, DocumentType::markdown), DocumentType::html);
    EXPECT_EQ(DocumentTypeRules::suggestion(page, DocumentType::html), std::nullopt);
    // Unrecognised words give no suggestion, even though the current type is code: lacking markers
    // is no reason to offer plain text.
    EXPECT_EQ(DocumentTypeRules::suggestion(QStringLiteral("words"), DocumentType::code), std::nullopt);
    EXPECT_EQ(DocumentTypeRules::suggestion(QStringLiteral("# Title"), DocumentType::plainText),
              DocumentType::markdown);
}
