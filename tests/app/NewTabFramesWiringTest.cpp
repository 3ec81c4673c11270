// A new tab's preview shows the theme's background from its first frame:
// every frame the screen shows of it, from Ctrl+T until its page is drawn, is
// read through the X server, and none is light on the dark theme. Runs on a
// display with a window manager (ctest's NewTabFramesUnderWindowManager),
// where the page is drawn as on a desktop; skipped elsewhere.
#include "app/DocumentWindow.h"
#include "document/ThemeManager.h"
#include "preview/PageCurtain.h"
#include "preview/PreviewPaneCoordinator.h"
#include "preview/PreviewPaneView.h"
#include "preview/PreviewInputGate.h"
#include "preview/PreviewWebPage.h"
#include "window/MainWindowView.h"
#include "window/PreviewPane.h"

#include "UnderWindowManager.h"

#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>

#include <memory>
#include <optional>

namespace {

using namespace UnderWindowManager;

// Reads, through the X server, what the screen shows of a window's area, at
// every paint in the window and once a frame in between; keeps the share of
// near-white pixels of each frame read. (What the screen shows of the window
// changes only as the window's paints reach it: reading more often only
// takes the thread those paints need on a busy machine.)
class ScreenFrames : public QObject
{
public:
    ScreenFrames(QWidget *window, const QRect &area)
        : m_window(window)
        , m_area(area)
    {
        qApp->installEventFilter(this);
        m_poll.setInterval(16);
        connect(&m_poll, &QTimer::timeout, this, &ScreenFrames::read);
        m_poll.start();
    }
    ~ScreenFrames() override { qApp->removeEventFilter(this); }

    const QList<double> &lightShares() const { return m_shares; }

protected:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        // Read once the paint is on screen.
        if (event->type() == QEvent::Paint && m_window && object->isWidgetType()
            && static_cast<QWidget *>(object)->window() == m_window)
            QTimer::singleShot(0, this, &ScreenFrames::read);
        return QObject::eventFilter(object, event);
    }

private:
    void read()
    {
        if (!m_window)
            return;
        const QRect global(m_window->mapToGlobal(m_area.topLeft()), m_area.size());
        const QImage frame = m_window->screen()
                                 ->grabWindow(0, global.x(), global.y(), global.width(), global.height())
                                 .toImage()
                                 .convertToFormat(QImage::Format_RGB32);
        int light = 0;
        int all = 0;
        for (int y = 0; y < frame.height(); y += 6) {
            for (int x = 0; x < frame.width(); x += 6) {
                const QRgb pixel = frame.pixel(x, y);
                light += qRed(pixel) > 200 && qGreen(pixel) > 200 && qBlue(pixel) > 200;
                ++all;
            }
        }
        if (all > 0)
            m_shares << double(light) / all;
    }

    QPointer<QWidget> m_window;
    QRect m_area;
    QTimer m_poll;
    QList<double> m_shares;
};

// Until `condition` holds, for as long as the web engine gets on with the
// work (a new tab's page starts a web process of its own, which a busy
// machine can take minutes to start and load); false after deadlineMs in
// which it did none. The X server's work is not counted: reading the screen
// keeps it busy here.
bool waitForEngine(const std::function<bool()> &condition)
{
    ProgramAtWork engine(ProgramAtWork::Parts(ProgramAtWork::startedProcesses) | ProgramAtWork::otherThreads);
    return waitWhileAtWork(condition, deadlineMs, engine);
}

// Whether the page has drawn two frames since asked: what it shows now is on
// screen.
bool pageDrewTwoFrames(QWebEnginePage *page)
{
    const auto run = [page](const QString &script) {
        auto answer = std::make_shared<std::optional<QVariant>>();
        page->runJavaScript(script, QWebEngineScript::ApplicationWorld,
                            [answer](const QVariant &value) { *answer = value; });
        return waitForEngine([&] { return answer->has_value(); }) ? **answer : QVariant();
    };
    run(QStringLiteral("window._tpTestFrames = 0; requestAnimationFrame(function () {"
                       " requestAnimationFrame(function () { window._tpTestFrames = 1; }); })"));
    return waitForEngine([&] { return run(QStringLiteral("window._tpTestFrames === 1")).toBool(); });
}

} // namespace

TEST(NewTabFramesWiringTest, ANewTabsPreviewIsNeverLightOnADarkTheme)
{
    if (!onWindowManagersDisplay())
        GTEST_SKIP() << "needs an X display with a window manager (ctest's NewTabFramesUnderWindowManager)";
    ASSERT_LT(QColor(ThemeManager::defaultTheme().backgroundColor.trimmed()).lightness(), 80)
        << "the test needs a dark theme";
    NoteWindow w;
    ASSERT_NE(w.view, nullptr);
    w.clickAtEndOfFirstLine();
    ASSERT_TRUE(waitFor([&] { return w.view->previewPane()->isVisible(); }));

    // Several tabs: the engine's first frames of a page come in a race with
    // its colours.
    for (int tab = 2; tab <= 4; ++tab) {
        SCOPED_TRACE(tab);
        const QRect preview(w.view->previewPane()->mapTo(w.window, QPoint(0, 0)), w.view->previewPane()->size());
        ScreenFrames frames(w.window, preview);
        press(QStringLiteral("ctrl+t"));
        ASSERT_TRUE(waitForEngine([&] { return w.window->tabCount() == tab && w.window->currentView() != w.view; }));
        MainWindowView *fresh = w.window->currentView();
        PreviewPaneView *pane = fresh->previewPane()->webPreview();
        PreviewPaneCoordinator *coordinator = pane->coordinator();
        ASSERT_TRUE(waitForEngine([&] {
            return pane->isVisible() && coordinator->isShowingProgramPage() && !coordinator->isLoadingContent()
                && !coordinator->curtain()->isHeld();
        })) << "the new tab's preview shows its page: shown " << pane->isVisible() << ", its page "
            << coordinator->isShowingProgramPage() << ", loading " << coordinator->isLoadingContent()
            << ", the last page held over it " << coordinator->curtain()->isHeld() << ", its web process "
            << coordinator->page()->renderProcessPid();
        ASSERT_TRUE(pageDrewTwoFrames(fresh->previewPane()->webPreview()->coordinator()->page()));
        QCoreApplication::processEvents();

        ASSERT_FALSE(frames.lightShares().isEmpty());
        // The frames that were light, as runs "first-last (share)".
        QStringList light;
        const QList<double> &shares = frames.lightShares();
        for (qsizetype i = 0; i < shares.size(); ++i) {
            if (shares.at(i) <= 0.2)
                continue;
            qsizetype last = i;
            while (last + 1 < shares.size() && shares.at(last + 1) > 0.2)
                ++last;
            light << QStringLiteral("%1-%2 (%3% light)").arg(i).arg(last).arg(qRound(shares.at(i) * 100));
            i = last;
        }
        EXPECT_TRUE(light.isEmpty()) << "of " << shares.size() << " frames of the new tab's preview, these were light: "
                                     << light.join(QStringLiteral(", ")).toStdString();
    }
}
