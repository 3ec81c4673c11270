#pragma once

#include "window/FileStamp.h"

#include <QFuture>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

// How one save went, and what it saved.
struct AutoSaveResult
{
    enum class Outcome {
        written,       // the file (or recovery copy) now holds the text
        unchanged,     // it held the text already; nothing was written
        changedOnDisk, // another program changed the file: not written
        deletedOnDisk, // the file is gone: not written
        failed,        // the write failed; the old file is whole
    };

    Outcome outcome = Outcome::failed;
    // The file after the save (written or unchanged).
    FileStamp stamp;
    int errorNumber = 0;
    QString path;
    QString text;
    quint64 revision = 0;
    bool recoveryCopy = false;
    // For a recovery copy of a document with a file: that file, recorded
    // beside the copy.
    QString copyOf;
};

// Where a new recovery copy goes, or why none can be made (the data folder
// cannot be written): the system's reason, and the folder it concerns.
struct RecoveryCopyPlace
{
    QString path;
    QString problem;
    QString folder;
};

// Keeps a document's text on disk without being asked. Every edit restarts a
// short pause; when it has passed, when edits have kept coming for the
// longest wait, or at once when asked (the window lost focus, closes, the
// program quits), the text goes to the document's file
// through the same writer as Save, or, while the document is untitled, to
// its recovery copy. The file is written only while it is still what the
// window last read or wrote: another program's change is reported instead.
//
// Writes run on one worker shared by every document, in the order they were
// asked for: typing never waits on the disk, a file has one writer, and an
// older text never lands after a newer one.
class DocumentAutoSave : public QObject
{
    Q_OBJECT

public:
    // Longer than the gaps between words and phrases of steady typing, so a
    // save (and the vault rescan and undo step that come with it) rarely
    // lands mid-sentence; short enough that a crash loses a phrase at most.
    static constexpr int pauseMs = 1500;
    // Fluent writing can go minutes without such a pause: while edits keep
    // coming, the text is saved at least this often all the same.
    static constexpr int longestWaitMs = 10000;

    // What the saver reads of its document, each time it saves.
    struct Document
    {
        std::function<QString()> filePath; // empty while untitled
        std::function<QString()> text;
        // The file as the window last read or wrote it.
        std::function<FileStamp()> diskStamp;
        // The edited mark.
        std::function<bool()> isEdited;
        // False for a document the user may read but not change in place
        // (the installed guide).
        std::function<bool()> mayWriteFile;
    };

    using Outcome = AutoSaveResult::Outcome;
    using Result = AutoSaveResult;

    explicit DocumentAutoSave(Document document, QObject *parent = nullptr);
    // Waits for its write under way; what is not saved yet stays unsaved.
    ~DocumentAutoSave() override;

    // Where an untitled text is kept: `makePath` names its copy the first
    // time there is text to keep, so a document never typed into makes
    // nothing on disk (none: nowhere). When it names none, the window is
    // told once and it is asked again after the next edit.
    void setRecoveryPath(std::function<RecoveryCopyPlace()> makePath);
    // The copy at `path` holds the text as it is now (recovered from an
    // earlier run): it is written again only after the next edit.
    void adoptRecoveryCopy(const QString &path);
    // Removes the recovery copy (the text was saved to a file or given up).
    void removeRecoveryCopy();
    // Where a recovery copy of a document with a file names that file.
    static QString fileRecordOf(const QString &copyPath);

    // The pause after an edit (tests and benchmarks stretch it).
    void setPauseMs(int ms) { m_pause.setInterval(ms); }
    void setLongestWaitMs(int ms) { m_longestWait.setInterval(ms); }
    // Tests that are not about the pause must not depend on how fast they
    // run: their binary gives every saver made from then on a pause of its
    // own (and a longest wait no shorter).
    static void setPauseOfNewSaversForTests(int ms);
    // Off: nothing is saved on its own (a benchmark compares).
    void setEnabled(bool enabled);

    // Every change of the document's text.
    void textChanged();
    quint64 revision() const { return m_revision; }

    // Starts a save of what changed since the last one, without waiting.
    void saveSoon();
    // Saves what is not saved yet and waits for it: true when the file holds
    // the text (or nothing needed saving). A document with a file only; an
    // untitled one, held or read-only one answers whether it is unedited.
    // Another program's change is not reported: the caller asks.
    bool saveAndWait();

    // The program ends without anyone to ask (the system ends it): what is
    // not kept yet goes to the file, or while untitled to its recovery
    // copy, on this thread, now. A file changed on disk is left as it is;
    // an edited text its file cannot take (held by such a change, not to be
    // written, or the write failed) goes to a recovery copy naming the
    // file, so that neither version is lost. Needs no worker: it also runs
    // while the process is ending.
    void saveBeforeEnding();

    // Waits for the write under way and takes in its result (before the
    // window writes or reads the file itself).
    void finishWriting();
    bool isWriting() const { return m_running.isValid() && !m_runningDone; }

    // The window wrote or read the file itself: whatever was held, failed
    // or pending is settled.
    void noteSettledByWindow();
    bool isHeld() const { return m_held; }
    // The window asked about another program's change and the user left it
    // unsettled: nothing is written on its own until the window settles it.
    void holdUntilSettled() { setHeld(true); }

    // The job a worker runs (public for tests): checks the file against
    // `expected` (unless it is a recovery copy), then writes `text` unless the
    // file holds it already.
    static Result run(Result job, const FileStamp &expected);

Q_SIGNALS:
    // A save ended; for a written or unchanged one the window takes the stamp
    // and, when revision is still the newest, clears the edited mark.
    void finished(const AutoSaveResult &result);
    // The first failure after a success (or since the start): the window says so.
    void failedFirstTime(const QString &message);
    // Saving stopped for a change on disk, or went on once it was settled.
    void heldChanged(bool held);

private:
    enum class Run {
        onWorker,          // and the result comes back later
        onWorkerAndWait,
        here,              // on the calling thread
    };
    void start(Run how);
    void runOnWorker(const Result &job, const FileStamp &expected, Run how);
    // Writes the text to a recovery copy that names the file.
    void keepBesideFile(Run how);
    bool keepsBesideFile() const;
    void removeCopyBesideFile();
    // `folder`: for a recovery copy, the folder it cannot be written in.
    void reportFailure(const QString &cause, const QString &folder = {});
    // `waited`: taken in by a caller that waits (closing, Save): no further
    // save starts from here, and a change on disk is left to that caller.
    void take(const Result &result, bool waited);
    bool wantsSave() const;
    void setHeld(bool held);

    Document m_document;
    QString m_recoveryPath;
    std::function<RecoveryCopyPlace()> m_makeRecoveryPath;
    QTimer m_pause;
    QTimer m_longestWait;
    QFuture<Result> m_running;
    bool m_runningDone = true;
    quint64 m_started = 0; // the job number of m_running
    quint64 m_revision = 0;
    bool m_pending = false;   // changed since the last save started
    bool m_again = false;     // asked to save while a write ran
    bool m_enabled = true;
    bool m_held = false;
    bool m_failing = false;
    bool m_keptBesideFile = false; // the copy holds a text its file did not take
    Outcome m_lastOutcome = Outcome::written;
};
