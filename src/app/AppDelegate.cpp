#include "app/AppDelegate.h"

#include "ai/engine/AIProviderDiscovery.h"
#include "ai/engine/ConversationManager.h"
#include "ai/panel/AIQuickActionsView.h"
#include "ai/settings/AISettingsModel.h"
#include "ai/settings/AISettingsView.h"
#include "ai/panel/AIPanelView.h"
#include "ai/settings/VaultContextSection.h"
#include "app/AppCommands.h"
#include "app/ChromeInstaller.h"

#include "app/DocumentController.h"
#include "app/DocumentWindow.h"
#include "app/DocumentWindowFrame.h"
#include "app/FeedbackWindow.h"
#include "app/RecoveryCopies.h"
#include "app/TourInstaller.h"
#include "app/WelcomeSheets.h"
#include "document/CustomThemeManager.h"
#include "platform/Debouncer.h"
#include "platform/AltChords.h"
#include "platform/FloatingWindowStacking.h"
#include "platform/KeyHandOver.h"
#include "platform/LostWindowWatch.h"
#include "platform/NotificationCenter.h"
#include "platform/NotificationNames.h"
#include "platform/OutsideText.h"
#include "platform/SystemQuitRequests.h"
#include "platform/Resources.h"
#include "platform/UserDefaults.h"
#include "settings/ThemeSettingsModel.h"
#include "settings/ThemeSettingsView.h"
#include "style/SteadyScrollBarRule.h"
#include "style/WindowPlacement.h"
#include "vault/VaultManager.h"
#include "vault/embeddings/VaultEmbeddingsService.h"
#include "vault/sidebar/VaultSidebarView.h"
#include "window/DocumentAutoSave.h"
#include "window/EditorPane.h"
#include "window/MainWindowView.h"
#include "window/SideColumnController.h"
#include "window/SidebarStateRelay.h"
#include "window/UserGuide.h"
#include "window/VoiceCapture.h"
#include "window/WindowActions.h"
#include "window/WindowSettings.h"
#include "window/WindowState.h"
#include "window/WindowSurfaces.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QMessageBox>
#include <QSignalBlocker>
#include <QThread>
#include <QWindow>

#include <algorithm>

namespace {

// The window's quick-actions card. It stores the answer destination where the
// window's chat model reads it.
void installAIQuickActions(MainWindowView &view)
{
    view.surfaces()->setQuickActionsView([](const WindowSurfaces::QuickActionsInput &input,
                                            WindowSurfaces::RunQuickAction onExecute,
                                            std::function<void()> onDismiss) -> QWidget * {
        return new AIQuickActionsView(UserDefaults::standard(), input.selectedText, input.isFullDocument,
                                      std::move(onExecute), std::move(onDismiss));
    });
}

// What a tab of recovered text says about where it came from.
QString recoveredTextNotice(const QString &filePath, bool fileShown)
{
    if (filePath.isEmpty())
        return AppDelegate::tr("Recovered unsaved text from when tallowPress last ended unexpectedly");
    const QString name = QFileInfo(filePath).fileName();
    // Short enough for the notice's three lines.
    if (fileShown)
        return AppDelegate::tr("Your unsaved changes to “%1”, recovered. The file as it is on disk is in the tab "
                               "beside this one.")
            .arg(name);
    return AppDelegate::tr("Your unsaved changes to “%1”, recovered. The file is no longer where it was.").arg(name);
}

} // namespace

AppDelegate::AppDelegate(UserDefaults &defaults, QObject *parent, const QString &recoveryRoot)
    : QObject(parent)
    , m_defaults(defaults)
    , m_documents(new DocumentController(defaults, this))
    , m_commands(new AppCommands(*this, defaults, UserTemplateManager::shared(), this))
    , m_tour(new TourInstaller(*this))
    , m_recovery(std::make_unique<RecoveryCopies>(recoveryRoot.isEmpty() ? RecoveryCopies::defaultRoot()
                                                                         : recoveryRoot))
{
    // What a document asks for (a wikilink, a page's open buttons) opens as a
    // tab like any other document.
    connect(m_documents, &DocumentController::documentAdded, this, [this](MainWindowView *view) {
        installChrome(*view, [this] { showSettings(); });
        // The toolbar's tour anchors report their frames from the start, so a
        // tour finds the controls of a tab opened after it began.
        m_tour->trackAnchors(view);
        installAIQuickActions(*view);
        installWelcomeSheets(*view, *this);
        view->setVaultSidebar(new VaultSidebarView);
        view->setAIPanel(new AIPanelView([this] { showSettings(); },
                                         [view] { view->sideColumn()->hideSideColumn(); }));
        connect(view, &MainWindowView::openDocumentRequested, this,
                [this](const QString &path, const QString &displayName) { openFile(path, displayName); });
        connect(view, &MainWindowView::openPanelRequested, this, &AppDelegate::showOpenPanel);
        connect(view, &MainWindowView::newDocumentRequested, this, &AppDelegate::openUntitled);
        // An untitled text is kept safe until it is saved or given up; a
        // document with a file needs a copy only when the program ends and
        // the file cannot take its text.
        view->setRecoveryCopy([this] {
            RecoveryCopyPlace place;
            place.path = m_recovery->newCopyPath(&place.problem, &place.folder);
            return place;
        });
    });
    m_frameRecord = new Debouncer(frameRecordDelayMs, this);
    m_recordTimer.setInterval(recordIntervalMs);
    connect(&m_recordTimer, &QTimer::timeout, this, &AppDelegate::saveOpenDocumentState);
    // Closing the last window quits (its documents were recorded as it closed).
    QApplication::setQuitOnLastWindowClosed(true);
    // Dialogs and windows opened while About floats come above it.
    new FloatingWindowStacking(this);
    // Alt and a letter that names no menu or command types nothing.
    new AltChords(this);
    // No scrolling view lets a scroll bar of its own come and go without end
    // (a view of PDF pages keeps its vertical bar).
    new SteadyScrollBarRule(this);
    // A window another program destroyed is closed as it is kept at a
    // system quit.
    connect(new LostWindowWatch(this), &LostWindowWatch::windowLost, this, [this](QWindow *lost) {
        for (DocumentWindow *window : windows()) {
            if (window->windowHandle() == lost)
                closeLostWindow(window);
        }
    });
    // Commands follow the key window: none while another window (settings,
    // feedback, a dialog) is active.
    connect(qApp, &QApplication::focusChanged, this, [this] {
        QWidget *active = QApplication::activeWindow();
        if (auto *window = qobject_cast<DocumentWindow *>(active))
            windowBecameKey(window);
        else if (active)
            KeyWindowActions::instance().setCurrent(nullptr);
    });
}

AppDelegate::~AppDelegate()
{
    // The windows call back into the delegate (activation, closing): they go
    // first, without questions, as the program ends.
    m_quitting = true;
    const QList<DocumentWindow *> remaining = windows();
    qDeleteAll(remaining);
    delete m_settingsWindow.data();
    delete m_feedbackWindow.data();
}

void AppDelegate::registerBundledFonts()
{
    // The UI font, then the three editor fonts; a missing file is skipped.
    const QStringList fonts = {QStringLiteral("SpaceGrotesk-Variable"), QStringLiteral("JetBrainsMono-Regular"),
                               QStringLiteral("FiraCode-Regular"), QStringLiteral("CascadiaCode-Regular")};
    for (const QString &name : fonts) {
        const QString path = Resources::path(name, QStringLiteral("ttf"), QStringLiteral("Fonts"));
        if (!path.isEmpty())
            QFontDatabase::addApplicationFont(path);
    }
}

void AppDelegate::finishLaunching(const QStringList &files)
{
    // One check: the command line, else the last session's documents, else
    // one untitled document.
    if (!m_hasCreatedInitialDocument) {
        m_hasCreatedInitialDocument = true;
        const bool opened = !files.isEmpty() && !openFiles(files).isEmpty();
        // The system ended the program while a file's error was on screen,
        // before the main loop runs (its end closed only the error's loop):
        // what it had is kept, nothing more opens, and the main loop ends at
        // its first turn.
        if (m_quitting) {
            QMetaObject::invokeMethod(qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
            return;
        }
        if (!opened)
            restoreOpenDocuments();
        restoreRecoveredTexts();
        if (m_documents->documents().isEmpty())
            openUntitled();
    }
    m_recordTimer.start();
}

MainWindowView *AppDelegate::openFile(const QString &path, const QString &displayName)
{
    const QList<MainWindowView *> opened = openFiles({path});
    MainWindowView *view = opened.isEmpty() ? nullptr : opened.constFirst();
    if (view && !displayName.isEmpty())
        view->setDisplayName(displayName);
    return view;
}

QList<MainWindowView *> AppDelegate::openFiles(const QStringList &paths)
{
    QList<MainWindowView *> opened;
    for (const QString &path : paths) {
        auto result = m_documents->openDocument(path, WindowSettings::defaults(m_defaults));
        if (const auto *error = std::get_if<DocumentOpenError>(&result)) {
            if (m_errorHandler) {
                m_errorHandler(error->message(), error->reason);
            } else {
                QMessageBox box(QMessageBox::Warning, tr("Unable to Open File"), error->message(), QMessageBox::Ok,
                                keyWindow());
                box.setInformativeText(error->reason);
                keepPlain(box);
                box.exec();
            }
            continue;
        }
        const auto &done = std::get<DocumentController::Opened>(result);
        if (done.alreadyOpen) {
            // An open document only comes forward; no new window takes the
            // side column its opener handed on.
            SidebarStateRelay::clear();
            if (auto *window = qobject_cast<DocumentWindow *>(done.view->window())) {
                window->tabs()->setCurrentWidget(done.view);
                window->show();
                window->raise();
                window->activateWindow();
            }
        } else {
            showTab(done.view, windowForNewTab());
        }
        opened.append(done.view);
    }
    return opened;
}

MainWindowView *AppDelegate::openUntitled()
{
    MainWindowView *view = m_documents->makeUntitledDocument();
    showTab(view, windowForNewTab());
    return view;
}

MainWindowView *AppDelegate::openNewTab()
{
    // The key window hands its sidebar state to the tab about to open; with
    // no key window the last remembered state goes.
    NotificationCenter::defaultCenter().post(Notifications::captureFocusedWindowSidebarState);
    SidebarStateRelay::prepareForNewWindow(m_defaults);
    return openUntitled();
}

void AppDelegate::showOpenPanel()
{
    const QStringList chosen = QFileDialog::getOpenFileNames(
        keyWindow(), tr("Open"), QString(), QStringLiteral("Markdown (*.md *.markdown);;All Files (*)"));
    openFiles(chosen);
}

bool AppDelegate::restoreOpenDocuments()
{
    const QStringList saved = m_defaults.stringListValue(savedOpenDocumentPathsKey);
    if (saved.isEmpty())
        return false;
    m_defaults.remove(savedOpenDocumentPathsKey);
    // The next record writes the list again, whatever it last wrote.
    m_lastRecord.reset();
    bool asked = false;
    for (const QString &path : saved) {
        if (m_documents->documentForPath(path) || !QFileInfo(path).isFile())
            continue;
        // A reopened document comes back with the settings of its window.
        const WindowSettings settings = WindowSettingsStore::load(m_defaults, path)
                                            .value_or(WindowSettings::defaults(m_defaults));
        auto result = m_documents->openDocument(path, settings);
        if (const auto *done = std::get_if<DocumentController::Opened>(&result)) {
            if (!done->alreadyOpen)
                showTab(done->view, windowForNewTab());
            asked = true;
        }
    }
    return asked;
}

QList<MainWindowView *> AppDelegate::restoreRecoveredTexts()
{
    QList<MainWindowView *> restored;
    for (const RecoveryCopies::Recovered &copy : m_recovery->adoptLeftBehind()) {
        // Changes its file did not take come as a tab of their own beside
        // the file as it is on disk: neither version is lost, and the user
        // compares and keeps what they want.
        MainWindowView *file = nullptr;
        if (!copy.filePath.isEmpty() && QFileInfo(copy.filePath).isFile()) {
            file = m_documents->documentForPath(copy.filePath);
            if (!file)
                file = openFile(copy.filePath);
        }
        auto *fileWindow = file ? qobject_cast<DocumentWindow *>(file->window()) : nullptr;
        MainWindowView *view = nullptr;
        if (fileWindow) {
            fileWindow->tabs()->setCurrentWidget(file);
            view = m_documents->makeUntitledDocument();
            showTab(view, fileWindow);
        } else {
            view = openUntitled();
        }
        view->editorPane()->setText(copy.text);
        // Unsaved as it was: closing asks, and the copy stays its own.
        view->state()->setHasUnsavedChanges(true);
        view->adoptRecoveryCopy(copy.path);
        view->showNotificationUntilSeen(recoveredTextNotice(copy.filePath, fileWindow != nullptr));
        restored.append(view);
    }
    return restored;
}

void AppDelegate::saveOpenDocumentState()
{
    // The guide opened as help is no document of the user's work: a relaunch
    // would bring it back as a plain file under the file's own name.
    const auto recorded = [](const MainWindowView *view) {
        return !view->filePath().isEmpty() && !UserGuide::isShownAsUserGuide(view->filePath(), view->displayName());
    };
    // With many documents open, the record runs while the user types: what
    // has not changed since the last record is neither looked at again nor
    // read from the settings and written back.
    QList<RecordedDocument> documents;
    for (MainWindowView *view : m_documents->documents())
        documents.append({view->filePath(), view->displayName(), view->windowSettings()});
    if (documents != m_lastRecord) {
        QStringList paths;
        QList<std::pair<QString, WindowSettings>> settings;
        for (MainWindowView *view : m_documents->documents()) {
            if (!recorded(view))
                continue;
            paths.append(view->filePath());
            settings.append({view->filePath(), view->windowSettings()});
        }
        WindowSettingsStore::save(m_defaults, settings);
        // Also an empty list: documents the user closed must not come back.
        m_defaults.setValue(savedOpenDocumentPathsKey, paths);
        m_lastRecord = documents;
    }
    if (DocumentWindow *window = keyWindow()) {
        if (MainWindowView *view = window->currentView(); view && recorded(view))
            m_defaults.setValue(lastActiveDocumentPathKey, view->filePath());
    }
    // The window worked in last is where the next start's first window stands.
    const QList<DocumentWindow *> all = windows();
    if (DocumentWindow *window = keyWindow() ? keyWindow() : (all.isEmpty() ? nullptr : all.constLast()))
        DocumentWindowFrame::record(m_defaults, *window);
}

void AppDelegate::moveTabToNewWindow(MainWindowView *view)
{
    auto *from = qobject_cast<DocumentWindow *>(view->window());
    if (!from || from->tabCount() < 2)
        return;
    from->takeDocument(view);
    DocumentWindow *window = makeWindow();
    showTab(view, window);
}

void AppDelegate::mergeAllWindows(DocumentWindow *into)
{
    for (DocumentWindow *window : windows()) {
        if (window == into)
            continue;
        for (MainWindowView *view : window->views()) {
            window->takeDocument(view);
            into->addDocument(view, false, DocumentWindow::TabPlace::last);
        }
    }
    into->activateWindow();
}

DocumentWindow *AppDelegate::keyWindow() const
{
    return m_keyWindow;
}

QList<DocumentWindow *> AppDelegate::windows() const
{
    return m_windows.items();
}

DocumentWindow *AppDelegate::makeWindow()
{
    auto *window = new DocumentWindow(*this);
    // The first window of a start stands where the last one was left; later
    // ones go where the window manager puts them.
    if (!m_firstWindowPlaced) {
        m_firstWindowPlaced = true;
        DocumentWindowFrame::restore(m_defaults, *window);
    }
    m_windows.append(window);
    connect(window, &DocumentWindow::currentViewChanged, this, [this, window] {
        if (window == m_keyWindow)
            publishKeyActions();
    });
    // The window has left the list (and is no longer key) by then.
    connect(window, &QObject::destroyed, this, &AppDelegate::publishKeyActions);
    // A window the user moved or resized is recorded once it rests, so that
    // a maximised window goes back to (and the next start finds) the place
    // it had just before.
    connect(window, &DocumentWindow::frameChanged, this, [this, watched = LivePointer<DocumentWindow>(window)] {
        m_frameRecord->schedule([this, watched] {
            if (watched)
                DocumentWindowFrame::record(m_defaults, *watched);
        });
    });
    if (!m_keyWindow)
        m_keyWindow = window;
    m_tour->windowAdded(window);
    return window;
}

DocumentWindow *AppDelegate::windowForNewTab()
{
    // New and opened documents join the key window; a window is made only
    // when none exists.
    if (DocumentWindow *window = keyWindow())
        return window;
    const QList<DocumentWindow *> all = windows();
    return all.isEmpty() ? makeWindow() : all.constLast();
}

void AppDelegate::showTab(MainWindowView *view, DocumentWindow *window)
{
    // The document window the user was typing in, when the tab goes to
    // another window (one just made, or one not active).
    auto *left = qobject_cast<DocumentWindow *>(QApplication::activeWindow());
    window->addDocument(view);
    // The keys typed next belong to the document just shown, at once.
    view->focusEditor();
    window->show();
    window->raise();
    window->activateWindow();
    if (left && left != window)
        KeyHandOver::start(left, window);
    m_keyWindow = window;
    publishKeyActions();
}

void AppDelegate::windowBecameKey(DocumentWindow *window)
{
    m_keyWindow = window;
    publishKeyActions();
}

void AppDelegate::publishKeyActions()
{
    // The key window is the active tab of the active top-level window.
    QWidget *active = QApplication::activeWindow();
    if (active && !qobject_cast<DocumentWindow *>(active)) {
        KeyWindowActions::instance().setCurrent(nullptr);
        return;
    }
    MainWindowView *view = m_keyWindow ? m_keyWindow->currentView() : nullptr;
    KeyWindowActions::instance().setCurrent(view ? view->windowActions() : nullptr);
}

void AppDelegate::windowWillClose(DocumentWindow *window)
{
    m_tour->windowClosed(window);
    if (!m_quitting && windows().size() == 1 && windows().constFirst() == window)
        saveOpenDocumentState();
    if (m_keyWindow == window) {
        m_keyWindow = nullptr;
        publishKeyActions();
    }
}

void AppDelegate::startTour()
{
    m_tour->startTour();
}

void AppDelegate::showSettings()
{
    // The pages write the store every document window and the toolbar's
    // pickers follow, so a change made here reaches them at once.
    if (!m_settingsWindow) {
        UserDefaults &store = UserDefaults::standard();
        m_settingsWindow = new SettingsView(store);
        m_settingsWindow->setThemesPageFactory([&store] {
            auto *model = new ThemeSettingsModel(store, CustomThemeManager::shared());
            auto *page = new ThemeSettingsView(*model, store);
            model->setParent(page);
            return page;
        });
        m_settingsWindow->setAIPageFactory([this, &store] {
            auto *model = new AISettingsModel(store, ConversationManager::shared(), AIProviderDiscovery::shared());
            auto *vaultContext = new VaultContextSection(
                store, VaultEmbeddingsService::shared(), VaultManager::shared(),
                [this](const QString &report) { return m_commands->openWithContent(report); });
            auto *page = new AISettingsView(*model, vaultContext);
            model->setParent(page);
            return page;
        });
        WindowPlacement::centreOn(*m_settingsWindow, keyWindow());
    }
    m_settingsWindow->show();
    m_settingsWindow->raise();
    m_settingsWindow->activateWindow();
}

void AppDelegate::showFeedback()
{
    if (!m_feedbackWindow) {
        m_feedbackWindow = new FeedbackWindow;
        WindowPlacement::centreOn(*m_feedbackWindow, keyWindow());
    }
    m_feedbackWindow->show();
    m_feedbackWindow->raise();
    m_feedbackWindow->activateWindow();
}

void AppDelegate::quit()
{
    // Every unsaved document is asked about before anything closes: Cancel
    // (or a save that did not happen) leaves every window, tab and the
    // recorded session as they were.
    m_recordTimer.stop();
    for (DocumentWindow *window : windows()) {
        if (!window->settleUnsavedDocuments()) {
            m_recordTimer.start();
            return;
        }
    }
    // The record holds every window's documents (a document saved just now
    // under a new name too); closing one window after the other must not
    // shrink it.
    saveOpenDocumentState();
    m_defaults.sync();
    m_quitting = true;
    for (DocumentWindow *window : windows())
        window->closeSettled();
    if (m_settingsWindow)
        m_settingsWindow->close();
    if (m_feedbackWindow)
        m_feedbackWindow->close();
    QApplication::quit();
}

void AppDelegate::saveBeforeEnding()
{
    for (MainWindowView *view : m_documents->documents())
        view->saveBeforeEnding();
    saveOpenDocumentState();
    // The settings file is written a moment after a change, in an event
    // loop that is about to end: the record (the window's place last moved
    // just now) goes to disk at once.
    m_defaults.sync();
}

void AppDelegate::saveAsTheProcessEnds()
{
    // Qt's own parts may be gone already: a window updating its marks and
    // tabs from the results could crash the end of the process.
    for (MainWindowView *view : m_documents->documents()) {
        const QSignalBlocker quiet(view->autoSave());
        view->saveBeforeEnding();
    }
}

void AppDelegate::quitWithoutQuestions()
{
    if (m_quitting)
        return;
    m_quitting = true;
    m_recordTimer.stop();
    stopRecordings(m_documents->documents());
    saveBeforeEnding();
    // Closed as Quit closes them, unless a question or dialog of the
    // program's own is open: its window must outlive it; the windows then go
    // with the delegate.
    if (QThread::currentThread()->loopLevel() <= 1 && !QApplication::activeModalWidget()
        && !QApplication::activePopupWidget()) {
        for (DocumentWindow *window : windows())
            window->closeSettled();
        if (m_settingsWindow)
            m_settingsWindow->close();
        if (m_feedbackWindow)
            m_feedbackWindow->close();
    }
    // Not QApplication::quit(): it asks every window to close first, and a
    // window under an open question is not settled, asks its own question
    // and so refuses, which cancels the quit. Everything is kept already:
    // every event loop ends, an open question's as an unanswered Cancel.
    QCoreApplication::exit(0);
}

void AppDelegate::closeLostWindow(DocumentWindow *window)
{
    if (m_quitting)
        return;
    // Nothing can be asked in a window that is gone: its documents are kept
    // as when the system ends the program (files saved, other texts in
    // recovery copies for the next start), then it closes without a
    // question. With the last one gone nothing is left to work in, and the
    // program ends.
    if (windows() == QList<DocumentWindow *>{window}) {
        quitWithoutQuestions();
        return;
    }
    stopRecordings(window->views());
    for (MainWindowView *view : window->views())
        view->saveBeforeEnding();
    window->closeSettled();
}

void AppDelegate::stopRecordings(const QList<MainWindowView *> &views)
{
    // A voice note under way is finished as Stop finishes it, so the text
    // saved next links the recording kept in the vault.
    for (MainWindowView *view : views)
        view->voiceCapture()->stopBeforeClosing();
}

void AppDelegate::followSystemQuit(SystemQuitRequests &requests)
{
    // The session manager ends the program at the session's end (XSMP's
    // Die) with a quit sent to the application, which would close every
    // window as Quit does: one holding unsaved text would ask, and the
    // program would still run after the session is gone.
    qApp->installEventFilter(this);
    connect(&requests, &SystemQuitRequests::quitRequested, this, &AppDelegate::quitWithoutQuestions);
    connect(&requests, &SystemQuitRequests::saveRequested, this, &AppDelegate::saveBeforeEnding);
    connect(&requests, &SystemQuitRequests::endingNow, this, &AppDelegate::saveAsTheProcessEnds,
            Qt::DirectConnection);
}

bool AppDelegate::eventFilter(QObject *watched, QEvent *event)
{
    // Quit and closing the last window quit with every window settled and
    // closed: a quit while one is still on screen is the system's, and
    // ends the program without a question.
    if (watched == qApp && event->type() == QEvent::Quit && !m_quitting) {
        const QList<DocumentWindow *> open = windows();
        if (std::any_of(open.cbegin(), open.cend(), [](const DocumentWindow *window) { return window->isVisible(); })) {
            quitWithoutQuestions();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

void AppDelegate::setErrorHandler(std::function<void(const QString &, const QString &)> handler)
{
    m_errorHandler = std::move(handler);
}
