#pragma once

#include "document/DocumentTheme.h"
#include "document/MarkdownAST.h"
#include "export/settings/ExportSettings.h"
#include "export_dialog/PDFPreviewViewModel.h"

#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

class DocumentViewModel;
class QObject;
class UserDefaults;

// The window's side of opening the export dialog: a fresh model from the
// document as it is at that moment. Later edits, theme or settings changes
// do not reach an open dialog.
namespace ExportPreviewPreparation {

// What the model is built from, copied from the document's view model.
struct DocumentSnapshot
{
    QString text;
    QUrl documentFileURL;
    DocumentTheme theme;
    ExportSettings exportSettings;
    QString suggestedFileName;
};

DocumentSnapshot snapshot(const DocumentViewModel &document);

// A new PDF exporter, Word generator, content analyser and the two print
// renderers, with the document's folder and its stored folder grant so that
// relative pictures resolve (none for an untitled document).
PDFPreviewViewModel::Collaborators makeCollaborators(const QUrl &documentFileURL, UserDefaults &defaults);

// The model over an already parsed tree.
std::shared_ptr<PDFPreviewViewModel> buildModel(const DocumentSnapshot &document, MarkdownAST ast,
                                                PDFPreviewViewModel::Collaborators collaborators,
                                                UserDefaults &defaults);

// Parses the text on a worker, then builds the model on the main thread and
// hands it to `ready`, unless `context` is gone first.
void preparePDFExportPreview(const DocumentSnapshot &document, UserDefaults &defaults, QObject *context,
                             std::function<void(std::shared_ptr<PDFPreviewViewModel>)> ready);

} // namespace ExportPreviewPreparation
