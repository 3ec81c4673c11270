#pragma once

#include <QObject>

class QFileDialog;
class QMessageBox;

// Fits Qt's stock dialogs to what they show, for every dialog of the program
// at once: a message box is at least as wide as its title (the window
// manager otherwise cuts it to "Restore E…ple Vault"), and the detail columns
// of Qt's own file dialog are wide enough for their headings and values.
class DialogFitting : public QObject
{
    Q_OBJECT

public:
    explicit DialogFitting(QObject *parent = nullptr);

    // The least width that shows the whole title in a title bar, with room
    // for the window manager's icon and buttons.
    static int widthForTitle(const QString &title);

    static void fitMessageBox(QMessageBox &box);
    static void fitFileDialog(QFileDialog &dialog);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
