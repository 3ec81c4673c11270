#pragma once

#include "preview/PastedImages.h"

#include <QMessageBox>
#include <QString>

#include <functional>
#include <optional>

class DocumentViewModel;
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
    std::optional<QString> save(const QString &path, const QString &text, bool askForPath);

    enum class Settle { save, discard, cancel };
    // Save / Don't Save / Cancel for the document named `name`.
    Settle askToSaveChanges(const QString &name);

    enum class OutsideChange { overwrite, reload, cancel };
    // Another program changed (or deleted) the file since the window read or
    // saved it: overwrite it, reload it and lose the edits, or cancel (the
    // default button, so Enter discards nobody's text).
    OutsideChange askAboutOutsideChange(const QString &name, bool deleted);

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
