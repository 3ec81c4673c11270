#pragma once

#include "platform/LiveObjects.h"
#include "window/MainWindowView.h"

#include <QList>
#include <QObject>
#include <QString>

#include <variant>

class UserDefaults;

// Why a file could not be opened, worded as a desktop program words it.
struct DocumentOpenError
{
    QString path;
    QString reason; // the system's cause: not found, permission denied, …

    // "The document “NAME” could not be opened."
    QString message() const;
};

// The open documents of the process, in the order they were opened, and the
// reading of files into documents. Windows and tabs are the delegate's; the
// controller only knows the document views and their files.
class DocumentController : public QObject
{
    Q_OBJECT

public:
    explicit DocumentController(UserDefaults &defaults, QObject *parent = nullptr);

    // Reads a file as a document; a missing, unreadable, non-regular or
    // non-UTF-8 file gives the error with its cause.
    static std::variant<MainWindowView::Document, DocumentOpenError> readDocument(const QString &path);

    // Makes the view for a file. When the file is open already, its view and
    // alreadyOpen; otherwise a new view (not yet shown), recorded as recent
    // (the installed user guide instead opens read-only and unrecorded).
    struct Opened
    {
        MainWindowView *view = nullptr;
        bool alreadyOpen = false;
    };
    std::variant<Opened, DocumentOpenError> openDocument(const QString &path, const WindowSettings &settings);
    MainWindowView *makeUntitledDocument();

    // The open documents in opening order (closed ones drop out).
    QList<MainWindowView *> documents() const;
    MainWindowView *documentForPath(const QString &path) const;
    // The name a window or tab shows for a document.
    static QString displayName(const MainWindowView *view);

Q_SIGNALS:
    void documentAdded(MainWindowView *view);

private:
    void track(MainWindowView *view);

    UserDefaults &m_defaults;
    LiveList<MainWindowView> m_documents;
};
