#pragma once

#include "platform/LiveObjects.h"
#include "settings/SettingsView.h"
#include "window/WindowSettings.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

class AppCommands;
class Debouncer;
class TourInstaller;
class DocumentController;
class DocumentWindow;
class MainWindowView;
class QWidget;
class RecoveryCopies;
class SystemQuitRequests;
class UserDefaults;

// Everything around the document windows: the launch (fonts, what to open),
// the record of open documents for the next launch, new documents and tabs
// (every new or opened document is a tab of the key window; a window is made
// only when none exists), moving and merging tabs, which window is key, and
// the settings and feedback windows.
class AppDelegate : public QObject
{
    Q_OBJECT

public:
    static inline const QString savedOpenDocumentPathsKey = QStringLiteral("savedOpenDocumentPaths");
    static inline const QString lastActiveDocumentPathKey = QStringLiteral("lastActiveDocumentPath");
    static constexpr int recordIntervalMs = 5000;
    // How long a moved or resized window rests before its place is recorded.
    static constexpr int frameRecordDelayMs = 500;

    // `recoveryRoot`: where untitled documents keep their text until saved
    // (RecoveryCopies::defaultRoot() when empty).
    explicit AppDelegate(UserDefaults &defaults, QObject *parent = nullptr, const QString &recoveryRoot = {});
    ~AppDelegate() override;

    // Registers the bundled fonts (call before any view asks for a font).
    static void registerBundledFonts();

    // Opens the files given on the command line, else the documents open at
    // the last quit; then the untitled texts a killed or crashed run left
    // behind, each as an untitled document; else one untitled document.
    // Then starts the 5 s record.
    void finishLaunching(const QStringList &files);

    // Opens each file as a tab of the key window (an open one is only
    // activated); a failure is shown with its cause. Returns the views.
    QList<MainWindowView *> openFiles(const QStringList &paths);
    // As openFiles for one file; a non-empty display name is shown for it
    // instead of the file's name.
    MainWindowView *openFile(const QString &path, const QString &displayName = {});
    MainWindowView *openUntitled();
    // New Document, New Tab and the tab bar's "+": the key window hands its
    // sidebar state on first.
    MainWindowView *openNewTab();
    void showOpenPanel();

    // Reopens `savedOpenDocumentPaths` (removing the key; deleted files are
    // skipped); true when anything was asked to open.
    bool restoreOpenDocuments();
    // Opens what a killed or crashed run's untitled documents held; the
    // documents opened.
    QList<MainWindowView *> restoreRecoveredTexts();
    // Writes the paths of the open saved documents (also an empty list), the
    // key window's document path and its place on the screen.
    void saveOpenDocumentState();

    void moveTabToNewWindow(MainWindowView *view);
    void mergeAllWindows(DocumentWindow *into);

    DocumentWindow *keyWindow() const;
    QList<DocumentWindow *> windows() const;
    DocumentController &documents() const { return *m_documents; }
    // The menus' application commands (new from template, About, …).
    AppCommands &commands() const { return *m_commands; }

    void showSettings();
    // Help ▸ Take the Tour.
    void startTour();
    TourInstaller &tour() const { return *m_tour; }
    // The settings window once it was opened (for tests and the pages' owners).
    SettingsView *settingsWindow() const { return m_settingsWindow; }
    void showFeedback();
    // Asks about every unsaved document first, then records the open
    // documents and closes every window; Cancel closes nothing.
    void quit();
    // The system ends the program and no one is there to answer: every
    // document with a file is saved (never over another program's change),
    // every untitled text's recovery copy brought up to date and the open
    // documents recorded; then the program quits without a question.
    void quitWithoutQuestions();
    // As quitWithoutQuestions, without quitting (the session manager asks
    // the program to keep the user's work; the process is ending).
    void saveBeforeEnding();
    // The process is ending from inside (the display went away), past
    // drawing anything: the documents' files and copies take what is not
    // saved yet, and no window hears of it.
    void saveAsTheProcessEnds();
    // The system's quits and save requests reach the three above.
    void followSystemQuit(SystemQuitRequests &requests);

    // Another program destroyed the window instead of closing it.
    void closeLostWindow(DocumentWindow *window);

    // Called by the windows.
    void windowBecameKey(DocumentWindow *window);
    void windowWillClose(DocumentWindow *window);

    // Errors go here instead of a dialog when set (tests).
    void setErrorHandler(std::function<void(const QString &message, const QString &reason)> handler);

protected:
    // A quit the program did not ask for is the system's (the session's end).
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    DocumentWindow *makeWindow();
    DocumentWindow *windowForNewTab();
    void showTab(MainWindowView *view, DocumentWindow *window);
    void publishKeyActions();
    void stopRecordings(const QList<MainWindowView *> &views);

    UserDefaults &m_defaults;
    DocumentController *m_documents;
    AppCommands *m_commands;
    TourInstaller *m_tour;
    std::unique_ptr<RecoveryCopies> m_recovery;
    LiveList<DocumentWindow> m_windows;
    LivePointer<DocumentWindow> m_keyWindow;
    QPointer<SettingsView> m_settingsWindow;
    QPointer<QWidget> m_feedbackWindow;
    QTimer m_recordTimer;
    // What the last record of the open documents wrote about them; none
    // before the first.
    struct RecordedDocument
    {
        QString path;
        QString shownName;
        WindowSettings settings;
        bool operator==(const RecordedDocument &) const = default;
    };
    std::optional<QList<RecordedDocument>> m_lastRecord;
    Debouncer *m_frameRecord = nullptr;
    bool m_hasCreatedInitialDocument = false;
    bool m_firstWindowPlaced = false;
    bool m_quitting = false;
    std::function<void(const QString &, const QString &)> m_errorHandler;
};
