#include "window/DocumentFile.h"

#include "platform/FileWatch.h"
#include "window/DocumentAutoSave.h"

#include <QFileInfo>

DocumentFile::DocumentFile(const QString &path, const QString &content, Text text, QObject *parent)
    : QObject(parent)
    , m_path(path.isEmpty() ? QString() : QFileInfo(path).absoluteFilePath())
    , m_text(std::move(text))
{
    if (!m_path.isEmpty())
        m_lineEnds = LineEnds::of(content);
    DocumentAutoSave::Document document;
    document.filePath = [this] { return m_path; };
    document.text = m_text.forFile;
    document.diskStamp = [this] { return m_stamp; };
    document.isEdited = m_text.isEdited;
    document.mayWriteFile = m_text.mayWrite;
    m_autoSave = new DocumentAutoSave(std::move(document));
    // First: the stamp is the file's before the window hears of the save.
    connect(m_autoSave, &DocumentAutoSave::finished, this, &DocumentFile::autoSaveFinished);
    connect(m_autoSave, &DocumentAutoSave::heldChanged, this, [this](bool held) {
        if (held && m_conflict == Conflict::none)
            m_conflictSeen = FileStamp::of(m_path);
        setConflict(!held ? Conflict::none : m_conflictSeen.exists ? Conflict::changed : Conflict::deleted);
    });
    watch();
}

DocumentFile::~DocumentFile()
{
    FileWatch::shared().stopWatching(this);
    // Its write under way ends before the window's parts go.
    delete m_autoSave;
}

void DocumentFile::setRecoveryCopy(std::function<RecoveryCopyPlace()> makePath)
{
    m_autoSave->setRecoveryPath(std::move(makePath));
}

DocumentFile::Conflict DocumentFile::compareWithDisk(FileStamp *onDisk)
{
    if (m_path.isEmpty())
        return Conflict::none;
    // An auto-save under way ends first: its file is then the one compared,
    // and it cannot land after what the caller writes.
    m_autoSave->finishWriting();
    const FileStamp now = FileStamp::of(m_path);
    if (onDisk)
        *onDisk = now;
    if (now.holdsSameAs(m_stamp))
        return Conflict::none;
    return now.exists ? Conflict::changed : Conflict::deleted;
}

bool DocumentFile::holdsBytes(const QByteArray &bytes) const
{
    return !m_stamp.hash.isEmpty() && bytes.size() == m_stamp.size && FileStamp::hashOf(bytes) == m_stamp.hash;
}

void DocumentFile::tookRead(const QString &content)
{
    m_autoSave->finishWriting();
    m_lineEnds = LineEnds::of(content);
    m_stamp = FileStamp::of(m_path);
    settle();
}

void DocumentFile::wrote(const QString &path)
{
    const QString written = QFileInfo(path).absoluteFilePath();
    const bool moved = written != m_path;
    // An untitled text kept for recovery is the file's now.
    if (m_path.isEmpty())
        m_autoSave->removeRecoveryCopy();
    m_path = written;
    m_stamp = FileStamp::of(m_path);
    settle();
    watch();
    if (moved)
        Q_EMIT pathChanged();
}

void DocumentFile::followMove(const QString &path)
{
    if (m_path.isEmpty() || path == m_path)
        return;
    m_path = QFileInfo(path).absoluteFilePath();
    m_stamp = FileStamp::of(m_path);
    watch();
    Q_EMIT pathChanged();
}

void DocumentFile::tookBack(const FileStamp &onDisk)
{
    m_stamp = onDisk;
    if (!m_autoSave->isHeld())
        return;
    // Held for a change that is gone again: so is the question about it, and
    // the edits go to the file at the next pause.
    settle();
    if (m_text.isEdited())
        m_autoSave->textChanged();
}

void DocumentFile::leaveUnsettled(Conflict conflict, const FileStamp &seen)
{
    if (conflict == Conflict::none)
        return;
    m_conflictSeen = seen;
    setConflict(conflict);
    // Held, so no auto-save starts under a question only to find the same
    // change and ask again; every pause keeps the text beside the file.
    m_autoSave->holdUntilSettled();
}

void DocumentFile::settle()
{
    m_autoSave->noteSettledByWindow();
    setConflict(Conflict::none);
}

void DocumentFile::setConflict(Conflict conflict)
{
    if (m_conflict == conflict)
        return;
    m_conflict = conflict;
    Q_EMIT conflictChanged(conflict);
}

void DocumentFile::watch()
{
    if (m_path.isEmpty())
        return;
    if (m_stamp == FileStamp())
        m_stamp = FileStamp::of(m_path);
    FileWatch::shared().watch(this, m_path, [this] { fileChangedOnDisk(); });
}

void DocumentFile::fileChangedOnDisk()
{
    // Our own auto-save may be what changed it: its result says so first.
    if (m_autoSave->isWriting()) {
        m_recheckDisk = true;
        return;
    }
    // The window's own write, as every save brings it: the file is still the
    // one it wrote, told without reading it on this thread. Anything else
    // (another program's bytes of the same size under the old time among
    // it) is decided by the bytes, as a save decides.
    if (m_stamp.untouchedAt(m_path))
        return;
    const FileStamp onDisk = FileStamp::of(m_path);
    if (onDisk.holdsSameAs(m_stamp)) {
        // The same bytes written anew (a checkout, a copy back): this
        // window's own text still, under a new time.
        if (m_writingItself)
            m_stamp = onDisk;
        else
            tookBack(onDisk);
        return;
    }
    if (!onDisk.exists) {
        if (m_stamp.exists)
            Q_EMIT deletedOnDisk();
        return;
    }
    // Edits wait for the save's question; a Save under way asks its own.
    if (m_text.isEdited() || m_writingItself || m_autoSave->isHeld())
        return;
    // The editor cannot take the file's text now (an answer is being typed
    // into it): the file's new bytes are not the window's, so the change
    // stays to be settled, as for edits.
    if (m_text.isTakingText()) {
        leaveUnsettled(Conflict::changed, onDisk);
        Q_EMIT conflictFound();
        return;
    }
    // A clean document follows the file.
    Q_EMIT reloadWanted();
}

void DocumentFile::autoSaveFinished(const AutoSaveResult &result)
{
    using Outcome = AutoSaveResult::Outcome;
    if (result.recoveryCopy || result.path != m_path)
        return;
    switch (result.outcome) {
    case Outcome::written:
    case Outcome::unchanged:
        m_stamp = result.stamp;
        watch();
        Q_EMIT savedOnItsOwn(result.revision == m_autoSave->revision());
        break;
    case Outcome::changedOnDisk:
    case Outcome::deletedOnDisk:
        m_recheckDisk = false;
        if (!m_writingItself)
            Q_EMIT conflictFound();
        return;
    case Outcome::failed:
        break;
    }
    if (m_recheckDisk) {
        m_recheckDisk = false;
        fileChangedOnDisk();
    }
}
