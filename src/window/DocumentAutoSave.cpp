#include "window/DocumentAutoSave.h"

#include "document/MarkdownDocument.h"
#include "platform/AtomicFileWrite.h"
#include "platform/OwnerContinuation.h"
#include "window/UnkeptTextNotice.h"

#include <QFile>
#include <QFileInfo>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

namespace {

// One worker for every document's saves: jobs run one after the other in
// the order they were started.
QThreadPool &writerPool()
{
    static QThreadPool pool;
    static const bool configured = [] {
        pool.setMaxThreadCount(1);
        return true;
    }();
    Q_UNUSED(configured);
    return pool;
}

int &pauseOfNewSavers()
{
    static int ms = DocumentAutoSave::pauseMs;
    return ms;
}

} // namespace

void DocumentAutoSave::setPauseOfNewSaversForTests(int ms)
{
    pauseOfNewSavers() = ms;
}

DocumentAutoSave::DocumentAutoSave(Document document, QObject *parent)
    : QObject(parent)
    , m_document(std::move(document))
{
    m_pause.setSingleShot(true);
    m_pause.setInterval(pauseOfNewSavers());
    connect(&m_pause, &QTimer::timeout, this, &DocumentAutoSave::saveSoon);
    m_longestWait.setSingleShot(true);
    m_longestWait.setInterval(std::max(longestWaitMs, pauseOfNewSavers()));
    connect(&m_longestWait, &QTimer::timeout, this, &DocumentAutoSave::saveSoon);
}

DocumentAutoSave::~DocumentAutoSave()
{
    if (m_running.isValid())
        m_running.waitForFinished();
}

void DocumentAutoSave::setRecoveryPath(std::function<RecoveryCopyPlace()> makePath)
{
    m_recoveryPath.clear();
    m_makeRecoveryPath = std::move(makePath);
}

void DocumentAutoSave::adoptRecoveryCopy(const QString &path)
{
    m_recoveryPath = path;
    m_makeRecoveryPath = nullptr;
    m_pause.stop();
    m_longestWait.stop();
    m_pending = false;
}

void DocumentAutoSave::removeRecoveryCopy()
{
    finishWriting();
    if (!m_recoveryPath.isEmpty()) {
        QFile::remove(m_recoveryPath);
        QFile::remove(fileRecordOf(m_recoveryPath));
    }
    m_keptBesideFile = false;
}

QString DocumentAutoSave::fileRecordOf(const QString &copyPath)
{
    return copyPath + QStringLiteral(".file");
}

void DocumentAutoSave::removeCopyBesideFile()
{
    // The file holds the text now (or the window settled it): the copy has
    // nothing left to offer.
    if (m_keptBesideFile)
        removeRecoveryCopy();
}

void DocumentAutoSave::setEnabled(bool enabled)
{
    m_enabled = enabled;
    if (!enabled) {
        m_pause.stop();
        m_longestWait.stop();
    }
}

void DocumentAutoSave::textChanged()
{
    ++m_revision;
    m_pending = true;
    if (!m_enabled)
        return;
    m_pause.start();
    // Counted from the first edit a save has not taken yet; later keys do
    // not push it back.
    if (!m_longestWait.isActive())
        m_longestWait.start();
}

bool DocumentAutoSave::wantsSave() const
{
    if (!m_pending)
        return false;
    if (m_document.filePath().isEmpty())
        return !m_recoveryPath.isEmpty() || m_makeRecoveryPath;
    return m_document.mayWriteFile();
}

bool DocumentAutoSave::keepsBesideFile() const
{
    // The file may not be written on its own now: the text goes to a copy.
    return !m_document.filePath().isEmpty() && m_held;
}

void DocumentAutoSave::saveSoon()
{
    m_pause.stop();
    m_longestWait.stop();
    if (!m_enabled)
        return;
    if (isWriting()) {
        // Keys typed while a write runs go in the next one.
        m_again = true;
        return;
    }
    if (!wantsSave())
        return;
    if (keepsBesideFile())
        keepBesideFile(Run::onWorker);
    else
        start(Run::onWorker);
}

bool DocumentAutoSave::saveAndWait()
{
    m_pause.stop();
    m_longestWait.stop();
    finishWriting();
    const bool edited = m_document.isEdited();
    if (m_document.filePath().isEmpty() || m_held || !m_document.mayWriteFile())
        return !edited;
    // A file whose last write failed is tried again, edited or not since.
    if (!m_pending && !edited)
        return true;
    start(Run::onWorkerAndWait);
    const bool saved = m_lastOutcome == Outcome::written || m_lastOutcome == Outcome::unchanged;
    return saved && !m_document.isEdited();
}

void DocumentAutoSave::saveBeforeEnding()
{
    m_pause.stop();
    m_longestWait.stop();
    finishWriting();
    const bool untitled = m_document.filePath().isEmpty();
    if (!untitled && (m_held || !m_document.mayWriteFile())) {
        keepBesideFile(Run::here);
        return;
    }
    // A write that failed is tried once more, edited or not since.
    const bool unkept = m_pending || m_failing || (!untitled && m_document.isEdited());
    if (unkept && (!untitled || !m_recoveryPath.isEmpty() || m_makeRecoveryPath))
        start(Run::here);
    // Found changed on disk just now, or the file could not be written.
    if (!untitled && (m_held || m_lastOutcome == Outcome::failed))
        keepBesideFile(Run::here);
}

void DocumentAutoSave::keepBesideFile(Run how)
{
    m_pending = false;
    m_again = false;
    if (!m_document.isEdited())
        return;
    if (m_recoveryPath.isEmpty() && m_makeRecoveryPath) {
        const RecoveryCopyPlace place = m_makeRecoveryPath();
        if (!place.path.isEmpty())
            m_makeRecoveryPath = nullptr;
        m_recoveryPath = place.path;
    }
    if (m_recoveryPath.isEmpty())
        return;
    Result job;
    job.path = m_recoveryPath;
    job.recoveryCopy = true;
    job.copyOf = m_document.filePath();
    job.text = m_document.text();
    job.revision = m_revision;
    if (how == Run::here) {
        finishWriting();
        m_keptBesideFile = run(job, FileStamp()).outcome == Outcome::written || m_keptBesideFile;
        return;
    }
    // Known as kept from now: settled before the copy is written, the window
    // waits for it (finishWriting) and then removes it.
    m_keptBesideFile = true;
    runOnWorker(job, FileStamp(), how);
}

void DocumentAutoSave::start(Run how)
{
    Result job;
    job.path = m_document.filePath();
    job.recoveryCopy = job.path.isEmpty();
    if (job.recoveryCopy)
        job.path = m_recoveryPath;
    job.text = m_document.text();
    // An untitled text the user has not changed, or has taken back to
    // nothing, is no text to recover: its copy goes.
    if (job.recoveryCopy && !m_document.isEdited())
        job.text.clear();
    if (job.recoveryCopy && job.path.isEmpty()) {
        // The copy is named when there is first text to keep; a copy
        // never made needs no removing.
        RecoveryCopyPlace place;
        if (!job.text.isEmpty() && m_makeRecoveryPath) {
            place = m_makeRecoveryPath();
            // Asked again after the next edit: the folder may be writable then.
            if (!place.path.isEmpty())
                m_makeRecoveryPath = nullptr;
            m_recoveryPath = place.path;
        }
        job.path = m_recoveryPath;
        if (job.path.isEmpty()) {
            m_pending = false;
            if (!place.problem.isEmpty())
                reportFailure(place.problem, place.folder);
            return;
        }
    }
    job.revision = m_revision;
    const FileStamp expected = job.recoveryCopy ? FileStamp() : m_document.diskStamp();
    m_pending = false;
    m_again = false;
    m_longestWait.stop();
    if (how == Run::here) {
        take(run(job, expected), true);
        return;
    }
    runOnWorker(job, expected, how);
}

void DocumentAutoSave::runOnWorker(const Result &job, const FileStamp &expected, Run how)
{
    m_runningDone = false;
    const quint64 number = ++m_started;
    m_running = QtConcurrent::run(&writerPool(), [job, expected] { return run(job, expected); });
    if (how == Run::onWorkerAndWait) {
        m_running.waitForFinished();
        take(m_running.result(), true);
        return;
    }
    continueOnOwner(this, m_running, [this, number](const Result &result) {
        // A result already taken in by a wait, or of an older job, is not
        // taken again.
        if (number == m_started && !m_runningDone)
            take(result, false);
    });
}

void DocumentAutoSave::finishWriting()
{
    if (!isWriting())
        return;
    // Taken in here, before the window reads the stamp; the queued
    // continuation then finds it done.
    m_running.waitForFinished();
    take(m_running.result(), true);
}

void DocumentAutoSave::take(const Result &result, bool waited)
{
    m_runningDone = true;
    // A copy kept beside the file tells nothing of the file itself.
    const bool besideFile = result.recoveryCopy && !result.copyOf.isEmpty();
    if (!besideFile)
        m_lastOutcome = result.outcome;
    switch (result.outcome) {
    case Outcome::written:
    case Outcome::unchanged:
        if (!besideFile)
            m_failing = false;
        if (!result.recoveryCopy)
            removeCopyBesideFile();
        break;
    case Outcome::changedOnDisk:
    case Outcome::deletedOnDisk:
        // Until the window has asked and settled it, nothing more is written.
        m_pending = true;
        setHeld(true);
        break;
    case Outcome::failed:
        // Tried again after the next edit.
        if (result.recoveryCopy)
            reportFailure(QString::fromLocal8Bit(std::strerror(result.errorNumber)),
                          QFileInfo(result.path).absolutePath());
        else
            reportFailure(AtomicFileWrite::failureText(result.errorNumber, QFileInfo(result.path).fileName()));
        break;
    }
    const bool onDisk = result.outcome == Outcome::changedOnDisk || result.outcome == Outcome::deletedOnDisk;
    if (!(waited && onDisk))
        Q_EMIT finished(result);
    // The file did not take the text (another program's change, a full disk,
    // a folder that may not be written): until it does, the text is kept
    // beside it, so that a kill or a crash loses no more than a pause's
    // typing. Callers that wait keep it themselves.
    const bool unkept = onDisk || result.outcome == Outcome::failed;
    if (!waited && unkept && !result.recoveryCopy && !isWriting()) {
        m_again = false;
        keepBesideFile(Run::onWorker);
        return;
    }
    if (!waited && m_again) {
        m_again = false;
        saveSoon();
    }
}

void DocumentAutoSave::reportFailure(const QString &cause, const QString &folder)
{
    if (m_failing)
        return;
    m_failing = true;
    // An untitled text has no file to fall back on: a crash would lose it.
    if (m_document.filePath().isEmpty())
        Q_EMIT failedFirstTime(unkeptTextNotice(cause, folder));
    else
        Q_EMIT failedFirstTime(tr("Auto-save failed: %1").arg(cause));
}

void DocumentAutoSave::noteSettledByWindow()
{
    finishWriting();
    m_pause.stop();
    m_longestWait.stop();
    m_failing = false;
    m_pending = false;
    m_again = false;
    setHeld(false);
    removeCopyBesideFile();
}

void DocumentAutoSave::setHeld(bool held)
{
    if (m_held == held)
        return;
    m_held = held;
    Q_EMIT heldChanged(held);
}

DocumentAutoSave::Result DocumentAutoSave::run(Result job, const FileStamp &expected)
{
    MarkdownDocument document = MarkdownDocument::makeEmpty();
    document.content = job.text;
    if (job.recoveryCopy) {
        if (job.text.isEmpty()) {
            QFile::remove(job.path);
            job.outcome = Outcome::written;
            return job;
        }
        const auto encoded = document.data();
        if (!std::holds_alternative<QByteArray>(encoded)) {
            job.errorNumber = EILSEQ;
            return job;
        }
        // The copy is the user's private text: theirs alone to read.
        AtomicFileWrite::Options options;
        options.followLinks = false;
        options.permissions = 0600;
        // The file it belongs to goes first: a copy is never found without
        // it, which would offer it as an untitled text.
        if (!job.copyOf.isEmpty()) {
            job.errorNumber = AtomicFileWrite::write(fileRecordOf(job.path), job.copyOf.toUtf8(), options);
            if (job.errorNumber != 0)
                return job;
        }
        job.errorNumber = AtomicFileWrite::write(job.path, std::get<QByteArray>(encoded), options);
        job.outcome = job.errorNumber == 0 ? Outcome::written : Outcome::failed;
        return job;
    }

    // Taken before the file is read: a write of another program's that
    // lands after this is caught by the comparison or, while the new file
    // is being written, just before it is put in place.
    AtomicFileWrite::Options options;
    options.unchangedSince = AtomicFileWrite::identityOf(job.path);
    const FileStamp onDisk = FileStamp::of(job.path);
    if (!onDisk.holdsSameAs(expected)) {
        job.outcome = onDisk.exists ? Outcome::changedOnDisk : Outcome::deletedOnDisk;
        return job;
    }
    const auto encoded = document.data();
    if (!std::holds_alternative<QByteArray>(encoded)) {
        job.errorNumber = EILSEQ;
        return job;
    }
    const QByteArray &bytes = std::get<QByteArray>(encoded);
    const QByteArray hash = FileStamp::hashOf(bytes);
    if (!onDisk.hash.isEmpty() && onDisk.size == bytes.size() && hash == onDisk.hash) {
        job.outcome = Outcome::unchanged;
        job.stamp = onDisk;
        return job;
    }
    // What an interrupted earlier save left beside the file goes first (it
    // may be what filled the disk), as before a Save.
    AtomicFileWrite::removeLeftovers(job.path);
    if (const std::optional<DocumentError> error = MarkdownDocument::writeData(job.path, bytes, options)) {
        if (error->errorNumber == AtomicFileWrite::changedMeanwhile) {
            job.outcome = Outcome::changedOnDisk;
            return job;
        }
        job.errorNumber = error->errorNumber != 0 ? error->errorNumber : EIO;
        return job;
    }
    job.outcome = Outcome::written;
    job.stamp = FileStamp::ofWritten(job.path, hash);
    return job;
}
