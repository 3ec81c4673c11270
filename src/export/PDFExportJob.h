#pragma once

#include "export/ExportFormat.h"
#include "export/ExportResult.h"
#include "export/PDFExporter.h"
#include "export/PDFPageLayout.h"
#include "export/settings/ExportSettings.h"
#include "platform/ProcessActivity.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <QVariant>

#include <functional>
#include <optional>

class PDFPrintPage;
class QWebEngineProfile;
class QWebEngineView;

// One PDF export, from loading the page to the composed bytes: a chain of
// steps on the main thread joined by timers and the engine's callbacks, never
// a nested event loop. It owns its profile, page and view, answers its reply
// once and then deletes itself.
class PDFExportJob : public QObject
{
    Q_OBJECT

public:
    PDFExportJob(const QString &html, const ExportSettings &settings, ExportReply reply,
                 const PDFExportTimings &timings, std::function<void(const ExportProgress &)> progress,
                 QObject *parent);
    ~PDFExportJob() override;

    void start();

private:
    void load();
    void settle();
    void checkDiagrams();
    void pollDiagrams(int evaluation);
    void measure();
    void print();
    void printPage();
    void compose(const QByteArray &printed);
    void finish(const ExportResult &result);
    void releasePage();

    void report(ExportPhase phase, double progress, const QString &message);
    // What an exception thrown by one of our page scripts does.
    enum class OnThrow { failExport, giveNoAnswer };
    // Runs `script` in a world of its own beside the page's (the document's
    // scripts cannot change ours); `handle` gets the answer, or an invalid
    // value when the page does not answer in time.
    void evaluate(const QString &script, OnThrow onThrow, std::function<void(const QVariant &)> handle);
    void after(int milliseconds, std::function<void()> step);

    const QString m_html;
    const ExportSettings m_settings;
    const ExportReply m_reply;
    const PDFExportTimings m_timings;
    const std::function<void(const ExportProgress &)> m_progress;
    const PDFPageLayout m_layout;

    // Held from start to answer: the computer stays awake for the export.
    std::optional<ProcessActivity> m_activity;
    QWebEngineProfile *m_profile = nullptr;
    QWebEngineView *m_view = nullptr;
    PDFPrintPage *m_page = nullptr;
    QTimer m_cancelWatch;
    QElapsedTimer m_settleClock;
    int m_evaluation = 0;
    bool m_finished = false;

    double m_contentHeight = 0;
    double m_sliceHeight = 0;
};
