#pragma once

#include <QMainWindow>
#include <QString>

#include <memory>

class DocumentViewModel;
class MarkdownEditorView;
class PreviewPaneView;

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

private:
    void wirePreview();
    void showOpenPanel();
    void showPage();
    void updateTitle();

    std::unique_ptr<DocumentViewModel> m_model;
    MarkdownEditorView *m_editor = nullptr;
    PreviewPaneView *m_preview = nullptr;
    QString m_path;
};
