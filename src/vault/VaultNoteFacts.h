#pragma once

#include <QByteArray>
#include <QSet>
#include <QString>

#include <optional>

// What one Markdown note contributes to the vault's link and tag index.
struct VaultNoteFacts
{
    QSet<QString> links; // normalised, lower-cased wikilink and embed targets
    QSet<QString> tags;  // lower-cased inline and front-matter tags

    bool operator==(const VaultNoteFacts &) const = default;
};

namespace VaultNoteParser {

// The index key of a wikilink target as written between the brackets: trimmed
// of spaces and tabs, cut at the first "#", without a final ".md", only its last
// path component, lower-cased.
QString normalizedLinkTarget(QStringView captured);

// The links and tags of a note's text.
VaultNoteFacts parse(const QString &text);

// The facts of a note's bytes; none when they are not valid UTF-8, so such a
// note adds nothing to the index.
std::optional<VaultNoteFacts> parse(const QByteArray &bytes);

} // namespace VaultNoteParser
