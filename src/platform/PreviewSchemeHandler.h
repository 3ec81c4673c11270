#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <QWebEngineUrlSchemeHandler>

// Serves a page of ours (the preview's, the PDF exporter's) and the files
// beside it through our URL scheme: the page from memory at its own address,
// the program's resources (fonts of the page's style sheets) under one fixed
// folder name, any other address as the file at that path when it lies inside
// the page's base folder (an address asking for a page of a PDF there gets
// that page as a picture). Nothing outside those two folders is ever read.
class PreviewSchemeHandler : public QWebEngineUrlSchemeHandler
{
    Q_OBJECT

public:
    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;

    enum PageKind { programPage, documentPage };
    // Makes `html` the page served at the returned address, inside
    // `baseFolder` (empty: no folder; then no file is served). Each call gives
    // a new address, so a page is never confused with the one before it. A
    // document's own HTML page gets an address of its own kind.
    QUrl setPage(const QString &html, const QString &baseFolder, PageKind kind = programPage);
    const QUrl &pageURL() const { return m_pageURL; }
    // The folder the page set last may read (cleaned; empty: none).
    const QString &baseFolder() const { return m_baseFolder; }

    void requestStarted(QWebEngineUrlRequestJob *job) override;

    // Whether `url` is the address of a page set as a document's own HTML.
    static bool isDocumentPage(const QUrl &url);

    // The file a request may read, or empty when it lies outside the folder.
    static QString localFileFor(const QUrl &url, const QString &baseFolder);

    // The page with its file: links into the program's resources turned into
    // addresses of this scheme; pages may not read file: URLs.
    static QString withResourceURLs(const QString &html, const QString &resourceRoot);

private:
    QUrl m_pageURL;
    QByteArray m_page;
    QString m_baseFolder;
    quint64 m_pageNumber = 0;
};
