#pragma once

#include "preview/DocumentExports.h"
#include "window/NoticeViews.h"

#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <functional>

#include <optional>

class MainWindowView;

// What a document window reports, each a function of the window's state:
// the export-error, save-problem, disk-conflict, vault-offer and failure
// banners in a row of their own above the panes (they stay until answered),
// the timed save-status banner and the embeddings progress banner over the
// top of the content, the image-resize, folder-access and "Export
// Successful" toasts at the bottom, and the "Export Error" alert. It also gives the view model's exports their save
// panel, a window-modal file dialog on this window.
class WindowNotices : public QObject
{
    Q_OBJECT

public:
    explicit WindowNotices(MainWindowView &window);
    ~WindowNotices() override;

    // Shows a save-status message at the top for 2.5 s. Every call schedules
    // its own removal, which clears whatever message is shown then.
    void showVaultNotification(const QString &message);
    static constexpr int VaultNotificationMs = 2500;
    // As showVaultNotification, for news the user must not miss at a
    // window that may still be drawing: it stays until a click in the
    // window, or until it has been on screen for SeenNotificationMs.
    void showNotificationUntilSeen(const QString &message);
    static constexpr int SeenNotificationMs = 8000;
    // As showVaultNotification, for a message that names a failure (no
    // browser, no file manager, a copy not written): it stays until its
    // dismiss cross, as the export toast does, or until a later message takes
    // its place. A failure is often read twice, and no timer can know when;
    // meanwhile it sits in the row above the panes, covering nothing.
    void showFailureNotice(const QString &message);

    // A message whose cure is an open vault, with an "Open Vault…" button
    // that runs `openVault`: shown above the panes until dismissed, the button is
    // clicked or a vault opens. A second offer replaces the first.
    void offerVault(const QString &message, std::function<void()> openVault);
    static inline const QString openVaultActionText = QStringLiteral("Open Vault…");

    // Why the document could not be saved on its own: shown above the panes until
    // dismissed or until a save succeeds (none clears it).
    void setSaveProblem(const std::optional<QString> &message);

    // The document's file was changed (or deleted) by another program and
    // the document is not saved on its own until the user settles it: shown
    // above the panes until cleared (none). Its buttons ask through
    // overwriteRequested and reloadRequested.
    enum class DiskConflict { changed, deleted };
    void setDiskConflict(std::optional<DiskConflict> conflict);
    std::optional<DiskConflict> diskConflict() const { return m_diskConflict; }

    // The shown notices; null while absent (tests and the tour look at them).
    NotificationBanner *exportErrorBanner() const { return m_exportErrorBanner; }
    NotificationBanner *vaultBanner() const { return m_vaultBanner; }
    NotificationBanner *saveProblemBanner() const { return m_saveProblemBanner; }
    DiskConflictBanner *diskConflictBanner() const { return m_diskConflictBanner; }
    NotificationBanner *vaultOfferBanner() const { return m_vaultOfferBanner; }
    EmbeddingsProgressBanner *embeddingsBanner() const { return m_embeddingsBanner; }
    ImageResizeSuggestionToast *imageResizeToast() const { return m_imageToast; }
    FolderAccessToast *folderAccessToast() const { return m_folderToast; }
    QMessageBox *errorAlert() const { return m_errorAlert; }
    ExportSuccessToast *exportSuccessToast() const { return m_exportSuccessToast; }

    // A save panel, window-modal on `parent`'s window, proposing the
    // request's name in the last export's folder (when remembered) or in
    // `startFolder` (when given), and offering only the request's format;
    // `answer` gets the chosen path, or empty on cancel.
    static void showSavePanel(QWidget *parent, const DocumentExports::SaveRequest &request,
                              const QString &startFolder, DocumentExports::SaveAnswer answer);

Q_SIGNALS:
    // The disk-conflict notice's buttons.
    void overwriteRequested();
    void reloadRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void installSavePanel();
    void endNotificationUntilSeen();
    void letSeenNotificationGo();
    void refreshErrorAlert();
    void rebuildTop();
    void rebuildBottom();

    MainWindowView &m_window;
    // The two layers the notices sit in: each is one widget in the window's
    // banner or toast stack, made afresh from the state whenever a notice
    // comes or goes, and places its notices itself (they overlap).
    QPointer<QWidget> m_topLayer;
    QPointer<QWidget> m_bottomLayer;
    // The notices that stay until answered, in the window's row above the
    // panes instead of over them.
    QPointer<QWidget> m_noticeRow;
    QPointer<NotificationBanner> m_exportErrorBanner;
    QPointer<NotificationBanner> m_vaultBanner;
    QPointer<NotificationBanner> m_saveProblemBanner;
    struct VaultOffer
    {
        QString message;
        std::function<void()> openVault;
    };
    std::optional<VaultOffer> m_vaultOffer;
    QPointer<NotificationBanner> m_vaultOfferBanner;
    std::optional<QString> m_saveProblem;
    QPointer<DiskConflictBanner> m_diskConflictBanner;
    std::optional<DiskConflict> m_diskConflict;
    std::optional<QString> m_untilSeen;
    // The failure shown now, which no timed removal takes away.
    std::optional<QString> m_failure;
    QTimer *m_seenTimer = nullptr;
    QPointer<EmbeddingsProgressBanner> m_embeddingsBanner;
    QPointer<ImageResizeSuggestionToast> m_imageToast;
    QPointer<FolderAccessToast> m_folderToast;
    QPointer<QMessageBox> m_errorAlert;
    QPointer<ExportSuccessToast> m_exportSuccessToast;
};
