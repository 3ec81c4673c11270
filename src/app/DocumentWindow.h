#pragma once

#include <QMainWindow>

class MainWindowView;

// A top-level window around a document window. For now it shows one
// document; opening another replaces it once its changes are settled.
class DocumentWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit DocumentWindow(QWidget *parent = nullptr);

    // Shows an untitled document.
    void showUntitled();
    // Reads the file and shows it; on failure shows the reason and keeps the
    // current document.
    bool openFile(const QString &path);

    MainWindowView *currentView() const { return m_view; }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void setView(MainWindowView *view);
    void refreshTitle();
    void showOpenPanel();

    MainWindowView *m_view = nullptr;
};
