#include "document/MermaidRenderer.h"

#include "document/MermaidPage.h"
#include "platform/Log.h"
#include "platform/Resources.h"
#include "platform/UnseenView.h"

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineView>


namespace {

constexpr int initialHeight = 600;

// Waits of one render, in milliseconds.
constexpr int firstWait = 500;     // after loading starts, before the first check
constexpr int pollInterval = 200;  // between readiness checks
constexpr int pollLimit = 25;      // checks before giving up
constexpr int settleWait = 300;    // after the diagram is ready, before measuring
constexpr int resizeWait = 100;    // after fitting the height, before the snapshot
// Any one evaluation in the page; a page that stops answering must not hold the
// caller forever.
constexpr int scriptTimeout = 2000;

// One render: owns the view and the page file until it reports its result.
class MermaidRenderJob : public QObject
{
public:
    MermaidRenderJob(double width, QObject *context, MermaidRenderer::Completion done)
        : m_width(qMax(1, qRound(width)))
        , m_done(std::move(done))
    {
        if (context)
            connect(context, &QObject::destroyed, this, [this] { abandon(); });
    }

    ~MermaidRenderJob() override { delete m_view; }

    void start(const QString &source)
    {
        if (!m_directory.isValid()) {
            schedule(0, [this] { finish(std::nullopt); });
            return;
        }
        // The page goes through a file: a diagram can be larger than what an
        // inline page may hold.
        const QString html = mermaidPageHTML(source);
        QFile page(m_directory.filePath(QStringLiteral("diagram.html")));
        if (html.isEmpty() || !page.open(QIODevice::WriteOnly) || page.write(html.toUtf8()) < 0) {
            schedule(0, [this] { finish(std::nullopt); });
            return;
        }
        page.close();

        m_view = new QWebEngineView;
        m_view->resize(m_width, initialHeight);
        m_view->page()->setBackgroundColor(Qt::transparent);
        installMermaid();
        connect(m_view->page(), &QWebEnginePage::renderProcessTerminated, this,
                [this] { schedule(0, [this] { finish(std::nullopt); }); });
        // Shown (never on screen) so that the view paints and can be grabbed.
        UnseenView::show(*m_view);
        m_view->load(QUrl::fromLocalFile(page.fileName()));
        schedule(firstWait, [this] { checkReadiness(); });
    }

private:
    void installMermaid()
    {
        const QString path = Resources::path(QStringLiteral("mermaid.min"), QStringLiteral("js"));
        QFile script(path);
        if (path.isEmpty() || !script.open(QIODevice::ReadOnly)) {
            qCWarning(lcDocument) << "Mermaid script not found; diagrams cannot be drawn";
            return;
        }
        QWebEngineScript mermaid;
        mermaid.setName(QStringLiteral("mermaid"));
        mermaid.setSourceCode(QString::fromUtf8(script.readAll()));
        mermaid.setInjectionPoint(QWebEngineScript::DocumentCreation);
        mermaid.setWorldId(QWebEngineScript::MainWorld);
        mermaid.setRunsOnSubFrames(false);
        m_view->page()->scripts().insert(mermaid);
    }

    void checkReadiness()
    {
        evaluate(mermaidReadinessScript(), [this](const QVariant &result) {
            const QString state = result.toString();
            if (state == QLatin1String("failed")) {
                finish(std::nullopt);
            } else if (state == QLatin1String("ready")) {
                schedule(settleWait, [this] { fitHeight(); });
            } else if (++m_polls >= pollLimit) {
                finish(std::nullopt);
            } else {
                schedule(pollInterval, [this] { checkReadiness(); });
            }
        });
    }

    void fitHeight()
    {
        evaluate(mermaidPageHeightScript(), [this](const QVariant &result) {
            bool isNumber = false;
            const int height = result.toInt(&isNumber);
            if (isNumber && height > 0) {
                m_view->resize(m_width, height);
                schedule(resizeWait, [this] { snapshot(); });
            } else {
                schedule(0, [this] { snapshot(); });
            }
        });
    }

    void snapshot()
    {
        const QImage image = m_view->grab().toImage();
        if (image.isNull()) {
            finish(std::nullopt);
            return;
        }
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        if (!image.save(&buffer, "PNG")) {
            finish(std::nullopt);
            return;
        }
        finish(png);
    }

    // Runs `script` in the page; `handle` gets its result, or an invalid value
    // when the page does not answer in time. Either way the job moves on.
    void evaluate(const QString &script, std::function<void(const QVariant &)> handle)
    {
        const int evaluation = ++m_evaluation;
        auto answered = [this, evaluation, handle](const QVariant &result) {
            if (m_finished || evaluation != m_evaluation)
                return;
            ++m_evaluation; // later answers to this evaluation are ignored
            handle(result);
        };
        QPointer<MermaidRenderJob> self(this);
        m_view->page()->runJavaScript(script, QWebEngineScript::MainWorld, [self, answered](const QVariant &result) {
            // The answer arrives inside the page's own call; leave it before
            // the job goes on, since going on may delete the page.
            if (self)
                QTimer::singleShot(0, self, [answered, result] { answered(result); });
        });
        schedule(scriptTimeout, [answered] { answered(QVariant()); });
    }

    void schedule(int milliseconds, std::function<void()> step)
    {
        QTimer::singleShot(milliseconds, this, [this, step = std::move(step)] {
            if (!m_finished)
                step();
        });
    }

    void finish(std::optional<QByteArray> png)
    {
        if (m_finished)
            return;
        m_finished = true;
        delete m_view;
        m_view = nullptr;
        m_directory.remove();
        MermaidRenderer::Completion done = std::move(m_done);
        m_done = nullptr;
        // A plain timer rather than deleteLater: callers that wait by pumping
        // events (tests, a modal export) would otherwise keep the job forever.
        QTimer::singleShot(0, qApp, [this] { delete this; });
        if (done)
            done(std::move(png));
    }

    void abandon()
    {
        m_done = nullptr;
        finish(std::nullopt);
    }

    const int m_width;
    MermaidRenderer::Completion m_done;
    QTemporaryDir m_directory;
    QWebEngineView *m_view = nullptr;
    int m_polls = 0;
    int m_evaluation = 0;
    bool m_finished = false;
};

} // namespace

void MermaidRenderer::renderPNG(const QString &source, double width, QObject *context, Completion done)
{
    auto *job = new MermaidRenderJob(width, context, std::move(done));
    job->start(source);
}
