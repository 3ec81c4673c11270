#pragma once

#include "document/templates/DocumentTemplate.h"
#include "document/templates/UserTemplateManager.h"

#include <QObject>
#include <QPointer>
#include <QUrl>

#include <functional>

class AboutWindow;
class AppDelegate;
class CheckForUpdatesViewModel;
class MainWindowView;
class UserDefaults;

// The application's own menu commands, the ones that need no document
// window: new documents and tabs, documents from templates, the templates
// folder, rename/move, the example vault, the About window and updates.
// One instance, held by the application delegate.
class AppCommands : public QObject
{
    Q_OBJECT

public:
    // How long after its tab opened a template's text is posted.
    static constexpr int templateContentDelayMs = 100;

    AppCommands(AppDelegate &delegate, UserDefaults &defaults, UserTemplateManager &templates,
                QObject *parent = nullptr);
    ~AppCommands() override;

    // Each hands the key window's sidebar state on and opens an untitled
    // tab of the key window (a window when there is none): new documents
    // join the window the user works in, so the keys typed next reach the
    // new document at once.
    void newDocument();
    void newTab();
    // As newTab; 0.1 s later the template's text goes to that tab.
    void newFromTemplate(DocumentTemplate documentTemplate);
    void newFromUserTemplate(const UserTemplate &userTemplate);
    // As newTab; 0.1 s later `content` goes to that tab and only to it.
    // False when no tab could be opened.
    bool openWithContent(const QString &content);

    // Creates the templates folder when missing, then shows it in the file manager.
    void openTemplatesFolder();
    // Asks where the key window's saved document should go, moves the file
    // there and makes the window follow. A failed move leaves the file and
    // says why. Untitled documents are left alone.
    void renameOrMoveDocument();
    // Asks first; then the example vault is copied afresh and opened.
    void restoreExampleVault();

    // Help: the user guide of the resources opens as a document titled
    // "tallowPress User Guide" (nothing when the file is missing); the
    // Markdown syntax reference opens in the browser; when no browser can be
    // started, the key window says so (an alert without one).
    static QString userGuidePath();
    // The guide's document, or null when none opened.
    MainWindowView *openUserGuide();
    static QUrl markdownSyntaxGuideURL();
    void openMarkdownSyntaxGuide();

    // One About window at a time: a second call brings the first forward.
    void showAboutWindow();
    AboutWindow *aboutWindow() const;
    void checkForUpdates();
    CheckForUpdatesViewModel &updates() const { return *m_updates; }

    UserDefaults &defaults() const { return m_defaults; }
    UserTemplateManager &templates() const { return m_templates; }

    // Test seams: the rename panel's choice (empty = cancelled), where
    // errors go, and how a folder is shown.
    void setRenameTargetChooser(std::function<QString(QWidget *parent, const QString &current)> chooser);
    void setErrorHandler(std::function<void(const QString &message, const QString &reason)> handler);
    void setFolderOpener(std::function<void(const QString &folder)> opener);
    // How a web address is opened; false when nothing could open it.
    void setUrlOpener(std::function<bool(const QUrl &url)> opener);

private:
    void showError(const QString &message, const QString &reason);

    AppDelegate &m_delegate;
    UserDefaults &m_defaults;
    UserTemplateManager &m_templates;
    CheckForUpdatesViewModel *m_updates;
    QPointer<AboutWindow> m_aboutWindow;
    std::function<QString(QWidget *, const QString &)> m_chooseRenameTarget;
    std::function<void(const QString &, const QString &)> m_errorHandler;
    std::function<void(const QString &)> m_openFolder;
    std::function<bool(const QUrl &)> m_openUrl;
};
