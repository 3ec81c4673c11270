#pragma once

#include "platform/AtomicFileWrite.h"
#include "preview/PastedImages.h"
#include "window/FileStamp.h"

#include <QMessageBox>
#include <QString>

#include <functional>
#include <optional>

class DocumentViewModel;
class QAbstractButton;
class QImage;
class QWidget;

// The dialogs of one document window around its file: saving (and where to),
// the unsaved-changes question, pasted images with the folder-access
// question, and plain alerts. Texts that may come from outside (file and
// note names) are always shown as plain text.
class WindowDocumentFlow
{
public:
    WindowDocumentFlow(QWidget *window, DocumentViewModel &model);

    // Writes `text` to `path` (asks for a path when empty; a name typed
    // without an extension gets ".md"). The path written, or none when the
    // user cancelled or the write failed (the failure is shown).
    std::optional<QString> save(const QString &path, const QString &text, bool askForPath,
                                const AtomicFileWrite::Options &options = {});

    enum class Settle { save, discard, cancel };
    // Whether another program changed or deleted the file since the window
    // read or saved it.
    enum class DiskConflict { none, changed, deleted };
    // Save / Don't Save / Cancel for the document named `name`, as a box to
    // show (a child of `parent`, not shown yet). With a conflict the question
    // says what Save does to the file on disk; over another program's change
    // Enter is Cancel.
    QMessageBox *saveChangesBox(QWidget *parent, const QString &name, DiskConflict conflict) const;
    static Settle saveChangesAnswer(const QMessageBox &box, const QAbstractButton *clicked);

    enum class OutsideChange { overwrite, reload, cancel };
    // Another program changed (or deleted) the file since the window read or
    // saved it (`read`: as the window left it; `onDisk`: as it is now):
    // overwrite it, reload it and lose the edits, or cancel (the default
    // button, so Enter discards nobody's text). A path that has become a
    // link is named with the file it leads to and what Overwrite does there.
    // As a box to show (not shown yet, a child of `parent`), and what its
    // clicked button answers.
    QMessageBox *outsideChangeBox(QWidget *parent, const QString &name, const FileStamp &read,
                                  const FileStamp &onDisk) const;
    static OutsideChange outsideChangeAnswer(const QMessageBox &box, const QAbstractButton *clicked);

    // What a save of the document's own file does with a symbolic link in
    // its place: the window's own link (one it read through) is written
    // through; a link put there since is replaced by the note, never written
    // through into a file the user did not open.
    static bool followsLink(const FileStamp &read) { return !read.linkTarget.isEmpty(); }

    // Saves a pasted image beside the document, asking for folder access once
    // when needed; the Markdown that shows it, or none.
    std::optional<QString> savePastedImage(const QImage &image);
    // The Markdown for an image file dropped onto the editor, or none.
    std::optional<QString> placeDroppedImageFile(const QString &path);
    // The folder chooser the view model asks for.
    void chooseImageFolder(const QString &startFolder);

    // A non-blocking alert: the caller goes on (a paste handler, a page message).
    void openAlert(QMessageBox::Icon icon, const QString &text, const QString &informativeText = {});

    // The open panel; the chosen file, or empty.
    QString askForFileToOpen();

private:
    // A paste or drop with its folder-access question and alert.
    std::optional<QString> storeImage(const std::function<PastedImages::PasteOutcome()> &store);
    bool askForFolderAccess();

    QWidget *m_window;
    DocumentViewModel &m_model;
};
