#pragma once

#include <QWidget>

class PreviewPDFGenerator;
class QLabel;
class QPushButton;
class WindowState;

// The line above the preview while the PDF preview is on and its last
// generation made no PDF: why, and "Try Again", which starts a new one. It
// goes as soon as a generation starts or the PDF preview is switched off.
class PDFPreviewFailureNotice : public QWidget
{
    Q_OBJECT

public:
    PDFPreviewFailureNotice(PreviewPDFGenerator &generator, WindowState &state, QWidget *parent = nullptr);

    QLabel *message() const { return m_message; }
    QPushButton *tryAgainButton() const { return m_tryAgain; }

private:
    void refresh();

    PreviewPDFGenerator &m_generator;
    WindowState &m_state;
    QLabel *m_message;
    QPushButton *m_tryAgain;
};
