/*
 * Detects by regular expression whether a text contains images with a size suffix or images from
 * local sources. `scan` answers both questions at once and first does cheap substring searches, so
 * that the patterns run only on texts that could match. The patterns are built on first use and
 * shared by all the functions here.
 */
#include "preview/ImageReferences.h"

#include <QRegularExpression>

namespace {

const QRegularExpression &sizedMarkdownImage()
{
    // White space before "=" is required and the height is optional, so "![a](b.png =300)" matches
    // too.
    static const QRegularExpression pattern(QStringLiteral(R"(!\[[^\]]*\]\([^)]+\s+=\d+(?:x\d+)?\s*\))"));
    return pattern;
}

const QRegularExpression &localMarkdownImage()
{
    // The lookahead tests only the start of the address, directly after the parenthesis.
    static const QRegularExpression pattern(QStringLiteral(R"(!\[[^\]]*\]\((?!https?://|data:)([^)]+)\))"));
    return pattern;
}

const QRegularExpression &localHTMLImage()
{
    static const QRegularExpression pattern(QStringLiteral(R"(<img[^>]+src\s*=\s*["'](?!https?://|data:)([^"']+)["'])"),
                                            QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

} // namespace

bool ImageReferences::hasSizedMarkdownImageIn(const QString &text)
{
    return sizedMarkdownImage().match(text).hasMatch();
}

bool ImageReferences::hasLocalImageIn(const QString &text)
{
    return localMarkdownImage().match(text).hasMatch() || localHTMLImage().match(text).hasMatch();
}

ImageReferences ImageReferences::scan(const QString &text)
{
    // Both need a "!" or "<img" to match at all; most texts have neither.
    const bool mayHaveMarkdownImage = text.contains(QLatin1String("!["));
    // Must ignore case as the pattern does, or "<IMG" would be missed.
    const bool mayHaveHTMLImage = text.contains(QLatin1String("<img"), Qt::CaseInsensitive);
    ImageReferences references;
    references.hasSizedMarkdownImage = mayHaveMarkdownImage && hasSizedMarkdownImageIn(text);
    references.hasLocalImage = (mayHaveMarkdownImage && localMarkdownImage().match(text).hasMatch())
                               || (mayHaveHTMLImage && localHTMLImage().match(text).hasMatch());
    return references;
}
