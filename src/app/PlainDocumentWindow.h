#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>

class DocumentViewModel;
class MarkdownEditorCoordinator;
class MarkdownEditorView;
class PreviewPaneView;
class QImage;
class SlashCommandExecutor;
class SlashCommandPaletteOverlay;

// A plain document window: the Markdown editor and the live preview side by
// side, wired through the document view model. It stands in for the document
// window until that exists, so it only composes and wires.
class PlainDocumentWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit PlainDocumentWindow(QWidget *parent = nullptr);
    ~PlainDocumentWindow() override;

    // Loads the file; on failure shows the reason and keeps the window as it was.
    bool openFile(const QString &path);
    bool save();

    QString filePath() const { return m_path; }
    QString text() const;

    MarkdownEditorView *editor() const { return m_editor; }
    PreviewPaneView *preview() const { return m_preview; }
    DocumentViewModel *viewModel() const { return m_model.get(); }
    // Null until the editor reports it ready (from the event loop).
    MarkdownEditorCoordinator *editorCoordinator() const;
    SlashCommandPaletteOverlay *slashPalette() const { return m_palette; }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void wirePreview();
    void wireWikilinks();
    void wireSlashPalette();
    void takeEditorCoordinator(MarkdownEditorCoordinator *coordinator);
    void scrollPreviewToFraction(double fraction);
    void scrollPreviewToLine(int line);
    std::optional<QString> savePastedImage(const QImage &image);
    bool askForFolderAccess();
    void chooseImageFolder(const QString &startFolder);
    void showOpenPanel();
    // Opens another file in this window once unsaved changes are settled.
    void replaceDocument(const QString &path);
    // Save / Don't Save / Cancel for a modified document; true when it may go.
    bool settleUnsavedChanges();
    void showPage();
    void updateTitle();

    std::unique_ptr<DocumentViewModel> m_model;
    std::unique_ptr<SlashCommandExecutor> m_slashCommands;
    MarkdownEditorView *m_editor = nullptr;
    PreviewPaneView *m_preview = nullptr;
    SlashCommandPaletteOverlay *m_palette = nullptr;
    QPointer<MarkdownEditorCoordinator> m_editorCoordinator;
    QString m_path;
};
