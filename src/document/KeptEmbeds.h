#pragma once

#include "platform/AtomicFileWrite.h"

#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

class VaultManager;

// A file an embed's HTML was made from: the name the embed looked up, the
// file it named then (empty for none) and that file's identity. The HTML
// stays good while the name names the same, untouched file. The identity is
// one status read, and it changes with every write, also one that keeps the
// size and puts the old modification time back (the status-change time moves
// on all the same): the embed's bytes are read again only when it changed.
struct EmbedSource
{
    QString name;
    QString path;
    std::optional<AtomicFileWrite::Identity> identity;

    // The source as it is now.
    static EmbedSource of(const VaultManager *vault, const QString &name);
    static EmbedSource at(const QString &name, const QString &path);

    friend bool operator==(const EmbedSource &, const EmbedSource &) = default;
};

// The HTML of a note's embeds, each made once and kept between renders of
// the note while the files it was made from are unchanged: a note that
// embeds other notes is rendered again at every key, and its embeds need not
// be. An embed is kept by its name and by how many embedded notes the embed
// pass numbered before it, which its ids carry.
//
// Used by one renderer at a time, on one thread.
class KeptEmbeds
{
public:
    struct Key
    {
        QString name; // as it stands in the rendered HTML (escaped)
        int notesBefore = 0;

        friend bool operator==(const Key &, const Key &) = default;
        friend size_t qHash(const Key &key, size_t seed = 0) { return qHashMulti(seed, key.name, key.notesBefore); }
    };
    // Makes an embed's HTML, noting the files it reads into `sources`.
    using Render = std::function<QString(QList<EmbedSource> *sources)>;

    explicit KeptEmbeds(const VaultManager *vault);

    // A render of the note begins: each file an embed came from is looked
    // at once in it, however often its embeds are asked about.
    void beginRender() { m_looked.clear(); }

    // The HTML of the embed of that name met after `notesBefore` embedded
    // notes were numbered: the kept one while its files are unchanged, else
    // made anew by `render` (which counts the notes it embeds on in
    // `notesBefore`).
    QString html(const QString &name, int &notesBefore, const Render &render);
    // The embeds html() gave since the last call, in order.
    QList<Key> takeUsed() { return std::exchange(m_used, {}); }
    // Whether the embed is kept and its files are unchanged.
    bool isCurrent(const Key &key) const;
    // Lets go of every embed but these.
    void keepOnly(const QList<Key> &keys);
    void clear() { m_kept.clear(); }

private:
    struct Kept
    {
        QString html;
        QList<EmbedSource> sources;
        int notes = 0; // embedded notes it numbered
    };
    bool isCurrent(const Kept &kept) const;
    // The embed source of that name as it is in this render.
    const EmbedSource &looked(const QString &name) const;

    const VaultManager *m_vault;
    mutable QHash<QString, EmbedSource> m_looked;
    QHash<Key, Kept> m_kept;
    QList<Key> m_used;
};
