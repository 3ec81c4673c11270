/*
 * Carries out application-wide commands by passing them to the delegate, the vault, the templates
 * or the desktop. Commands that need a window ask the delegate for the key one at the time of the
 * call. The rename chooser, the folder and URL openers and the error display can be replaced
 * through setters, which lets the commands run without real dialogs or a browser.
 */
#include "app/AppCommands.h"

#include "app/AboutWindow.h"
#include "app/AppDelegate.h"
#include "app/CheckForUpdatesViewModel.h"
#include "app/DocumentWindow.h"
#include "app/ExampleVaultConfirmation.h"
#include "app/FileMove.h"
#include "platform/NotificationCenter.h"
#include "platform/NotificationNames.h"
#include "platform/OutsideText.h"
#include "platform/TemplateContent.h"
#include "preview/RecentDocuments.h"
#include "style/WindowPlacement.h"
#include "vault/VaultManager.h"
#include "window/DocumentAutoSave.h"
#include "window/MainWindowView.h"
#include "window/SidebarStateRelay.h"
#include "window/UserGuide.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QTimer>
#include <QUrl>

namespace {

// Returns the chosen path, or an empty string when the dialog is cancelled. It starts in the
// file's own folder with its name filled in, so editing the name renames and changing folder
// moves.
QString askForRenameTarget(QWidget *parent, const QString &current)
{
    // The dialog's title carries the panel's message.
    QFileDialog dialog(parent, QObject::tr("Choose a new name or location for this file."));
    // Save mode with AnyFile accepts a name that does not exist yet, which an open dialog would
    // refuse.
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDirectory(QFileInfo(current).absolutePath());
    dialog.selectFile(QFileInfo(current).fileName());
    dialog.setLabelText(QFileDialog::Accept, QObject::tr("Rename"));
    dialog.setNameFilter(QObject::tr("All Files (*)"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

} // namespace

// The delegate, the defaults and the templates are kept as references and must outlive this
// object.
AppCommands::AppCommands(AppDelegate &delegate, UserDefaults &defaults, UserTemplateManager &templates,
                         QObject *parent)
    : QObject(parent)
    , m_delegate(delegate)
    , m_defaults(defaults)
    , m_templates(templates)
    , m_updates(new CheckForUpdatesViewModel(this))
    , m_chooseRenameTarget(askForRenameTarget)
    , m_openFolder([](const QString &folder) { QDesktopServices::openUrl(QUrl::fromLocalFile(folder)); })
    , m_openUrl([](const QUrl &url) { return QDesktopServices::openUrl(url); })
{
}

// The About window has no parent, so it is deleted here, along with its callback that captures
// this object. If it is already gone the pointer is null and the delete does nothing.
AppCommands::~AppCommands()
{
    delete m_aboutWindow.data();
}

void AppCommands::newDocument()
{
    m_delegate.openNewTab();
}

void AppCommands::newTab()
{
    m_delegate.openNewTab();
}

void AppCommands::newFromTemplate(DocumentTemplate documentTemplate)
{
    openWithContent(DocumentTemplates::content(documentTemplate));
}

void AppCommands::newFromUserTemplate(const UserTemplate &userTemplate)
{
    openWithContent(userTemplate.content);
}

// True means that a tab was opened. The content follows later through a notification, so it is not
// yet in the document on return.
bool AppCommands::openWithContent(const QString &content)
{
    // The text names the tab opened for it, so it cannot land in another
    // blank document that happens to be open.
    // A template's tab starts from the remembered side column, not the key
    // window's.
    SidebarStateRelay::prepareForNewWindow(m_defaults);
    // A weak pointer, because the tab may be closed before the timer fires. It then reads as null
    // instead of dangling.
    QPointer<QObject> view = m_delegate.openUntitled();
    if (!view)
        return false;
    // With this object as the timer's context, the post is dropped if the object is destroyed
    // first.
    QTimer::singleShot(templateContentDelayMs, this, [content, view] {
        NotificationCenter::defaultCenter().post(Notifications::applyTemplateContent,
                                                 QVariant::fromValue(TemplateContent{content, view}));
    });
    return true;
}

void AppCommands::openTemplatesFolder()
{
    m_templates.ensureTemplatesDirectory();
    m_openFolder(m_templates.templatesDir());
}

void AppCommands::renameOrMoveDocument()
{
    DocumentWindow *window = m_delegate.keyWindow();
    MainWindowView *view = window ? window->currentView() : nullptr;
    // An untitled document has no file to move, so the command ends before a dialog appears.
    if (!view || view->filePath().isEmpty())
        return;
    // Copied now, because the error text and the recent documents entry still need the old path
    // after the move.
    const QString from = view->filePath();
    const QString to = m_chooseRenameTarget(window, from);
    if (to.isEmpty())
        return;
    // A save of the old name under way lands before the move, not after it
    // (where it would make the old file again).
    view->autoSave()->finishWriting();
    const QString failure = moveFile(from, to);
    if (!failure.isEmpty()) {
        showError(tr("The document “%1” could not be moved.").arg(QFileInfo(from).fileName()), failure);
        return;
    }
    view->followMovedFile(to);
    // Runs after followMovedFile, so the new entry is the path that the view now reports.
    RecentDocuments(m_defaults).noteMoved(from, view->filePath());
}

void AppCommands::restoreExampleVault()
{
    if (!confirmRestoreExampleVault(m_delegate.keyWindow()))
        return;
    VaultManager::shared().restoreExampleVault();
}

QString AppCommands::userGuidePath()
{
    return UserGuide::path();
}

// Null when no guide path is found.
MainWindowView *AppCommands::openUserGuide()
{
    const QString guide = userGuidePath();
    if (guide.isEmpty())
        return nullptr;
    return m_delegate.openFile(guide, UserGuide::displayName);
}

QUrl AppCommands::markdownSyntaxGuideURL()
{
    return QUrl(QStringLiteral("https://commonmark.org/help/"));
}

void AppCommands::openMarkdownSyntaxGuide()
{
    const QUrl url = markdownSyntaxGuideURL();
    // Ends here if a browser took the link. Otherwise the failure is shown inside the current
    // document view, or through showError when there is none.
    if (!url.isValid() || m_openUrl(url))
        return;
    const QString message = tr("No web browser could be started to show the Markdown syntax guide (%1).")
                                .arg(url.toString());
    DocumentWindow *window = m_delegate.keyWindow();
    if (MainWindowView *view = window ? window->currentView() : nullptr)
        view->showFailureNotice(message);
    else
        showError(tr("The Markdown syntax guide could not be opened."), message);
}

void AppCommands::showAboutWindow()
{
    if (!m_aboutWindow) {
        // The window deletes itself after closing, but only once control is back in the event
        // loop. Clearing the pointer in the close callback makes a command issued in between
        // create a new window instead of raising the closing one.
        m_aboutWindow = new AboutWindow([this] { m_aboutWindow.clear(); });
        // Done only on creation, so a window that is already open keeps its place.
        WindowPlacement::centreOn(*m_aboutWindow, m_delegate.keyWindow());
    }
    m_aboutWindow->show();
    m_aboutWindow->raise();
    m_aboutWindow->activateWindow();
}

AboutWindow *AppCommands::aboutWindow() const
{
    return m_aboutWindow;
}

void AppCommands::checkForUpdates()
{
    m_updates->checkForUpdates(m_delegate.keyWindow());
}

// An installed handler replaces the message box entirely, so nothing blocks.
void AppCommands::showError(const QString &message, const QString &reason)
{
    if (m_errorHandler) {
        m_errorHandler(message, reason);
        return;
    }
    QMessageBox box(QMessageBox::Warning, message, message, QMessageBox::Ok, m_delegate.keyWindow());
    box.setInformativeText(reason);
    keepPlain(box);
    box.exec();
}

// The opener must not be empty: it is called unchecked, and an empty std::function throws. The
// rename chooser and the folder opener have the same rule.
void AppCommands::setUrlOpener(std::function<bool(const QUrl &)> opener)
{
    m_openUrl = std::move(opener);
}

void AppCommands::setRenameTargetChooser(std::function<QString(QWidget *, const QString &)> chooser)
{
    m_chooseRenameTarget = std::move(chooser);
}

// An empty handler is allowed here and brings back the message box.
void AppCommands::setErrorHandler(std::function<void(const QString &, const QString &)> handler)
{
    m_errorHandler = std::move(handler);
}

void AppCommands::setFolderOpener(std::function<void(const QString &)> opener)
{
    m_openFolder = std::move(opener);
}
