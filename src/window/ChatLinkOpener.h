#pragma once

#include "vault/VaultFile.h"

#include <QObject>
#include <QUrl>

#include <functional>

class AIChatViewModel;

// What a link clicked in an AI answer does. An in-app vault link opens the
// listed vault file it names: the side column's hand-over is set so the
// window showing the note keeps the AI panel on the same conversation, then
// vaultFileOpenRequested asks the host window to open it. A web or mail link
// goes to the desktop; anything else, and a vault link that names no listed
// file, does nothing.
class ChatLinkOpener : public QObject
{
    Q_OBJECT

public:
    using FileList = std::function<QList<VaultFile>()>;

    // `chat` is the window's chat model (may be null in tests).
    ChatLinkOpener(FileList files, const AIChatViewModel *chat, QObject *parent = nullptr);

    enum class Outcome { openedVaultFile, openedExternally, ignored };
    Outcome open(const QUrl &url);

    // True when a listed file was found (and its opening asked for).
    bool openVaultFile(const QString &relativePath);

    // The desktop's opener of web and mail links; tests replace it.
    std::function<void(const QUrl &)> openExternally;

Q_SIGNALS:
    void vaultFileOpenRequested(const VaultFile &file);

private:
    FileList m_files;
    const AIChatViewModel *m_chat;
};
