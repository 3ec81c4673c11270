#pragma once

#include "document/LineEnds.h"
#include "window/FileStamp.h"

#include <QObject>
#include <QString>

#include <functional>

class DocumentAutoSave;
struct AutoSaveResult;
struct RecoveryCopyPlace;

// What a document window knows of its file, in one place: which file it is
// (none while untitled), what the window last read from it or wrote to it
// (judged by its bytes), whether another program has changed it since, and,
// through its saver, what is not on disk yet. Whatever writes or reads the
// file asks it first and tells it after: the auto-save, Save and Save As,
// Reload and Overwrite, a tab or window closing and the program's end. What
// puts text into the editor (typing, an answer, dictation, a voice note)
// tells it through textChanged.
//
// The rule it keeps: nothing writes the file while it holds other bytes than
// those the window last read or wrote, unless the user chose to write over
// them; and the window takes the file's new bytes as its own only together
// with the text that holds them. Until a change is settled, every pause in
// typing keeps the text in a recovery copy beside the file instead.
class DocumentFile : public QObject
{
    Q_OBJECT

public:
    // What keeps the file from being written unasked.
    enum class Conflict {
        none,
        changed, // another program wrote other bytes
        deleted, // the file is gone (deleted or moved away)
    };

    // What the file holds of the window's text, read each time it is asked.
    struct Text
    {
        // The text as the file takes it (with the file's line ends).
        std::function<QString()> forFile;
        // The edited mark.
        std::function<bool()> isEdited;
        // False for a document the user may read but not change in place.
        std::function<bool()> mayWrite;
        // Something is being put into the text that a new text from the
        // file cannot replace under it (an answer streaming into the note).
        std::function<bool()> isTakingText;
    };

    // `content`: the text as read from the file at `path` (empty path: an
    // untitled document).
    DocumentFile(const QString &path, const QString &content, Text text, QObject *parent = nullptr);
    ~DocumentFile() override;

    QString path() const { return m_path; }
    bool isUntitled() const { return m_path.isEmpty(); }
    // The file as the window last read or wrote it.
    const FileStamp &stamp() const { return m_stamp; }
    LineEnds::Style lineEnds() const { return m_lineEnds; }
    DocumentAutoSave *autoSave() const { return m_autoSave; }

    // A change found and not settled yet: the file is written only once the
    // user chose (Overwrite, Save after being told, Reload).
    Conflict conflict() const { return m_conflict; }
    // The file as the question about the change found it.
    const FileStamp &conflictSeen() const { return m_conflictSeen; }

    // ---- asked before --------------------------------------------------------
    // Whether the file (after the write under way has ended) still holds
    // what the window last read or wrote; `onDisk`: the file as it is now.
    Conflict compareWithDisk(FileStamp *onDisk = nullptr);
    // Whether `bytes` are what the file held when the window last read or
    // wrote it (the edited mark goes when typing brings the text back to it).
    bool holdsBytes(const QByteArray &bytes) const;
    // A Save of the user's own is under way: it asks its own questions, and
    // what an auto-save finds meanwhile is left to it.
    bool isWritingItself() const { return m_writingItself; }
    void setWritingItself(bool writing) { m_writingItself = writing; }

    // ---- told after ----------------------------------------------------------
    // The window shows `content` as just read from the file: the change, if
    // any, is settled and the file's bytes are the window's own.
    void tookRead(const QString &content);
    // The window wrote its text to `path` (Save, Save As, Overwrite): the
    // file is that one from now on, and holds the window's text.
    void wrote(const QString &path);
    // The file was moved or renamed outside the window (Rename, Move).
    void followMove(const QString &path);
    // The file, found changed, holds what the window last read or wrote
    // again (`onDisk`): saving goes on as before it changed.
    void tookBack(const FileStamp &onDisk);
    // Another program's change was found and left unsettled (the question
    // was cancelled, or text was coming in when it came): nothing is written
    // on its own until it is settled, and the notice says so.
    void leaveUnsettled(Conflict conflict, const FileStamp &seen);

    // Where an untitled text (or one its file cannot take) is kept.
    void setRecoveryCopy(std::function<RecoveryCopyPlace()> makePath);

Q_SIGNALS:
    void pathChanged();
    // A change keeps the file from being written unasked, or no longer does.
    void conflictChanged(DocumentFile::Conflict conflict);
    // Another program changed the file while the window's text is its own:
    // the window shows the file's text (it calls tookRead).
    void reloadWanted();
    // The file went away under a window that held its text.
    void deletedOnDisk();
    // A change was found that the window's text cannot follow now (a save
    // on its own found it, or text was coming in when it came): the window
    // asks at a quiet moment.
    void conflictFound();
    // A save on its own took the text to the file; `newest`: the text as it
    // is now.
    void savedOnItsOwn(bool newest);

private:
    void watch();
    void fileChangedOnDisk();
    void autoSaveFinished(const AutoSaveResult &result);
    void settle();
    void setConflict(Conflict conflict);

    QString m_path;
    FileStamp m_stamp;
    // The line ends of the file as read: new breaks are written alike.
    LineEnds::Style m_lineEnds = LineEnds::Style::lineFeed;
    Text m_text;
    DocumentAutoSave *m_autoSave;
    Conflict m_conflict = Conflict::none;
    FileStamp m_conflictSeen;
    bool m_writingItself = false;
    bool m_recheckDisk = false; // the file changed while an auto-save wrote it
};
