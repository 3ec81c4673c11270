#pragma once

#include <QMainWindow>

class QPlainTextEdit;

// A plain window that shows one file's text and saves it back. It stands in
// for the document window until the editor and preview windows exist.
class PlainDocumentWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit PlainDocumentWindow(QWidget *parent = nullptr);

    // Loads the file; on failure shows the reason and keeps the window empty.
    bool openFile(const QString &path);
    bool save();

    QString filePath() const { return m_path; }
    QString text() const;

private:
    void updateTitle();

    QPlainTextEdit *m_editor = nullptr;
    QString m_path;
};
