#include "window/WindowSurfaces.h"

#include "ai/engine/AIChatViewModel.h"
#include "editor/HighlightingTextView.h"
#include "editor/MarkdownEditorCoordinator.h"
#include "platform/CommandShortcuts.h"
#include "platform/LiveObjects.h"
#include "platform/UserDefaults.h"
#include "window/MainWindowView.h"
#include "window/SharedWindowSettings.h"
#include "window/SideColumnController.h"
#include "window/WelcomeDecision.h"
#include "window/WindowState.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QShortcut>
#include <QTimer>

namespace {

// The quick-actions panel centred over the dimmed window; a click on the
// dimming closes it.
class QuickActionsLayer : public QWidget
{
public:
    QuickActionsLayer(QWidget *panel, std::function<void()> dismiss)
        : m_panel(panel)
        , m_dismiss(std::move(dismiss))
    {
        setObjectName(QStringLiteral("aiQuickActionsLayer"));
        panel->setParent(this);
    }

    QWidget *panel() const { return m_panel; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(0, 0, 0, 77));
    }

    void mousePressEvent(QMouseEvent *event) override
    {
        // Clicks that reach the layer itself fell on the dimming.
        event->accept();
        if (m_dismiss)
            m_dismiss();
    }

    void resizeEvent(QResizeEvent *) override { centrePanel(); }
    void showEvent(QShowEvent *) override { centrePanel(); }

private:
    void centrePanel()
    {
        if (!m_panel)
            return;
        m_panel->adjustSize();
        const QSize size = m_panel->size().boundedTo(this->size());
        m_panel->setGeometry((width() - size.width()) / 2, (height() - size.height()) / 2, size.width(),
                             size.height());
    }

    QPointer<QWidget> m_panel;
    std::function<void()> m_dismiss;
};

} // namespace

WindowSurfaces::WindowSurfaces(MainWindowView &window)
    : QObject(&window)
    , m_window(window)
{
    // Only the tab on screen answers: a hidden tab's shortcuts are inactive.
    auto *quickActions = new QShortcut(CommandShortcuts::key(ShortcutCommand::aiQuickActions), &window);
    quickActions->setContext(Qt::WindowShortcut);
    connect(quickActions, &QShortcut::activated, this, &WindowSurfaces::showAIQuickActionsForSelection);

    WindowState *state = window.state();
    connect(state, &WindowState::showAIQuickActionsChanged, this, &WindowSurfaces::syncQuickActions);
    connect(state, &WindowState::showKeyboardShortcutsChanged, this, &WindowSurfaces::syncKeyboardShortcuts);
    connect(state, &WindowState::showWelcomeChanged, this, &WindowSurfaces::syncWelcome);
    connect(state, &WindowState::showWhatsNewSheetChanged, this, &WindowSurfaces::whatsNewRequestChanged);
}

void WindowSurfaces::retire(QPointer<QWidget> &surface)
{
    // The surface may be closing itself from inside its own click or key
    // handler: it disappears now and is deleted on the next turn.
    if (!surface)
        return;
    surface->hide();
    QMetaObject::invokeMethod(this, [gone = surface] { delete gone.data(); }, Qt::QueuedConnection);
    surface = nullptr;
}

void WindowSurfaces::setQuickActionsView(QuickActionsViewFactory factory)
{
    m_quickActionsView = std::move(factory);
}

void WindowSurfaces::setRunQuickAction(RunQuickAction run)
{
    m_runQuickAction = std::move(run);
}

void WindowSurfaces::setKeyboardShortcutsSheet(SheetFactory factory)
{
    m_keyboardShortcutsSheet = std::move(factory);
}

void WindowSurfaces::setWelcomeSheet(WelcomeSheetFactory factory)
{
    m_welcomeSheet = std::move(factory);
}

// ---- AI quick actions ---------------------------------------------------------

bool WindowSurfaces::hasSelection() const
{
    const MarkdownEditorCoordinator *coordinator = m_window.editorCoordinator();
    return coordinator && coordinator->textView() && coordinator->selectedRange().length > 0;
}

QString WindowSurfaces::quickActionsInputText() const
{
    const MarkdownEditorCoordinator *coordinator = m_window.editorCoordinator();
    if (!coordinator || !coordinator->textView())
        return {};
    const TextRange selection = coordinator->selectedRange();
    return selection.length > 0 ? coordinator->textInRange(selection) : m_window.text();
}

void WindowSurfaces::showAIQuickActionsForSelection()
{
    // With nothing selected there is nothing to act on: nothing opens.
    if (hasSelection())
        m_window.state()->setShowAIQuickActions(true);
}

void WindowSurfaces::executeQuickAction(const QString &prompt, bool appendAfter)
{
    m_window.state()->setShowAIQuickActions(false);
    // The answer is read in the chat unless it is typed into the editor.
    if (!m_window.chat()->streamIntoEditor())
        m_window.sideColumn()->openAIPanel();
    if (m_runQuickAction)
        m_runQuickAction(prompt, appendAfter);
}

QWidget *WindowSurfaces::quickActionsLayer() const
{
    return m_quickActionsLayer;
}

void WindowSurfaces::syncQuickActions()
{
    WindowState *state = m_window.state();
    if (!state->showAIQuickActions()) {
        if (!m_quickActionsLayer)
            return;
        QPointer<QWidget> layer = m_quickActionsLayer;
        // Only while the card still holds the keys: a choice that moved them
        // on (to the chat's prompt) keeps its place.
        QWidget *focus = QApplication::focusWidget();
        const bool cardHadFocus = !focus || layer->isAncestorOf(focus);
        layer->hide();
        if (cardHadFocus && m_focusBeforeQuickActions)
            m_focusBeforeQuickActions->setFocus(Qt::PopupFocusReason);
        m_quickActionsLayer = nullptr;
        Q_EMIT quickActionsShownChanged();
        QMetaObject::invokeMethod(
            this,
            [this, layer] {
                if (layer && m_window.centreOverlay() == layer)
                    m_window.setCentreOverlay(nullptr);
            },
            Qt::QueuedConnection);
        return;
    }
    if (m_quickActionsLayer || !m_quickActionsView)
        return;
    // The overlay may hold something else (the quick switcher): that stays,
    // and the panel does not open over it.
    if (QWidget *overlay = m_window.centreOverlay(); overlay && overlay->isVisible()) {
        state->setShowAIQuickActions(false);
        return;
    }
    const auto dismiss = [this] { m_window.state()->setShowAIQuickActions(false); };
    QWidget *panel = m_quickActionsView(
        QuickActionsInput{quickActionsInputText(), !hasSelection()},
        [this](const QString &prompt, bool appendAfter) { executeQuickAction(prompt, appendAfter); }, dismiss);
    if (!panel)
        return;
    auto *layer = new QuickActionsLayer(panel, dismiss);
    m_quickActionsLayer = layer;
    m_focusBeforeQuickActions = QApplication::focusWidget();
    // Replaced by someone else: the flag follows. (The state may be gone
    // already while the window is torn down.)
    connect(layer, &QObject::destroyed, this, [this, state = LivePointer<WindowState>(state)] {
        if (!m_quickActionsLayer && state)
            state->setShowAIQuickActions(false);
    });
    m_window.setCentreOverlay(layer);
    panel->setFocus(Qt::PopupFocusReason);
    Q_EMIT quickActionsShownChanged();
}

// ---- sheets -------------------------------------------------------------------

void WindowSurfaces::syncKeyboardShortcuts()
{
    WindowState *state = m_window.state();
    if (!state->showKeyboardShortcuts()) {
        retire(m_shortcutsSheet);
        return;
    }
    if (m_shortcutsSheet || !m_keyboardShortcutsSheet)
        return;
    m_shortcutsSheet = m_keyboardShortcutsSheet();
    if (!m_shortcutsSheet)
        return;
    // The sheet's own dismissal (or a sheet replacing it) lowers the flag.
    connect(m_shortcutsSheet, &QObject::destroyed, this, [state = LivePointer<WindowState>(state)] {
        if (state)
            state->setShowKeyboardShortcuts(false);
    });
    m_window.showSheet(m_shortcutsSheet);
}

void WindowSurfaces::syncWelcome()
{
    WindowState *state = m_window.state();
    if (!state->showWelcome()) {
        retire(m_welcome);
        // A closed page forgets the What's New request, so the next request
        // opens it again (the flag would otherwise stay raised and a second
        // request change nothing).
        state->setShowWhatsNewSheet(false);
        return;
    }
    if (m_welcome || !m_welcomeSheet)
        return;
    m_welcome = m_welcomeSheet(state->showWhatsNewSheet(), [this] { completeOnboarding(); });
    if (!m_welcome)
        return;
    connect(m_welcome, &QObject::destroyed, this, [state = LivePointer<WindowState>(state)] {
        if (state)
            state->setShowWelcome(false);
    });
    m_window.showSheet(m_welcome);
}

void WindowSurfaces::whatsNewRequestChanged()
{
    if (m_window.state()->showWhatsNewSheet())
        m_window.state()->setShowWelcome(true);
}

void WindowSurfaces::completeOnboarding()
{
    m_window.sharedSettings()->store().setValue(SharedWindowSettings::hasCompletedOnboardingKey, true);
    m_window.state()->setShowWelcome(false);
    m_window.state()->setShowWhatsNewSheet(false);
}

// ---- first run ----------------------------------------------------------------

void WindowSurfaces::windowAppeared()
{
    const WelcomeDecision::Inputs inputs =
        WelcomeDecision::read(m_window.sharedSettings()->store(), m_window.sharedSettings()->hasCompletedOnboarding());
    const WelcomeDecision::Outcome outcome = WelcomeDecision::decide(inputs, WelcomeDecision::thisLaunch());
    if (outcome.showWelcome)
        m_window.state()->setShowWelcome(true);
    if (outcome.openAIPanel)
        QTimer::singleShot(WelcomeDecision::aiPanelDelayMs, this, [this] { m_window.sideColumn()->showAIPanel(); });
}
