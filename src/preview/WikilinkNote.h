#pragma once

#include <QString>

// The note a clicked or hovered wikilink names, and the making of a missing
// one inside the vault.
namespace WikilinkNote {

// The name the vault is asked for: the link target with every ".md" removed
// (the vault's own lookup trims it and drops a "#heading" part), and without
// the "./" the page puts before a target that would read as a web address or
// an absolute path.
QString noteName(const QString &target);

// The name a new note is created under: the note name trimmed of spaces and
// tabs, without a "#heading" part, so that [[Note#Section]] creates "Note.md".
QString newNoteName(const QString &target);

// Where a new note named `name` goes inside the vault folder `vaultRoot`, or
// an empty text when the name must not become a file there: empty, absolute,
// with an empty, "." or ".." segment or control characters, or whose folder does not exist inside
// the canonical vault folder. A "/" in the name addresses a subfolder.
QString newNotePath(const QString &vaultRoot, const QString &name);

// The user text for a name newNotePath refuses.
QString refusedNameMessage(const QString &name);

// The text a new note starts with.
QString newNoteContent(const QString &name);

struct Creation
{
    QString path;  // the created file, empty on failure
    QString error; // a user text on failure, empty on success
};

// Creates the note file for `name` inside the vault, never replacing a file
// that exists: the file is opened only if it is new. A partly written file is
// removed again.
Creation create(const QString &vaultRoot, const QString &name);

} // namespace WikilinkNote
