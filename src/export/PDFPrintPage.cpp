/*
 * Sets up a web page for printing and limits its main frame to one navigation. The constructor
 * fixes the engine settings and stores the address; main-frame requests are then checked against
 * that address and a flag that is never reset.
 */
#include "export/PDFPrintPage.h"

#include <QWebEngineSettings>

PDFPrintPage::PDFPrintPage(QWebEngineProfile *profile, const QUrl &pageURL, QObject *parent)
    : QWebEnginePage(profile, parent)
    , m_pageURL(pageURL)
{
    QWebEngineSettings *s = settings();
    s->setAttribute(QWebEngineSettings::JavascriptEnabled, true);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    s->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
    s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    s->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
    // Without this the engine leaves background colours and images out of the print.
    s->setAttribute(QWebEngineSettings::PrintElementBackgrounds, true);
    s->setAttribute(QWebEngineSettings::ShowScrollBars, false);
}

bool PDFPrintPage::acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame)
{
    Q_UNUSED(type);
    if (!isMainFrame)
        return true; // frames load through the profile's gate like any other request
    // The fragment is removed from the request only, so the stored address must have none. Once
    // accepted, even the same address is refused.
    if (m_hasNavigated || url.adjusted(QUrl::RemoveFragment) != m_pageURL)
        return false;
    m_hasNavigated = true;
    return true;
}

void PDFPrintPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString &, int, const QString &)
{
    // The document's scripts may log freely; nothing of it belongs in ours.
}
