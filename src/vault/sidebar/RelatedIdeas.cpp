/*
 * Holds the stateless decisions behind the sidebar's search by meaning. The trimmed query's length
 * gates what sectionContent offers, two text helpers shape a found chunk for display, and
 * fileForChunk ties its path to a listed vault file.
 */
#include "vault/sidebar/RelatedIdeas.h"

#include "platform/Graphemes.h"
#include "platform/TextTrim.h"

namespace RelatedIdeas {

QString trimmedQuery(const QString &searchText)
{
    return searchText.trimmed();
}

bool isLongEnough(const QString &searchText)
{
    // Counted in graphemes, so an emoji made of several UTF-16 units is one of the three
    // characters needed.
    return Graphemes::count(trimmedQuery(searchText)) >= minimumQueryLength;
}

Content sectionContent(const QString &searchText, VaultEmbeddingsService::Status::Kind status, bool hasChunks)
{
    using Kind = VaultEmbeddingsService::Status::Kind;
    if (!isLongEnough(searchText))
        return Content::nothing;
    if (status == Kind::Idle || status == Kind::AssetsMissing)
        return Content::hint;
    if (status == Kind::Ready && hasChunks)
        return Content::block;
    return Content::nothing;
}

QString displayName(const QString &fileRelativePath)
{
    // Section -1 is the text after the last slash, or the whole path when it has none.
    QString name = fileRelativePath.section(QLatin1Char('/'), -1);
    if (name.endsWith(QLatin1String(".md")))
        name.chop(3);
    return name;
}

QString previewText(const QString &chunkText)
{
    QString text = chunkText;
    // Done before the trim, so that line feeds at the ends go too.
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return trimmedBy(text, [](QChar c) {
               return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
           }).toString();
}

std::optional<VaultFile> fileForChunk(const QUrl &vaultURL, const QList<VaultFile> &files,
                                      const QString &fileRelativePath)
{
    if (vaultURL.isEmpty())
        return std::nullopt;
    // Joined as text, not cleaned: "../" or "./" in a stored path matches no file.
    const QString target = vaultURL.toLocalFile() + QLatin1Char('/') + fileRelativePath;
    for (const VaultFile &file : files) {
        if (file.url.toLocalFile() == target)
            return file;
    }
    return std::nullopt;
}

} // namespace RelatedIdeas
