/*
 * Connects the toolbar, status bar, undo pill and focus overlay to one window's state, document
 * model and settings. Each piece is built without a window and gets it through attachToWindow(),
 * which connects the change signals and then reads the current values once. User actions go the
 * other way, as calls on the state, the model, the settings store or the window's actions. The
 * pieces show a result only when the matching change signal arrives.
 */
#include "chrome/WindowChrome.h"

#include "chrome/FocusControlsReveal.h"
#include "chrome/ToolbarView.h"
#include "editor/EditorSettings.h"
#include "editor/MarkdownEditorCoordinator.h"
#include "platform/UserDefaults.h"
#include "preview/DocumentViewModel.h"
#include "window/SharedWindowSettings.h"
#include "window/SideColumnController.h"
#include "window/WindowActions.h"
#include "window/WindowState.h"

#include <QVBoxLayout>

namespace {
// refresh() compares this with the state's raw tab name, so it must match the string kept there
// exactly.
const QString FilesTab = QStringLiteral("files");
const QString AITab = QStringLiteral("ai");
} // namespace

WindowToolbar::WindowToolbar(QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

// State, view model and settings are used without a check and must be set in the context. The side
// column may be null, in which case its two buttons do nothing.
void WindowToolbar::attachToWindow(const WindowSlotContext &context)
{
    m_context = context;
    WindowState *state = context.state;
    DocumentViewModel *model = context.viewModel;
    UserDefaults &store = context.settings->store();

    ToolbarView::Actions actions;
    actions.setSelectedTheme = [model](const DocumentTheme &theme) { model->setSelectedTheme(theme); };
    actions.setViewMode = [state](ViewMode mode) { state->setViewMode(mode); };
    // The lambda refers to the store itself, not to the local name, so it stays valid after this
    // method returns, but the store must outlive the toolbar.
    actions.setScrollSyncEnabled = [&store](bool on) { store.setValue(EditorSettingKeys::scrollSyncEnabled, on); };
    actions.setUseLineBasedScrollSync = [&store](bool on) {
        store.setValue(EditorSettingKeys::useLineBasedScrollSync, on);
    };
    actions.setShowKeyboardShortcuts = [state](bool on) { state->setShowKeyboardShortcuts(on); };
    actions.onExport = [model] { model->requestPDFPreview(); };
    actions.onRequestFolderAccess = [model] { model->requestFolderAccess(); };
    actions.onToggleFocusMode = [state] {
        // The window's actions are looked up at each click, so they may be set or replaced after
        // the toolbar is attached.
        if (WindowActions *windowActions = state->windowActions(); windowActions && windowActions->toggleFocusMode)
            windowActions->toggleFocusMode();
    };
    actions.onToggleAIPanel = [this] { toggleSideColumn(AITab); };
    actions.onToggleVault = [this] { toggleSideColumn(FilesTab); };
    // The member is read when the button is pressed, so the owner may assign openSettings after
    // attaching. The same holds for newTab below.
    actions.openSettings = [this] {
        if (openSettings)
            openSettings();
    };
    actions.newTab = [this] {
        if (newTab)
            newTab();
    };

    // Attaching again replaces the toolbar. Deleting the old widget also takes it out of the
    // layout, so two never stand side by side.
    delete m_toolbar;
    m_toolbar = new ToolbarView(std::move(actions), store, this);
    layout()->addWidget(m_toolbar);

    // A braced list in a loop needs elements of one type, so a signal with other parameters than
    // these has to be connected on its own.
    for (auto signal : {&WindowState::viewModeRawValueChanged, &WindowState::showKeyboardShortcutsChanged,
                        &WindowState::isAIPanelVisibleChanged, &WindowState::showSidebarChanged,
                        &WindowState::activeSidebarTabRawChanged, &WindowState::sideColumnGivesWayChanged})
        connect(state, signal, this, &WindowToolbar::refresh);
    for (auto signal : {&DocumentViewModel::selectedThemeChanged, &DocumentViewModel::isExportingChanged,
                        &DocumentViewModel::exportProgressMessageChanged,
                        &DocumentViewModel::hasFolderAccessChanged, &DocumentViewModel::documentFileURLChanged,
                        &DocumentViewModel::showFolderAccessNotificationChanged})
        connect(model, signal, this, &WindowToolbar::refresh);
    // Scroll sync clicks only write to the store. Their new values are read from editor() in
    // refresh(), which this signal triggers.
    connect(context.settings, &SharedWindowSettings::editorChanged, this, &WindowToolbar::refresh);
    // Leaving focus mode builds the buttons again from the last inputs, and the refresh then
    // brings them up to date. While focus mode is on, the refresh only stores the inputs, as there
    // are no buttons to change.
    connect(state, &WindowState::isFocusModeChanged, this, [this, state] {
        m_toolbar->setFocusMode(state->isFocusMode());
        refresh();
    });
    m_toolbar->setFocusMode(state->isFocusMode());
    refresh();
}

// Collects a complete set of inputs each time, whichever signal called it, so no signal has to say
// what changed. A new input needs a line here and its change signal in attachToWindow().
void WindowToolbar::refresh()
{
    const WindowState *state = m_context.state;
    const DocumentViewModel *model = m_context.viewModel;
    const EditorSettings &editor = m_context.settings->editor();
    ToolbarView::Inputs inputs;
    inputs.selectedTheme = model->selectedTheme();
    inputs.viewMode = state->viewMode();
    inputs.scrollSyncEnabled = editor.scrollSyncEnabled;
    inputs.useLineBasedScrollSync = editor.useLineBasedScrollSync;
    inputs.showKeyboardShortcuts = state->showKeyboardShortcuts();
    inputs.isExporting = model->isExporting();
    inputs.exportProgressMessage = model->exportProgressMessage();
    inputs.hasFolderAccess = model->hasFolderAccess();
    // A document that was never saved has an empty URL, which keeps the folder-access button
    // hidden whatever the access flag says.
    inputs.hasFileURL = !model->documentFileURL().isEmpty();
    inputs.needsFolderAccessAlert = model->showFolderAccessNotification();
    // A column that gave way to the editor lights neither button.
    inputs.isAIPanelVisible = state->isAIPanelVisible() && !state->sideColumnGivesWay();
    // Any other tab in a visible side column is not the vault.
    inputs.isVaultOpen = state->isSideColumnShowing() && state->activeSidebarTabRaw() == FilesTab;
    m_toolbar->setInputs(inputs);
}

void WindowToolbar::toggleSideColumn(const QString &tab)
{
    // The window's own operations: a button pressed while the column shows
    // the other tab switches tabs, on its own tab it hides the column.
    if (SideColumnController *sideColumn = m_context.sideColumn) {
        // Every tab name other than AITab ends up at the vault, so a third tab would need its own
        // branch.
        if (tab == AITab)
            sideColumn->toggleAIPanel();
        else
            sideColumn->toggleVault();
    }
}

void WindowStatusBar::attachToWindow(const WindowSlotContext &context)
{
    DocumentViewModel *model = context.viewModel;
    const auto refreshFile = [this, model] { setFileURL(model->documentFileURL()); };
    const auto refreshStatistics = [this, model] { setStatistics(model->statistics()); };
    connect(model, &DocumentViewModel::documentFileURLChanged, this, refreshFile);
    connect(model, &DocumentViewModel::statisticsChanged, this, refreshStatistics);
    // The signals report later changes only. Without these two calls the bar would stay unfilled
    // until the first one.
    refreshFile();
    refreshStatistics();
}

// The lambdas are handed to the base class before m_context exists, so they may run only after
// construction, as a click does. They look up the coordinator each time, because the state can
// change to another one, and do nothing while there is none.
WindowAIUndoPill::WindowAIUndoPill(QWidget *parent)
    : AIUndoPill(
          [this] {
              if (MarkdownEditorCoordinator *coordinator = m_context.state ? m_context.state->editorCoordinator() : nullptr)
                  coordinator->undoAIInsertion();
          },
          [this] {
              if (MarkdownEditorCoordinator *coordinator = m_context.state ? m_context.state->editorCoordinator() : nullptr)
                  coordinator->clearAIHighlight(true);
          },
          parent)
{
}

void WindowAIUndoPill::attachToWindow(const WindowSlotContext &context)
{
    m_context = context;
    connect(context.state, &WindowState::editorCoordinatorChanged, this, &WindowAIUndoPill::followCoordinator);
    // A coordinator that was set before attaching sends no further signal, so it is picked up
    // here.
    followCoordinator();
}

// Runs at attach and at each change of coordinator, and may therefore meet the same one twice.
// Both steps below allow for that.
void WindowAIUndoPill::followCoordinator()
{
    // The pill names what went in: AI text, a voice note, a transcript or
    // dictation.
    MarkdownEditorCoordinator *coordinator = m_context.state->editorCoordinator();
    if (coordinator) {
        // UniqueConnection keeps a coordinator that comes back from being connected twice. It
        // works only with a member function, not with a lambda, which is why nameInsertion() is a
        // method.
        connect(coordinator, &MarkdownEditorCoordinator::aiInsertionKindChanged, this,
                &WindowAIUndoPill::nameInsertion, Qt::UniqueConnection);
        // Names an insertion that was made before this connection existed.
        nameInsertion();
    }
    // The pill shows while the editor reports highlighted AI text: undo, keep,
    // the highlight's timeout and an edit over it all end the report.
    if (!coordinator || coordinator->onAIHighlightChanged)
        return;
    // The callback is stored in the coordinator and could be called after the window's state is
    // gone. The guarded pointer turns null then, and capturing the state instead of the pill keeps
    // it independent of this widget.
    QPointer<WindowState> state = m_context.state;
    // A range means that text is highlighted and shows the pill; an empty optional hides it.
    coordinator->onAIHighlightChanged = [state](std::optional<TextRange> range) {
        if (state)
            state->setShowAIUndoPill(range.has_value());
    };
}

WindowFocusOverlay::WindowFocusOverlay(QWidget *parent)
    : FocusModeOverlay(
          [this] {
              WindowActions *actions = m_context.state ? m_context.state->windowActions() : nullptr;
              // The action is a toggle, so it is called only while focus mode is on. Otherwise a
              // late click would enter focus mode instead of leaving it.
              if (actions && actions->toggleFocusMode && m_context.state->isFocusMode())
                  actions->toggleFocusMode();
          },
          [this] {
              WindowActions *actions = m_context.state ? m_context.state->windowActions() : nullptr;
              if (actions && actions->togglePreview)
                  actions->togglePreview();
          },
          parent)
    , m_reveal(new FocusControlsReveal(this))
{
}

// Asks the state for its present coordinator, not the sender, so a signal from an earlier one
// cannot put the wrong name on the pill.
void WindowAIUndoPill::nameInsertion()
{
    if (MarkdownEditorCoordinator *coordinator = m_context.state ? m_context.state->editorCoordinator() : nullptr)
        setMessage(messageFor(coordinator->aiInsertionKind()));
}

void WindowFocusOverlay::attachToWindow(const WindowSlotContext &context)
{
    m_context = context;
    WindowState *state = context.state;
    // Split and preview-only both count as showing the preview; only editorOnly does not.
    const auto refreshPreview = [this, state] { setPreviewVisible(state->viewMode() != ViewMode::editorOnly); };
    connect(state, &WindowState::viewModeRawValueChanged, this, refreshPreview);
    refreshPreview();

    // The window's flag and the reveal timing follow each other: entering the
    // controls (or focus mode showing them) restarts the 2 s delay.
    connect(this, &FocusModeOverlay::pointerEntered, this, [this, state] {
        // Outside focus mode the pointer must not start the reveal timing, since there are no
        // controls to bring up.
        if (state->isFocusMode())
            m_reveal->pointerEntered();
    });
    // The overlay is not changed here directly. The reveal sets the state's flag, and the flag's
    // change signal calls followFlag, so other code that sets the flag takes the same path.
    connect(m_reveal, &FocusControlsReveal::showControlsChanged, state,
            [state](bool show) { state->setShowFocusModeControls(show); });
    // Shows what the flag says, and in focus mode a raised flag also counts as the pointer
    // entering. With the flag raised outside focus mode, the controls are set but no timing
    // starts.
    const auto followFlag = [this, state] {
        setShowControls(state->showFocusModeControls());
        if (state->isFocusMode() && state->showFocusModeControls())
            m_reveal->pointerEntered();
    };
    connect(state, &WindowState::showFocusModeControlsChanged, this, followFlag);
    connect(state, &WindowState::isFocusModeChanged, this, [this, state, followFlag] {
        // The reset comes before followFlag, so if it changes the flag, the overlay is given the
        // new value and not the old one.
        if (!state->isFocusMode())
            m_reveal->reset();
        followFlag();
    });
    // Takes over a window that is already in focus mode when the overlay is attached.
    followFlag();
}
