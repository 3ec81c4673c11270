/*
 * Turns an open document into the model behind the export dialog. The values are first copied into
 * a snapshot, the text is parsed on a worker thread, and when that ends the renderers and
 * exporters are made and joined with the tree into a model for the caller's callback. Since the
 * worker sees only its copy of the text, the document can go on changing meanwhile.
 */
#include "export_dialog/ExportPreviewPreparation.h"

#include "document/HTMLRenderer.h"
#include "document/HTMLRenderingOptions.h"
#include "document/MarkdownParser.h"
#include "export/ContentAnalyzer.h"
#include "export/DOCXGenerator.h"
#include "export/PDFExporter.h"
#include "preview/DocumentViewModel.h"
#include "preview/FolderAccess.h"

#include <QFutureWatcher>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>

namespace ExportPreviewPreparation {

DocumentSnapshot snapshot(const DocumentViewModel &document)
{
    return {document.currentContent(), document.documentFileURL(), document.selectedTheme(),
            document.exportSettings(), document.suggestedFileName()};
}

PDFPreviewViewModel::Collaborators makeCollaborators(const QUrl &documentFileURL, UserDefaults &defaults)
{
    std::optional<QUrl> folder;
    std::optional<QByteArray> bookmark;
    // An empty path means that there is no folder: both optionals stay unset, and the renderers
    // get neither a base URL nor a bookmark.
    const QString folderPath = FolderAccess::documentFolder(documentFileURL);
    if (!folderPath.isEmpty()) {
        folder = QUrl::fromLocalFile(folderPath);
        bookmark = FolderAccess::storedBookmark(defaults, folderPath);
    }
    // Captures by reference, which holds because it is called only within this function. Both
    // renderers get the same folder and bookmark and differ only in their options.
    const auto renderer = [&](const HTMLRenderingOptions &options) {
        auto made = std::make_shared<HTMLRenderer>(options);
        made->documentBaseURL = folder;
        made->folderBookmarkData = bookmark;
        return made;
    };
    PDFPreviewViewModel::Collaborators collaborators;
    collaborators.htmlRenderer = renderer(HTMLRenderingOptions::defaultOptions());
    collaborators.standaloneRenderer = renderer(HTMLRenderingOptions::standalone());
    collaborators.pdfExporter = std::make_unique<PDFExporter>();
    collaborators.docxGenerator = std::make_unique<DOCXGenerator>();
    collaborators.contentAnalyzer = std::make_unique<ContentAnalyzer>();
    return collaborators;
}

// The tree and the collaborators are moved into the model, so each call needs a fresh set.
std::shared_ptr<PDFPreviewViewModel> buildModel(const DocumentSnapshot &document, MarkdownAST ast,
                                                PDFPreviewViewModel::Collaborators collaborators,
                                                UserDefaults &defaults)
{
    return std::make_shared<PDFPreviewViewModel>(document.exportSettings, std::move(ast), document.theme,
                                                 document.suggestedFileName, std::move(collaborators), defaults);
}

// `defaults` is captured by reference and used after this function has returned, so it must
// outlive the parse; the snapshot is copied.
void preparePDFExportPreview(const DocumentSnapshot &document, UserDefaults &defaults, QObject *context,
                             std::function<void(std::shared_ptr<PDFPreviewViewModel>)> ready)
{
    // A text that cannot be parsed opens the dialog on an empty document.
    const auto parse = [text = document.text]() -> MarkdownAST {
        // Caught on the worker, so that the future always has a tree to give for such a failure
        // and `ready` is still called.
        try {
            return MarkdownParser().parse(text);
        } catch (const std::exception &) {
            return {};
        }
    };
    // As a child of `context` the watcher goes with it, and `ready` is then not called. The parse
    // itself is not stopped.
    auto *watcher = new QFutureWatcher<MarkdownAST>(context);
    QObject::connect(watcher, &QFutureWatcherBase::finished, context,
                     [watcher, document, &defaults, ready = std::move(ready)] {
        // Deferred, because the watcher is still sending this signal and its result is read just
        // below.
        watcher->deleteLater();
        ready(buildModel(document, watcher->result(), makeCollaborators(document.documentFileURL, defaults),
                         defaults));
    });
    // Set only after the connection, so that even a parse that ends at once is reported.
    watcher->setFuture(QtConcurrent::run(parse));
}

} // namespace ExportPreviewPreparation
