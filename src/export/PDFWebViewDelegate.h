#pragma once

#include "export/ExportError.h"

#include <QObject>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <optional>

class QWebEngineLoadingInfo;
class QWebEnginePage;

// Watches the one load of a print page and reports how it ended, exactly once:
// loaded, failed (with the engine's description), or not finished within the
// time-out. Later events change nothing.
class PDFWebViewDelegate : public QObject
{
    Q_OBJECT

public:
    // None: loaded; otherwise why not.
    using Completion = std::function<void(const std::optional<ExportError> &)>;

    // Watches loads of `url` in `page` (its parent); other addresses are not
    // this load. The time-out starts now.
    PDFWebViewDelegate(QWebEnginePage *page, const QUrl &url, int timeoutMilliseconds, Completion completion);

    bool hasCompleted() const { return m_hasCompleted; }

    static QString timeoutMessage() { return QStringLiteral("Timeout loading content"); }

private:
    void loadingChanged(const QWebEngineLoadingInfo &info);
    void complete(const std::optional<ExportError> &error);

    QUrl m_url;
    Completion m_completion;
    QTimer m_timeout;
    bool m_hasCompleted = false;
};
