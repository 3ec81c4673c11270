#pragma once

#include <QUrl>
#include <QWebEnginePage>

// The off-screen page a PDF export prints. It runs the document's scripts
// (diagrams, math) but stays on the address the exporter loads: every other
// navigation of the main frame is refused, and local files are out of reach.
class PDFPrintPage : public QWebEnginePage
{
    Q_OBJECT

public:
    PDFPrintPage(QWebEngineProfile *profile, const QUrl &pageURL, QObject *parent = nullptr);

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override;
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString &message, int lineNumber,
                                  const QString &sourceID) override;

private:
    QUrl m_pageURL;
    bool m_hasNavigated = false;
};
