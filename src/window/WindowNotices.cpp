#include "window/WindowNotices.h"

#include "export/ExportFormat.h"
#include "export/settings/ExportSettingsManager.h"
#include "platform/OutsideText.h"
#include "preview/DocumentExports.h"
#include "preview/DocumentViewModel.h"
#include "preview/FolderAccess.h"
#include "vault/VaultManager.h"
#include "window/MainWindowView.h"
#include "window/NoticeViews.h"
#include "window/WindowState.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <utility>

namespace {

int heightAt(QWidget *widget, int width)
{
    return widget->hasHeightForWidth() ? widget->heightForWidth(width) : widget->sizeHint().height();
}

// Holds a group of notices. Over the top of the content: every notice at
// the layer's top edge, a later one drawn over an earlier one. In a row of
// their own: one under another, with room around them for their shadows,
// the row as tall as they are at its width.
// Each notice is centred at its own width: as wide as the place allows, up
// to its maximum.
class NoticeLayer : public QWidget
{
public:
    enum class Placement { overTop, row };
    static constexpr int rowMargin = 8;

    explicit NoticeLayer(Placement placement, QWidget *parent = nullptr)
        : QWidget(parent)
        , m_placement(placement)
    {
    }

    void addNotice(QWidget *notice)
    {
        notice->setParent(this);
        m_notices.append(notice);
        updateGeometry();
    }

    QSize sizeHint() const override
    {
        int width = 0;
        for (QWidget *notice : m_notices)
            width = qMax(width, qMin(notice->maximumWidth(), qMax(notice->sizeHint().width(), 500)));
        width += 2 * inset();
        return {width, heightFor(width)};
    }
    // A row wraps its notices in a narrow window rather than widening it.
    QSize minimumSizeHint() const override
    {
        return m_placement == Placement::row ? QSize(0, 0) : QWidget::minimumSizeHint();
    }
    bool hasHeightForWidth() const override { return m_placement == Placement::row; }
    int heightForWidth(int width) const override { return heightFor(width); }

protected:
    bool event(QEvent *event) override
    {
        // A notice that changed its size (a toast grown for a longer file
        // name) asks its layer: the stack or row around it places the layer
        // anew, and the notices are placed in it again.
        if (event->type() == QEvent::LayoutRequest) {
            updateGeometry();
            placeNotices();
        }
        return QWidget::event(event);
    }

    void resizeEvent(QResizeEvent *) override { placeNotices(); }

private:
    int inset() const { return m_placement == Placement::row ? rowMargin : 0; }
    int noticeWidth(const QWidget *notice, int width) const
    {
        return qMax(0, qMin(width - 2 * inset(), notice->maximumWidth()));
    }

    void placeNotices()
    {
        int rowTop = rowMargin;
        for (QWidget *notice : m_notices) {
            const int w = noticeWidth(notice, width());
            const int h = heightAt(notice, w);
            const int y = m_placement == Placement::row ? std::exchange(rowTop, rowTop + h + rowMargin) : 0;
            notice->setGeometry((width() - w) / 2, y, w, h);
            notice->raise();
        }
    }

    int heightFor(int width) const
    {
        int height = m_placement == Placement::row ? rowMargin : 0;
        for (QWidget *notice : m_notices) {
            const int h = heightAt(notice, noticeWidth(notice, width));
            if (m_placement == Placement::row)
                height += h + rowMargin;
            else
                height = qMax(height, h);
        }
        return height;
    }

    Placement m_placement;
    QList<QWidget *> m_notices;
};

} // namespace

WindowNotices::WindowNotices(MainWindowView &window)
    : QObject(&window)
    , m_window(window)
{
    DocumentViewModel *model = window.viewModel();
    WindowState *state = window.state();
    installSavePanel();
    connect(model, &DocumentViewModel::exportErrorChanged, this, [this] {
        rebuildTop();
        refreshErrorAlert();
    });
    connect(model, &DocumentViewModel::showExportSuccessAlertChanged, this, &WindowNotices::rebuildBottom);
    // A second export while the toast still shows names its own file.
    connect(model, &DocumentViewModel::lastExportedPathChanged, this, [this, model] {
        if (m_exportSuccessToast)
            m_exportSuccessToast->setFileName(QFileInfo(model->lastExportedPath()).fileName());
    });
    connect(state, &WindowState::vaultNotificationChanged, this, [this] {
        // Dismissed, or replaced by a later message: timed removals apply again.
        if (m_failure && m_window.state()->vaultNotification() != m_failure)
            m_failure.reset();
        rebuildTop();
    });
    // An offer to open a vault has served once one is open.
    connect(&VaultManager::shared(), &VaultManager::vaultURLChanged, this, [this] {
        if (m_vaultOffer && !VaultManager::shared().vaultURL().isEmpty()) {
            m_vaultOffer.reset();
            rebuildTop();
        }
    });
    connect(state, &WindowState::embeddingsProgressTextChanged, this, [this] {
        const std::optional<QString> text = m_window.state()->embeddingsProgressText();
        // The text changes in place while the index grows.
        if (text && m_embeddingsBanner)
            m_embeddingsBanner->setText(*text);
        else
            rebuildTop();
    });
    connect(model, &DocumentViewModel::showImageResizeSuggestionChanged, this, &WindowNotices::rebuildBottom);
    connect(model, &DocumentViewModel::showFolderAccessNotificationChanged, this, &WindowNotices::rebuildBottom);
}

WindowNotices::~WindowNotices() = default;

void WindowNotices::installSavePanel()
{
    QPointer<QWidget> window(&m_window);
    DocumentViewModel *model = m_window.viewModel();
    model->exports().setSavePathChooser([window, model](const DocumentExports::SaveRequest &request,
                                                        DocumentExports::SaveAnswer answer) {
        if (!window) {
            answer({});
            return;
        }
        // A sheet on the document's own window, not the whole application.
        showSavePanel(window, request, FolderAccess::documentFolder(model->documentFileURL()), std::move(answer));
    });
}

void WindowNotices::showSavePanel(QWidget *parent, const DocumentExports::SaveRequest &request,
                                  const QString &startFolder, DocumentExports::SaveAnswer answer)
{
    auto *dialog = new QFileDialog(parent, request.message);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setNameFilter(nameFilter(request.format));
    dialog->setDefaultSuffix(fileExtension(request.format));
    const QString folder = ExportSettingsManager::shared().saveFolder(startFolder);
    if (!folder.isEmpty())
        dialog->setDirectory(folder);
    dialog->selectFile(request.fileName);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, answer = std::move(answer)](int result) {
        answer(result == QDialog::Accepted ? dialog->selectedFiles().value(0) : QString());
    });
    dialog->open();
}

// ---- alerts -------------------------------------------------------------------

void WindowNotices::refreshErrorAlert()
{
    const std::optional<QString> &error = m_window.viewModel()->exportError();
    if (!error) {
        // Cleared by the banner: the alert goes too.
        if (m_errorAlert)
            m_errorAlert->deleteLater();
        m_errorAlert = nullptr;
        return;
    }
    if (!m_errorAlert) {
        m_errorAlert = new QMessageBox(QMessageBox::Warning, tr("Export Error"), QString(), QMessageBox::NoButton,
                                       &m_window);
        m_errorAlert->setObjectName(QStringLiteral("exportErrorAlert"));
        m_errorAlert->addButton(tr("OK"), QMessageBox::AcceptRole);
        m_errorAlert->setWindowModality(Qt::WindowModal);
        QMessageBox *alert = m_errorAlert;
        connect(alert, &QMessageBox::finished, this, [this, alert] {
            alert->deleteLater();
            if (m_errorAlert == alert) {
                m_errorAlert = nullptr;
                m_window.viewModel()->setExportError(std::nullopt);
            }
        });
        m_errorAlert->setText(tr("Export Error"));
        m_errorAlert->setInformativeText(*error);
        keepPlain(*m_errorAlert);
        m_errorAlert->open();
        return;
    }
    m_errorAlert->setInformativeText(*error);
}

// ---- banners and toasts ---------------------------------------------------------

void WindowNotices::showVaultNotification(const QString &message)
{
    endNotificationUntilSeen();
    m_failure.reset();
    m_window.state()->setVaultNotification(message);
    QPointer<WindowState> state(m_window.state());
    QTimer::singleShot(VaultNotificationMs, this, [this, state] {
        // News to be seen, or a failure, that came later has its own end.
        if (state && !m_untilSeen && !m_failure)
            state->setVaultNotification(std::nullopt);
    });
}

void WindowNotices::showFailureNotice(const QString &message)
{
    endNotificationUntilSeen();
    m_failure = message;
    m_window.state()->setVaultNotification(message);
}

void WindowNotices::offerVault(const QString &message, std::function<void()> openVault)
{
    m_vaultOffer = VaultOffer{message, std::move(openVault)};
    rebuildTop();
}

void WindowNotices::showNotificationUntilSeen(const QString &message)
{
    endNotificationUntilSeen();
    m_untilSeen = message;
    if (!m_seenTimer) {
        m_seenTimer = new QTimer(this);
        m_seenTimer->setSingleShot(true);
        m_seenTimer->setInterval(SeenNotificationMs);
        connect(m_seenTimer, &QTimer::timeout, this, &WindowNotices::letSeenNotificationGo);
    }
    // A click anywhere in the window counts as seen.
    qApp->installEventFilter(this);
    m_window.state()->setVaultNotification(message);
}

void WindowNotices::letSeenNotificationGo()
{
    const bool shown = m_untilSeen && m_window.state()->vaultNotification() == m_untilSeen;
    endNotificationUntilSeen();
    if (shown)
        m_window.state()->setVaultNotification(std::nullopt);
}

void WindowNotices::endNotificationUntilSeen()
{
    if (!m_untilSeen)
        return;
    m_untilSeen.reset();
    m_seenTimer->stop();
    qApp->removeEventFilter(this);
}

bool WindowNotices::eventFilter(QObject *watched, QEvent *event)
{
    if (!m_untilSeen)
        return false;
    // Its time runs from when it was first drawn: the window (or its tab)
    // may show long after it was asked for.
    if (event->type() == QEvent::Paint && watched == m_vaultBanner && !m_seenTimer->isActive())
        m_seenTimer->start();
    if (event->type() == QEvent::MouseButtonPress && m_seenTimer->isActive()) {
        auto *widget = qobject_cast<QWidget *>(watched);
        // After the click has reached its widget (the banner's own close
        // button among them).
        if (widget && widget->window() == m_window.window())
            QTimer::singleShot(0, this, &WindowNotices::letSeenNotificationGo);
    }
    return false;
}

void WindowNotices::setSaveProblem(const std::optional<QString> &message)
{
    if (m_saveProblem == message)
        return;
    m_saveProblem = message;
    rebuildTop();
}

void WindowNotices::setDiskConflict(std::optional<DiskConflict> conflict)
{
    if (m_diskConflict == conflict)
        return;
    m_diskConflict = conflict;
    rebuildTop();
}

void WindowNotices::rebuildTop()
{
    delete m_topLayer.data();
    delete m_noticeRow.data();
    DocumentViewModel *model = m_window.viewModel();
    WindowState *state = m_window.state();

    // Notices that wait for the user (an answer, or their dismiss cross) go
    // in the row above the panes, where they hide nothing for as long as
    // they stay; news that goes by itself floats at the top of the content.
    QList<QWidget *> staying;
    QList<QWidget *> passing;
    if (const std::optional<QString> &error = model->exportError()) {
        m_exportErrorBanner = new NotificationBanner(*error);
        m_exportErrorBanner->setObjectName(QStringLiteral("exportErrorBanner"));
        connect(m_exportErrorBanner, &NotificationBanner::dismissed, model,
                [model] { model->setExportError(std::nullopt); }, Qt::QueuedConnection);
        staying.append(m_exportErrorBanner);
    }
    if (m_saveProblem) {
        m_saveProblemBanner = new NotificationBanner(*m_saveProblem);
        m_saveProblemBanner->setObjectName(QStringLiteral("saveProblemBanner"));
        connect(m_saveProblemBanner, &NotificationBanner::dismissed, this,
                [this] { setSaveProblem(std::nullopt); }, Qt::QueuedConnection);
        staying.append(m_saveProblemBanner);
    }
    if (m_diskConflict) {
        m_diskConflictBanner = new DiskConflictBanner(*m_diskConflict == DiskConflict::deleted);
        // Queued: either answer rebuilds these notices.
        connect(m_diskConflictBanner, &DiskConflictBanner::overwriteRequested, this,
                &WindowNotices::overwriteRequested, Qt::QueuedConnection);
        connect(m_diskConflictBanner, &DiskConflictBanner::reloadRequested, this, &WindowNotices::reloadRequested,
                Qt::QueuedConnection);
        staying.append(m_diskConflictBanner);
    }
    if (m_vaultOffer) {
        m_vaultOfferBanner = new NotificationBanner(m_vaultOffer->message);
        m_vaultOfferBanner->setObjectName(QStringLiteral("vaultOfferBanner"));
        m_vaultOfferBanner->setAction(openVaultActionText);
        const auto withdraw = [this] {
            m_vaultOffer.reset();
            rebuildTop();
        };
        connect(m_vaultOfferBanner, &NotificationBanner::dismissed, this, withdraw, Qt::QueuedConnection);
        connect(m_vaultOfferBanner, &NotificationBanner::actionTriggered, this, [this, withdraw] {
            const std::function<void()> openVault = m_vaultOffer ? m_vaultOffer->openVault : nullptr;
            QMetaObject::invokeMethod(this, withdraw, Qt::QueuedConnection);
            if (openVault)
                openVault();
        });
        staying.append(m_vaultOfferBanner);
    }
    if (const std::optional<QString> message = state->vaultNotification()) {
        m_vaultBanner = new NotificationBanner(*message);
        m_vaultBanner->setObjectName(QStringLiteral("vaultNotificationBanner"));
        connect(m_vaultBanner, &NotificationBanner::dismissed, state,
                [state] { state->setVaultNotification(std::nullopt); }, Qt::QueuedConnection);
        (m_failure == message ? staying : passing).append(m_vaultBanner);
    }
    if (const std::optional<QString> text = state->embeddingsProgressText()) {
        m_embeddingsBanner = new EmbeddingsProgressBanner;
        m_embeddingsBanner->setText(*text);
        passing.append(m_embeddingsBanner);
    }

    // Placed in this order: over the content a later notice covers an
    // earlier one.
    const auto layerOf = [](NoticeLayer::Placement placement, const QString &name, const QList<QWidget *> &notices) {
        auto *layer = new NoticeLayer(placement);
        layer->setObjectName(name);
        for (QWidget *notice : notices)
            layer->addNotice(notice);
        return layer;
    };
    if (!staying.isEmpty()) {
        m_noticeRow = layerOf(NoticeLayer::Placement::row, QStringLiteral("stayingNotices"), staying);
        m_window.addNoticeRow(m_noticeRow);
    }
    if (!passing.isEmpty()) {
        m_topLayer = layerOf(NoticeLayer::Placement::overTop, QStringLiteral("topNotices"), passing);
        m_window.addTopBanner(m_topLayer);
    }
}

void WindowNotices::rebuildBottom()
{
    delete m_bottomLayer.data();
    DocumentViewModel *model = m_window.viewModel();
    const bool image = model->showImageResizeSuggestion();
    const bool folder = model->showFolderAccessNotification();
    const bool exported = model->showExportSuccessAlert();
    if (!image && !folder && !exported)
        return;

    auto *layer = new NoticeLayer(NoticeLayer::Placement::row);
    layer->setObjectName(QStringLiteral("bottomNotices"));
    if (image) {
        m_imageToast = new ImageResizeSuggestionToast;
        connect(m_imageToast, &ImageResizeSuggestionToast::dismissed, model,
                [model] { model->dismissImageResizeSuggestion(); }, Qt::QueuedConnection);
        layer->addNotice(m_imageToast);
    }
    if (folder) {
        m_folderToast = new FolderAccessToast;
        connect(m_folderToast, &FolderAccessToast::grantAccessRequested, model,
                [model] { model->requestFolderAccess(); }, Qt::QueuedConnection);
        connect(m_folderToast, &FolderAccessToast::dismissed, model,
                [model] { model->dismissFolderAccessNotification(); }, Qt::QueuedConnection);
        layer->addNotice(m_folderToast);
    }
    if (exported) {
        const QString path = model->lastExportedPath();
        m_exportSuccessToast = new ExportSuccessToast(path.isEmpty() ? QString() : QFileInfo(path).fileName());
        connect(m_exportSuccessToast, &ExportSuccessToast::revealRequested, model, [model] {
            model->setShowExportSuccessAlert(false);
            model->revealLastExport();
        }, Qt::QueuedConnection);
        connect(m_exportSuccessToast, &ExportSuccessToast::dismissed, model,
                [model] { model->setShowExportSuccessAlert(false); }, Qt::QueuedConnection);
        layer->addNotice(m_exportSuccessToast);
    }
    m_bottomLayer = layer;
    // They stay until answered: a row of their own above the status bar, so
    // that they hide no text of the panes.
    m_window.addBottomNoticeRow(layer);
}
