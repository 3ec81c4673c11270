// The preview's menu and keys are the program's own: "Copy" for a
// selection, "Open Link" and "Copy Link Address" for a link the user saw
// where they pressed (opened as a click opens it), none of the web engine's
// going back, reloading or saving; Ctrl+C copies the selection; a double
// click on a word of a link selects it and opens nothing.
#include "preview/PreviewPaneCoordinator.h"
#include "preview/PreviewWebPage.h"

#include "PageEvaluation.h"
#include "QStringPrinter.h"
#include "TestSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

constexpr int TimeoutMs = 60000;

// A visible link, a link nobody sees until a press focuses it (in an orange
// bar the focus turns white), and words.
const char *const Note = "<style>\n.big{font-size:40px;color:#111} .big p{margin:0 0 12px 0}"
                         " .big a{color:#1a3cc8 !important}\n"
                         ".bar{background:#e80;height:60px} .bar a{opacity:0} .bar a:focus{opacity:1}"
                         " .bar:focus-within{background:#fff}\n</style>\n\n"
                         "<div class=\"big\">\n\n[Shown words](https://example.org/shown)\n\n"
                         "<div class=\"bar\">\n\n[Hidden](https://example.org/hidden)\n\n</div>\n\n"
                         "Plain words here\n\n</div>\n";

QPoint middleOf(PreviewPaneCoordinator &coordinator, const QString &selector)
{
    const QVariantList middle =
        evaluateInPage(&coordinator,
                       QStringLiteral("(function(e) { if (!e) return null; var r = e.getBoundingClientRect();"
                                      " return [r.left + r.width / 2, r.top + r.height / 2]; })"
                                      "(document.querySelector('%1'))")
                           .arg(selector),
                       TimeoutMs, QWebEngineScript::ApplicationWorld)
            .toList();
    if (middle.size() != 2)
        return {-1, -1};
    const double zoom = coordinator.page()->zoomFactor();
    return {qRound(middle.at(0).toDouble() * zoom), qRound(middle.at(1).toDouble() * zoom)};
}

QString selectedText(PreviewPaneCoordinator &coordinator)
{
    return evaluateInPage(&coordinator, "String(window.getSelection())", TimeoutMs, QWebEngineScript::ApplicationWorld)
        .toString();
}

struct MenuPane
{
    ShownPreviewPane pane;
    QStringList opened;
    QWidget *target = nullptr;

    bool load()
    {
        QSignalSpy finished(&pane.coordinator, &PreviewPaneCoordinator::pageLoadFinished);
        pane.coordinator.loadHTML(notePage(QString::fromLatin1(Note)));
        if (!loaded(finished, TimeoutMs))
            return false;
        pane.coordinator.page()->openExternally = [this](const QUrl &url) { opened << url.toString(); return true; };
        pane.view.activateWindow();
        pane.view.setFocus();
        target = pane.view.focusProxy() ? pane.view.focusProxy() : &pane.view;
        return waitUntilDrawn(pane.coordinator, pane.view, ".big a");
    }

    // The menu a right click at `at` brings; its entries' texts. Whether a
    // menu comes is known once the page has had the click and answered.
    QStringList rightClick(QPoint at, QMenu **shown = nullptr)
    {
        evaluateInPage(&pane.coordinator,
                       "window._menuAsked = 0; Reflect.get(Document.prototype, 'addEventListener', document)"
                       ".call(document, 'contextmenu', function () { window._menuAsked++; }, true)",
                       TimeoutMs, QWebEngineScript::ApplicationWorld);
        clockStandsLater(pane.coordinator);
        QTest::mouseClick(target, Qt::RightButton, Qt::NoModifier, at);
        const auto popup = [] { return qobject_cast<QMenu *>(QApplication::activePopupWidget()); };
        if (!waitUntil([&] {
                return popup()
                    || evaluateInPage(&pane.coordinator, "window._menuAsked", TimeoutMs,
                                      QWebEngineScript::ApplicationWorld).toInt() > 0;
            }, TimeoutMs))
            return {QStringLiteral("no answer")};
        // The engine asks for the menu a moment after the page had its event.
        nextFramesDrawn(pane.coordinator);
        QCoreApplication::processEvents();
        if (!popup())
            return {QStringLiteral("no menu")};
        QMenu *menu = popup();
        QStringList texts;
        for (QAction *action : menu->actions()) {
            if (!action->isSeparator() && action->isVisible())
                texts << action->text();
        }
        if (shown)
            *shown = menu;
        else
            menu->close();
        return texts;
    }
};

// Chooses the entry of `menu` named `text`; false when it has none.
bool choose(QMenu *menu, const QString &text)
{
    for (QAction *action : menu->actions()) {
        if (action->text() == text) {
            action->trigger();
            return true;
        }
    }
    return false;
}

} // namespace

TEST(PageMenuTest, OffersCopyAndTheLinkTheUserSawAndNothingOfTheEngines)
{
    MenuPane pane;
    ASSERT_TRUE(pane.load());
    auto &coordinator = pane.pane.coordinator;

    // On the link the user sees: open it, or copy its address.
    QMenu *menu = nullptr;
    EXPECT_EQ(pane.rightClick(middleOf(coordinator, ".big a"), &menu),
              (QStringList{QStringLiteral("Open Link"), QStringLiteral("Copy Link Address")}));
    ASSERT_TRUE(menu);
    EXPECT_TRUE(choose(menu, QStringLiteral("Copy Link Address")));
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("https://example.org/shown"));
    EXPECT_TRUE(choose(menu, QStringLiteral("Open Link")));
    menu->close();
    EXPECT_EQ(pane.opened, QStringList{QStringLiteral("https://example.org/shown")});

    // On the link nobody saw before pressing: nothing of it.
    EXPECT_EQ(pane.rightClick(middleOf(coordinator, ".bar a")), QStringList{QStringLiteral("no menu")});

    // With words selected: Copy, which copies them.
    evaluateInPage(&coordinator,
                   "(function (p) { var range = document.createRange(); range.selectNodeContents(p);"
                   " window.getSelection().removeAllRanges(); window.getSelection().addRange(range); })"
                   "(document.querySelector('.big p:last-child'))",
                   TimeoutMs, QWebEngineScript::ApplicationWorld);
    QApplication::clipboard()->clear();
    EXPECT_EQ(pane.rightClick(middleOf(coordinator, ".big p:last-child"), &menu), QStringList{QStringLiteral("Copy")});
    ASSERT_TRUE(menu);
    if (!selectedText(coordinator).isEmpty() && choose(menu, QStringLiteral("Copy"))) {
        EXPECT_TRUE(waitUntil([&] { return QApplication::clipboard()->text() == selectedText(coordinator); }, TimeoutMs))
            << QApplication::clipboard()->text().toStdString();
    }
    menu->close();
    EXPECT_EQ(pane.opened.size(), 1);
}

TEST(PageMenuTest, CtrlCCopiesTheSelectionAndADoubleClickOnALinkSelectsAWord)
{
    MenuPane pane;
    ASSERT_TRUE(pane.load());
    auto &coordinator = pane.pane.coordinator;

    // A double click on a word of the link the user sees, as the platform
    // gives it: the word is selected, nothing opens.
    const QPoint at = middleOf(coordinator, ".big a") - QPoint(40, 0);
    clockStandsLater(coordinator);
    const ulong t = ulong(QTest::lastMouseTimestamp) + 10000;
    const auto send = [&](QEvent::Type type, ulong when) {
        const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, at, pane.target->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
        event.setTimestamp(when);
        QCoreApplication::sendEvent(pane.target, &event);
    };
    send(QEvent::MouseButtonPress, t);
    send(QEvent::MouseButtonRelease, t + 40);
    send(QEvent::MouseButtonDblClick, t + 120);
    send(QEvent::MouseButtonRelease, t + 160);
    QTest::lastMouseTimestamp = int(t + 10000);
    EXPECT_TRUE(waitUntil([&] { return selectedText(coordinator) == QLatin1String("Shown"); }, TimeoutMs))
        << selectedText(coordinator).toStdString();

    // Ctrl+C copies it.
    QApplication::clipboard()->clear();
    QTest::keyClick(pane.target, Qt::Key_C, Qt::ControlModifier);
    EXPECT_TRUE(waitUntil([&] { return QApplication::clipboard()->text() == QLatin1String("Shown"); }, TimeoutMs))
        << QApplication::clipboard()->text().toStdString();

    // Whatever the double click asked for has been settled by the time a
    // click of its own on the link opens it (a link selected is words to
    // copy, not to follow: the selection goes first), once.
    evaluateInPage(&coordinator, "window.getSelection().removeAllRanges()", TimeoutMs,
                   QWebEngineScript::ApplicationWorld);
    ASSERT_TRUE(clickOn(coordinator, pane.pane.view, ".big a"));
    EXPECT_TRUE(waitUntil([&] { return !pane.opened.isEmpty(); }, TimeoutMs));
    EXPECT_EQ(pane.opened, QStringList{QStringLiteral("https://example.org/shown")});
}
