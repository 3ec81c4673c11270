#pragma once

#include <QWidget>

class ExportPageList;
class PDFPreviewViewModel;
class QLabel;
class QProgressBar;
class QStackedWidget;
class QToolButton;
class UserDefaults;

// The pages beside the export settings (PDF only): the "Pages" header with
// the grid/column toggle, then the first that holds of a continuous-page
// notice, the generating notice, the error notice with "Retry", the empty
// notice and the page list; below, a progress strip while a paginated preview
// is being made. The layout choice lives in the defaults under
// "pdfPreviewGridLayout", the same one the window's PDF preview follows.
class ExportPreviewPane : public QWidget
{
    Q_OBJECT

public:
    enum class Content { continuousPage, generating, error, empty, pages };
    static inline const QString gridLayoutKey = QStringLiteral("pdfPreviewGridLayout");

    ExportPreviewPane(PDFPreviewViewModel &model, UserDefaults &defaults, QWidget *parent = nullptr);

    // What the pane shows for the model as it is.
    static Content contentFor(const PDFPreviewViewModel &model);

    Content content() const { return m_content; }
    bool useGridLayout() const;
    void setUseGridLayout(bool grid);
    bool showsProgress() const;
    QToolButton *layoutToggle() const { return m_toggle; }
    ExportPageList *pageList() const { return m_list; }

Q_SIGNALS:
    // A page card was clicked: open the zoom on it.
    void pageClicked(int index);

private:
    QWidget *buildHeader();
    QWidget *buildNotice(Content content);
    QWidget *buildProgressStrip();
    void refresh();
    void refreshPages();
    void refreshToggle();

    PDFPreviewViewModel &m_model;
    UserDefaults &m_defaults;
    Content m_content = Content::empty;
    QToolButton *m_toggle = nullptr;
    QStackedWidget *m_stack = nullptr;
    ExportPageList *m_list = nullptr;
    QLabel *m_errorText = nullptr;
    QWidget *m_progressStrip = nullptr;
    QProgressBar *m_progress = nullptr;
};
