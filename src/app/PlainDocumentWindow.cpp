/*
 * Builds a window with a Markdown editor on the left and its preview on the right, and moves text,
 * files and scrolling between them. An edit reaches the view model through the editor's callback,
 * and the model's renderedHTMLChanged signal brings the new page back through showPage. A file is
 * opened or saved through openFile and save, which keep the path, the modified mark and the title
 * in step. Steps that would drop the current text first ask settleUnsavedChanges, whose false
 * answer means the user backed out or the save failed.
 */
#include "app/PlainDocumentWindow.h"

#include "document/HTMLRenderer.h"
#include "document/MarkdownDocument.h"
#include "document/MarkdownParser.h"
// The editor headers below need these types complete for their inline accessors.
#include "editor/HighlightingTextView.h"
#include "editor/SlashCommandMenuView.h"
#include "editor/MarkdownEditorCoordinator.h"
#include "editor/MarkdownEditorView.h"
#include "editor/MarkdownInsertItem.h"
#include "editor/SlashCommandExecutor.h"
#include "editor/SlashCommandPaletteOverlay.h"
#include "platform/NotificationCenter.h"
#include "platform/NotificationNames.h"
#include "platform/UserDefaults.h"
#include "preview/CreateNotePrompt.h"
#include "preview/DocumentViewModel.h"
#include "preview/FolderAccess.h"
#include "preview/PastedImages.h"
#include "preview/PreviewPaneCoordinator.h"
#include "preview/PreviewPaneView.h"
#include "preview/RecentDocuments.h"
#include "preview/WikilinkNavigator.h"
#include "vault/VaultManager.h"

#include <QAction>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>

namespace {

const QString FileFilter = QStringLiteral("Markdown (*.md *.markdown);;All Files (*)");

// Shown without blocking the caller (a paste handler, a page message): the
// message box lives until the user closes it. Its texts may come from
// outside (file names, note names), so both are plain text.
void openAlert(QWidget *parent, QMessageBox::Icon icon, const QString &text, const QString &informativeText = {})
{
    // The parent owns the box, and WA_DeleteOnClose frees it earlier, as soon as it is closed.
    auto *box = new QMessageBox(icon, text, text, QMessageBox::Ok, parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setTextFormat(Qt::PlainText);
    box->setInformativeText(informativeText);
    // setTextFormat above covers the main label alone. The informative text has its own label,
    // which Qt creates once a non-empty text is set, so this lookup has to follow
    // setInformativeText; with an empty text there is nothing to find and the step is skipped.
    if (auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel")))
        label->setTextFormat(Qt::PlainText);
    box->open();
}

// Line-based sync replaces the percentage one; both stop when sync is off.
bool scrollSyncEnabled()
{
    // The second argument is the value used while the key is unset, so sync starts out on, and by
    // percentage, since the line-based key defaults to false.
    return UserDefaults::standard().boolValue(QStringLiteral("scrollSyncEnabled"), true);
}

bool lineBasedScrollSync()
{
    return UserDefaults::standard().boolValue(QStringLiteral("useLineBasedScrollSync"), false);
}

} // namespace

PlainDocumentWindow::PlainDocumentWindow(QWidget *parent)
    : QMainWindow(parent)
    , m_model(std::make_unique<DocumentViewModel>(std::make_unique<MarkdownParser>(), std::make_unique<HTMLRenderer>()))
{
    MarkdownEditorView::Callbacks callbacks;
    // The callbacks capture this and use members that are still null here, such as m_preview. They
    // are only stored now and must not run before the rest of the constructor has set those
    // members.
    callbacks.onContentChange = [this](const QString &text) {
        setWindowModified(true);
        m_model->updateContent(text);
    };
    callbacks.onCoordinatorReady = [this](MarkdownEditorCoordinator *coordinator) {
        takeEditorCoordinator(coordinator);
    };
    callbacks.onScrollChanged = [this](double fraction) { scrollPreviewToFraction(fraction); };
    callbacks.onVisibleLineChanged = [this](int line) { scrollPreviewToLine(line); };
    callbacks.onSaveImage = [this](const QImage &image) { return savePastedImage(image); };
    m_editor = new MarkdownEditorView(MarkdownEditorView::Configuration{}, std::move(callbacks));
    m_editor->followUserDefaults(UserDefaults::standard());

    // The PDF fields of the pane's inputs stay off: nothing here produces PDF
    // bytes for the preview yet.
    m_preview = new PreviewPaneView(PreviewPaneView::Inputs{}, &VaultManager::shared());
    wirePreview();
    wireWikilinks();

    auto *splitter = new QSplitter(Qt::Horizontal, this);
    splitter->addWidget(m_editor);
    splitter->addWidget(m_preview);
    splitter->setSizes({600, 600});
    setCentralWidget(splitter);
    resize(1200, 800);

    QMenu *fileMenu = menuBar()->addMenu(tr("&File"));
    QAction *openAction = fileMenu->addAction(tr("&Open…"), this, &PlainDocumentWindow::showOpenPanel);
    openAction->setShortcut(QKeySequence::Open);
    QAction *saveAction = fileMenu->addAction(tr("&Save"), this, [this] { save(); });
    saveAction->setShortcut(QKeySequence::Save);
    QAction *closeAction = fileMenu->addAction(tr("&Close"), this, &QWidget::close);
    closeAction->setShortcut(QKeySequence::Close);

    wireSlashPalette();

    connect(m_model.get(), &DocumentViewModel::renderedHTMLChanged, this, &PlainDocumentWindow::showPage);
    connect(m_model.get(), &DocumentViewModel::folderAccessRequested, this, &PlainDocumentWindow::chooseImageFolder);
    // Every open window observes this notification, so without the active-window test one menu
    // choice would insert the snippet into all of them. The type test keeps a payload of another
    // kind from being turned into a default item.
    NotificationCenter::defaultCenter().observe(Notifications::insertMarkdown, this, [this](const QVariant &object) {
        // Menus post this for whichever window the user is working in.
        if (!isActiveWindow() || !m_editorCoordinator || object.metaType() != QMetaType::fromType<MarkdownInsertItem>())
            return;
        m_editorCoordinator->insertMarkdown(object.value<MarkdownInsertItem>());
    });
    // Comes after renderedHTMLChanged is connected, so that the page for the empty text is not
    // missed by showPage.
    m_model->updateContent(QString());
    updateTitle();
}

// Defined here because the header only forward-declares the types held by unique_ptr, and deleting
// them needs the complete types.
PlainDocumentWindow::~PlainDocumentWindow() = default;

void PlainDocumentWindow::wirePreview()
{
    PreviewFileActionHandlers &actions = m_preview->coordinator()->fileActions;
    actions.showOpenPanel = [this] { showOpenPanel(); };
    // The new window has no parent and no pointer to it is kept: WA_DeleteOnClose is what frees
    // it, and it outlives the window it was opened from.
    actions.newDocument = [] {
        auto *window = new PlainDocumentWindow;
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->show();
    };
    // openFile sets the title from the file name, so a display name can only be applied after it
    // has succeeded. The [*] must stay in the title, as Qt shows the modified mark in its place.
    actions.openDocument = [this](const QString &path, const QString &displayName) {
        if (settleUnsavedChanges() && openFile(path) && !displayName.isEmpty())
            setWindowTitle(displayName + QStringLiteral("[*] — tallowPress"));
    };
    actions.recentPaths = [] { return RecentDocuments(UserDefaults::standard()).paths(); };
    actions.openExternalURL = [](const QUrl &url) { QDesktopServices::openUrl(url); };
}

void PlainDocumentWindow::wireWikilinks()
{
    WikilinkNavigator *wikilinks = m_preview->wikilinks();
    connect(wikilinks, &WikilinkNavigator::openFileRequested, this,
            [this](const QUrl &file) { replaceDocument(file.toLocalFile()); });
    // The navigator asks first and creates the note only when createNote is called back, so
    // declining the prompt leaves nothing behind. A failure returns through noteCreationFailed.
    connect(wikilinks, &WikilinkNavigator::createNoteRequested, this, [this, wikilinks](const QString &name) {
        if (promptCreateNote(this, name))
            wikilinks->createNote(name);
    });
    connect(wikilinks, &WikilinkNavigator::noteCreationFailed, this,
            [this](const QString &message) { openAlert(this, QMessageBox::Warning, message); });
}

void PlainDocumentWindow::wireSlashPalette()
{
    // Has to exist before the editor reports its coordinator, because takeEditorCoordinator passes
    // the coordinator on to it without a null check.
    m_slashCommands = std::make_unique<SlashCommandExecutor>(UserDefaults::standard());
    // This window publishes no window commands; those entries do nothing here.
    m_slashCommands->setWindowActions(SlashCommandExecutor::WindowActions{});
    m_palette = new SlashCommandPaletteOverlay(
        this, [this](const SlashCommand &command) { m_slashCommands->execute(command); });

    // Escape closes the palette wherever the focus is, and is left to the
    // editor while the palette is closed.
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WindowShortcut);
    // The palette starts closed, and an enabled window shortcut would take Escape from the editor.
    // From here on paletteShownChanged switches it on and off.
    escape->setEnabled(false);
    connect(escape, &QShortcut::activated, m_palette, [this] { m_palette->setPaletteShown(false); });
    connect(m_palette, &SlashCommandPaletteOverlay::paletteShownChanged, escape, &QShortcut::setEnabled);
}

MarkdownEditorCoordinator *PlainDocumentWindow::editorCoordinator() const
{
    return m_editorCoordinator;
}

void PlainDocumentWindow::takeEditorCoordinator(MarkdownEditorCoordinator *coordinator)
{
    // Kept in a QPointer, so it reads as null again once the coordinator is destroyed; users of
    // the member test it first.
    m_editorCoordinator = coordinator;
    m_slashCommands->setCoordinator(coordinator);
}

void PlainDocumentWindow::scrollPreviewToFraction(double fraction)
{
    // The editor reports both a fraction and a line, and the two settings let at most one of them
    // move the preview. With sync on and line-based off, a fraction of 0.5 is passed on here while
    // scrollPreviewToLine does nothing.
    if (scrollSyncEnabled() && !lineBasedScrollSync())
        m_preview->coordinator()->scrollToPercentage(fraction);
}

void PlainDocumentWindow::scrollPreviewToLine(int line)
{
    if (scrollSyncEnabled() && lineBasedScrollSync())
        m_preview->coordinator()->scrollToSourceLine(line);
}

std::optional<QString> PlainDocumentWindow::savePastedImage(const QImage &image)
{
    // Tries at most twice: when the first attempt lacks folder access and the user agrees to grant
    // it, the second outcome replaces the first. The alert and the returned Markdown therefore
    // belong to the last attempt.
    PastedImages::PasteOutcome outcome = m_model->savePastedImage(image);
    if (outcome.folderAccessRequired && askForFolderAccess())
        outcome = m_model->savePastedImage(image);
    if (outcome.alert) {
        openAlert(this, outcome.alert->warning ? QMessageBox::Warning : QMessageBox::Information,
                  outcome.alert->message, outcome.alert->informativeText);
    }
    // A second refusal ends without another question.
    return outcome.markdown;
}

bool PlainDocumentWindow::askForFolderAccess()
{
    const PastedImages::Alert alert = PastedImages::folderAccessRequiredAlert();
    QMessageBox box(QMessageBox::Information, alert.message, alert.message, QMessageBox::NoButton, this);
    box.setInformativeText(alert.informativeText);
    QPushButton *grant = box.addButton(FolderAccess::panelPrompt(), QMessageBox::AcceptRole);
    box.addButton(tr("Cancel"), QMessageBox::RejectRole);
    box.setDefaultButton(grant);
    box.exec();
    if (box.clickedButton() != grant)
        return false;
    // The model answers with folderAccessRequested, which is connected to chooseImageFolder. True
    // means only that the user agreed to choose; the panel may still be cancelled, and the
    // caller's second attempt finds that out.
    m_model->requestFolderAccess();
    return true;
}

void PlainDocumentWindow::chooseImageFolder(const QString &startFolder)
{
    QFileDialog panel(this, FolderAccess::panelTitle(), startFolder);
    panel.setFileMode(QFileDialog::Directory);
    panel.setOption(QFileDialog::ShowDirsOnly);
    panel.setLabelText(QFileDialog::Accept, FolderAccess::panelPrompt());
    if (panel.exec() == QDialog::Accepted && !panel.selectedFiles().isEmpty())
        m_model->saveFolderBookmark(panel.selectedFiles().constFirst());
}

void PlainDocumentWindow::showOpenPanel()
{
    const QString chosen = QFileDialog::getOpenFileName(this, tr("Open"), QString(), FileFilter);
    if (!chosen.isEmpty())
        replaceDocument(chosen);
}

void PlainDocumentWindow::replaceDocument(const QString &path)
{
    // Settling comes first because openFile overwrites the editor's text. If the user picks Don't
    // Save and the file then cannot be read, the old text and its modified mark are both still
    // there.
    if (settleUnsavedChanges())
        openFile(path);
}

bool PlainDocumentWindow::settleUnsavedChanges()
{
    if (!isWindowModified())
        return true;
    const QString name = m_path.isEmpty() ? tr("Untitled") : QFileInfo(m_path).fileName();
    QMessageBox box(QMessageBox::Warning, QString(),
                    tr("Do you want to save the changes you made to “%1”?").arg(name), QMessageBox::NoButton, this);
    box.setTextFormat(Qt::PlainText);
    box.setInformativeText(tr("Your changes will be lost if you don't save them."));
    QPushButton *saveButton = box.addButton(tr("Save"), QMessageBox::AcceptRole);
    QPushButton *discardButton = box.addButton(tr("Don't Save"), QMessageBox::DestructiveRole);
    box.addButton(tr("Cancel"), QMessageBox::RejectRole);
    box.setDefaultButton(saveButton);
    box.exec();
    // save returns false when its file dialog is cancelled or the write fails, so the text is not
    // dropped in either case.
    if (box.clickedButton() == saveButton)
        return save();
    // Cancel, and closing the box with Escape, end up here as false.
    return box.clickedButton() == discardButton;
}

void PlainDocumentWindow::closeEvent(QCloseEvent *event)
{
    // The Close action also arrives here, through QWidget::close. Ignoring the event keeps the
    // window open.
    if (settleUnsavedChanges())
        event->accept();
    else
        event->ignore();
}

void PlainDocumentWindow::showPage()
{
    // Starts from default inputs each time, so fields not set here, the PDF ones among them, stay
    // at their defaults.
    PreviewPaneView::Inputs inputs;
    inputs.html = m_model->renderedHTML();
    inputs.documentURL = m_model->documentFileURL();
    inputs.isProgramPage = m_model->renderedHTMLIsProgramPage();
    m_preview->update(inputs);
}

bool PlainDocumentWindow::openFile(const QString &path)
{
    auto read = MarkdownDocument::read(path);
    // Returns before any member is touched, which is what leaves the window as it was on failure.
    if (const auto *error = std::get_if<DocumentError>(&read)) {
        QMessageBox::warning(this, tr("Unable to Open File"), error->errorDescription());
        return false;
    }
    const QString content = std::get<MarkdownDocument>(read).content;
    m_path = QFileInfo(path).absoluteFilePath();
    // Set before the content, so that the page rendered from the new text is paired with the new
    // file's URL in showPage.
    m_model->setDocumentFileURL(QUrl::fromLocalFile(m_path));
    m_editor->setContent(content);
    m_model->updateContent(content);
    RecentDocuments(UserDefaults::standard()).noteOpened(m_path);
    // Must follow setContent: if that reports a content change, the callback marks the window
    // modified, although the text matches the file.
    setWindowModified(false);
    updateTitle();
    return true;
}

bool PlainDocumentWindow::save()
{
    // A local copy, so that a cancelled dialog or failed write leaves an untitled document
    // untitled.
    QString path = m_path;
    if (path.isEmpty()) {
        path = QFileDialog::getSaveFileName(this, tr("Save"), QString(), FileFilter);
        if (path.isEmpty())
            return false;
    }
    MarkdownDocument document = MarkdownDocument::makeEmpty();
    document.content = text();
    if (const auto error = document.write(path)) {
        QMessageBox::warning(this, tr("Cannot Save File"),
                             tr("%1 could not be saved: %2").arg(QFileInfo(path).fileName(), error->errorDescription()));
        return false;
    }
    // True only for the first save of an untitled document, since a known path is reused
    // unchanged.
    if (path != m_path) {
        m_path = path;
        m_model->setDocumentFileURL(QUrl::fromLocalFile(m_path));
    }
    setWindowModified(false);
    updateTitle();
    return true;
}

QString PlainDocumentWindow::text() const
{
    return m_editor->content();
}

void PlainDocumentWindow::updateTitle()
{
    const QString name = m_path.isEmpty() ? tr("Untitled") : QFileInfo(m_path).fileName();
    setWindowTitle(name + QStringLiteral("[*] — tallowPress"));
}
