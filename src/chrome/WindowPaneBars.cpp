/*
 * Ties three pane widgets, the editor bar, the split divider and the preview bar, to the state
 * objects of the window they sit in. Control runs in a loop: a press calls a closure that writes
 * to the window state, the settings or the view model, and change signals from those bring the
 * widget back to read the values again. The two bars hand their base class a whole new set of
 * inputs on a refresh instead of patching single fields. Attaching comes first, since it stores
 * the pointers, installs the closures and makes the connections that the rest relies on.
 */
#include "chrome/WindowPaneBars.h"

#include "editor/EditorSettings.h"
#include "editor/HighlightingTextView.h"
#include "editor/MarkdownEditorCoordinator.h"
#include "platform/UserDefaults.h"
#include "preview/DocumentViewModel.h"
#include "voice/VoiceRecorder.h"
#include "window/SharedWindowSettings.h"
#include "window/SideColumnController.h"
#include "window/WindowActions.h"
#include "window/WindowPaneLayout.h"
#include "window/WindowState.h"

// The bar starts with an empty set of actions, because there is no window to act on until
// attachToWindow installs the real ones.
WindowEditorPaneBar::WindowEditorPaneBar(QWidget *parent)
    : EditorToolbar(Actions{}, parent)
{
}

void WindowEditorPaneBar::attachToWindow(const WindowSlotContext &context)
{
    m_context = context;
    m_state = context.state;
    m_settings = context.settings;
    WindowState *state = context.state;
    // Needs m_context, set just above, because windowActions takes its pointers from there.
    setActions(windowActions());

    // The braced list deduces one type for its elements, so a signal with a different signature
    // can't be added here and needs its own connect.
    for (auto signal : {&WindowState::showOutlineSidebarChanged, &WindowState::showSearchBarChanged,
                        &WindowState::isEditorMaximizedChanged, &WindowState::isAIPanelVisibleChanged,
                        &WindowState::showSidebarChanged, &WindowState::sideColumnGivesWayChanged})
        connect(state, signal, this, &WindowEditorPaneBar::refresh);
    connect(context.settings, &SharedWindowSettings::editorChanged, this, &WindowEditorPaneBar::refresh);
    // The voice and presentation controls come with their parts.
    connect(state, &WindowState::onRecordVoiceChanged, this, [this] { setActions(windowActions()); });
    connect(state, &WindowState::onPresentationModeChanged, this, [this] { setActions(windowActions()); });
    connect(state, &WindowState::voiceRecorderChanged, this,
            [this, state] { setVoiceRecorder(state->voiceRecorder()); });
    // The coordinator can be replaced while the bar lives, so the text view is looked up again on
    // this signal. The calls that follow fetch the current values, as signals report later changes
    // only.
    connect(state, &WindowState::editorCoordinatorChanged, this, &WindowEditorPaneBar::followEditor);
    setVoiceRecorder(state->voiceRecorder());
    followEditor();
    // Not redundant after followEditor: with no editor yet, the null text view equals the initial
    // m_textView and followEditor returns before its own refresh.
    refresh();
}

// Builds the complete set anew on each call, so that optional actions appear or vanish with their
// handlers. The closures capture the state objects, not the bar, and leave the bar's shown values
// to refresh.
EditorToolbar::Actions WindowEditorPaneBar::windowActions()
{
    WindowState *state = m_context.state;
    SharedWindowSettings *settings = m_context.settings;
    UserDefaults *store = &settings->store();
    Actions actions;
    actions.setShowLineNumbers = [store](bool on) { store->setValue(EditorSettingKeys::showLineNumbers, on); };
    actions.setShowOutlineSidebar = [state](bool on) { state->setShowOutlineSidebar(on); };
    actions.setEditorTheme = [store](EditorTheme theme) {
        store->setValue(EditorSettingKeys::editorThemeRawValue, EditorThemes::rawValue(theme));
    };
    actions.setFontSize = [settings](double size) { settings->setEditorFontSize(size); };
    actions.setEditorFontFamily = [store](const QString &family) {
        store->setValue(EditorSettingKeys::editorFontFamily, family);
    };
    // The window's find command opens the bar with its field focused and
    // closes it leaving the focus alone.
    actions.toggleFind = [state] {
        // The commands are looked up at the press, so ones set after attaching are used too.
        // Without a toggleFind handler the search bar's flag is simply flipped.
        if (WindowActions *commands = state->windowActions(); commands && commands->toggleFind)
            commands->toggleFind();
        else
            state->setShowSearchBar(!state->showSearchBar());
    };
    actions.onInsertMarkdown = [state](MarkdownInsertItem item) {
        // With no editor at the time of the press, the insertion is dropped.
        if (MarkdownEditorCoordinator *coordinator = state->editorCoordinator())
            coordinator->insertMarkdown(item);
    };
    actions.onAIAction = [state] { state->setShowAIQuickActions(true); };
    actions.onToggleMaximize = [state] { state->setIsEditorMaximized(!state->isEditorMaximized()); };
    // Without a side column both toggles stay unset in the returned actions.
    if (SideColumnController *sideColumn = m_context.sideColumn) {
        actions.onToggleVault = [sideColumn] { sideColumn->togglePaneBarTab(SideColumnController::filesTab); };
        actions.onToggleAI = [sideColumn] { sideColumn->togglePaneBarTab(SideColumnController::aiTab); };
    }
    // Tested twice on purpose: here to decide whether the action exists at all, and inside the
    // closure because the handler is fetched again at the press and may be gone by then. The
    // presentation action below works the same way.
    if (state->onRecordVoice())
        actions.onRecordVoice = [state](VoiceRecordingMode mode) {
            if (state->onRecordVoice())
                state->onRecordVoice()(mode);
        };
    if (state->onPresentationMode())
        actions.onPresentationMode = [state](PlayMode mode) {
            if (state->onPresentationMode())
                state->onPresentationMode()(mode);
        };
    return actions;
}

void WindowEditorPaneBar::followEditor()
{
    if (!m_state)
        return;
    MarkdownEditorCoordinator *coordinator = m_state->editorCoordinator();
    HighlightingTextView *textView = coordinator ? coordinator->textView() : nullptr;
    // The same view again keeps its existing connection; going on would only rebuild it.
    if (textView == m_textView)
        return;
    // Otherwise the former editor could go on overwriting m_hasSelection after the bar has moved
    // to another one.
    if (m_textView)
        disconnect(m_textView, nullptr, this, nullptr);
    m_textView = textView;
    // Read directly once, because copyAvailable reports changes and would not tell of a selection
    // made before the connection.
    m_hasSelection = textView && textView->textCursor().hasSelection();
    if (textView)
        // Told exactly when the selection becomes empty or not.
        connect(textView, &QPlainTextEdit::copyAvailable, this, [this](bool available) {
            m_hasSelection = available;
            refresh();
        });
    refresh();
}

void WindowEditorPaneBar::refresh()
{
    const WindowState *state = m_state;
    // Once either object is gone the bar keeps its last inputs.
    if (!state || !m_settings)
        return;
    const EditorSettings &editor = m_settings->editor();
    Inputs inputs;
    inputs.showLineNumbers = editor.showLineNumbers;
    inputs.showOutlineSidebar = state->showOutlineSidebar();
    inputs.editorTheme = editor.editorTheme;
    inputs.fontSize = editor.fontSize;
    inputs.showSearchBar = state->showSearchBar();
    inputs.editorFontFamily = editor.fontFamily;
    inputs.hasSelection = m_hasSelection;
    inputs.isMaximized = state->isEditorMaximized();
    // A column that gave way to the editor can be asked for from here.
    inputs.isSidebarVisible = state->isSideColumnShowing();
    setInputs(inputs);
}

WindowSplitDivider::WindowSplitDivider(QWidget *parent)
    : DraggableDivider({}, {}, parent)
{
}

void WindowSplitDivider::attachToWindow(const WindowSlotContext &context)
{
    m_context = context;
    WindowState *state = context.state;
    // The ratio is read from the window state when asked for, so the state stays its one owner.
    setSplitRatioBinding([state] { return state->splitRatio(); }, [state](double ratio) { state->setSplitRatio(ratio); });
    // The shared width changes with the row and with every column beside the
    // panes; a drag in progress picks it up at its next move.
    for (auto signal : {&WindowState::contentRowWidthChanged, &WindowState::showOutlineSidebarChanged,
                        &WindowState::showSidebarChanged, &WindowState::isAIPanelVisibleChanged,
                        &WindowState::sidebarWidthChanged, &WindowState::sidebarLiveDragWidthChanged})
        connect(state, signal, this, &WindowSplitDivider::refreshWidth);
    refreshWidth();
}

void WindowSplitDivider::refreshWidth()
{
    // Uses the pointers stored by attachToWindow. Whatever window state the layout's split width
    // comes to depend on needs its signal in the list there, or the divider keeps an outdated
    // width.
    const WindowState *state = m_context.state;
    setTotalWidth(windowPaneLayout(*state, *m_context.settings, state->contentRowWidth()).splitAreaWidth());
}

WindowPreviewPaneBar::WindowPreviewPaneBar(QWidget *parent)
    : PreviewToolbar(Actions{}, parent)
{
}

void WindowPreviewPaneBar::attachToWindow(const WindowSlotContext &context)
{
    m_context = context;
    m_state = context.state;
    m_settings = context.settings;
    m_model = context.viewModel;
    WindowState *state = context.state;
    DocumentViewModel *model = context.viewModel;
    UserDefaults *store = &context.settings->store();

    Actions actions;
    actions.setShowPDFPreview = [state](bool on) { state->setShowPDFPreview(on); };
    actions.setPreviewZoomLevel = [state](double zoom) { state->setPreviewZoomLevel(zoom); };
    actions.clearPreviewPDFData = [state] { state->setPreviewPDFData({}); };
    actions.setExportSettings = [model](const ExportSettings &settings) { model->setExportSettings(settings); };
    actions.setUseGridLayout = [store](bool on) { store->setValue(SharedWindowSettings::pdfPreviewGridLayoutKey, on); };
    actions.overrideDocumentType = [model](DocumentType type) { model->overrideDocumentType(type); };
    // Clears the flag alone; detecting the type is the separate action below.
    actions.clearDocumentTypeOverride = [model] { model->setDocumentTypeOverridden(false); };
    actions.detectDocumentType = [model] { model->detectDocumentType(); };
    actions.writePDF = [model] { model->writePDF(); };
    actions.writeDOCX = [model] { model->writeDOCX(); };
    actions.writeHTML = [model] { model->writeHTML(); };
    actions.requestPDFPreview = [model] { model->requestPDFPreview(); };
    actions.openInBrowser = [model] { model->openInBrowser(); };
    // A counter rather than a flag: two reloads in a row take it from 4 to 5 to 6, so each press
    // yields a new value.
    actions.onReloadPreview = [state] { state->setPreviewReloadTrigger(state->previewReloadTrigger() + 1); };
    actions.onToggleMaximize = [state] { state->setIsPreviewMaximized(!state->isPreviewMaximized()); };
    // Set once for the bar's lifetime, as no action here depends on an optional handler.
    setActions(std::move(actions));

    for (auto signal : {&DocumentViewModel::documentTypeChanged, &DocumentViewModel::documentTypeOverriddenChanged,
                        &DocumentViewModel::suggestedDocumentTypeChanged, &DocumentViewModel::exportSettingsChanged})
        connect(model, signal, this, &WindowPreviewPaneBar::refresh);
    for (auto signal : {&WindowState::showPDFPreviewChanged, &WindowState::previewZoomLevelChanged,
                        &WindowState::isGeneratingPreviewPDFChanged, &WindowState::isPreviewMaximizedChanged})
        connect(state, signal, this, &WindowPreviewPaneBar::refresh);
    connect(context.settings, &SharedWindowSettings::pdfPreviewGridLayoutChanged, this, &WindowPreviewPaneBar::refresh);
    refresh();
}

void WindowPreviewPaneBar::refresh()
{
    // The inputs mix values from all three objects, so losing any one of them stops the update.
    if (!m_state || !m_settings || !m_model)
        return;
    Inputs inputs;
    inputs.documentType = m_model->documentType();
    inputs.documentTypeOverridden = m_model->documentTypeOverridden();
    inputs.suggestedDocumentType = m_model->suggestedDocumentType();
    inputs.exportSettings = m_model->exportSettings();
    inputs.showPDFPreview = m_state->showPDFPreview();
    inputs.previewZoomLevel = m_state->previewZoomLevel();
    inputs.isGeneratingPreviewPDF = m_state->isGeneratingPreviewPDF();
    inputs.isMaximized = m_state->isPreviewMaximized();
    inputs.useGridLayout = m_settings->pdfPreviewGridLayout();
    setInputs(inputs);
}
