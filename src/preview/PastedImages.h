#pragma once

#include <QImage>
#include <QString>

#include <optional>

// Pasted images are stored beside their document, in its "images" folder, as
// "image-" + whole seconds since 1970 + ".png". A name already taken gets
// "-1", "-2", … before ".png", so two pastes within one second keep both
// images.
namespace PastedImages {

struct SaveResult
{
    // The Markdown that shows the image, relative to the document's folder.
    std::optional<QString> markdown;
    // Why nothing was written, worded for the user; empty when the image
    // could not be made into a PNG (nothing to say) or on success.
    QString errorDescription;
    // The image file written for this Markdown; empty when nothing was
    // written (a file linked where it lies).
    QString writtenFile = {};
    // This save made the "images" folder that holds writtenFile.
    bool createdFolder = false;
};

// A message the window shows; the model never shows one itself.
struct Alert
{
    QString message;
    QString informativeText;
    bool warning = false; // else informational
};

// The end of one paste as the window sees it.
struct PasteOutcome
{
    // The text to put in place of the selection.
    std::optional<QString> markdown;
    // Shown after the paste with one button "OK".
    std::optional<Alert> alert;
    // The document's folder cannot be read or written: the window asks with
    // folderAccessRequiredAlert() ("Grant Access" / "Cancel"); on "Grant
    // Access" it lets the user choose the folder and pastes once more, and a
    // second refusal ends silently.
    bool folderAccessRequired = false;
};

Alert saveDocumentFirstAlert();
Alert folderAccessRequiredAlert();
Alert failedToSaveAlert(const QString &errorDescription);

// "image-<seconds>.png", or with "-<n>" when n > 0.
QString fileName(qint64 secondsSince1970, int attempt);

// Writes image as PNG into documentFolder/images (created when missing) under
// the first free name for the given second. A failed write leaves no file, nor
// the folder when it made it.
SaveResult save(const QImage &image, const QString &documentFolder, qint64 secondsSince1970);

// The Markdown for an image file dropped onto a document in documentFolder:
// a file inside that folder is linked where it is, nothing written; any other
// is copied byte for byte into documentFolder/images under its own name ("-1",
// "-2", … before the extension when that is taken) and linked there.
SaveResult placeImageFile(const QString &imageFile, const QString &documentFolder);

// A link destination for a relative path: as it is, in angle brackets when it
// holds spaces or parentheses, percent-encoded when it holds angle brackets.
QString linkDestination(const QString &relativePath);

} // namespace PastedImages
