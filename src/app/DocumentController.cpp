#include "app/DocumentController.h"

#include "document/MarkdownDocument.h"
#include "platform/OneLineText.h"
#include "platform/PathSafety.h"
#include "platform/UserDefaults.h"
#include "preview/RecentDocuments.h"
#include "window/UserGuide.h"

#include <QFile>
#include <QFileInfo>

QString DocumentOpenError::message() const
{
    return QObject::tr("The document “%1” could not be opened.").arg(QFileInfo(path).fileName());
}

DocumentController::DocumentController(UserDefaults &defaults, QObject *parent)
    : QObject(parent)
    , m_defaults(defaults)
{
}

std::variant<MainWindowView::Document, DocumentOpenError> DocumentController::readDocument(const QString &path)
{
    const QFileInfo info(path);
    const QString absolute = info.absoluteFilePath();
    if (!info.exists() && !info.isSymLink()) {
        // A name that is not valid UTF-8 reaches us with its bad bytes
        // replaced, so it names no file; saying it does not exist would be
        // wrong, and writing under the replaced name would make another file.
        if (absolute.contains(QChar::ReplacementCharacter))
            return DocumentOpenError{absolute, QObject::tr("Its name is not valid UTF-8 and cannot be represented "
                                                           "here. Rename the file to open it.")};
        return DocumentOpenError{absolute, QObject::tr("The file doesn’t exist.")};
    }
    if (!info.isFile())
        return DocumentOpenError{absolute, QObject::tr("It is not a regular file.")};
    // Checked again once open: a named pipe swapped in meanwhile must not
    // hang the program.
    const std::optional<QByteArray> bytes = readRegularFile(absolute);
    if (!bytes) {
        if (!info.isReadable())
            return DocumentOpenError{absolute, QObject::tr("You don’t have permission to open it.")};
        return DocumentOpenError{absolute, QObject::tr("It could not be read as a regular file.")};
    }
    auto read = MarkdownDocument::fromData(*bytes);
    if (!std::holds_alternative<MarkdownDocument>(read))
        return DocumentOpenError{absolute, QObject::tr("It is not valid UTF-8 text.")};
    return MainWindowView::Document{absolute, std::get<MarkdownDocument>(read).content};
}

std::variant<DocumentController::Opened, DocumentOpenError>
DocumentController::openDocument(const QString &path, const WindowSettings &settings)
{
    if (MainWindowView *open = documentForPath(path))
        return Opened{open, true};
    auto read = readDocument(path);
    if (auto *error = std::get_if<DocumentOpenError>(&read))
        return *error;
    const auto &document = std::get<MainWindowView::Document>(read);
    auto *view = new MainWindowView(document, settings);
    // The installed guide is read, never edited in place, and is no document
    // of the user's to come back to from Recent Documents.
    const bool guide = UserGuide::isUserGuide(document.filePath);
    if (guide) {
        view->setReadOnly(true);
        view->setDisplayName(UserGuide::displayName);
    }
    track(view);
    if (!guide)
        RecentDocuments(m_defaults).noteOpened(document.filePath);
    return Opened{view, false};
}

MainWindowView *DocumentController::makeUntitledDocument()
{
    auto *view = new MainWindowView({}, WindowSettings::defaults(m_defaults));
    track(view);
    return view;
}

void DocumentController::track(MainWindowView *view)
{
    m_documents.append(view);
    // A Save As records the new file among the recent ones.
    connect(view, &MainWindowView::filePathChanged, this,
            [this, view] { RecentDocuments(m_defaults).noteOpened(view->filePath()); });
    Q_EMIT documentAdded(view);
}

QList<MainWindowView *> DocumentController::documents() const
{
    return m_documents.items();
}

MainWindowView *DocumentController::documentForPath(const QString &path) const
{
    const QFileInfo wanted(path);
    const QString canonical = wanted.canonicalFilePath();
    for (MainWindowView *view : documents()) {
        if (view->filePath().isEmpty())
            continue;
        const QFileInfo info(view->filePath());
        if (info.absoluteFilePath() == wanted.absoluteFilePath()
            || (!canonical.isEmpty() && info.canonicalFilePath() == canonical))
            return view;
    }
    return nullptr;
}

QString DocumentController::displayName(const MainWindowView *view)
{
    // A file's name may hold a line break: the tab shows it as one line.
    if (!view->displayName().isEmpty())
        return shownOnOneLine(view->displayName());
    return view->filePath().isEmpty() ? view->documentTitle() : shownOnOneLine(QFileInfo(view->filePath()).fileName());
}
