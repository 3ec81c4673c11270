#pragma once

#include "presentation/PlayMode.h"
#include "voice/VoiceRecordingMode.h"
#include "window/ViewMode.h"
#include "window/WindowSettings.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <QPointer>

#include <functional>
#include <optional>

class MarkdownEditorCoordinator;
class PreviewPaneCoordinator;
class VoiceRecorder;
class WindowActions;

// The observable state of one document window: its eight own settings and the
// transient flags of panes, bars, overlays and sheets. The window and the
// widgets in its slots read it and write it; every setter notifies only when
// the value changes. Nothing here is stored: the window saves settings() under
// its file when the shell asks.
class WindowState : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString viewModeRawValue READ viewModeRawValue WRITE setViewModeRawValue NOTIFY viewModeRawValueChanged)
    Q_PROPERTY(bool showPDFPreview READ showPDFPreview WRITE setShowPDFPreview NOTIFY showPDFPreviewChanged)
    Q_PROPERTY(bool showOutlineSidebar READ showOutlineSidebar WRITE setShowOutlineSidebar NOTIFY showOutlineSidebarChanged)
    Q_PROPERTY(double previewZoomLevel READ previewZoomLevel WRITE setPreviewZoomLevel NOTIFY previewZoomLevelChanged)
    Q_PROPERTY(double splitRatio READ splitRatio WRITE setSplitRatio NOTIFY splitRatioChanged)
    Q_PROPERTY(double sidebarWidth READ sidebarWidth WRITE setSidebarWidth NOTIFY sidebarWidthChanged)
    Q_PROPERTY(QString activeSidebarTabRaw READ activeSidebarTabRaw WRITE setActiveSidebarTabRaw NOTIFY activeSidebarTabRawChanged)
    Q_PROPERTY(bool showSidebar READ showSidebar WRITE setShowSidebar NOTIFY showSidebarChanged)
    Q_PROPERTY(bool isPreviewMaximized READ isPreviewMaximized WRITE setIsPreviewMaximized NOTIFY isPreviewMaximizedChanged)
    Q_PROPERTY(bool isEditorMaximized READ isEditorMaximized WRITE setIsEditorMaximized NOTIFY isEditorMaximizedChanged)
    Q_PROPERTY(bool isFocusMode READ isFocusMode WRITE setIsFocusMode NOTIFY isFocusModeChanged)
    Q_PROPERTY(bool showFocusModeControls READ showFocusModeControls WRITE setShowFocusModeControls NOTIFY showFocusModeControlsChanged)
    Q_PROPERTY(bool hasUnsavedChanges READ hasUnsavedChanges WRITE setHasUnsavedChanges NOTIFY hasUnsavedChangesChanged)
    Q_PROPERTY(bool isDragTargeted READ isDragTargeted WRITE setIsDragTargeted NOTIFY isDragTargetedChanged)
    Q_PROPERTY(bool isGeneratingPreviewPDF READ isGeneratingPreviewPDF WRITE setIsGeneratingPreviewPDF NOTIFY isGeneratingPreviewPDFChanged)
    Q_PROPERTY(bool showPresentationMode READ showPresentationMode WRITE setShowPresentationMode NOTIFY showPresentationModeChanged)
    Q_PROPERTY(bool showKeyboardShortcuts READ showKeyboardShortcuts WRITE setShowKeyboardShortcuts NOTIFY showKeyboardShortcutsChanged)
    Q_PROPERTY(bool showSlashCommandPalette READ showSlashCommandPalette WRITE setShowSlashCommandPalette NOTIFY showSlashCommandPaletteChanged)
    Q_PROPERTY(bool showAIQuickActions READ showAIQuickActions WRITE setShowAIQuickActions NOTIFY showAIQuickActionsChanged)
    Q_PROPERTY(bool showAIUndoPill READ showAIUndoPill WRITE setShowAIUndoPill NOTIFY showAIUndoPillChanged)
    Q_PROPERTY(bool showQuickSwitcher READ showQuickSwitcher WRITE setShowQuickSwitcher NOTIFY showQuickSwitcherChanged)
    Q_PROPERTY(bool showWelcome READ showWelcome WRITE setShowWelcome NOTIFY showWelcomeChanged)
    Q_PROPERTY(bool showWhatsNewSheet READ showWhatsNewSheet WRITE setShowWhatsNewSheet NOTIFY showWhatsNewSheetChanged)
    Q_PROPERTY(bool showSearchBar READ showSearchBar WRITE setShowSearchBar NOTIFY showSearchBarChanged)
    Q_PROPERTY(bool showReplaceMode READ showReplaceMode WRITE setShowReplaceMode NOTIFY showReplaceModeChanged)
    Q_PROPERTY(int previewReloadTrigger READ previewReloadTrigger WRITE setPreviewReloadTrigger NOTIFY previewReloadTriggerChanged)
    Q_PROPERTY(bool isAIPanelVisible READ isAIPanelVisible WRITE setIsAIPanelVisible NOTIFY isAIPanelVisibleChanged)
    Q_PROPERTY(bool isAIStreamingIntoEditor READ isAIStreamingIntoEditor WRITE setIsAIStreamingIntoEditor NOTIFY isAIStreamingIntoEditorChanged)
    Q_PROPERTY(double contentRowWidth READ contentRowWidth WRITE setContentRowWidth NOTIFY contentRowWidthChanged)
    Q_PROPERTY(bool sideColumnGivesWay READ sideColumnGivesWay WRITE setSideColumnGivesWay NOTIFY sideColumnGivesWayChanged)
    Q_PROPERTY(QByteArray previewPDFData READ previewPDFData WRITE setPreviewPDFData NOTIFY previewPDFDataChanged)
    Q_PROPERTY(bool hasSelection READ hasSelection WRITE setHasSelection NOTIFY hasSelectionChanged)

public:
    explicit WindowState(const WindowSettings &settings = {}, QObject *parent = nullptr);

    // The view mode the stored text means (unknown text: split). Setting it
    // stores the raw value and ends a maximised pane, also when the mode
    // stays the same.
    ViewMode viewMode() const { return ViewModes::fromStored(m_viewModeRawValue); }
    void setViewMode(ViewMode mode);

    WindowSettings settings() const;
    void applySettings(const WindowSettings &settings);

    // Width of the side column while its handle is dragged; none otherwise.
    std::optional<double> sidebarLiveDragWidth() const { return m_sidebarLiveDragWidth; }
    void setSidebarLiveDragWidth(std::optional<double> width);

    // The editor's coordinator once the editor reports it; null before and
    // after the editor goes. Slot widgets that act on the editor follow it.
    MarkdownEditorCoordinator *editorCoordinator() const;
    void setEditorCoordinator(MarkdownEditorCoordinator *coordinator);
    // The preview pane's coordinator once the pane reports it.
    PreviewPaneCoordinator *previewCoordinator() const;
    void setPreviewCoordinator(PreviewPaneCoordinator *coordinator);
    // The window's command bundle; null until the window first appears.
    WindowActions *windowActions() const;
    void setWindowActions(WindowActions *actions);
    // The window's voice recorder, handed in by the part that records; the
    // pane bar and the recording indicator follow it. Null until then.
    VoiceRecorder *voiceRecorder() const;
    void setVoiceRecorder(VoiceRecorder *recorder);
    // The window's voice action (start a recording in a mode, or stop the
    // running one) and its presentation launch, set by the parts that run
    // them; the editor pane bar offers their controls only while they are set.
    using RecordVoiceAction = std::function<void(VoiceRecordingMode)>;
    using PresentationAction = std::function<void(PlayMode)>;
    const RecordVoiceAction &onRecordVoice() const { return m_onRecordVoice; }
    void setOnRecordVoice(RecordVoiceAction action);
    const PresentationAction &onPresentationMode() const { return m_onPresentationMode; }
    void setOnPresentationMode(PresentationAction action);

    // The side column is shown while the AI panel or the vault sidebar is.
    bool isSideColumnVisible() const { return m_isAIPanelVisible || m_showSidebar; }

    // Message of the vault banner at the top; none while hidden.
    std::optional<QString> vaultNotification() const { return m_vaultNotification; }
    void setVaultNotification(const std::optional<QString> &message);
    // Progress of the vault's semantic index ("Downloading the embedding
    // model…", file counts while it is built); none while idle.
    std::optional<QString> embeddingsProgressText() const { return m_embeddingsProgressText; }
    void setEmbeddingsProgressText(const std::optional<QString> &text);

    // Raw view mode; read through viewMode().
    QString viewModeRawValue() const { return m_viewModeRawValue; }
    void setViewModeRawValue(const QString &value);
    // The preview column shows PDF pages.
    bool showPDFPreview() const { return m_showPDFPreview; }
    void setShowPDFPreview(bool value);
    // Outline column shown.
    bool showOutlineSidebar() const { return m_showOutlineSidebar; }
    void setShowOutlineSidebar(bool value);
    // Preview zoom factor.
    double previewZoomLevel() const { return m_previewZoomLevel; }
    void setPreviewZoomLevel(double value);
    // Editor share of the split; the divider writes it.
    double splitRatio() const { return m_splitRatio; }
    void setSplitRatio(double value);
    // Side column width.
    double sidebarWidth() const { return m_sidebarWidth; }
    void setSidebarWidth(double value);
    // Side-column tab, "files" or "ai".
    QString activeSidebarTabRaw() const { return m_activeSidebarTabRaw; }
    void setActiveSidebarTabRaw(const QString &value);
    // Vault sidebar shown in the side column.
    bool showSidebar() const { return m_showSidebar; }
    void setShowSidebar(bool value);
    // The preview fills the row.
    bool isPreviewMaximized() const { return m_isPreviewMaximized; }
    void setIsPreviewMaximized(bool value);
    // The editor fills the row.
    bool isEditorMaximized() const { return m_isEditorMaximized; }
    void setIsEditorMaximized(bool value);
    // Focus mode on.
    bool isFocusMode() const { return m_isFocusMode; }
    void setIsFocusMode(bool value);
    // Focus-mode title and controls revealed.
    bool showFocusModeControls() const { return m_showFocusModeControls; }
    void setShowFocusModeControls(bool value);
    // The document has unsaved edits.
    bool hasUnsavedChanges() const { return m_hasUnsavedChanges; }
    void setHasUnsavedChanges(bool value);
    // A file drag hovers over the window.
    bool isDragTargeted() const { return m_isDragTargeted; }
    void setIsDragTargeted(bool value);
    // A preview PDF is being made.
    bool isGeneratingPreviewPDF() const { return m_isGeneratingPreviewPDF; }
    void setIsGeneratingPreviewPDF(bool value);
    // Presentation overlay shown.
    bool showPresentationMode() const { return m_showPresentationMode; }
    void setShowPresentationMode(bool value);
    // Keyboard-shortcuts sheet shown.
    bool showKeyboardShortcuts() const { return m_showKeyboardShortcuts; }
    void setShowKeyboardShortcuts(bool value);
    // Slash-command palette shown.
    bool showSlashCommandPalette() const { return m_showSlashCommandPalette; }
    void setShowSlashCommandPalette(bool value);
    // AI quick-actions popover shown.
    bool showAIQuickActions() const { return m_showAIQuickActions; }
    void setShowAIQuickActions(bool value);
    // Undo pill after an AI insertion shown.
    bool showAIUndoPill() const { return m_showAIUndoPill; }
    void setShowAIUndoPill(bool value);
    // Quick switcher shown.
    bool showQuickSwitcher() const { return m_showQuickSwitcher; }
    void setShowQuickSwitcher(bool value);
    // Welcome sheet shown.
    bool showWelcome() const { return m_showWelcome; }
    void setShowWelcome(bool value);
    // What's-new page requested.
    bool showWhatsNewSheet() const { return m_showWhatsNewSheet; }
    void setShowWhatsNewSheet(bool value);
    // Find bar shown.
    bool showSearchBar() const { return m_showSearchBar; }
    void setShowSearchBar(bool value);
    // Replace row shown.
    bool showReplaceMode() const { return m_showReplaceMode; }
    void setShowReplaceMode(bool value);
    // Identity of the preview pane; a new value rebuilds it.
    int previewReloadTrigger() const { return m_previewReloadTrigger; }
    void setPreviewReloadTrigger(int value);
    // Mirrors the chat model's panel visibility (side column shown).
    bool isAIPanelVisible() const { return m_isAIPanelVisible; }
    void setIsAIPanelVisible(bool value);
    // The chat model is loading an answer that streams into the editor (it is
    // loading and its streamIntoEditor setting is on); the streaming bar shows.
    bool isAIStreamingIntoEditor() const { return m_isAIStreamingIntoEditor; }
    void setIsAIStreamingIntoEditor(bool value);
    // Width of the content row (W); the split divider reads it.
    double contentRowWidth() const { return m_contentRowWidth; }
    void setContentRowWidth(double value);
    // The side column is open (isSideColumnVisible) but the row, too narrow
    // for it beside the editor, does not show it; the row keeps it current.
    // Its buttons then show nothing lit, and a press shows it.
    bool sideColumnGivesWay() const { return m_sideColumnGivesWay; }
    void setSideColumnGivesWay(bool value);
    // The side column is open and shows.
    bool isSideColumnShowing() const { return isSideColumnVisible() && !m_sideColumnGivesWay; }
    // The PDF the in-window preview shows; empty while there is none. The
    // preview pane shows it only while showPDFPreview is on and the document
    // is not HTML.
    const QByteArray &previewPDFData() const { return m_previewPDFData; }
    void setPreviewPDFData(const QByteArray &value);
    // The editor has a non-empty selection (false until its coordinator is
    // there); the editor pane keeps it current for the pane bar.
    bool hasSelection() const { return m_hasSelection; }
    void setHasSelection(bool value);

Q_SIGNALS:
    void viewModeRawValueChanged();
    void showPDFPreviewChanged();
    void showOutlineSidebarChanged();
    void previewZoomLevelChanged();
    void splitRatioChanged();
    void sidebarWidthChanged();
    void activeSidebarTabRawChanged();
    void showSidebarChanged();
    void isPreviewMaximizedChanged();
    void isEditorMaximizedChanged();
    void isFocusModeChanged();
    void showFocusModeControlsChanged();
    void hasUnsavedChangesChanged();
    void isDragTargetedChanged();
    void isGeneratingPreviewPDFChanged();
    void showPresentationModeChanged();
    void showKeyboardShortcutsChanged();
    void showSlashCommandPaletteChanged();
    void showAIQuickActionsChanged();
    void showAIUndoPillChanged();
    void showQuickSwitcherChanged();
    void showWelcomeChanged();
    void showWhatsNewSheetChanged();
    void showSearchBarChanged();
    void showReplaceModeChanged();
    void previewReloadTriggerChanged();
    void sidebarLiveDragWidthChanged();
    void contentRowWidthChanged();
    void sideColumnGivesWayChanged();
    void previewPDFDataChanged();
    void hasSelectionChanged();
    void isAIPanelVisibleChanged();
    void isAIStreamingIntoEditorChanged();
    void editorCoordinatorChanged();
    void previewCoordinatorChanged();
    void windowActionsChanged();
    void voiceRecorderChanged();
    void onRecordVoiceChanged();
    void onPresentationModeChanged();
    void vaultNotificationChanged();
    void embeddingsProgressTextChanged();

private:
    QString m_viewModeRawValue = QStringLiteral("split");
    bool m_showPDFPreview = false;
    bool m_showOutlineSidebar = false;
    double m_previewZoomLevel = 1.0;
    double m_splitRatio = 0.5;
    double m_sidebarWidth = 340;
    QString m_activeSidebarTabRaw = QStringLiteral("ai");
    bool m_showSidebar = false;
    bool m_isPreviewMaximized = false;
    bool m_isEditorMaximized = false;
    bool m_isFocusMode = false;
    bool m_showFocusModeControls = true;
    bool m_hasUnsavedChanges = false;
    bool m_isDragTargeted = false;
    bool m_isGeneratingPreviewPDF = false;
    bool m_showPresentationMode = false;
    bool m_showKeyboardShortcuts = false;
    bool m_showSlashCommandPalette = false;
    bool m_showAIQuickActions = false;
    bool m_showAIUndoPill = false;
    bool m_showQuickSwitcher = false;
    bool m_showWelcome = false;
    bool m_showWhatsNewSheet = false;
    bool m_showSearchBar = false;
    bool m_showReplaceMode = false;
    int m_previewReloadTrigger = 0;
    bool m_isAIPanelVisible = false;
    bool m_isAIStreamingIntoEditor = false;
    double m_contentRowWidth = 0;
    bool m_sideColumnGivesWay = false;
    QByteArray m_previewPDFData;
    bool m_hasSelection = false;
    std::optional<double> m_sidebarLiveDragWidth;
    QPointer<QObject> m_editorCoordinator;
    QPointer<QObject> m_previewCoordinator;
    QPointer<QObject> m_windowActions;
    QPointer<QObject> m_voiceRecorder;
    RecordVoiceAction m_onRecordVoice;
    PresentationAction m_onPresentationMode;
    std::optional<QString> m_vaultNotification;
    std::optional<QString> m_embeddingsProgressText;
};
