#pragma once

#include <QWidget>

#include <functional>

class ExportSaveFlow;
class Spinner;
class PDFPreviewViewModel;
class QHBoxLayout;
class QLabel;
class QProgressBar;
class QPushButton;

// The export dialog's bottom bar: the export's progress, "Settings saved"
// after Apply, then Cancel, Apply and the export button (Return).
//
// Cancel closes the dialog through `cancelAction`; while the file contents
// are being produced it stops them instead and the dialog stays open.
// Where the buttons leave too little room beside it (the narrow Word and HTML
// dialog), the progress takes a line of its own above them, whole.
class ExportSheetFooter : public QWidget
{
    Q_OBJECT

public:
    ExportSheetFooter(ExportSaveFlow &flow, PDFPreviewViewModel &model, std::function<void()> cancelAction,
                      QWidget *parent = nullptr);

    QPushButton *cancelButton() const { return m_cancel; }
    QPushButton *applyButton() const { return m_apply; }
    QPushButton *exportButton() const { return m_export; }
    QLabel *progressLabel() const { return m_progressText; }
    QWidget *appliedFeedback() const { return m_applied; }
    bool isProgressOnItsOwnLine() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void refresh();
    void placeProgress();

    ExportSaveFlow &m_flow;
    PDFPreviewViewModel &m_model;
    QHBoxLayout *m_progressLine;
    QHBoxLayout *m_row;
    QWidget *m_progress;
    QProgressBar *m_progressBar;
    QLabel *m_progressText;
    QWidget *m_applied;
    QPushButton *m_cancel;
    QPushButton *m_apply;
    QPushButton *m_export;
    Spinner *m_exportSpinner;
};
