#pragma once

#include <QList>
#include <QStringList>
#include <QUrl>

// Which of the items dropped onto a document window open as documents: local
// files that exist and are regular files (no folders, devices or remote
// addresses), whose extension is one of the text kinds the program edits or
// is absent. Extensions compare in lower case.
class DroppedFiles
{
public:
    DroppedFiles() = delete;

    static const QStringList &acceptedExtensions();

    // The absolute paths of the accepted items, in the order dropped, each once.
    static QStringList accepted(const QList<QUrl> &urls);
    static bool isAccepted(const QUrl &url);
};
