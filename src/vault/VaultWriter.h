#pragma once

#include <QString>

#include <functional>
#include <optional>

// The one place that writes new files into a vault: new notes, the welcome
// note of a new vault and copies of documents. A write never replaces
// anything: each file is written whole under a marked temporary name and
// then linked into place exclusively, and a name taken meanwhile, even
// between the check and the link, moves on to the next free name.
namespace VaultWriter {

// The text a new note starts with: its name as a heading, then an empty line.
QString newNoteText(const QString &name);

// The welcome note a new vault gets ("Welcome.md").
inline const QString welcomeFileName = QStringLiteral("Welcome.md");
QString welcomeText();

// Creates the first free "Untitled.md", "Untitled 1.md", … in the vault
// folder (never below it); the new note's path, none on failure.
std::optional<QString> createNewNote(const QString &vaultRoot);

// Makes `folder` (with missing parents) a new vault: writes the welcome note
// unless a "Welcome.md" is there already, which is kept as it is. False when
// the folder cannot be made or the note cannot be written.
bool prepareNewVault(const QString &folder);

struct CopyResult
{
    enum Status { copied, alreadyInVault, noVault, failed };
    Status status = failed;
    QString path; // the copy, when copied
    // When failed while writing: the system's error number and the name
    // being written.
    int errorNumber = 0;
    QString fileName;
};

// Copies the regular file `source` into the vault folder under its own name,
// else "name 2.ext", "name 3.ext", … ("name 2" for a source without
// extension). A source inside the vault (the folder itself or below it, by
// path components after resolving links) is not copied. With `content` the
// copy holds those bytes instead of the file's (a window's unsaved text);
// the source then need not be readable.
CopyResult copyIntoFolder(const QString &vaultRoot, const QString &source,
                          const std::optional<QByteArray> &content = std::nullopt);

// Tests: runs just before each exclusive create, with the path about to be
// created, so a test can make that file first.
void setBeforeCreateHookForTests(std::function<void(const QString &path)> hook);

} // namespace VaultWriter
