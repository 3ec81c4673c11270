#pragma once

#include "preview/MarkdownPageRender.h"
#include "preview/PreviewInputGate.h"
#include "preview/PreviewPaneCoordinator.h"
#include "preview/PreviewPaneView.h"
#include "preview/PreviewWebPage.h"

#include "document/MarkdownParser.h"
#include "document/ThemeManager.h"

#include "TestSupport.h"

#include <QImage>
#include <QKeyEvent>
#include <QRect>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>
#include <QVariant>
#include <QWebEngineScript>
#include <QWebEngineView>

#include <memory>
#include <utility>

// What the program asks for a note's preview page in the default theme, its
// links, pictures and embeds read against `folder` (against none when empty).
inline MarkdownPageRequest notePageRequest(const QString &markdown, const QString &folder = {})
{
    MarkdownPageRequest request;
    request.text = markdown;
    request.theme = ThemeManager::defaultTheme();
    if (!folder.isEmpty())
        request.documentBaseURL = QUrl::fromLocalFile(folder);
    return request;
}

// The preview page a note makes in the default theme, its links, pictures and
// embeds read against `folder` (against none when empty).
inline MarkdownPageResult notePageResult(const QString &markdown, const QString &folder = {})
{
    return renderMarkdownPage(MarkdownParser(), notePageRequest(markdown, folder));
}

inline QString notePage(const QString &markdown, const QString &folder = {})
{
    return notePageResult(markdown, folder).page;
}

// What a preview pane is given to show `page` as the note at `documentPath`,
// with no space past the page's end.
inline PreviewPaneView::Inputs inputsFor(const QString &documentPath, const MarkdownPageResult &page)
{
    PreviewPaneView::Inputs in;
    in.documentURL = QUrl::fromLocalFile(documentPath);
    in.html = page.page;
    in.blocks = page.blocks;
    in.scope = page.scope;
    in.scrollPastEnd = false;
    return in;
}

// Waits (bounded) for the first load `finished` (a spy on the coordinator's
// pageLoadFinished) heard, and tells whether it succeeded.
inline bool loaded(QSignalSpy &finished, int timeoutMs = 60000)
{
    return waitUntil([&] { return !finished.isEmpty(); }, timeoutMs) && finished.constFirst().at(0).toBool();
}

// Runs a script in the coordinator's page (in the page's own world unless
// another is named) and waits (bounded) for its result.
inline QVariant evaluateInPage(PreviewPaneCoordinator *coordinator, const QString &script, int timeoutMs = 20000,
                               quint32 world = QWebEngineScript::MainWorld)
{
    auto result = std::make_shared<std::pair<bool, QVariant>>(false, QVariant());
    coordinator->page()->runJavaScript(script, world, [result](const QVariant &value) { *result = {true, value}; });
    waitUntil([&] { return result->first; }, timeoutMs);
    return result->second;
}

// The text the hover card shows, read in the program's own world (the page
// itself cannot read it); empty while the card is hidden.
inline QString hoverCardText(PreviewPaneCoordinator *coordinator)
{
    return evaluateInPage(coordinator, "window._tpHoverCard ? window._tpHoverCard.text() : ''", 20000,
                          QWebEngineScript::ApplicationWorld)
        .toString();
}

// The gate's clock stands still from now on, later than it ever stood by
// far more than a human's moment: what the view shows now has been on
// screen for the user to see, and the inputs that follow come each in its
// own second (see giveUserInput).
inline void clockStandsLater(PreviewPaneCoordinator &coordinator)
{
    static qint64 at = 0;
    at += 1000;
    coordinator.inputGate()->setClock([t = at] { return t; });
}

// A real click of the user's, through Qt's input, in the middle of the first
// element `selector` finds under `root` (a script expression: the document,
// or the hover card's root in the program's world); false when there is none.
// The gate's clock stands still from then on (clockStandsLater). The click
// is a click of its own, never the second of a double click.
inline bool clickOn(PreviewPaneCoordinator &coordinator, QWebEngineView &view, const QString &selector,
                    const QString &root = QStringLiteral("document"))
{
    const QVariantList middle = evaluateInPage(&coordinator,
                                               QStringLiteral("(function(e) { if (!e) return null;"
                                                              " var r = e.getBoundingClientRect();"
                                                              " return [r.left + r.width / 2, r.top + r.height / 2]; })"
                                                              "(%1.querySelector(%2))")
                                                   .arg(root, QLatin1Char('\'') + selector + QLatin1Char('\'')),
                                               20000, QWebEngineScript::ApplicationWorld)
                                    .toList();
    if (middle.size() != 2)
        return false;
    clockStandsLater(coordinator);
    const double zoom = coordinator.page()->zoomFactor();
    QWidget *target = view.focusProxy() ? view.focusProxy() : &view;
    // QTest times its clicks apart by far more than a double click's time.
    QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier,
                      QPoint(qRound(middle.at(0).toDouble() * zoom), qRound(middle.at(1).toDouble() * zoom)));
    return true;
}

// Waits (bounded) until the page has run two more of its frames.
inline bool nextFramesDrawn(PreviewPaneCoordinator &coordinator, int timeoutMs = 60000)
{
    evaluateInPage(&coordinator,
                   "window._tpTestFrames = 0; requestAnimationFrame(function () {"
                   "  requestAnimationFrame(function () { window._tpTestFrames = 1; }); })",
                   20000, QWebEngineScript::ApplicationWorld);
    return waitUntil([&] { return evaluateInPage(&coordinator, "window._tpTestFrames === 1", 20000,
                                                 QWebEngineScript::ApplicationWorld).toBool(); },
                     timeoutMs);
}

// Waits (bounded) until the view's pixels show the first element `selector`
// finds under `root`: its box on screen holds more than one colour, the old
// page's picture held over a page loaded fresh being gone. A page's
// layout is known before the engine has drawn it; the user clicks what is
// drawn.
inline bool waitUntilDrawn(PreviewPaneCoordinator &coordinator, QWebEngineView &view, const QString &selector,
                           const QString &root = QStringLiteral("document"), int timeoutMs = 60000)
{
    const QVariantList box = evaluateInPage(&coordinator,
                                            QStringLiteral("(function(e) { if (!e) return null;"
                                                           " var r = e.getBoundingClientRect();"
                                                           " return [r.left, r.top, r.width, r.height]; })"
                                                           "(%1.querySelector(%2))")
                                                .arg(root, QLatin1Char('\'') + selector + QLatin1Char('\'')),
                                            20000, QWebEngineScript::ApplicationWorld)
                                 .toList();
    if (box.size() != 4)
        return false;
    // A page loaded fresh is seen once the old one's picture is lifted.
    if (!waitUntil([&] { return !coordinator.curtain() || !coordinator.curtain()->isHeld(); }, timeoutMs))
        return false;
    const double zoom = coordinator.page()->zoomFactor();
    const QRect area = QRectF(box.at(0).toDouble() * zoom, box.at(1).toDouble() * zoom, box.at(2).toDouble() * zoom,
                              box.at(3).toDouble() * zoom)
                           .toAlignedRect()
        & view.rect();
    const auto grabbed = [&] { return view.grab(area).toImage().convertToFormat(QImage::Format_RGB32); };
    const auto drawn = [](const QImage &shown) {
        for (int y = 0; y < shown.height(); ++y) {
            for (int x = 0; x < shown.width(); ++x) {
                if (shown.pixel(x, y) != shown.pixel(0, 0))
                    return true;
            }
        }
        return false;
    };
    if (!waitUntil([&] { return drawn(grabbed()); }, timeoutMs))
        return false;
    // The engine draws a page in tiles: part of the box may show before the
    // rest. Drawn is the box as it stays across the page's next frames.
    QImage last = grabbed();
    return waitUntil(
        [&] {
            nextFramesDrawn(coordinator, timeoutMs);
            const QImage now = grabbed();
            const bool same = now == last && drawn(now);
            last = now;
            return same;
        },
        timeoutMs);
}

// A user's click on what `selector` finds, once the view has drawn it: the
// gate judges a click by what the view showed under it, and a page's layout is
// known before a busy machine has drawn it.
inline bool clickOnDrawn(PreviewPaneCoordinator &coordinator, QWebEngineView &view, const QString &selector,
                         const QString &root = QStringLiteral("document"))
{
    return waitUntilDrawn(coordinator, view, selector, root) && clickOn(coordinator, view, selector, root);
}

// A key press given to the view, as the user's own input (a Shift key: the
// page sees nothing it acts on). The gate's clock stands still from then on,
// so that what the page asks next counts as following the input however
// slowly the machine answers.
inline void giveUserInput(PreviewPaneCoordinator &coordinator, QWebEngineView &view)
{
    clockStandsLater(coordinator);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Shift, Qt::NoModifier);
    QCoreApplication::sendEvent(&view, &press);
}

// A shown preview with its coordinator and no space past the page's end, so
// that places on the page are the page's own.
struct ShownPreviewPane
{
    QWebEngineView view;
    PreviewPaneCoordinator coordinator{&view, nullptr};

    ShownPreviewPane()
    {
        view.resize(800, 600);
        view.show();
        coordinator.setScrollPastEnd(false);
    }

    QVariant evaluate(const QString &script, int timeoutMs = 60000)
    {
        return evaluateInPage(&coordinator, script, timeoutMs);
    }
};
