#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <memory>

class QLockFile;

// Where untitled documents keep their text until it is saved or given up:
// one folder per run of the program under a shared root, each held by a lock
// file while its run lives. A run that was killed or crashed leaves its
// folder behind unlocked; the next run takes its copies in and offers them
// back.
class RecoveryCopies
{
public:
    // `root`: the folder every run keeps its folder in (created on first use).
    explicit RecoveryCopies(const QString &root);
    // This run's folder goes when no copy is left in it.
    ~RecoveryCopies();

    // "Recovery" in the program's data folder (under XDG_DATA_HOME).
    static QString defaultRoot();

    // A path for a new copy in this run's folder; nothing is written yet.
    // The first makes the folder and takes its lock (a run that keeps no
    // copy makes neither). Empty when the folder cannot be made, with why in
    // `problem` and the folder concerned in `where` (when given); the next
    // call tries again.
    QString newCopyPath(QString *problem = nullptr, QString *where = nullptr);

    struct Recovered
    {
        QString path; // now in this run's folder
        QString text;
        QDateTime savedAt;
        // The file whose text this was, when that file could not take it
        // (another program had changed it); empty for an untitled text.
        QString filePath;
    };
    // The copies of runs that ended without giving them up, oldest first,
    // moved into this run's folder so that they stay safe should this run
    // end the same way. A copy that cannot be read stays where it is; only
    // regular files are read (never what a link points to).
    QList<Recovered> adoptLeftBehind();

private:
    bool ensureOwnFolder(QString *problem, QString *where);

    QString m_root;
    QString m_folder;
    std::unique_ptr<QLockFile> m_lock;
};
