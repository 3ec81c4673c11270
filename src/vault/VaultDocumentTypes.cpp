/*
 * Decides by extension whether a file opens as a document. One fixed list is the source, and the
 * check runs on a hash set made from it at the first call. Matching is exact: "md" is found, while
 * "MD", ".md" and an empty extension are not, so callers pass the extension lower-cased and
 * without its dot.
 */
#include "vault/VaultDocumentTypes.h"

#include <QSet>

namespace VaultDocumentTypes {

const QStringList &textDocumentExtensions()
{
    static const QStringList extensions = {
        QStringLiteral("md"),   QStringLiteral("markdown"), QStringLiteral("txt"),  QStringLiteral("rtf"),
        QStringLiteral("html"), QStringLiteral("htm"),      QStringLiteral("swift"), QStringLiteral("py"),
        QStringLiteral("js"),   QStringLiteral("ts"),       QStringLiteral("json"), QStringLiteral("yaml"),
        QStringLiteral("yml"),  QStringLiteral("xml"),      QStringLiteral("css"),  QStringLiteral("sh"),
        QStringLiteral("bash"), QStringLiteral("zsh"),      QStringLiteral("csv"),  QStringLiteral("tsv"),
        QStringLiteral("c"),    QStringLiteral("h"),        QStringLiteral("cpp"),  QStringLiteral("go"),
        QStringLiteral("rs"),   QStringLiteral("rb"),       QStringLiteral("java"), QStringLiteral("kt"),
        QStringLiteral("toml"), QStringLiteral("ini"),      QStringLiteral("conf"), QStringLiteral("cfg"),
        QStringLiteral("sql"),  QStringLiteral("log")};
    return extensions;
}

bool opensAsDocument(const QString &ext)
{
    // Both calls return a reference to the same static list; returned by value, begin and end
    // would belong to different lists.
    static const QSet<QString> set(textDocumentExtensions().begin(), textDocumentExtensions().end());
    return set.contains(ext);
}

} // namespace VaultDocumentTypes
