/*
 * Holds one window's state and tells its watchers when it changes. A typical setter returns early
 * on an equal value, stores the new one and only then emits, so a slot that reads the state back
 * sees the new value, and a slot that sets the same value again ends there instead of looping.
 * Eight of the fields go in and out as a WindowSettings through applySettings and settings; the
 * rest are transient. Coordinators, the command bundle and the recorder are held by guarded
 * pointers and are not owned.
 */
#include "window/WindowState.h"

#include "editor/MarkdownEditorCoordinator.h"
#include "preview/PreviewPaneCoordinator.h"
#include "voice/VoiceRecorder.h"
#include "window/WindowActions.h"

// Goes through the setters, so a setting equal to its member default is skipped. The signals sent
// for the others reach no slot, as nothing can be connected yet; a watcher must read the starting
// values itself.
WindowState::WindowState(const WindowSettings &settings, QObject *parent)
    : QObject(parent)
{
    applySettings(settings);
}

void WindowState::setViewMode(ViewMode mode)
{
    // On a changed mode this already ends a maximised pane and the two calls below find nothing to
    // do. On the same mode it returns early, and only those calls end it: with "split" stored and
    // the editor maximised, choosing split sends just isEditorMaximizedChanged.
    setViewModeRawValue(toRaw(mode));
    // The mode chosen shows also when it is the one a maximised pane stands
    // in for: the user asked for its panes, not for the pane alone.
    setIsEditorMaximized(false);
    setIsPreviewMaximized(false);
}

WindowSettings WindowState::settings() const
{
    WindowSettings settings;
    // The stored text is copied as it stands, not through viewMode(), so text that reads as split
    // for want of a known mode is still saved unchanged.
    settings.viewModeRawValue = m_viewModeRawValue;
    settings.showPDFPreview = m_showPDFPreview;
    settings.showOutlineSidebar = m_showOutlineSidebar;
    settings.previewZoomLevel = m_previewZoomLevel;
    settings.splitRatio = m_splitRatio;
    // The settled width; a drag in progress lives in m_sidebarLiveDragWidth and is left out.
    settings.sidebarWidth = m_sidebarWidth;
    settings.activeSidebarTabRaw = m_activeSidebarTabRaw;
    settings.showSidebar = m_showSidebar;
    return settings;
}

// Signals go out one setting at a time, so a slot run midway sees new values beside old ones. The
// sidebar's width and tab come before its visibility, so both are in place when showSidebarChanged
// is sent.
void WindowState::applySettings(const WindowSettings &settings)
{
    setViewModeRawValue(settings.viewModeRawValue);
    setShowPDFPreview(settings.showPDFPreview);
    setShowOutlineSidebar(settings.showOutlineSidebar);
    setPreviewZoomLevel(settings.previewZoomLevel);
    setSplitRatio(settings.splitRatio);
    setSidebarWidth(settings.sidebarWidth);
    setActiveSidebarTabRaw(settings.activeSidebarTabRaw);
    setShowSidebar(settings.showSidebar);
}

void WindowState::setSidebarLiveDragWidth(std::optional<double> width)
{
    // None and 0.0 count as different, so ending a drag by passing none is signalled whatever the
    // last width was.
    if (m_sidebarLiveDragWidth == width)
        return;
    m_sidebarLiveDragWidth = width;
    Q_EMIT sidebarLiveDragWidthChanged();
}

MarkdownEditorCoordinator *WindowState::editorCoordinator() const
{
    // The field is a QPointer to QObject, which lets the header do with a forward declaration; the
    // cast needs the full class included above. It holds because the setter, the field's one
    // writer, takes only this type.
    return static_cast<MarkdownEditorCoordinator *>(m_editorCoordinator.data());
}

void WindowState::setEditorCoordinator(MarkdownEditorCoordinator *coordinator)
{
    // The guarded pointer turns null by itself when its object is destroyed, without a signal, and
    // passing null after that compares equal. To have watchers told, clear it while the object
    // still lives. The same goes for the three other pointers below.
    if (m_editorCoordinator == coordinator)
        return;
    m_editorCoordinator = coordinator;
    Q_EMIT editorCoordinatorChanged();
}

PreviewPaneCoordinator *WindowState::previewCoordinator() const
{
    return static_cast<PreviewPaneCoordinator *>(m_previewCoordinator.data());
}

void WindowState::setPreviewCoordinator(PreviewPaneCoordinator *coordinator)
{
    if (m_previewCoordinator == coordinator)
        return;
    m_previewCoordinator = coordinator;
    Q_EMIT previewCoordinatorChanged();
}

WindowActions *WindowState::windowActions() const
{
    return static_cast<WindowActions *>(m_windowActions.data());
}

void WindowState::setWindowActions(WindowActions *actions)
{
    if (m_windowActions == actions)
        return;
    m_windowActions = actions;
    Q_EMIT windowActionsChanged();
}

VoiceRecorder *WindowState::voiceRecorder() const
{
    return static_cast<VoiceRecorder *>(m_voiceRecorder.data());
}

void WindowState::setVoiceRecorder(VoiceRecorder *recorder)
{
    if (m_voiceRecorder == recorder)
        return;
    m_voiceRecorder = recorder;
    Q_EMIT voiceRecorderChanged();
}

// Function objects can't be compared, so this setter and the next signal on each call, even for
// the same action. An empty function withdraws the action.
void WindowState::setOnRecordVoice(RecordVoiceAction action)
{
    m_onRecordVoice = std::move(action);
    Q_EMIT onRecordVoiceChanged();
}

void WindowState::setOnPresentationMode(PresentationAction action)
{
    m_onPresentationMode = std::move(action);
    Q_EMIT onPresentationModeChanged();
}

void WindowState::setVaultNotification(const std::optional<QString> &message)
{
    // None and an empty text are different values here, so going from one to the other is
    // signalled.
    if (m_vaultNotification == message)
        return;
    m_vaultNotification = message;
    Q_EMIT vaultNotificationChanged();
}

void WindowState::setEmbeddingsProgressText(const std::optional<QString> &text)
{
    if (m_embeddingsProgressText == text)
        return;
    m_embeddingsProgressText = text;
    Q_EMIT embeddingsProgressTextChanged();
}

void WindowState::setViewModeRawValue(const QString &value)
{
    if (m_viewModeRawValue == value)
        return;
    // Stored before the flags drop, so slots on the maximised signals already read the new mode;
    // the mode's own signal comes last, when both flags are down.
    m_viewModeRawValue = value;
    // A maximised pane would otherwise stay maximised in a mode that does not
    // show it, leaving the row empty.
    setIsEditorMaximized(false);
    setIsPreviewMaximized(false);
    Q_EMIT viewModeRawValueChanged();
}

void WindowState::setShowPDFPreview(bool value)
{
    if (m_showPDFPreview == value)
        return;
    m_showPDFPreview = value;
    Q_EMIT showPDFPreviewChanged();
}

void WindowState::setShowOutlineSidebar(bool value)
{
    if (m_showOutlineSidebar == value)
        return;
    m_showOutlineSidebar = value;
    Q_EMIT showOutlineSidebarChanged();
}

void WindowState::setPreviewZoomLevel(double value)
{
    // Compared exactly and stored as given; keeping the factor in range is up to the caller.
    if (m_previewZoomLevel == value)
        return;
    m_previewZoomLevel = value;
    Q_EMIT previewZoomLevelChanged();
}

void WindowState::setSplitRatio(double value)
{
    if (m_splitRatio == value)
        return;
    m_splitRatio = value;
    Q_EMIT splitRatioChanged();
}

void WindowState::setSidebarWidth(double value)
{
    if (m_sidebarWidth == value)
        return;
    m_sidebarWidth = value;
    Q_EMIT sidebarWidthChanged();
}

void WindowState::setActiveSidebarTabRaw(const QString &value)
{
    if (m_activeSidebarTabRaw == value)
        return;
    m_activeSidebarTabRaw = value;
    Q_EMIT activeSidebarTabRawChanged();
}

// isSideColumnVisible and isSideColumnShowing are computed and have no signal of their own.
// Whoever follows them must listen here, to isAIPanelVisibleChanged and, for the second, to
// sideColumnGivesWayChanged.
void WindowState::setShowSidebar(bool value)
{
    if (m_showSidebar == value)
        return;
    m_showSidebar = value;
    Q_EMIT showSidebarChanged();
}

// Leaves the editor's flag alone: raising one does not lower the other, so a caller switching
// panes sets both.
void WindowState::setIsPreviewMaximized(bool value)
{
    if (m_isPreviewMaximized == value)
        return;
    m_isPreviewMaximized = value;
    Q_EMIT isPreviewMaximizedChanged();
}

void WindowState::setIsEditorMaximized(bool value)
{
    if (m_isEditorMaximized == value)
        return;
    m_isEditorMaximized = value;
    Q_EMIT isEditorMaximizedChanged();
}

void WindowState::setIsFocusMode(bool value)
{
    if (m_isFocusMode == value)
        return;
    m_isFocusMode = value;
    Q_EMIT isFocusModeChanged();
}

void WindowState::setShowFocusModeControls(bool value)
{
    if (m_showFocusModeControls == value)
        return;
    m_showFocusModeControls = value;
    Q_EMIT showFocusModeControlsChanged();
}

void WindowState::setHasUnsavedChanges(bool value)
{
    if (m_hasUnsavedChanges == value)
        return;
    m_hasUnsavedChanges = value;
    Q_EMIT hasUnsavedChangesChanged();
}

void WindowState::setIsDragTargeted(bool value)
{
    if (m_isDragTargeted == value)
        return;
    m_isDragTargeted = value;
    Q_EMIT isDragTargetedChanged();
}

void WindowState::setIsGeneratingPreviewPDF(bool value)
{
    if (m_isGeneratingPreviewPDF == value)
        return;
    m_isGeneratingPreviewPDF = value;
    Q_EMIT isGeneratingPreviewPDFChanged();
}

void WindowState::setShowPresentationMode(bool value)
{
    if (m_showPresentationMode == value)
        return;
    m_showPresentationMode = value;
    Q_EMIT showPresentationModeChanged();
}

void WindowState::setShowKeyboardShortcuts(bool value)
{
    if (m_showKeyboardShortcuts == value)
        return;
    m_showKeyboardShortcuts = value;
    Q_EMIT showKeyboardShortcutsChanged();
}

void WindowState::setShowSlashCommandPalette(bool value)
{
    if (m_showSlashCommandPalette == value)
        return;
    m_showSlashCommandPalette = value;
    Q_EMIT showSlashCommandPaletteChanged();
}

void WindowState::setShowAIQuickActions(bool value)
{
    if (m_showAIQuickActions == value)
        return;
    m_showAIQuickActions = value;
    // WindowSurfaces may lower the flag again from inside this signal, when the centre overlay is
    // taken, so it can read false right after being set to true.
    Q_EMIT showAIQuickActionsChanged();
}

void WindowState::setShowAIUndoPill(bool value)
{
    if (m_showAIUndoPill == value)
        return;
    m_showAIUndoPill = value;
    Q_EMIT showAIUndoPillChanged();
}

void WindowState::setShowQuickSwitcher(bool value)
{
    if (m_showQuickSwitcher == value)
        return;
    m_showQuickSwitcher = value;
    Q_EMIT showQuickSwitcherChanged();
}

void WindowState::setShowWelcome(bool value)
{
    if (m_showWelcome == value)
        return;
    m_showWelcome = value;
    Q_EMIT showWelcomeChanged();
}

void WindowState::setShowWhatsNewSheet(bool value)
{
    if (m_showWhatsNewSheet == value)
        return;
    m_showWhatsNewSheet = value;
    // Raising this makes WindowSurfaces raise showWelcome, and the sheet is built with the value
    // read back here, which is why it must be stored before the signal.
    Q_EMIT showWhatsNewSheetChanged();
}

void WindowState::setShowSearchBar(bool value)
{
    if (m_showSearchBar == value)
        return;
    m_showSearchBar = value;
    Q_EMIT showSearchBarChanged();
}

void WindowState::setShowReplaceMode(bool value)
{
    if (m_showReplaceMode == value)
        return;
    m_showReplaceMode = value;
    Q_EMIT showReplaceModeChanged();
}

void WindowState::setPreviewReloadTrigger(int value)
{
    // Only a different number counts as a request: going from 0 to 1 signals, setting 1 again does
    // not.
    if (m_previewReloadTrigger == value)
        return;
    m_previewReloadTrigger = value;
    Q_EMIT previewReloadTriggerChanged();
}

void WindowState::setIsAIPanelVisible(bool value)
{
    if (m_isAIPanelVisible == value)
        return;
    m_isAIPanelVisible = value;
    Q_EMIT isAIPanelVisibleChanged();
}

void WindowState::setIsAIStreamingIntoEditor(bool value)
{
    if (m_isAIStreamingIntoEditor == value)
        return;
    m_isAIStreamingIntoEditor = value;
    Q_EMIT isAIStreamingIntoEditorChanged();
}

void WindowState::setContentRowWidth(double value)
{
    if (m_contentRowWidth == value)
        return;
    m_contentRowWidth = value;
    Q_EMIT contentRowWidthChanged();
}

void WindowState::setSideColumnGivesWay(bool value)
{
    if (m_sideColumnGivesWay == value)
        return;
    m_sideColumnGivesWay = value;
    Q_EMIT sideColumnGivesWayChanged();
}

void WindowState::setPreviewPDFData(const QByteArray &value)
{
    // The first test spares comparing the bytes when both arrays share one buffer; separate
    // buffers with equal content are still caught by the second.
    if (m_previewPDFData.isSharedWith(value) || m_previewPDFData == value)
        return;
    m_previewPDFData = value;
    Q_EMIT previewPDFDataChanged();
}

void WindowState::setHasSelection(bool value)
{
    // Growing a selection from 3 to 10 characters stays silent; only a change between none and
    // some is signalled.
    if (m_hasSelection == value)
        return;
    m_hasSelection = value;
    Q_EMIT hasSelectionChanged();
}
