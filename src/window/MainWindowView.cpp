#include "window/MainWindowView.h"

#include "ai/engine/AIChatViewModel.h"
#include "document/HTMLRenderer.h"
#include "document/LineEnds.h"
#include "document/MarkdownParser.h"
#include "document/templates/UserTemplateManager.h"
#include "editor/HighlightingTextView.h"
#include "editor/MarkdownEditorCoordinator.h"
#include "editor/MarkdownEditorView.h"
#include "editor/MarkdownInsertItem.h"
#include "editor/SlashCommandExecutor.h"
#include "editor/SlashCommandMenuView.h"
#include "editor/SlashCommandPaletteOverlay.h"
#include "platform/AtomicFileWrite.h"
#include "platform/CommandShortcuts.h"
#include "platform/NotificationCenter.h"
#include "platform/NotificationNames.h"
#include "platform/OnboardingAction.h"
#include "platform/OneLineText.h"
#include "platform/OutsideText.h"
#include "platform/TemplateContent.h"
#include "platform/TextTrim.h"
#include "platform/UserDefaults.h"
#include "preview/CreateNotePrompt.h"
#include "preview/DocumentTitle.h"
#include "preview/DocumentTypeRules.h"
#include "preview/DocumentViewModel.h"
#include "preview/PreviewInputGate.h"
#include "preview/PreviewNavigationPolicy.h"
#include "preview/PreviewPaneCoordinator.h"
#include "preview/PreviewPaneView.h"
#include "preview/PreviewWebPage.h"
#include "preview/RecentDocuments.h"
#include "preview/WikilinkNavigator.h"
#include "vault/VaultManager.h"
#include "window/ChatLinkOpener.h"
#include "window/ContentRow.h"
#include "window/DocumentAutoSave.h"
#include "window/DocumentFile.h"
#include "window/EditorChatLink.h"
#include "window/EditorKeyboardReturn.h"
#include "window/EditorPane.h"
#include "window/FindPanel.h"
#include "window/FindReplace.h"
#include "window/FocusModeController.h"
#include "window/FocusModeTitle.h"
#include "window/PDFPreviewFailureNotice.h"
#include "window/PresentationLauncher.h"
#include "window/EmbeddingsProgress.h"
#include "window/MainWindowModifiers.h"
#include "window/PreviewPDFGenerator.h"
#include "window/PreviewPane.h"
#include "window/QuickSwitcherHost.h"
#include "window/TemplatePicker.h"
#include "window/WindowOutline.h"
#include "window/SharedWindowSettings.h"
#include "window/SideColumnController.h"
#include "window/SideColumnView.h"
#include "window/SidebarStateRelay.h"
#include "window/SlashCommandDispatch.h"
#include "window/SlotHost.h"
#include "window/UserGuide.h"
#include "window/VaultSaving.h"
#include "window/VoiceCapture.h"
#include "window/RecordingCapsule.h"
#include "voice/VoiceRecorder.h"
#include "window/WindowActions.h"
#include "window/WindowDropTarget.h"
#include "window/WindowSurfaces.h"
#include "window/UnaskedQuestion.h"
#include "window/WindowDocumentFlow.h"
#include "window/WindowNotices.h"
#include "window/WindowOverlays.h"
#include "window/WindowState.h"

#include "document/MarkdownDocument.h"

#include <QApplication>
#include <QDesktopServices>
#include <QScopeGuard>
#include <QFileDialog>
#include <QFileInfo>
#include <QShortcut>
#include <QTextCursor>
#include <QChildEvent>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The row of notices that stay: shown while it holds one, and gone with the
// last (also when a notice deletes itself).
class NoticeRow : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void childEvent(QChildEvent *event) override
    {
        QWidget::childEvent(event);
        if (!event->removed())
            return;
        const QObjectList held = children();
        setVisible(std::any_of(held.cbegin(), held.cend(), [](const QObject *child) { return child->isWidgetType(); }));
    }
};

// A new document's default text; a template may still replace it.
const QString welcomeText = QStringLiteral("# Welcome to tallowPress\n\nStart writing your markdown document here.");

// The shared chat services; a window opened from another continues its
// conversation (the hand-over is only read here, the window takes it when it
// first shows).
AIChatViewModel::Services chatServices()
{
    const std::optional<SidebarStateRelay::State> handedOver = SidebarStateRelay::pendingState();
    return AIChatViewModel::sharedServices(handedOver ? handedOver->conversationID : std::nullopt);
}

} // namespace

MainWindowView::MainWindowView(const Document &document, const WindowSettings &settings, QWidget *parent)
    : QWidget(parent)
    , m_state(new WindowState(settings, this))
    , m_shared(new SharedWindowSettings(UserDefaults::standard(), this))
    , m_chat(new AIChatViewModel(UserDefaults::standard(), chatServices(), this))
    , m_chatLinks(new ChatLinkOpener([] { return VaultManager::shared().vaultFiles(); }, m_chat, this))
    , m_sideColumn(new SideColumnController(*m_state, *m_chat, UserDefaults::standard(), this))
    , m_voiceRecorder(new VoiceRecorder(this))
    , m_voice(new VoiceCapture(*m_voiceRecorder, *m_state,
                               [this] { return isKeyDocumentWindow() && editorCoordinator(); }, this))
    , m_model(std::make_unique<DocumentViewModel>(std::make_unique<MarkdownParser>(), std::make_unique<HTMLRenderer>()))
{
    // What the window knows of its file has one owner, which every write and
    // read of the file asks first and tells after.
    DocumentFile::Text fileText;
    fileText.forFile = [this] { return textForFile(); };
    fileText.isEdited = [this] { return m_state->hasUnsavedChanges(); };
    fileText.mayWrite = [this] { return !m_readOnly; };
    fileText.isTakingText = [this] { return isTakingText(); };
    m_file = new DocumentFile(document.filePath, document.content, std::move(fileText), this);
    m_documentFlow = std::make_unique<WindowDocumentFlow>(this, *m_model);
    // A vault note named in an AI answer opens like any document; the opener
    // has already handed this window's AI panel state on to the next window.
    connect(m_chatLinks, &ChatLinkOpener::vaultFileOpenRequested, this,
            [this](const VaultFile &file) { Q_EMIT openDocumentRequested(file.url.toLocalFile(), file.name); });
    setAutoFillBackground(true);
    // The editor pane bar's voice control records through the window.
    m_state->setVoiceRecorder(m_voiceRecorder);
    m_state->setOnRecordVoice([this](VoiceRecordingMode mode) { m_voice->toggle(mode); });
    // Its presentation menu starts the window's presentation.
    m_state->setOnPresentationMode([this](PlayMode mode) {
        if (m_presentation)
            m_presentation->startPresentation(mode);
    });

    // Each document's type comes from its own file and text, before anything
    // is rendered: an HTML file is never shown as Markdown or the other way round.
    // A new untitled document is Markdown unless its text plainly says HTML: an
    // empty window that later takes a template must not start as Plain Text.
    const QString extension = QFileInfo(filePath()).suffix().toLower();
    DocumentType type = DocumentTypeRules::detect(document.content, extension);
    if (filePath().isEmpty() && type == DocumentType::plainText)
        type = DocumentType::markdown;
    m_model->setDocumentType(type);
    if (!filePath().isEmpty())
        m_model->setDocumentFileURL(QUrl::fromLocalFile(filePath()));
    const QString content = LineEnds::forEditor(document.content, m_file->lineEnds());

    m_editorPane = new EditorPane(
        slotContext(), content, filePath(),
        {[this](const QImage &image) { return m_documentFlow->savePastedImage(image); },
         [this](const QString &path) { return m_documentFlow->placeDroppedImageFile(path); }});
    m_previewPane = new PreviewPane(slotContext(), [this](PreviewPaneView *preview) { wireWebPreview(preview); });
    m_row = new ContentRow(*m_state, *m_shared, m_editorPane, m_previewPane, this);
    m_toolbar = new SlotHost(this);
    m_statusBar = new SlotHost(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    const auto noticeRow = [this](const QString &name) {
        auto *row = new NoticeRow(this);
        row->setObjectName(name);
        auto *rowLayout = new QVBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        row->hide();
        return row;
    };
    m_noticeRow = noticeRow(QStringLiteral("noticeRow"));
    m_bottomNoticeRow = noticeRow(QStringLiteral("bottomNoticeRow"));
    layout->addWidget(m_toolbar);
    layout->addWidget(m_noticeRow);
    layout->addWidget(m_row, 1);
    layout->addWidget(m_bottomNoticeRow);
    layout->addWidget(m_statusBar);
    m_overlays = new WindowOverlays(this);
    // The floating notices follow the content row as the notices' row comes
    // and goes above it.
    m_row->installEventFilter(this);
    m_editorPane->setBottomObstacle([this] {
        const QRect toasts = m_overlays->bottomToastsRect();
        return toasts.isEmpty() ? QRect() : QRect(m_editorPane->mapFrom(this, toasts.topLeft()), toasts.size());
    });
    connect(m_overlays, &WindowOverlays::placed, m_editorPane, &EditorPane::placeOverlays);
    // The sheet held the keys; closed, it leaves them to no widget (or to
    // whichever comes next in the chain, such as a button of a panel not
    // shown): the editor takes them.
    connect(m_overlays, &WindowOverlays::sheetClosed, this, &MainWindowView::focusEditor);
    m_notices = new WindowNotices(*this);
    // The recorder speaks only of what went wrong.
    m_voice->setShowMessage([this](const QString &message) { m_notices->showFailureNotice(message); });
    // No browser for Open in Browser, no file manager for the export toast's
    // "Show in File Manager": the window says so.
    connect(m_model.get(), &DocumentViewModel::desktopOpenFailed, m_notices, &WindowNotices::showFailureNotice);
    m_voice->setOfferVault([this](const QString &message) {
        m_notices->offerVault(message, [this] { openVaultFolder(); });
    });
    followEmbeddingsProgress(VaultEmbeddingsService::shared(), *m_state);
    m_modifiers = new MainWindowModifiers(*this);
    buildFocusAndPresentation();
    m_previewPDF = new PreviewPDFGenerator(*m_state, *m_model, this);
    connect(m_modifiers, &MainWindowModifiers::previewPDFRequested, m_previewPDF,
            &PreviewPDFGenerator::generatePreviewPDF);
    connect(m_modifiers, &MainWindowModifiers::previewPDFRegenerationRequested, m_previewPDF,
            &PreviewPDFGenerator::schedulePDFPreviewRegeneration);
    m_previewPane->addLineAbovePage(new PDFPreviewFailureNotice(*m_previewPDF, *m_state));

    buildFindReplace();
    m_surfaces = new WindowSurfaces(*this);
    buildSlashPalette();
    m_quickSwitcher = new QuickSwitcherHost(*this, VaultManager::shared());
    m_dropTarget = new WindowDropTarget(*this);
    m_outline = new WindowOutline(*this);
    setTemplatePicker(new TemplatePicker(UserTemplateManager::shared()));
    buildKeyboardReturn();
    wireState();
    wireAutoSave();
    wireNotifications();
    wireSideColumn();
    wireVoice();

    m_model->updateContent(content);
    refreshTitle();
}

MainWindowView::~MainWindowView()
{
    // An answer still coming into the note ends as Stop ends it, while the
    // editor and the model it tells of each edit are whole.
    m_chat->stopGenerating();
    markEdited(false);
    // A text saved or given up has no copy to offer back; an edited one
    // keeps it (the program is ending without the questions).
    if (!m_state->hasUnsavedChanges())
        autoSave()->removeRecoveryCopy();
    // Its write under way ends before the window's parts go.
    delete m_file;
    // The overlays still place themselves, and the editor's pane its own, while
    // the widgets go after this window's own parts: neither reaches back into it.
    disconnect(m_overlays, nullptr, nullptr, nullptr);
    m_editorPane->setBottomObstacle({});
}

// ---- building ----------------------------------------------------------------

void MainWindowView::wireWebPreview(PreviewPaneView *preview)
{
    PreviewFileActionHandlers &actions = preview->coordinator()->fileActions;
    actions.showOpenPanel = [this] {
        handOverBeforeOpening();
        Q_EMIT openPanelRequested();
    };
    actions.newDocument = [this] {
        handOverBeforeOpening();
        Q_EMIT newDocumentRequested();
    };
    actions.openDocument = [this](const QString &path, const QString &displayName) {
        handOverBeforeOpening();
        Q_EMIT openDocumentRequested(path, displayName);
    };
    actions.recentPaths = [] { return RecentDocuments(UserDefaults::standard()).paths(); };
    // Where no browser (or mail program) starts, the window says so: the
    // click would otherwise seem to do nothing.
    actions.openExternalURL = [this](const QUrl &url) {
        if (!QDesktopServices::openUrl(url))
            showFailureNotice(PreviewNavigationPolicy::cannotOpenMessage(url));
    };
    connect(preview->coordinator()->page(), &PreviewWebPage::externalOpenFailed, this,
            [this](const QUrl &url) { showFailureNotice(PreviewNavigationPolicy::cannotOpenMessage(url)); });
    // A click on a link the page answered too late for opens nothing; the
    // user learns why rather than clicking into silence.
    connect(preview->coordinator()->inputGate(), &PreviewInputGate::openGivenUp, this, [this] {
        m_notices->showFailureNotice(
            tr("The preview answered the click too late, so the link was not opened. Click it again."));
    });

    WikilinkNavigator *wikilinks = preview->wikilinks();
    connect(wikilinks, &WikilinkNavigator::openFileRequested, this, [this](const QUrl &file) {
        // The window about to open the note takes this window's side column.
        handOverBeforeOpening();
        Q_EMIT openDocumentRequested(file.toLocalFile(), QString());
    });
    connect(wikilinks, &WikilinkNavigator::createNoteRequested, this, [this, wikilinks](const QString &name) {
        if (promptCreateNote(this, name))
            wikilinks->createNote(name);
    });
    connect(wikilinks, &WikilinkNavigator::noteCreationFailed, this,
            [this](const QString &message) { m_documentFlow->openAlert(QMessageBox::Warning, message); });
}

void MainWindowView::buildFindReplace()
{
    m_find = new FindReplace(*m_state, [this] { return editor() ? editor()->content() : QString(); }, this);
    connect(m_editorPane, &EditorPane::textChanged, m_find, &FindReplace::documentTextChanged);
    setFindBar(new FindPanel(*m_find, *m_state));
}

void MainWindowView::buildKeyboardReturn()
{
    m_keyboardReturn = std::make_unique<EditorKeyboardReturn>(*this, *m_editorPane->editor()->textView(),
                                                              *m_previewPane, [this] { return nothingOverEditor(); });
    connect(m_row, &ContentRow::columnsPlaced, this, [this] { m_keyboardReturn->panesPlaced(); });
}

bool MainWindowView::nothingOverEditor() const
{
    if (currentSheet())
        return false;
    if (const SlashCommandMenuView *palette = m_palette->palette(); palette && palette->isVisible())
        return false;
    for (const SlotHost *layer : {m_overlays->centreOverlay(), m_overlays->presentationOverlay()}) {
        if (const QWidget *content = layer->content(); content && content->isVisible())
            return false;
    }
    return true;
}

void MainWindowView::buildSlashPalette()
{
    m_slashCommands = std::make_unique<SlashCommandExecutor>(UserDefaults::standard());
    m_palette = new SlashCommandPaletteOverlay(
        this, [this](const SlashCommand &command) { m_slashCommands->execute(command); });

    // One Escape for the window, bound only while something closes on it (the
    // palette first, then the quick actions, then the find bar) and left to
    // the editor otherwise: two shortcuts on one key would be ambiguous and
    // neither would fire.
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    const auto refreshEscape = [this, escape] {
        escape->setEnabled(m_palette->isPaletteShown() || m_surfaces->quickActionsLayer() || m_state->showSearchBar());
    };
    refreshEscape();
    connect(escape, &QShortcut::activated, this, [this] {
        if (m_palette->isPaletteShown())
            m_palette->setPaletteShown(false);
        else if (m_surfaces->quickActionsLayer())
            m_state->setShowAIQuickActions(false);
        else if (m_state->showSearchBar())
            m_find->closeSearch();
    });
    connect(m_surfaces, &WindowSurfaces::quickActionsShownChanged, escape, refreshEscape);
    connect(m_state, &WindowState::showSearchBarChanged, escape, refreshEscape);
    connect(m_palette, &SlashCommandPaletteOverlay::paletteShownChanged, this, [this, refreshEscape](bool shown) {
        refreshEscape();
        m_state->setShowSlashCommandPalette(shown);
    });
    connect(m_state, &WindowState::showSlashCommandPaletteChanged, m_palette,
            [this] { m_palette->setPaletteShown(m_state->showSlashCommandPalette()); });
}

void MainWindowView::buildFocusAndPresentation()
{
    m_focusMode = new FocusModeController(*m_state, *this);
    m_focusTitle = new FocusModeTitle(*m_state, this);
    connect(m_overlays, &WindowOverlays::placed, m_focusTitle,
            [this] { m_focusTitle->setArea(m_overlays->focusArea()); });
    const auto readInputs = [this] {
        PresentationLauncher::Inputs inputs;
        inputs.markdownContent = text();
        if (VaultManager::shared().isVaultOpen())
            inputs.vaultURL = VaultManager::shared().vaultURL();
        // The window presenting is the key window, so its own file is the
        // key window's document.
        if (!filePath().isEmpty())
            inputs.fileURL = QUrl::fromLocalFile(filePath());
        inputs.onFormatWithAI = [this] { formatDocumentForPresentation(); };
        return inputs;
    };
    m_presentation =
        new PresentationLauncher(*m_state, *m_focusMode, *m_overlays->presentationOverlay(), readInputs, this);
}

void MainWindowView::formatDocumentForPresentation()
{
    m_state->setActiveSidebarTabRaw(QStringLiteral("ai"));
    m_chat->setIsPanelVisible(true);
    // The selection, else the whole document, goes along as context; the
    // overlay stays open while the answer comes in.
    m_chat->captureContext(EditorChatLink::of(editorCoordinator()));
    m_chat->setInputText(QStringLiteral(
        "Format this document for presentation mode: split it into clear sections using --- dividers, with a "
        "heading for each slide. Keep the content, just restructure it."));
    m_chat->sendMessage();
}

void MainWindowView::wireChat()
{
    // The chat reaches the editor the window shows through the editor's link.
    connect(m_state, &WindowState::editorCoordinatorChanged, m_chat,
            [this] { m_chat->setEditor(EditorChatLink::of(m_state->editorCoordinator())); });
    m_chat->setEditor(EditorChatLink::of(m_state->editorCoordinator()));
    connect(m_chat, &AIChatViewModel::isStreamingIntoEditorChanged, m_state,
            [this] { m_state->setIsAIStreamingIntoEditor(m_chat->isStreamingIntoEditor()); });
    m_surfaces->setRunQuickAction(
        [this](const QString &prompt, bool appendsAfter) { m_chat->runQuickAction(prompt, appendsAfter); });
    m_chat->setFileChooser([this] {
        return QFileDialog::getOpenFileNames(this, tr("Select files to attach as context"));
    });
}

void MainWindowView::wireState()
{
    connect(m_editorPane, &EditorPane::textChanged, m_modifiers, &MainWindowModifiers::textChanged);
    connect(m_state, &WindowState::editorCoordinatorChanged, this,
            [this] { m_slashCommands->setCoordinator(m_state->editorCoordinator()); });
    connect(m_model.get(), &DocumentViewModel::folderAccessRequested, this,
            [this](const QString &start) { m_documentFlow->chooseImageFolder(start); });

    connect(m_state, &WindowState::hasUnsavedChangesChanged, this, [this] {
        setWindowModified(m_state->hasUnsavedChanges());
        markEdited(m_state->hasUnsavedChanges());
    });
    const auto refreshFocusMode = [this] {
        const bool focus = m_state->isFocusMode();
        m_toolbar->setAllowed(!focus);
        m_statusBar->setAllowed(!focus);
        m_overlays->focusOverlay()->setAllowed(focus);
    };
    connect(m_state, &WindowState::isFocusModeChanged, this, refreshFocusMode);
    refreshFocusMode();

}

void MainWindowView::wireNotifications()
{
    NotificationCenter::defaultCenter().observe(Notifications::applyTemplateContent, this,
                                                [this](const QVariant &object) { applyTemplateContent(object); });
    NotificationCenter::defaultCenter().observe(Notifications::showAIQuickActions, this,
                                                [this](const QVariant &) { showAIQuickActionsForSelection(); });
}

void MainWindowView::applyTemplateContent(const QVariant &object)
{
    // A template's text goes to the document opened for it; untagged text
    // (another poster's) to the key window. Either way only a document that
    // is still empty or holds the welcome text takes it.
    QString content;
    if (object.metaType() == QMetaType::fromType<TemplateContent>()) {
        const TemplateContent payload = object.value<TemplateContent>();
        if (payload.window != this)
            return;
        content = payload.text;
    } else if (object.metaType() == QMetaType::fromType<QString>() && isKeyDocumentWindow()) {
        content = object.toString();
    } else {
        return;
    }
    const QString current = text();
    if (!current.isEmpty() && current != welcomeText)
        return;
    m_editorPane->setText(content);
    m_state->setHasUnsavedChanges(true);
}

void MainWindowView::showAIQuickActionsForSelection()
{
    // The application asks whichever document window the user works in.
    if (isKeyDocumentWindow())
        m_surfaces->showAIQuickActionsForSelection();
}

void MainWindowView::wireVoice()
{
    NotificationCenter &center = NotificationCenter::defaultCenter();
    center.observe(Notifications::recordVoiceNote, this, [this](const QVariant &) { m_voice->handleRecordVoiceNote(); });
    center.observe(Notifications::liveDictationSegment, this,
                   [this](const QVariant &object) { m_voice->handleLiveDictationSegment(object); });
    center.observe(Notifications::voiceTranscriptionComplete, this,
                   [this](const QVariant &object) { m_voice->handleVoiceTranscriptionComplete(object); });
    connect(m_voiceRecorder, &VoiceRecorder::isRecordingChanged, this, &MainWindowView::refreshRecordingCapsule);
    connect(m_voiceRecorder, &VoiceRecorder::isTranscribingChanged, this, &MainWindowView::refreshRecordingCapsule);
}

RecordingCapsule *MainWindowView::recordingCapsule() const
{
    return m_capsule;
}

void MainWindowView::refreshRecordingCapsule()
{
    const bool busy = m_voiceRecorder->isRecording() || m_voiceRecorder->isTranscribing();
    if (busy && !m_capsule) {
        m_capsule = new RecordingCapsule(*m_voice);
        addBottomToast(m_capsule);
    } else if (!busy && m_capsule) {
        delete m_capsule.data();
    }
}

void MainWindowView::wireSideColumn()
{
    m_sideColumnView = new SideColumnView;
    setSideColumn(m_sideColumnView);
    // The column's host is what moves between the window's sides.
    m_overlays->setCornerObstacle(m_row->sideColumn());
    connect(m_sideColumn, &SideColumnController::sideColumnAskedFor, m_row, &ContentRow::sideColumnAskedFor);

    // Ctrl+Shift+A is the AI button's key: it shows the AI tab, also over
    // the vault, and hides the column that shows it.
    auto *toggleAI = new QShortcut(CommandShortcuts::key(ShortcutCommand::toggleAIPanel), this);
    toggleAI->setContext(Qt::WidgetWithChildrenShortcut);
    connect(toggleAI, &QShortcut::activated, m_sideColumn, &SideColumnController::toggleAIPanel);

    NotificationCenter &center = NotificationCenter::defaultCenter();
    center.observe(Notifications::captureFocusedWindowSidebarState, this, [this](const QVariant &) {
        if (isKeyDocumentWindow())
            m_sideColumn->captureSidebarState();
    });
    center.observe(Notifications::onboardingAction, this, [this](const QVariant &object) {
        if (isKeyDocumentWindow() && object.metaType() == QMetaType::fromType<OnboardingAction>())
            m_sideColumn->handleOnboardingAction(object.value<OnboardingAction>());
    });

    // The chat model follows the window's editor, file name and preview theme.
    wireChat();
    connect(this, &MainWindowView::filePathChanged, this, &MainWindowView::updateAIDocumentName);
    connect(m_model.get(), &DocumentViewModel::selectedThemeChanged, this, &MainWindowView::updateAIThemeHint);
    updateAIDocumentName();
    updateAIThemeHint();
}

void MainWindowView::updateAIDocumentName()
{
    m_chat->updateDocumentName(filePath().isEmpty() ? std::nullopt
                                                    : std::optional<QString>(QFileInfo(filePath()).completeBaseName()));
}

void MainWindowView::updateAIThemeHint()
{
    m_chat->setPreviewThemeHint(SideColumnController::previewThemeHint(m_model->selectedTheme().backgroundColor));
}

void MainWindowView::handOverBeforeOpening()
{
    m_sideColumn->captureSidebarState();
}

void MainWindowView::followMovedFile(const QString &path)
{
    if (filePath().isEmpty() || path == filePath())
        return;
    markEdited(false);
    m_file->followMove(path);
    m_model->setDocumentFileURL(QUrl::fromLocalFile(filePath()));
    m_editorPane->setFilePath(filePath());
    markEdited(m_state->hasUnsavedChanges());
    Q_EMIT filePathChanged();
    m_modifiers->fileChanged();
}

// ---- appearance and commands -------------------------------------------------

void MainWindowView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Once the events of the moment are through, as the preview's own view
    // does: of the files opened together, only the one left shown loads.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (isVisible())
                m_previewPane->releaseFirstPage();
        },
        Qt::QueuedConnection);
    if (!m_hasAppeared) {
        m_hasAppeared = true;
        firstAppearance();
        m_modifiers->windowAppeared();
        m_surfaces->windowAppeared();
    }
    publishIfKey();
}

void MainWindowView::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange)
        publishIfKey();
}

bool MainWindowView::event(QEvent *event)
{
    // A tab behind the one its window shows (hidden in its window, also
    // before the window first shows) keeps its model from rendering and
    // counting for nothing; shown, the model catches up.
    if (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent)
        m_model->setShown(!isHidden());
    // A window's widgets hear of its activation as these two; the window
    // itself (and a window of its own, in tests) as ActivationChange.
    const bool activation = event->type() == QEvent::WindowActivate || event->type() == QEvent::WindowDeactivate
        || event->type() == QEvent::ActivationChange;
    const bool handled = QWidget::event(event);
    if (activation)
        followActivation();
    return handled;
}

void MainWindowView::followActivation()
{
    // Leaving the window saves what was typed (a question of the program's
    // own over it is no leaving).
    if (!isActiveWindow() && !QApplication::activeModalWidget())
        autoSave()->saveSoon();
}

void MainWindowView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeFloatingNotices();
}

bool MainWindowView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_row && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        placeFloatingNotices();
    return QWidget::eventFilter(watched, event);
}

void MainWindowView::placeFloatingNotices()
{
    const int top = (m_toolbar->isVisible() ? m_toolbar->height() : 0)
                    + (m_noticeRow->isVisible() ? m_noticeRow->height() : 0);
    const int bottom = (m_statusBar->isVisible() ? m_statusBar->height() : 0)
                       + (m_bottomNoticeRow->isVisible() ? m_bottomNoticeRow->height() : 0);
    m_overlays->setContentMargins(top, bottom);
}

bool MainWindowView::isKeyDocumentWindow() const
{
    return isVisible() && isActiveWindow();
}

void MainWindowView::publishIfKey()
{
    if (m_actions && isKeyDocumentWindow())
        KeyWindowActions::instance().setCurrent(m_actions);
}

void MainWindowView::firstAppearance()
{
    m_actions = makeWindowActions();
    m_state->setWindowActions(m_actions);

    // The side column the opener handed on, applied a turn later so that it
    // wins over the state the window was restored with.
    const std::optional<SidebarStateRelay::State> handedOver = SidebarStateRelay::take();
    QTimer::singleShot(0, m_sideColumn, [this, handedOver] {
        // The window opens with its column in place, not sliding in.
        m_row->setSideColumnTransitions(false);
        m_sideColumn->applyHandOver(handedOver);
        m_row->setSideColumnTransitions(true);
    });

    // The slash palette's window commands: most through the same bundle as
    // the menus, the rest straight to the window.
    SlashCommandDispatch::DirectActions direct;
    direct.toggleAIPanel = [this] { m_sideColumn->toggleAIPanel(); };
    direct.showAIQuickActions = [this] { m_state->setShowAIQuickActions(true); };
    direct.saveToVault = [this] { saveToVault(); };
    direct.toggleVoice = [this](VoiceRecordingMode mode) { m_voice->toggle(mode); };
    direct.startPresentation = [this](PlayMode mode) { m_presentation->startPresentation(mode); };
    direct.openUserGuide = [this] { openUserGuide(); };
    m_slashCommands->setWindowActions(SlashCommandDispatch::table(m_actions, direct));
}

WindowActions *MainWindowView::makeWindowActions()
{
    auto *actions = new WindowActions(this);
    actions->exportDocument = [this] { m_model->requestPDFPreview(); };
    actions->quickExportPDF = [this] { m_model->writePDF(); };
    actions->insertMarkdown = [this](MarkdownInsertItem item) {
        if (MarkdownEditorCoordinator *coordinator = editorCoordinator())
            coordinator->insertMarkdown(item);
    };
    actions->setViewMode = [this](ViewMode mode) { m_state->setViewMode(mode); };
    actions->togglePreview = [this] { togglePreview(); };
    actions->togglePDFPreview = [this] { m_state->setShowPDFPreview(!m_state->showPDFPreview()); };
    actions->toggleFocusMode = [this] { m_focusMode->toggleFocusMode(); };
    actions->startPresentation = [this](PlayMode mode) { m_presentation->startPresentation(mode); };
    actions->toggleOutline = [this] { m_state->setShowOutlineSidebar(!m_state->showOutlineSidebar()); };
    actions->toggleFind = [this] { m_find->toggleFind(); };
    actions->toggleFindReplace = [this] { m_find->toggleFindReplace(); };
    actions->increaseFontSize = [this] { increaseFontSize(); };
    actions->decreaseFontSize = [this] { decreaseFontSize(); };
    actions->resetFontSize = [this] { resetFontSize(); };
    actions->showKeyboardShortcuts = [this] { m_state->setShowKeyboardShortcuts(true); };
    actions->showWelcome = [this] { m_state->setShowWelcome(true); };
    actions->showWhatsNew = [this] { m_state->setShowWhatsNewSheet(true); };
    actions->captureSidebarState = [this] { m_sideColumn->captureSidebarState(); };
    actions->saveToVault = [this] { saveToVault(); };
    actions->saveAsTemplate = [this] {
        if (const std::optional<VaultSaving::Notice> notice =
                VaultSaving::saveAsTemplate(UserTemplateManager::shared(), text()))
            showSavingNotice(*notice);
    };
    return actions;
}

void MainWindowView::saveToVault()
{
    showSavingNotice(VaultSaving::saveToVault(VaultManager::shared(), filePath(), text()));
}

void MainWindowView::showSavingNotice(const VaultSaving::Notice &notice)
{
    if (notice.failed)
        showFailureNotice(notice.message);
    else
        showVaultNotification(notice.message);
}

void MainWindowView::openUserGuide()
{
    const QString guide = UserGuide::path();
    if (guide.isEmpty())
        return;
    handOverBeforeOpening();
    Q_EMIT openDocumentRequested(guide, UserGuide::displayName);
}

void MainWindowView::showVaultNotification(const QString &message)
{
    m_notices->showVaultNotification(message);
}

void MainWindowView::showNotificationUntilSeen(const QString &message)
{
    m_notices->showNotificationUntilSeen(message);
}

void MainWindowView::showFailureNotice(const QString &message)
{
    m_notices->showFailureNotice(message);
}

void MainWindowView::togglePreview()
{
    // Split (and any text that reads as split) becomes editor only; either
    // single pane becomes split.
    m_state->setViewMode(m_state->viewMode() == ViewMode::split ? ViewMode::editorOnly : ViewMode::split);
}

void MainWindowView::increaseFontSize()
{
    m_shared->setEditorFontSize(qMin(m_shared->editor().fontSize + 1, EditorSettings::maximumFontSize));
}

void MainWindowView::decreaseFontSize()
{
    m_shared->setEditorFontSize(qMax(m_shared->editor().fontSize - 1, EditorSettings::minimumFontSize));
}

void MainWindowView::resetFontSize()
{
    m_shared->setEditorFontSize(SharedWindowSettings::defaultEditorFontSize);
}

MarkdownEditorCoordinator *MainWindowView::editorCoordinator() const
{
    return m_state->editorCoordinator();
}

MarkdownEditorView *MainWindowView::editor() const
{
    return m_editorPane->editor();
}

PreviewPaneView *MainWindowView::preview() const
{
    return m_previewPane->webPreview();
}

// ---- the document ------------------------------------------------------------

QString MainWindowView::filePath() const
{
    return m_file->path();
}

DocumentAutoSave *MainWindowView::autoSave() const
{
    return m_file->autoSave();
}

QString MainWindowView::text() const
{
    return m_editorPane->editor()->content();
}

QString MainWindowView::textForFile() const
{
    return LineEnds::forFile(text(), m_file->lineEnds());
}

QString MainWindowView::documentTitle(const QString &filePath, const QString &text)
{
    if (!filePath.isEmpty())
        return QFileInfo(filePath).completeBaseName();
    if (!isBlank(text))
        return DocumentTitle::extractTitle(text);
    return QStringLiteral("Untitled");
}

QString MainWindowView::documentTitle() const
{
    // A file's name may hold a line break: the title shows it as one line.
    const QString name = displayName();
    if (!name.isEmpty())
        return shownOnOneLine(name);
    if (!filePath().isEmpty())
        return shownOnOneLine(documentTitle(filePath(), QString()));
    // An untitled window's title follows every key: it is taken from the
    // start of the text only, never from a copy of all of a long document.
    for (qsizetype length = 4096;; length *= 8) {
        const QString start = m_editorPane->editor()->contentStart(length);
        if (start.size() < length || DocumentTitle::coversTitle(start))
            return documentTitle(QString(), start);
    }
}

QString MainWindowView::displayName() const
{
    return !filePath().isEmpty() && filePath() == m_displayNamePath ? m_displayName : QString();
}

void MainWindowView::setDisplayName(const QString &name)
{
    m_displayName = name;
    m_displayNamePath = filePath();
    refreshTitle();
}

void MainWindowView::refreshTitle()
{
    const QString title = documentTitle();
    const QString windowTitleText = plainWindowTitle(title) + QStringLiteral("[*]");
    if (windowTitle() == windowTitleText)
        return;
    setWindowTitle(windowTitleText);
    m_focusTitle->setTitle(title);
    Q_EMIT documentTitleChanged();
}

WindowSettings MainWindowView::windowSettings() const
{
    return m_state->settings();
}

void MainWindowView::setReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    if (MarkdownEditorView *view = editor())
        view->textView()->setReadOnly(readOnly);
}

bool MainWindowView::save()
{
    return m_readOnly ? saveAs() : writeDocument(false);
}

bool MainWindowView::saveAs()
{
    const QString before = filePath();
    if (!writeDocument(true))
        return false;
    if (filePath() != before)
        setReadOnly(false);
    return true;
}

bool MainWindowView::saveTo(const QString &path)
{
    const QString target = QFileInfo(path).absoluteFilePath();
    if (m_readOnly && target == filePath())
        return false;
    if (!writeDocument(false, target))
        return false;
    setReadOnly(false);
    return true;
}

bool MainWindowView::writeDocument(bool askForPath, const QString &target, bool overwrite)
{
    // Save asks its own questions: what an auto-save finds meanwhile is
    // left to it.
    const bool wasWriting = m_file->isWritingItself();
    m_file->setWritingItself(true);
    const auto done = qScopeGuard([this, wasWriting] { m_file->setWritingItself(wasWriting); });
    // Another program's change is never overwritten without asking.
    const bool sameFile = target.isEmpty() || target == filePath();
    if (!filePath().isEmpty() && !askForPath && sameFile && !overwrite) {
        FileStamp onDisk;
        const DocumentFile::Conflict conflict = m_file->compareWithDisk(&onDisk);
        if (conflict != DocumentFile::Conflict::none) {
            // Unsettled until answered: the row says so, and nothing is
            // saved on its own meanwhile.
            m_file->leaveUnsettled(conflict, onDisk);
            std::optional<WindowDocumentFlow::OutsideChange> answer;
            const bool answered = m_diskQuestion->askNow(
                [&](QWidget *parent) {
                    return m_documentFlow->outsideChangeBox(parent, QFileInfo(filePath()).fileName(), m_file->stamp(),
                                                            onDisk);
                },
                [&](QMessageBox &box, QAbstractButton *button) {
                    answer = WindowDocumentFlow::outsideChangeAnswer(box, button);
                });
            if (!answered) {
                // Stepped aside for keys typed on: asked again at the next
                // quiet moment.
                askAboutAutoSaveConflict();
                return false;
            }
            // Asked here: not asked again at a quiet moment.
            m_diskQuestion->drop();
            switch (*answer) {
            case WindowDocumentFlow::OutsideChange::overwrite:
                break;
            case WindowDocumentFlow::OutsideChange::reload:
                reloadFromDisk();
                return false;
            case WindowDocumentFlow::OutsideChange::cancel:
                return false;
            }
        }
    }
    // An auto-save under way ends first, so that it cannot land after this
    // write.
    autoSave()->finishWriting();
    // What an interrupted earlier save left beside the file goes first (it
    // may be what filled the disk); only files carrying our marker.
    if (!askForPath && !(target.isEmpty() ? filePath() : target).isEmpty())
        AtomicFileWrite::removeLeftovers(target.isEmpty() ? filePath() : target);
    const QString savedText = textForFile();
    // The document's own file: a link put in its place since it was read
    // is replaced, never written through.
    AtomicFileWrite::Options options;
    if (sameFile && !filePath().isEmpty())
        options.followLinks = WindowDocumentFlow::followsLink(m_file->stamp());
    const std::optional<QString> written =
        m_documentFlow->save(target.isEmpty() ? filePath() : target, savedText, askForPath, options);
    if (!written)
        return false;
    m_modifiers->noteSaved();
    // A save is when a large document's paused preview catches up.
    if (m_model->livePreviewPaused())
        m_model->refreshPreview();
    const bool fileChanged = *written != filePath();
    if (fileChanged)
        markEdited(false);
    m_file->wrote(*written);
    if (fileChanged) {
        m_model->setDocumentFileURL(QUrl::fromLocalFile(filePath()));
        m_editorPane->setFilePath(filePath());
        Q_EMIT filePathChanged();
    }
    m_notices->setSaveProblem(std::nullopt);
    noteTextOnDisk();
    m_state->setHasUnsavedChanges(false);
    if (fileChanged)
        m_modifiers->fileChanged();
    return true;
}

bool MainWindowView::isTakingText() const
{
    const MarkdownEditorCoordinator *coordinator = editorCoordinator();
    return m_state->isAIStreamingIntoEditor() || (coordinator && coordinator->isStreamingInsert);
}

bool MainWindowView::reloadFromDisk()
{
    // The editor takes no other text while an answer is typed into it: the
    // answer ends first, its words kept in the conversation.
    if (isTakingText())
        m_chat->stopGenerating();
    autoSave()->finishWriting();
    auto read = MarkdownDocument::read(filePath());
    if (!std::holds_alternative<MarkdownDocument>(read))
        return false;
    const QString content = std::get<MarkdownDocument>(read).content;
    const QString shown = LineEnds::forEditor(content, LineEnds::of(content));
    m_editorPane->setText(shown);
    // The file's bytes are the window's own only with the text that holds
    // them: an editor that did not take it leaves the change unsettled.
    const MarkdownEditorCoordinator *coordinator = editorCoordinator();
    if (coordinator && coordinator->textView() && coordinator->textView()->documentText() != shown)
        return false;
    m_file->tookRead(content);
    noteTextOnDisk();
    m_state->setHasUnsavedChanges(false);
    return true;
}

bool MainWindowView::saveBeforeClosing()
{
    // The recording's file stays in the vault: the note that links it goes
    // with what is saved or asked about.
    m_voice->stopBeforeClosing();
    return autoSave()->saveAndWait();
}

bool MainWindowView::settleUnsavedChanges()
{
    return saveBeforeClosing() || askAboutUnsavedChanges();
}

bool MainWindowView::askAboutUnsavedChanges()
{
    // The question names another program's change: Save overwrites it.
    using Conflict = WindowDocumentFlow::DiskConflict;
    Conflict conflict = Conflict::none;
    if (!filePath().isEmpty() && !m_readOnly) {
        FileStamp onDisk;
        const DocumentFile::Conflict found = m_file->compareWithDisk(&onDisk);
        if (found != DocumentFile::Conflict::none) {
            conflict = found == DocumentFile::Conflict::changed ? Conflict::changed : Conflict::deleted;
            // As for Save's question: no auto-save starts under it to ask again.
            m_file->leaveUnsettled(found, onDisk);
        }
    }
    const QString name = filePath().isEmpty() ? documentTitle() : QFileInfo(filePath()).fileName();
    std::optional<WindowDocumentFlow::Settle> answer;
    const bool answered = m_diskQuestion->askNow(
        [&](QWidget *parent) { return m_documentFlow->saveChangesBox(parent, name, conflict); },
        [&](QMessageBox &box, QAbstractButton *button) { answer = WindowDocumentFlow::saveChangesAnswer(box, button); });
    if (!answered) {
        // Stepped aside for keys typed on: nothing closes, and a change on
        // disk is asked about at the next quiet moment.
        if (conflict != Conflict::none)
            askAboutAutoSaveConflict();
        return false;
    }
    if (conflict != Conflict::none)
        m_diskQuestion->drop();
    switch (*answer) {
    case WindowDocumentFlow::Settle::save:
        // Asked once, with the change named: not asked again.
        return conflict == Conflict::none ? save() : writeDocument(false, {}, true);
    case WindowDocumentFlow::Settle::discard:
        // Given up: nothing of it is offered back at the next start.
        autoSave()->removeRecoveryCopy();
        return true;
    case WindowDocumentFlow::Settle::cancel:
        break;
    }
    return false;
}

void MainWindowView::saveBeforeEnding()
{
    autoSave()->saveBeforeEnding();
}

void MainWindowView::setRecoveryCopy(std::function<RecoveryCopyPlace()> makePath)
{
    m_file->setRecoveryCopy(std::move(makePath));
}

void MainWindowView::adoptRecoveryCopy(const QString &path)
{
    autoSave()->adoptRecoveryCopy(path);
}

void MainWindowView::wireAutoSave()
{
    DocumentAutoSave *saver = autoSave();
    connect(m_editorPane, &EditorPane::textChanged, saver, &DocumentAutoSave::textChanged);
    connect(m_editorPane, &EditorPane::textChanged, this, &MainWindowView::clearMarkWhenBackToSaved);
    connect(saver, &DocumentAutoSave::finished, this, [this](const AutoSaveResult &result) {
        // The text is safe again: what said it was not goes.
        if (result.recoveryCopy && result.outcome == AutoSaveResult::Outcome::written && filePath().isEmpty())
            m_notices->setSaveProblem(std::nullopt);
    });
    connect(saver, &DocumentAutoSave::failedFirstTime, this,
            [this](const QString &message) { m_notices->setSaveProblem(message); });
    connect(m_file, &DocumentFile::savedOnItsOwn, this, &MainWindowView::savedOnItsOwn);
    connect(m_file, &DocumentFile::reloadWanted, this, [this] {
        m_characterCountOnDisk = -1;
        reloadFromDisk();
    });
    connect(m_file, &DocumentFile::deletedOnDisk, this, [this] {
        // The window now holds the only copy of the text: say so at once,
        // and count it as unsaved, so closing asks before it is lost. The
        // save then asks whether to write it back.
        m_characterCountOnDisk = -1;
        showVaultNotification(tr("The file was deleted or moved"));
        m_state->setHasUnsavedChanges(true);
    });
    connect(m_file, &DocumentFile::conflictFound, this, [this] {
        // The window's text is not the file's: unsaved until settled (also
        // when the change came while an answer was typed into a clean note).
        m_characterCountOnDisk = -1;
        m_state->setHasUnsavedChanges(true);
        askAboutAutoSaveConflict();
    });
    // While a change on disk keeps the text from being saved on its own, the
    // window says so (whether or not it has asked yet, or was answered
    // Cancel); saved, reloaded or found back as it was: saving goes on, the
    // notice goes.
    m_diskQuestion = new UnaskedQuestion(*this);
    connect(m_file, &DocumentFile::conflictChanged, this, [this](DocumentFile::Conflict conflict) {
        switch (conflict) {
        case DocumentFile::Conflict::none:
            m_notices->setDiskConflict(std::nullopt);
            m_diskQuestion->drop();
            break;
        case DocumentFile::Conflict::changed:
            m_notices->setDiskConflict(WindowNotices::DiskConflict::changed);
            break;
        case DocumentFile::Conflict::deleted:
            m_notices->setDiskConflict(WindowNotices::DiskConflict::deleted);
            break;
        }
    });
    connect(m_notices, &WindowNotices::overwriteRequested, this, [this] { writeDocument(false, {}, true); });
    connect(m_notices, &WindowNotices::reloadRequested, this, &MainWindowView::reloadAfterConflict);
    if (!filePath().isEmpty())
        noteTextOnDisk();
}

void MainWindowView::savedOnItsOwn(bool newest)
{
    m_notices->setSaveProblem(std::nullopt);
    // The mark goes only when the text saved is still the newest; an answer
    // streaming in keeps it until it ends (its undo pill compares against
    // the saved state of its start).
    if (newest)
        noteTextOnDisk();
    else
        m_characterCountOnDisk = -1;
    if (newest && !m_state->isAIStreamingIntoEditor()) {
        m_modifiers->noteSaved();
        m_state->setHasUnsavedChanges(false);
    }
}

void MainWindowView::askAboutAutoSaveConflict()
{
    // The file is looked at when the question comes, not when the change was
    // found: it may be as it was again by then, or changed once more.
    const auto makeBox = [this](QWidget *parent) -> QMessageBox * {
        if (m_file->isWritingItself() || filePath().isEmpty() || m_file->conflict() == DocumentFile::Conflict::none)
            return nullptr;
        FileStamp onDisk;
        if (m_file->compareWithDisk(&onDisk) == DocumentFile::Conflict::none) {
            // Back as it was: the next edit saves as usual.
            m_file->tookBack(onDisk);
            return nullptr;
        }
        m_file->leaveUnsettled(onDisk.exists ? DocumentFile::Conflict::changed : DocumentFile::Conflict::deleted,
                               onDisk);
        return m_documentFlow->outsideChangeBox(parent, QFileInfo(filePath()).fileName(), m_file->stamp(), onDisk);
    };
    const auto answered = [this](QMessageBox &box, QAbstractButton *button) {
        switch (WindowDocumentFlow::outsideChangeAnswer(box, button)) {
        case WindowDocumentFlow::OutsideChange::overwrite:
            writeDocument(false, {}, true);
            break;
        case WindowDocumentFlow::OutsideChange::reload:
            reloadAfterConflict();
            break;
        case WindowDocumentFlow::OutsideChange::cancel:
            // Kept unsaved and held: Save, closing or quitting asks again,
            // and the notice says why it no longer saves itself.
            m_characterCountOnDisk = -1;
            m_state->setHasUnsavedChanges(true);
            break;
        }
    };
    m_diskQuestion->ask(makeBox, answered);
}

void MainWindowView::reloadAfterConflict()
{
    if (reloadFromDisk())
        return;
    // Gone or unreadable since the notice came: it says so now.
    showFailureNotice(tr("The file could not be read"));
}

void MainWindowView::noteTextOnDisk()
{
    const MarkdownEditorView *view = editor();
    m_characterCountOnDisk = view ? view->textView()->document()->characterCount() : -1;
}

void MainWindowView::clearMarkWhenBackToSaved()
{
    // Typing that ends where the file is (a word typed and deleted, an undo
    // past where the editor's own history can tell) is no change. The count
    // is free to read; the text is compared with the file's size and hash
    // (as last read or written) only when it matches.
    if (!m_state->hasUnsavedChanges() || filePath().isEmpty() || m_characterCountOnDisk < 0
        || m_state->isAIStreamingIntoEditor() || m_file->conflict() != DocumentFile::Conflict::none)
        return;
    if (editor()->textView()->document()->characterCount() != m_characterCountOnDisk)
        return;
    MarkdownDocument current;
    current.content = textForFile();
    const auto encoded = current.data();
    const QByteArray *bytes = std::get_if<QByteArray>(&encoded);
    if (bytes && m_file->holdsBytes(*bytes))
        m_state->setHasUnsavedChanges(false);
}

void MainWindowView::markEdited(bool edited)
{
    // Only this window's own file: an untitled window marks nothing.
    VaultManager &vault = VaultManager::shared();
    if (!m_editedMark.isEmpty()) {
        vault.unmarkFileEdited(QUrl::fromLocalFile(m_editedMark));
        m_editedMark.clear();
    }
    if (edited && !filePath().isEmpty()) {
        m_editedMark = filePath();
        vault.markFileEdited(QUrl::fromLocalFile(filePath()));
    }
}

// ---- slots -------------------------------------------------------------------

WindowSlotContext MainWindowView::slotContext()
{
    return WindowSlotContext{m_state,      m_shared,    m_model.get(),    this,   m_chat,
                             m_sideColumn, m_chatLinks, m_voiceRecorder, m_voice};
}

void MainWindowView::setToolbar(QWidget *toolbar)
{
    m_toolbar->setContent(toolbar, slotContext());
}

void MainWindowView::setStatusBar(QWidget *statusBar)
{
    m_statusBar->setContent(statusBar, slotContext());
}

void MainWindowView::setEditorPaneBar(QWidget *bar)
{
    m_editorPane->paneBar()->setContent(bar, slotContext());
}

void MainWindowView::setPreviewPaneBar(QWidget *bar)
{
    m_previewPane->paneBar()->setContent(bar, slotContext());
}

void MainWindowView::setSplitDivider(QWidget *divider)
{
    m_row->divider()->setContent(divider, slotContext());
}

void MainWindowView::setAIStreamingBar(QWidget *bar)
{
    m_editorPane->streamingBar()->setContent(bar, slotContext());
}

void MainWindowView::setAIUndoPill(QWidget *pill)
{
    m_editorPane->undoPill()->setContent(pill, slotContext());
}

void MainWindowView::setFocusModeOverlay(QWidget *overlay)
{
    m_overlays->focusOverlay()->setContent(overlay, slotContext());
}

void MainWindowView::setTemplatePicker(QWidget *picker)
{
    m_editorPane->templatePicker()->setContent(picker, slotContext());
}

void MainWindowView::setSideColumn(QWidget *column)
{
    m_row->sideColumn()->setContent(column, slotContext());
}

void MainWindowView::setVaultSidebar(QWidget *sidebar)
{
    m_sideColumnView->setFilesContent(sidebar);
}

void MainWindowView::openVaultFolder()
{
    // The Files tab shows the vault once it is open.
    m_sideColumn->showSideColumn(SideColumnController::filesTab);
    if (QWidget *files = m_sideColumnView->filesContent()->content())
        QMetaObject::invokeMethod(files, "openVaultFolder");
}

void MainWindowView::setAIPanel(QWidget *panel)
{
    m_sideColumnView->setAIContent(panel);
}

void MainWindowView::setOutline(QWidget *outline)
{
    m_row->outline()->setContent(outline, slotContext());
}

void MainWindowView::setFindBar(QWidget *findBar)
{
    m_editorPane->findBar()->setContent(findBar, slotContext());
}

void MainWindowView::addTopBanner(QWidget *banner)
{
    m_overlays->addTopBanner(banner);
}

void MainWindowView::addBottomToast(QWidget *toast)
{
    m_overlays->addBottomToast(toast);
}

void MainWindowView::addNoticeRow(QWidget *notices)
{
    m_noticeRow->layout()->addWidget(notices);
    m_noticeRow->show();
}

void MainWindowView::addBottomNoticeRow(QWidget *notices)
{
    m_bottomNoticeRow->layout()->addWidget(notices);
    m_bottomNoticeRow->show();
}

void MainWindowView::setCentreOverlay(QWidget *overlay)
{
    m_overlays->centreOverlay()->setContent(overlay, slotContext());
}

QWidget *MainWindowView::centreOverlay() const
{
    return m_overlays->centreOverlay()->content();
}

void MainWindowView::showSheet(QWidget *sheet)
{
    m_overlays->showSheet(sheet);
}

void MainWindowView::closeSheet()
{
    m_overlays->closeSheet();
}

QWidget *MainWindowView::currentSheet() const
{
    return m_overlays->currentSheet();
}

void MainWindowView::moveCaretOutOfFrontMatter()
{
    HighlightingTextView *textView = m_editorPane->editor()->textView();
    const qsizetype body = MarkdownParser::splitFrontMatter(text()).bodyOffset;
    QTextCursor caret = textView->textCursor();
    if (caret.position() >= body && caret.anchor() >= body)
        return;
    caret.setPosition(int(body));
    textView->setTextCursor(caret);
}

void MainWindowView::focusEditor()
{
    if (currentSheet() || !m_row->currentLayout().hasEditor())
        return;
    m_editorPane->editor()->textView()->setFocus(Qt::OtherFocusReason);
}
