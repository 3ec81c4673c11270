/*
 * Serves an embed's HTML from memory as long as the files it was made from are unchanged. Each
 * request records its key, then compares the kept sources with a lookup that is shared until
 * beginRender() empties it, so a render that skips that call misses changes to files already
 * looked at. A stale or missing entry is rendered anew and replaces the old one under its key.
 */
#include "document/KeptEmbeds.h"

#include "vault/VaultManager.h"

#include <QSet>

#include <algorithm>

EmbedSource EmbedSource::at(const QString &name, const QString &path)
{
    return EmbedSource{name, path, path.isEmpty() ? std::nullopt : AtomicFileWrite::identityOf(path)};
}

EmbedSource EmbedSource::of(const VaultManager *vault, const QString &name)
{
    const std::optional<QUrl> url = vault ? vault->resolveEmbed(name) : std::nullopt;
    return at(name, url ? url->toLocalFile() : QString());
}

KeptEmbeds::KeptEmbeds(const VaultManager *vault)
    : m_vault(vault)
{
}

const EmbedSource &KeptEmbeds::looked(const QString &name) const
{
    auto found = m_looked.constFind(name);
    if (found == m_looked.cend())
        found = m_looked.insert(name, EmbedSource::of(m_vault, name));
    return *found;
}

bool KeptEmbeds::isCurrent(const Kept &kept) const
{
    // An embed that noted no sources counts as current.
    return std::all_of(kept.sources.cbegin(), kept.sources.cend(),
                       [this](const EmbedSource &source) { return looked(source.name) == source; });
}

bool KeptEmbeds::isCurrent(const Key &key) const
{
    const auto kept = m_kept.constFind(key);
    return kept != m_kept.cend() && isCurrent(*kept);
}

QString KeptEmbeds::html(const QString &name, int &notesBefore, const Render &render)
{
    const Key key{name, notesBefore};
    m_used.append(key);
    auto kept = m_kept.find(key);
    if (kept != m_kept.end() && isCurrent(*kept)) {
        notesBefore += kept->notes;
        return kept->html;
    }
    Kept made;
    made.html = render(&made.sources);
    // The key holds the count from before render raised it: 2 on entry and 5 now gives 3 notes,
    // and a later hit moves the caller's count from 2 to 5 without rendering.
    made.notes = notesBefore - key.notesBefore;
    return m_kept.insert(key, std::move(made))->html;
}

void KeptEmbeds::keepOnly(const QList<Key> &keys)
{
    const QSet<Key> kept(keys.cbegin(), keys.cend());
    m_kept.removeIf([&kept](const QHash<Key, Kept>::iterator &entry) { return !kept.contains(entry.key()); });
}
