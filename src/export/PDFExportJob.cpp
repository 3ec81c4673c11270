#include "export/PDFExportJob.h"

#include "document/PageResources.h"
#include "document/PageSecurityPolicy.h"
#include "export/PDFPageBackground.h"
#include "export/PDFPageComposer.h"
#include "export/PDFPageScripts.h"
#include "export/PDFPrintPage.h"
#include "export/PDFWebViewDelegate.h"
#include "platform/Log.h"
#include "platform/OwnerContinuation.h"
#include "platform/PreviewRequestGuard.h"
#include "platform/PreviewScheme.h"
#include "platform/PreviewSchemeHandler.h"
#include "platform/Resources.h"
#include "platform/UnseenView.h"

#include <QFuture>
#include <QPageLayout>
#include <QPageSize>
#include <QPointer>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineView>
#include <QtConcurrent>

#include <algorithm>
#include <variant>

namespace {

// No single print is taller than this (CSS pixels): far taller pages come
// out of the engine with most of their text silently missing.
constexpr double sliceLimit = 14000;
// Blocks up to this share of a page's height are kept whole.
constexpr double keptWholeShare = 1.0 / 3.0;
// How often a running export looks at its cancel token.
constexpr int cancelCheckInterval = 50;

// The engine prints a CSS pixel as ¾ point; the page is laid out at one CSS
// pixel per point of the paper, so it is printed at ¾ of the content size and
// drawn back at 4/3 by the composer.
QPageLayout printLayout(double width, double height)
{
    const double scale = 1 / PDFPageComposer::printScale;
    QPageLayout layout(QPageSize(QSizeF(width * scale, height * scale), QPageSize::Point, QString(),
                                 QPageSize::ExactMatch),
                       QPageLayout::Portrait, QMarginsF(), QPageLayout::Point);
    layout.setMode(QPageLayout::FullPageMode);
    return layout;
}

// Diagram blocks need the Mermaid script; a page without any is spared it.
bool hasDiagramBlocks(const QString &html)
{
    return html.contains(QLatin1String("class=\"mermaid\""));
}

using ComposeOutcome = std::variant<QByteArray, ExportError>;

} // namespace

PDFExportJob::PDFExportJob(const QString &html, const ExportSettings &settings, ExportReply reply,
                           const PDFExportTimings &timings, std::function<void(const ExportProgress &)> progress,
                           QObject *parent)
    : QObject(parent)
    , m_html(html)
    , m_settings(settings)
    , m_reply(std::move(reply))
    , m_timings(timings)
    , m_progress(std::move(progress))
    , m_layout(settings)
{
    m_cancelWatch.setInterval(cancelCheckInterval);
    connect(&m_cancelWatch, &QTimer::timeout, this, [this] {
        if (m_reply.isCancelled())
            finish(ExportError(ExportError::Kind::cancelled));
    });
}

PDFExportJob::~PDFExportJob()
{
    // An export whose exporter goes away still answers.
    if (!m_finished) {
        m_finished = true;
        m_reply.deliver(ExportError(ExportError::Kind::cancelled));
    }
    releasePage();
}

void PDFExportJob::start()
{
    m_activity.emplace(QStringLiteral("PDF Export in progress"));
    report(ExportPhase::preparing, 0.0, QStringLiteral("Preparing document..."));
    if (!m_layout.isUsable()) {
        finish(ExportError::pdfGenerationFailed(PDFPageLayout::unusableMessage()));
        return;
    }
    m_cancelWatch.start();
    report(ExportPhase::rendering, 0.0, QStringLiteral("Loading content..."));
    load();
}

void PDFExportJob::load()
{
    // A profile of its own, kept in memory: the page runs the document's
    // scripts, so it gets our gate and scheme and nothing of the preview's.
    m_profile = new QWebEngineProfile(this);
    m_profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
    m_profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    m_profile->setUrlRequestInterceptor(new PreviewRequestGuard(m_profile));
    auto *scheme = new PreviewSchemeHandler(m_profile);
    m_profile->installUrlSchemeHandler(PreviewScheme::name(), scheme);
    const QString resources = Resources::root();
    // The page's own scripts run by a nonce; no markup in the document can.
    const QUrl url = scheme->setPage(
        PageSecurityPolicy::securedServedPage(PreviewSchemeHandler::withResourceURLs(m_html, resources)), resources);

    m_view = new QWebEngineView;
    m_page = new PDFPrintPage(m_profile, url, m_view);
    if (hasDiagramBlocks(m_html)) {
        if (const std::optional<QString> mermaid = PageResources::mermaidScript()) {
            QWebEngineScript script;
            script.setName(QStringLiteral("mermaid"));
            script.setSourceCode(*mermaid);
            script.setInjectionPoint(QWebEngineScript::DocumentCreation);
            script.setWorldId(QWebEngineScript::MainWorld);
            script.setRunsOnSubFrames(false);
            m_page->scripts().insert(script);
        }
    }
    connect(m_page, &QWebEnginePage::renderProcessTerminated, this, [this] {
        QTimer::singleShot(0, this, [this] {
            finish(ExportError::pdfGenerationFailed(QStringLiteral("The page's web process ended")));
        });
    });
    m_view->setPage(m_page);
    // The screen layout is only measured: its width is what counts, its
    // height need not hold the page.
    m_view->resize(qRound(std::clamp(m_layout.contentWidth(), 1.0, 20000.0)),
                   qRound(std::clamp(m_layout.usableHeight(), 1.0, 4000.0)));
    // Shown, never on screen, so that the page lays out as a visible one.
    UnseenView::show(*m_view);

    new PDFWebViewDelegate(m_page, url, m_timings.loadTimeout, [this](const std::optional<ExportError> &error) {
        if (error) {
            finish(*error);
            return;
        }
        report(ExportPhase::rendering, 0.5, QStringLiteral("Content loaded..."));
        m_settleClock.start();
        settle();
    });
    m_page->load(url);
}

void PDFExportJob::settle()
{
    // Fonts and images that are still coming would move the layout; once they
    // are in, waiting longer changes nothing.
    evaluate(PDFPageScripts::resourcesReady(), OnThrow::giveNoAnswer, [this](const QVariant &ready) {
        if (ready.typeId() == QMetaType::Bool && ready.toBool())
            checkDiagrams();
        else if (m_settleClock.elapsed() >= m_timings.settleLimit)
            checkDiagrams();
        else
            after(m_timings.readinessPoll, [this] { settle(); });
    });
}

void PDFExportJob::checkDiagrams()
{
    evaluate(PDFPageScripts::hasDiagrams(), OnThrow::failExport, [this](const QVariant &answer) {
        if (answer.typeId() == QMetaType::Bool && answer.toBool())
            pollDiagrams(1);
        else
            measure();
    });
}

void PDFExportJob::pollDiagrams(int evaluation)
{
    evaluate(PDFPageScripts::diagramsReady(), OnThrow::failExport, [this, evaluation](const QVariant &answer) {
        const bool drawn = !(answer.typeId() == QMetaType::Bool && !answer.toBool());
        if (drawn) {
            after(m_timings.diagramSettle, [this] { measure(); });
            return;
        }
        after(m_timings.diagramPoll, [this, evaluation] {
            if (evaluation >= m_timings.diagramPolls)
                after(m_timings.diagramSettle, [this] { measure(); });
            else
                pollDiagrams(evaluation + 1);
        });
    });
}

void PDFExportJob::measure()
{
    using namespace PDFPageScripts;
    // A measuring script that fails leaves its fallback, never an error. The
    // engine's own page breaking places the cuts, so the break and boundary
    // positions only go to the log, beside the height that sizes one-page
    // exports.
    evaluate(contentHeight(), OnThrow::giveNoAnswer, [this](const QVariant &height) {
        m_contentHeight = contentHeightFrom(height);
        evaluate(pageBreakPositions(), OnThrow::giveNoAnswer, [this](const QVariant &breaks) {
            const QList<double> pageBreaks = positionsFrom(breaks);
            evaluate(blockBoundaries(), OnThrow::giveNoAnswer, [this, pageBreaks](const QVariant &boundaries) {
                qCDebug(lcDocument) << "PDF export: content height" << m_contentHeight << "page breaks"
                                    << pageBreaks << "block boundaries" << positionsFrom(boundaries).size();
                print();
            });
        });
    });
}

void PDFExportJob::print()
{
    report(ExportPhase::generating, 0.0, QStringLiteral("Generating PDF..."));
    if (!m_settings.pdfOptions.paginated) {
        // One page: a marker must not leave a slice's worth of empty page.
        evaluate(PDFPageScripts::ignorePageBreaks(), OnThrow::giveNoAnswer, [this](const QVariant &) { printPage(); });
        return;
    }
    // Blocks up to about a third of a page stay whole; longer ones split, so
    // that no page ends half empty before a long table or listing.
    evaluate(PDFPageScripts::keepShortBlocksWhole(m_layout.usableHeight() * keptWholeShare), OnThrow::giveNoAnswer,
             [this](const QVariant &) { printPage(); });
}

void PDFExportJob::printPage()
{
    // Paginated, the engine breaks the page at the content area's height
    // (blocks that fit stay whole, page-break markers start a page). Else it
    // prints slices that the composer joins onto one page.
    const double height = m_settings.pdfOptions.paginated
        ? m_layout.usableHeight()
        : std::min(sliceLimit, std::max(m_contentHeight, m_layout.usableHeight()));
    m_sliceHeight = height;
    QPointer<PDFExportJob> self(this);
    m_page->printToPdf(
        [self](const QByteArray &printed) {
            // Leave the engine's callback before the page goes.
            QTimer::singleShot(0, self, [self, printed] {
                if (!self || self->m_finished)
                    return;
                if (printed.isEmpty()) {
                    self->finish(ExportError::pdfGenerationFailed(QStringLiteral("The page could not be printed")));
                    return;
                }
                self->releasePage();
                self->compose(printed);
            });
        },
        printLayout(m_layout.contentWidth(), height));
}

void PDFExportJob::compose(const QByteArray &printed)
{
    PDFPageComposer::Input input;
    input.printed = printed;
    input.settings = m_settings;
    input.background = pageBackgroundColor(m_settings);
    input.contentHeight = m_contentHeight;
    input.sliceHeight = m_sliceHeight;
    const ExportCancelToken cancel = m_reply.cancelToken();
    QFuture<ComposeOutcome> composed = QtConcurrent::run([input, cancel]() -> ComposeOutcome {
        const ExportResult result = PDFPageComposer::compose(input, cancel);
        if (result)
            return result.bytes();
        return result.error();
    });
    continueOnOwner(this, composed, [this](const ComposeOutcome &outcome) {
        if (const auto *bytes = std::get_if<QByteArray>(&outcome)) {
            report(ExportPhase::complete, 1.0, QStringLiteral("PDF generated successfully"));
            finish(*bytes);
        } else {
            finish(std::get<ExportError>(outcome));
        }
    });
}

void PDFExportJob::finish(const ExportResult &result)
{
    if (m_finished)
        return;
    m_finished = true;
    m_cancelWatch.stop();
    m_activity.reset();
    m_reply.deliver(result);
    deleteLater();
}

void PDFExportJob::releasePage()
{
    // The view owns the page, which must go before its profile.
    delete m_view;
    m_view = nullptr;
    m_page = nullptr;
    delete m_profile;
    m_profile = nullptr;
}

void PDFExportJob::report(ExportPhase phase, double progress, const QString &message)
{
    if (m_progress)
        m_progress(ExportProgress{phase, progress, message});
}

void PDFExportJob::evaluate(const QString &script, OnThrow onThrow, std::function<void(const QVariant &)> handle)
{
    if (m_finished || !m_page)
        return;
    const int evaluation = ++m_evaluation;
    auto answered = [this, evaluation, onThrow, handle](const QVariant &answer) {
        if (m_finished || evaluation != m_evaluation)
            return;
        ++m_evaluation; // a late answer to this evaluation is ignored
        if (const std::optional<QString> error = PDFPageScripts::scriptError(answer)) {
            if (onThrow == OnThrow::failExport) {
                finish(ExportError::pdfGenerationFailed(QStringLiteral("A page script failed: ") + *error));
                return;
            }
            handle(QVariant());
            return;
        }
        handle(answer);
    };
    QPointer<PDFExportJob> self(this);
    m_page->runJavaScript(PDFPageScripts::guarded(script), QWebEngineScript::ApplicationWorld,
                          [self, answered](const QVariant &answer) {
                              // The answer arrives inside the engine's call;
                              // leave it first, since going on may release the
                              // page.
                              if (self)
                                  QTimer::singleShot(0, self, [answered, answer] { answered(answer); });
                          });
    after(m_timings.scriptTimeout, [answered] { answered(QVariant()); });
}

void PDFExportJob::after(int milliseconds, std::function<void()> step)
{
    QTimer::singleShot(milliseconds, this, [this, step = std::move(step)] {
        if (!m_finished)
            step();
    });
}
