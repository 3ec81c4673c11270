#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class MainWindowView;
class QWidget;

// What a document window floats over its content besides the palette and
// the quick switcher: the AI quick-actions panel (centre overlay, over a
// dimmed window), the keyboard-shortcuts sheet and the welcome sheet, which
// also carries What's New. It binds Ctrl+J, makes the first-run decision when
// the window first appears, and completes the onboarding.
//
// The views come from their own parts through the factories below. While a
// factory is missing, the window's flag records the request and nothing
// shows (nor takes a key).
class WindowSurfaces : public QObject
{
    Q_OBJECT

public:
    // The panel's inputs: the selection, or the whole text when nothing is
    // selected (then isFullDocument).
    struct QuickActionsInput
    {
        QString selectedText;
        bool isFullDocument = true;
    };
    using RunQuickAction = std::function<void(const QString &prompt, bool appendAfter)>;
    using QuickActionsViewFactory = std::function<QWidget *(const QuickActionsInput &input, RunQuickAction onExecute,
                                                            std::function<void()> onDismiss)>;
    using SheetFactory = std::function<QWidget *()>;
    using WelcomeSheetFactory = std::function<QWidget *(bool forceWhatsNew, std::function<void()> onGetStarted)>;

    explicit WindowSurfaces(MainWindowView &window);

    void setQuickActionsView(QuickActionsViewFactory factory);
    // Sends a chosen quick action (the chat's quick-action request).
    void setRunQuickAction(RunQuickAction run);
    void setKeyboardShortcutsSheet(SheetFactory factory);
    void setWelcomeSheet(WelcomeSheetFactory factory);

    // The selected text; without a selection the editor's whole text; empty
    // without an editor.
    QString quickActionsInputText() const;
    // The editor has a non-empty selection.
    bool hasSelection() const;
    // Ctrl+J and the application's quick-actions request: opens the panel
    // only over a selection.
    void showAIQuickActionsForSelection();
    // The panel's choice: the panel leaves, the AI panel opens unless the
    // answer streams into the editor, then the request goes out.
    void executeQuickAction(const QString &prompt, bool appendAfter);
    // The quick-actions layer while shown (null as soon as it closes).
    QWidget *quickActionsLayer() const;

    // The welcome page's "Get Started": onboarding is done for every window
    // and both welcome flags fall.
    void completeOnboarding();

    // The first-run decision, once, when the window first appears.
    void windowAppeared();

Q_SIGNALS:
    // The quick-actions layer appeared or went.
    void quickActionsShownChanged();

private:
    void syncQuickActions();
    void syncKeyboardShortcuts();
    void syncWelcome();
    void whatsNewRequestChanged();
    void retire(QPointer<QWidget> &surface);

    MainWindowView &m_window;
    QuickActionsViewFactory m_quickActionsView;
    RunQuickAction m_runQuickAction;
    SheetFactory m_keyboardShortcutsSheet;
    WelcomeSheetFactory m_welcomeSheet;
    QPointer<QWidget> m_quickActionsLayer;
    // Where the keys were when the quick actions opened: closing the card
    // gives them back there rather than to the next widget in the chain.
    QPointer<QWidget> m_focusBeforeQuickActions;
    QPointer<QWidget> m_shortcutsSheet;
    QPointer<QWidget> m_welcome;
};
