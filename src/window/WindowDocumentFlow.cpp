/*
 * Puts up the dialogs around one window's file and turns what the user picks into plain results.
 * The two question boxes are only built here: the caller shows them and hands the clicked button
 * to the matching answer function, which looks at nothing but the button's role, so the roles
 * given while building decide the outcome. Image pastes and drops share one helper, which runs the
 * store step, may ask for folder access, and then runs the step once more. The other dialogs run
 * or open here, as children of the window given at construction.
 */
#include "window/WindowDocumentFlow.h"

#include "document/MarkdownDocument.h"
#include "platform/OutsideText.h"
#include "preview/DocumentViewModel.h"
#include "preview/FolderAccess.h"
#include "preview/PastedImages.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QPushButton>

namespace {

// Shared by the save and open dialogs. The “;;” separates the two entries, and the second one lets
// files with other extensions be picked.
const QString FileFilter = QStringLiteral("Markdown (*.md *.markdown);;All Files (*)");

} // namespace

// Neither argument is owned, and both are used by later calls, so the window and the model must
// outlive this object.
WindowDocumentFlow::WindowDocumentFlow(QWidget *window, DocumentViewModel &model)
    : m_window(window)
    , m_model(model)
{
}

// Cancelling and a failed write both return none, so a caller can't tell them apart from the
// result; the failure has already been shown by then.
std::optional<QString> WindowDocumentFlow::save(const QString &path, const QString &text, bool askForPath,
                                               const AtomicFileWrite::Options &options)
{
    QString target = path;
    if (target.isEmpty() || askForPath) {
        // With no path yet, a suggested name of “Notes” is proposed as “Notes.md”; a document that
        // has a path proposes that path, so saving elsewhere starts from the present file.
        const QString proposed = path.isEmpty() ? m_model.suggestedFileName() + QStringLiteral(".md") : path;
        target = QFileDialog::getSaveFileName(m_window, QObject::tr("Save"), proposed, FileFilter);
        if (target.isEmpty())
            return std::nullopt;
        if (QFileInfo(target).suffix().isEmpty())
            target += QStringLiteral(".md");
    }
    // The write goes through a fresh document that holds just the text.
    MarkdownDocument document = MarkdownDocument::makeEmpty();
    document.content = text;
    // A truthy result is the error. The caller's options count only when askForPath is false;
    // otherwise the write uses the defaults. An empty path alone also brings up the dialog, but
    // keeps the caller's options.
    if (const auto error = document.write(target, askForPath ? AtomicFileWrite::Options() : options)) {
        QMessageBox box(QMessageBox::Warning, QObject::tr("Cannot Save File"),
                        QObject::tr("The document “%1” could not be saved.").arg(QFileInfo(target).fileName()),
                        QMessageBox::Ok, m_window);
        box.setInformativeText(error->errorDescription());
        keepPlain(box);
        // Blocks until the user has dismissed the box, so the caller gets its answer after the
        // message was read.
        box.exec();
        return std::nullopt;
    }
    // Absolute, so the caller can keep the path without depending on the current directory.
    return QFileInfo(target).absoluteFilePath();
}

QMessageBox *WindowDocumentFlow::saveChangesBox(QWidget *parent, const QString &name, DiskConflict conflict) const
{
    // The wording for no conflict; the two branches below replace both strings.
    QString text = QObject::tr("Do you want to save the changes you made to “%1”?").arg(name);
    QString informative = QObject::tr("Your changes will be lost if you don't save them.");
    if (conflict == DiskConflict::changed) {
        text = QObject::tr("Another application changed “%1” on disk. Do you want to save your changes over it?")
                   .arg(name);
        informative = QObject::tr("Save overwrites the other application's change with your version. "
                                  "Your changes will be lost if you don't save them.");
    } else if (conflict == DiskConflict::deleted) {
        text = QObject::tr("The file of “%1” was deleted or moved by another application. Do you want to save "
                           "your changes to it again?")
                   .arg(name);
        informative = QObject::tr("Save writes your version where the file was. "
                                  "Your changes will be lost if you don't save them.");
    }
    // The parent owns the box, which outlives this call because the caller has yet to show it.
    auto *box = new QMessageBox(QMessageBox::Warning, QString(), text, QMessageBox::NoButton, parent);
    box->setInformativeText(informative);
    keepPlain(*box);
    // saveChangesAnswer maps these three roles to save, discard and cancel. Changing a role here
    // changes what the button does, whatever its label says.
    QPushButton *saveButton = box->addButton(QObject::tr("Save"), QMessageBox::AcceptRole);
    box->addButton(QObject::tr("Don't Save"), QMessageBox::DestructiveRole);
    QPushButton *cancelButton = box->addButton(QObject::tr("Cancel"), QMessageBox::RejectRole);
    // Over another program's change both Save and Don't Save throw someone's
    // text away: Enter does neither.
    box->setDefaultButton(conflict == DiskConflict::changed ? cancelButton : saveButton);
    box->setEscapeButton(cancelButton);
    return box;
}

WindowDocumentFlow::Settle WindowDocumentFlow::saveChangesAnswer(const QMessageBox &box, const QAbstractButton *clicked)
{
    // No clicked button counts as cancel, so a box that went away unanswered neither saves nor
    // discards.
    if (!clicked)
        return Settle::cancel;
    // buttonRole takes a non-const pointer though it merely looks the button up, hence the cast. A
    // button that isn't in this box has the invalid role and ends in the default branch, as
    // cancel.
    switch (box.buttonRole(const_cast<QAbstractButton *>(clicked))) {
    case QMessageBox::AcceptRole:
        return Settle::save;
    case QMessageBox::DestructiveRole:
        return Settle::discard;
    default:
        return Settle::cancel;
    }
}

QMessageBox *WindowDocumentFlow::outsideChangeBox(QWidget *parent, const QString &name, const FileStamp &read,
                                                  const FileStamp &onDisk) const
{
    // Only the present state of the file decides between the two wordings; `read` matters just for
    // the link text below.
    const bool deleted = !onDisk.exists;
    QString text = deleted
        ? QObject::tr("The file for the document “%1” has been deleted or moved by another application.").arg(name)
        : QObject::tr("The file for the document “%1” has been changed by another application.").arg(name);
    // The file a link leads to is named: Overwrite must not write into a
    // file the question does not show.
    if (!onDisk.linkTarget.isEmpty() && onDisk.linkTarget != read.linkTarget) {
        text += QLatin1Char(' ');
        // What counts is whether the path was a link when the window read it, not whether it is
        // one now. A link read as leading to a.md that now leads to b.md gets the first text; a
        // plain file that has since become a link to b.md gets the second.
        text += followsLink(read)
            ? QObject::tr("It now leads to “%1”: Overwrite writes your version into that file.").arg(onDisk.linkTarget)
            : QObject::tr("It is now a link to “%1”: Overwrite replaces the link with your note and leaves that "
                          "file as it is.")
                  .arg(onDisk.linkTarget);
    }
    auto *box = new QMessageBox(QMessageBox::Warning, QObject::tr("Document Changed"), text, QMessageBox::NoButton,
                                parent);
    box->setInformativeText(deleted ? QObject::tr("Do you want to save your version anyway?")
                                    : QObject::tr("Do you want to overwrite it with your version, or reload it and "
                                                  "lose your changes?"));
    keepPlain(*box);
    // Both labels share one role, so outsideChangeAnswer reports “Save Anyway” as overwrite too.
    box->addButton(deleted ? QObject::tr("Save Anyway") : QObject::tr("Overwrite"), QMessageBox::AcceptRole);
    // A deleted file leaves nothing to reload, so the reload answer can't come from that form of
    // the box.
    if (!deleted)
        box->addButton(QObject::tr("Reload"), QMessageBox::DestructiveRole);
    QPushButton *cancel = box->addButton(QObject::tr("Cancel"), QMessageBox::RejectRole);
    // Both other answers throw someone's text away: Enter never does.
    box->setDefaultButton(cancel);
    box->setEscapeButton(cancel);
    return box;
}

WindowDocumentFlow::OutsideChange WindowDocumentFlow::outsideChangeAnswer(const QMessageBox &box,
                                                                         const QAbstractButton *clicked)
{
    // As with the save question, no button means cancel: the file and the edits both stay as they
    // are.
    if (!clicked)
        return OutsideChange::cancel;
    switch (box.buttonRole(const_cast<QAbstractButton *>(clicked))) {
    case QMessageBox::AcceptRole:
        return OutsideChange::overwrite;
    case QMessageBox::DestructiveRole:
        return OutsideChange::reload;
    default:
        return OutsideChange::cancel;
    }
}

std::optional<QString> WindowDocumentFlow::savePastedImage(const QImage &image)
{
    // Capturing the image by reference works because storeImage calls the function only before it
    // returns and doesn't keep it. The function must bear being called twice.
    return storeImage([this, &image] { return m_model.savePastedImage(image); });
}

std::optional<QString> WindowDocumentFlow::placeDroppedImageFile(const QString &path)
{
    return storeImage([this, &path] { return m_model.placeDroppedImageFile(path); });
}

std::optional<QString> WindowDocumentFlow::storeImage(const std::function<PastedImages::PasteOutcome()> &store)
{
    // The first try runs without any question; the outcome itself says whether folder access is
    // lacking.
    PastedImages::PasteOutcome outcome = store();
    // The second outcome replaces the first entirely, its alert included. If the user declines,
    // the first outcome stands, with whatever alert and Markdown it holds.
    if (outcome.folderAccessRequired && askForFolderAccess())
        outcome = store();
    if (outcome.alert) {
        // This alert doesn't block, so the Markdown is returned while it is still on screen.
        openAlert(outcome.alert->warning ? QMessageBox::Warning : QMessageBox::Information, outcome.alert->message,
                  outcome.alert->informativeText);
    }
    // A second refusal ends without another question.
    return outcome.markdown;
}

// True means that the user agreed and the request was passed to the model, not that access was
// obtained; the retry in storeImage finds that out.
bool WindowDocumentFlow::askForFolderAccess()
{
    const PastedImages::Alert alert = PastedImages::folderAccessRequiredAlert();
    QMessageBox box(QMessageBox::Information, alert.message, alert.message, QMessageBox::NoButton, m_window);
    box.setInformativeText(alert.informativeText);
    keepPlain(box);
    QPushButton *grant = box.addButton(FolderAccess::panelPrompt(), QMessageBox::AcceptRole);
    box.addButton(QObject::tr("Cancel"), QMessageBox::RejectRole);
    box.setDefaultButton(grant);
    box.exec();
    // Comparing with the one agreeing button makes Cancel, Escape and closing the box all count as
    // a refusal.
    if (box.clickedButton() != grant)
        return false;
    m_model.requestFolderAccess();
    return true;
}

void WindowDocumentFlow::chooseImageFolder(const QString &startFolder)
{
    QFileDialog panel(m_window, FolderAccess::panelTitle(), startFolder);
    panel.setFileMode(QFileDialog::Directory);
    panel.setOption(QFileDialog::ShowDirsOnly);
    panel.setLabelText(QFileDialog::Accept, FolderAccess::panelPrompt());
    // The emptiness check guards constFirst, which needs at least one entry. Cancelling the panel
    // saves nothing.
    if (panel.exec() == QDialog::Accepted && !panel.selectedFiles().isEmpty())
        m_model.saveFolderBookmark(panel.selectedFiles().constFirst());
}

void WindowDocumentFlow::openAlert(QMessageBox::Icon icon, const QString &text, const QString &informativeText)
{
    // open() returns at once, so the box can't live on the stack; it deletes itself when closed.
    auto *box = new QMessageBox(icon, text, text, QMessageBox::Ok, m_window);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setInformativeText(informativeText);
    keepPlain(*box);
    box->open();
}

QString WindowDocumentFlow::askForFileToOpen()
{
    return QFileDialog::getOpenFileName(m_window, QObject::tr("Open"), QString(), FileFilter);
}
