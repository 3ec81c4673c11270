#pragma once

#include "window/WindowSettings.h"
#include "window/WindowSlot.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class AIChatViewModel;
class ChatLinkOpener;
class ContentRow;
class EditorKeyboardReturn;
class EditorPane;
class FocusModeController;
class FocusModeTitle;
class PresentationLauncher;
class MainWindowModifiers;
class PreviewPane;
class DocumentAutoSave;
class DocumentFile;
struct AutoSaveResult;
struct RecoveryCopyPlace;
class DocumentViewModel;
class FindReplace;
class MarkdownEditorCoordinator;
class MarkdownEditorView;
class PreviewPaneView;
class PreviewPDFGenerator;
class QuickSwitcherHost;
class WindowOutline;
class SharedWindowSettings;
class SideColumnController;
class SideColumnView;
class RecordingCapsule;
class VoiceCapture;
class VoiceRecorder;
class SlashCommandExecutor;
class SlashCommandPaletteOverlay;
class SlotHost;
class VaultManager;
class WindowActions;
class UnaskedQuestion;
class WindowDocumentFlow;
class WindowNotices;
class WindowOverlays;
class WindowState;
class WindowDropTarget;
class WindowSurfaces;
namespace VaultSaving {
struct Notice;
}

// One document window: the content a top-level window (or one of its tabs)
// shows for one open document. It composes its parts — the window's state
// (WindowState), the shared settings (SharedWindowSettings), its own
// DocumentViewModel, the content row with editor and preview, the overlays —
// and wires them; it implements none of them.
//
// Slots. The bars, panels and overlays other parts build go in through the
// setters below. The window takes ownership, replaces (deletes) whatever the
// slot held, and, when the widget implements WindowSlotWidget, calls its
// attachToWindow with slotContext() first: the widget then follows the
// window's state objects itself. A null widget empties the slot; an empty
// slot draws nothing and takes no space.
class MainWindowView : public QWidget
{
    Q_OBJECT

public:
    // The document the window shows: its file (empty while untitled) and text.
    struct Document
    {
        QString filePath;
        QString content;
    };

    // `settings` are the window's own eight; a new window passes
    // WindowSettings::defaults, a restored one what was stored for its file.
    MainWindowView(const Document &document, const WindowSettings &settings, QWidget *parent = nullptr);
    ~MainWindowView() override;

    // ---- slots ------------------------------------------------------------
    // The window toolbar, above everything; absent in focus mode.
    void setToolbar(QWidget *toolbar);
    // Below the content row; absent in focus mode.
    void setStatusBar(QWidget *statusBar);
    // The pane bars on top of the editor and of the preview.
    void setEditorPaneBar(QWidget *bar);
    void setPreviewPaneBar(QWidget *bar);
    // Between the editor and the preview, 9 wide, above its neighbours, only in
    // split view; it writes state()->splitRatio and reads contentRowWidth.
    void setSplitDivider(QWidget *divider);
    // Over the top edge of the editor; its height is its size hint (2).
    void setAIStreamingBar(QWidget *bar);
    // Bottom centre over the editor, shown while state()->showAIUndoPill.
    void setAIUndoPill(QWidget *pill);
    // Top-right corner, present while state()->isFocusMode.
    void setFocusModeOverlay(QWidget *overlay);
    // The side column: left or right by "aiPanelSide", shown while
    // state()->isSideColumnVisible(), as wide as sidebarWidth (live drag
    // width while dragged) plus its 6-wide handle.
    void setSideColumn(QWidget *column);
    // The side column's tabs: the vault sidebar in "Files", the AI panel in
    // "AI" (the window's own SideColumnView holds them).
    void setVaultSidebar(QWidget *sidebar);
    void setAIPanel(QWidget *panel);
    // Shows the Files tab and asks its vault sidebar for a folder to open as
    // the vault (the sidebar's own "Open Vault" panel).
    void openVaultFolder();
    // The outline, 200 wide, left of the editor while showOutlineSidebar
    // (never in preview-only mode).
    void setOutline(QWidget *outline);
    // Above the editor, shown while state()->showSearchBar (the find bar and
    // its list of matches).
    void setFindBar(QWidget *findBar);
    // Over the editor while the document is blank, untitled and not in focus
    // mode (the template picker).
    void setTemplatePicker(QWidget *picker);
    // Top banners and bottom toasts stack over the content; each stays
    // until deleted.
    void addTopBanner(QWidget *banner);
    void addBottomToast(QWidget *toast);
    // Notices that stay until the user answers them take a row of their own
    // between the toolbar and the panes, so that they hide no control and no
    // text; the row shows while it holds one, until it is deleted.
    void addNoticeRow(QWidget *notices);
    QWidget *noticeRow() const { return m_noticeRow; }
    // The row of toasts that stay until answered, above the status bar.
    void addBottomNoticeRow(QWidget *notices);
    QWidget *bottomNoticeRow() const { return m_bottomNoticeRow; }
    // Covers the whole window (quick switcher, presentation, popovers); the
    // widget draws its own dimming.
    void setCentreOverlay(QWidget *overlay);
    QWidget *centreOverlay() const;
    // One sheet at a time, centred over the dimmed window; closes when
    // deleted or by closeSheet.
    // When the last sheet goes, the editor takes the keys back.
    void showSheet(QWidget *sheet);
    void closeSheet();
    QWidget *currentSheet() const;
    // Gives the keys to the editor (it shows the document the user just
    // opened or came back to), unless a sheet over the window holds them or
    // the view mode shows no editor.
    void focusEditor();
    // Moves a caret that stands in the document's front matter to the start
    // of its body: a document opened for reading (the user guide) takes the
    // keys typed at once there, never into the block that describes it.
    void moveCaretOutOfFrontMatter();

    // What a slot widget receives.
    WindowSlotContext slotContext();

    // ---- parts --------------------------------------------------------------
    WindowState *state() const { return m_state; }
    SharedWindowSettings *sharedSettings() const { return m_shared; }
    DocumentViewModel *viewModel() const { return m_model.get(); }
    MarkdownEditorView *editor() const;
    // The current web preview: a reload replaces it.
    PreviewPaneView *preview() const;
    EditorPane *editorPane() const { return m_editorPane; }
    PreviewPane *previewPane() const { return m_previewPane; }
    ContentRow *contentRow() const { return m_row; }
    // The window's chat model, created with the window.
    AIChatViewModel *chat() const { return m_chat; }
    // Opens the links clicked in the AI panel's answers: vault notes through
    // openDocumentRequested, web and mail links on the desktop.
    ChatLinkOpener *chatLinks() const { return m_chatLinks; }
    // Opens, switches, hides and hands on the side column.
    SideColumnController *sideColumn() const { return m_sideColumn; }
    SideColumnView *sideColumnView() const { return m_sideColumnView; }
    // The window's reactions to its life and to the application's notifications.
    MainWindowModifiers *modifiers() const { return m_modifiers; }
    // Makes the in-window PDF preview when the modifiers ask.
    PreviewPDFGenerator *previewPDFGenerator() const { return m_previewPDF; }
    // The window's recorder and its record, stop and insert operations.
    VoiceRecorder *voiceRecorder() const { return m_voiceRecorder; }
    VoiceCapture *voiceCapture() const { return m_voice; }
    // Present while the recorder records or transcribes.
    RecordingCapsule *recordingCapsule() const;
    // Focus mode with its title, and presentation mode above everything.
    FocusModeController *focusMode() const { return m_focusMode; }
    FocusModeTitle *focusModeTitle() const { return m_focusTitle; }
    PresentationLauncher *presentation() const { return m_presentation; }
    SlashCommandPaletteOverlay *slashPalette() const { return m_palette; }
    // Carries out what the palette chose.
    SlashCommandExecutor *slashCommands() const { return m_slashCommands.get(); }
    QuickSwitcherHost *quickSwitcher() const { return m_quickSwitcher; }
    // The AI quick actions, the keyboard-shortcuts and welcome sheets, Ctrl+J
    // and the first-run decision.
    WindowSurfaces *surfaces() const { return m_surfaces; }
    // Files dropped onto the window open as documents.
    WindowDropTarget *dropTarget() const { return m_dropTarget; }
    WindowOutline *outline() const { return m_outline; }
    // Null until the editor reports it ready (from the event loop).
    MarkdownEditorCoordinator *editorCoordinator() const;
    // Null until the window first appears.
    WindowActions *windowActions() const { return m_actions; }
    // The banners, toasts and export alerts over the content.
    WindowNotices *notices() const { return m_notices; }
    // Find and replace; its bar sits in the find-bar slot.
    FindReplace *findReplace() const { return m_find; }

    // ---- the document -------------------------------------------------------
    QString filePath() const;
    QString text() const;
    // The text as its file is written: new line breaks take the file's line
    // ends.
    QString textForFile() const;
    // The file's name without its last extension; untitled, the title of the
    // text (its first heading or line); "Untitled" for a blank text.
    QString documentTitle() const;
    static QString documentTitle(const QString &filePath, const QString &text);
    // A name shown instead of the file's (the user guide shows as "tallowPress
    // User Guide"); it holds while the window shows that same file.
    QString displayName() const;
    void setDisplayName(const QString &name);

    // A read-only document (the user guide as installed) takes no edits and
    // is never written over: Save asks for a file as Save As does, and the
    // copy saved is the user's own, editable.
    bool isReadOnly() const { return m_readOnly; }
    void setReadOnly(bool readOnly);

    // Saves to the file (asks for one while untitled); false when not saved.
    bool save();
    bool saveAs();
    // Save As with the file already chosen.
    bool saveTo(const QString &path);
    // The file was moved or renamed outside the window (Rename/Move): the
    // window takes the new path without writing anything.
    void followMovedFile(const QString &path);
    // Reads the file again and shows it; the unsaved edits are dropped.
    bool reloadFromDisk();
    // Before the window closes or the program quits: a recording under way
    // is stopped and its note put in, then a document with a file is saved
    // without asking; true when nothing is left unsaved.
    bool saveBeforeClosing();
    // saveBeforeClosing, else Save / Don't Save / Cancel (an untitled
    // document, a save that failed or would overwrite another program's
    // change); true when the window may close or drop its document.
    bool settleUnsavedChanges();
    // The program ends and no one is asked (the system ends it): the file,
    // or the untitled text's recovery copy, takes what is not saved yet.
    void saveBeforeEnding();
    // The question alone, for a document saveBeforeClosing could not save.
    bool askAboutUnsavedChanges();

    // Saves the document on its own: after a pause in typing, when the
    // window loses focus, and (through saveBeforeClosing) before it closes.
    DocumentAutoSave *autoSave() const;
    // What the window knows of its file: what it last read or wrote, a change
    // of another program's not settled yet; every write and read asks it.
    DocumentFile *file() const { return m_file; }
    // The question about another program's change that an auto-save found,
    // asked at a quiet moment (tests look at it).
    UnaskedQuestion *diskQuestion() const { return m_diskQuestion; }
    // Where an untitled text is kept until it is saved or given up:
    // `makePath` names the copy when there is first text to keep.
    void setRecoveryCopy(std::function<RecoveryCopyPlace()> makePath);
    // The window shows a text recovered from `path`, which holds it already.
    void adoptRecoveryCopy(const QString &path);

    // The window's settings, to store under its file.
    WindowSettings windowSettings() const;

    // ---- commands (also in windowActions()) --------------------------------
    void togglePreview();
    void increaseFontSize();
    void decreaseFontSize();
    void resetFontSize();
    // Copies the document into the vault and says how that went.
    void saveToVault();
    // Opens the user guide as a document of its own, handing this window's
    // side column on to it.
    void openUserGuide();
    // A save-status message at the top for 2.5 s (Save to Vault, Save as
    // Template).
    void showVaultNotification(const QString &message);
    // Stays until the user has seen it (WindowNotices::showNotificationUntilSeen).
    void showNotificationUntilSeen(const QString &message);
    // A message that names a failure, at the same place: it stays until
    // dismissed (WindowNotices::showFailureNotice).
    void showFailureNotice(const QString &message);

Q_SIGNALS:
    void documentTitleChanged();
    void filePathChanged();
    // The user asked to open a file (a wikilink, the open panel, a page's
    // recent list); the host opens it as its own document.
    void openDocumentRequested(const QString &path, const QString &displayName);
    void newDocumentRequested();
    void openPanelRequested();

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The banners and toasts float over the content row, between the
    // window's bars and the rows of notices that stay.
    void placeFloatingNotices();
    friend class MainWindowModifiers;

    void wireWebPreview(PreviewPaneView *preview);
    void buildFocusAndPresentation();
    // Asks the chat to restructure the document into slides.
    void formatDocumentForPresentation();
    void wireChat();
    void buildSlashPalette();
    void buildFindReplace();
    void buildKeyboardReturn();
    // Whether nothing over the editor holds the keys: no sheet, no command
    // palette, no overlay (quick switcher, quick actions), no presentation.
    bool nothingOverEditor() const;
    void wireState();
    void wireNotifications();
    void wireSideColumn();
    void wireVoice();
    void refreshRecordingCapsule();
    void applyTemplateContent(const QVariant &object);
    void showAIQuickActionsForSelection();
    void updateAIDocumentName();
    void updateAIThemeHint();
    // Records the side column for the window about to open from this one.
    void handOverBeforeOpening();
    // A message of Save to Vault or Save as Template, kept while it names a failure.
    void showSavingNotice(const VaultSaving::Notice &notice);
    void firstAppearance();
    WindowActions *makeWindowActions();
    // Writes to the window's file, to `target`, or (askForPath) where the
    // user chooses.
    // `overwrite`: another program's change was seen and the user chose to
    // write over it.
    bool writeDocument(bool askForPath, const QString &target = {}, bool overwrite = false);
    void wireAutoSave();
    void followActivation();
    // A save on its own took the text to the file (`newest`: as it is now).
    void savedOnItsOwn(bool newest);
    // An answer is being typed into the editor: it takes no other text now.
    bool isTakingText() const;
    // Another program changed or removed the file an auto-save was about to
    // write: the notice says so at once; the question is asked at the next
    // quiet moment in the window, or when the user saves or closes.
    void askAboutAutoSaveConflict();
    // The disk-conflict notice's Reload.
    void reloadAfterConflict();
    // The file holds the editor's text now (read, saved or auto-saved; its
    // size and hash are in the disk stamp), so an edit that brings the text
    // back to it clears the edited mark.
    void noteTextOnDisk();
    void clearMarkWhenBackToSaved();
    void refreshTitle();
    void markEdited(bool edited);
    void publishIfKey();
    bool isKeyDocumentWindow() const;

    WindowState *m_state;
    SharedWindowSettings *m_shared;
    AIChatViewModel *m_chat;
    ChatLinkOpener *m_chatLinks;
    SideColumnController *m_sideColumn;
    SideColumnView *m_sideColumnView = nullptr;
    VoiceRecorder *m_voiceRecorder;
    VoiceCapture *m_voice;
    QPointer<RecordingCapsule> m_capsule;
    std::unique_ptr<DocumentViewModel> m_model;
    std::unique_ptr<SlashCommandExecutor> m_slashCommands;
    std::unique_ptr<WindowDocumentFlow> m_documentFlow;
    EditorPane *m_editorPane = nullptr;
    PreviewPane *m_previewPane = nullptr;
    MainWindowModifiers *m_modifiers = nullptr;
    FocusModeController *m_focusMode = nullptr;
    FocusModeTitle *m_focusTitle = nullptr;
    PresentationLauncher *m_presentation = nullptr;
    PreviewPDFGenerator *m_previewPDF = nullptr;
    ContentRow *m_row = nullptr;
    SlotHost *m_toolbar = nullptr;
    QWidget *m_noticeRow = nullptr;
    QWidget *m_bottomNoticeRow = nullptr;
    SlotHost *m_statusBar = nullptr;
    WindowOverlays *m_overlays = nullptr;
    WindowNotices *m_notices = nullptr;
    SlashCommandPaletteOverlay *m_palette = nullptr;
    FindReplace *m_find = nullptr;
    QuickSwitcherHost *m_quickSwitcher = nullptr;
    WindowSurfaces *m_surfaces = nullptr;
    WindowDropTarget *m_dropTarget = nullptr;
    WindowOutline *m_outline = nullptr;
    WindowActions *m_actions = nullptr;
    DocumentFile *m_file = nullptr;
    QString m_displayName;
    QString m_displayNamePath; // the file the display name was given for
    int m_characterCountOnDisk = -1; // the editor's count for the file's text; -1 unknown
    UnaskedQuestion *m_diskQuestion = nullptr;
    QString m_editedMark; // the file this window marked edited in the vault
    bool m_hasAppeared = false;
    bool m_readOnly = false;
    // Last, so it goes first: it must not act on the window's widgets as
    // they are torn down.
    std::unique_ptr<EditorKeyboardReturn> m_keyboardReturn;
};
