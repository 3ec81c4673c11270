#pragma once

#include "export/ExportError.h"
#include "platform/ProgressDeadline.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <optional>

class QWebEngineLoadingInfo;
class QWebEnginePage;

// Watches the one load of a print page and reports how it ended, exactly once:
// loaded, failed (with the engine's description), or given up on after the
// time-out passed with no sign of progress. A busy machine can take longer
// than the time-out for the whole load while it moves all along: the web
// process starting, the load starting, its progress rising each count as a
// sign, and so does the page's web process working (its processor time
// rising), which is all a page shows while it is laid out and its scripts
// run on a machine that gives it little time. Later events change nothing.
class PDFWebViewDelegate : public QObject
{
    Q_OBJECT

public:
    // None: loaded; otherwise why not.
    using Completion = std::function<void(const std::optional<ExportError> &)>;

    // Watches loads of `url` in `page` (its parent); other addresses are not
    // this load. The time-out starts now, and again at each sign of progress.
    PDFWebViewDelegate(QWebEnginePage *page, const QUrl &url, int timeoutMilliseconds, Completion completion);

    bool hasCompleted() const { return m_hasCompleted; }

    static QString timeoutMessage() { return QStringLiteral("Timeout loading content"); }

private:
    void loadingChanged(const QWebEngineLoadingInfo &info);
    void noteProgress();
    void checkDeadline();
    // Whether the page's web process has had processor time since the last
    // look (any, the first time).
    bool webProcessWorked();
    void complete(const std::optional<ExportError> &error);

    QWebEnginePage *m_page;
    QUrl m_url;
    Completion m_completion;
    QElapsedTimer m_clock;
    ProgressDeadline m_deadline;
    QTimer m_timeout;
    int m_progress = 0;
    qint64 m_webProcessTime = -1;
    bool m_hasCompleted = false;
};
