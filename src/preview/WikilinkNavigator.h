#pragma once

#include "preview/HoverPreview.h"

#include <QObject>
#include <QString>
#include <QUrl>

#include <optional>

class VaultManager;

// The program's side of wikilink clicks and hovers in the preview: a click
// opens the note the link names (or asks to create a missing one), a hover
// renders the note for the page's hover box. Main thread; hovered notes are
// rendered on a worker thread and kept by path and modification time.
class WikilinkNavigator : public QObject
{
    Q_OBJECT

public:
    // `vault` may be null (then no note is ever found or created).
    explicit WikilinkNavigator(VaultManager *vault, QObject *parent = nullptr);

    // A wikilink the user clicked where it is seen: the work happens on the
    // next turn of the event loop, after the caller has returned. A missing note whose name
    // cannot be a file inside the vault gives noteCreationFailed instead of
    // createNoteRequested.
    void handleWikilinkClick(const QString &filename);
    // A "hover" message: hoverPreviewReady follows at once for a note not
    // found or already rendered, else once the note is rendered; only the
    // latest hover is answered.
    void handleWikilinkHover(const QString &filename, double x, double y);

    // Creates the note the window confirmed (a name from createNoteRequested)
    // and asks for it to be opened; a failure is reported, never overwrites.
    bool createNote(const QString &name);

    const HoverPreviewCache &hoverCache() const { return m_cache; }

Q_SIGNALS:
    // Open this file in a document window.
    void openFileRequested(const QUrl &file);
    // The link names no note and a vault is open: ask the user whether to
    // create `name` in `vaultFolder` (promptCreateNote), then call createNote.
    void createNoteRequested(const QString &name, const QString &vaultFolder);
    // A user text for the window to show.
    void noteCreationFailed(const QString &message);
    // The hover box's HTML for the point the pointer is at.
    void hoverPreviewReady(const QString &html, double x, double y);

private:
    QString vaultFolder() const;
    // The vault's note for a message's filename, or none.
    std::optional<QUrl> resolve(const QString &filename) const;

    VaultManager *m_vault;
    HoverPreviewCache m_cache;
    quint64 m_hoverGeneration = 0;
};
