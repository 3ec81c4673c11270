// Tab and Shift+Tab take the keys round every control of a document window
// and back into the text, whichever control they start from: none holds
// them, none is passed over, none is hidden to the user (squeezed into a
// sliver, or scrolled out of view where the keys come to it), and Shift+Tab
// goes the same way back. Rather
// than a list of the controls, the test takes every widget of the shown
// window the keys can go to, so a control added later is covered as it
// comes. Real keys through the X server, on a display with a window manager
// (ctest's TabGoesRoundUnderWindowManager); skipped elsewhere.
#include "ai/panel/ChatInputBar.h"
#include "ai/panel/ChatPromptEditor.h"
#include "preview/PreviewPaneView.h"
#include "style/PaneToolbarButton.h"
#include "window/EditorPane.h"
#include "window/PreviewPane.h"
#include "window/SideColumnView.h"

#include "UnderWindowManager.h"

#include <QWebEngineView>

#include <ostream>

namespace {

using namespace UnderWindowManager;

// Every widget of the window the keys can go to now, the text too: one that
// shows, is enabled and takes the keys by Tab itself (not through another).
QList<QWidget *> tabStopsOf(QWidget *window)
{
    QList<QWidget *> stops;
    for (QWidget *widget : window->findChildren<QWidget *>()) {
        if (widget->window() == window && !widget->focusProxy() && widget->isVisible() && widget->isEnabled()
            && (widget->focusPolicy() & Qt::TabFocus))
            stops << widget;
    }
    return stops;
}

// What the window shows of `widget`: the part inside all its parents.
QRect seenOf(const QWidget *widget)
{
    const QWidget *window = widget->window();
    QRect seen(widget->mapTo(window, QPoint(0, 0)), widget->size());
    for (const QWidget *parent = widget->parentWidget(); parent && parent != window; parent = parent->parentWidget())
        seen &= QRect(parent->mapTo(window, QPoint(0, 0)), parent->size());
    return seen & window->rect();
}

// Whether `widget` is more than a sliver the user cannot make out (a corner
// button left showing without its bar, squeezed to a few pixels, or one
// scrolled out of its view): at least half a line of its text high and
// wide, on screen.
bool seenWhole(const QWidget *widget)
{
    const int least = widget->fontMetrics().height() / 2;
    const QRect seen = seenOf(widget);
    return seen.width() >= least && seen.height() >= least;
}

QString describeAll(const QList<QWidget *> &widgets)
{
    QStringList lines;
    for (const QWidget *widget : widgets)
        lines << QStringLiteral("  ") + describe(widget)
                     + (widget->toolTip().isEmpty() ? QString() : QStringLiteral(" \"%1\"").arg(widget->toolTip()));
    return lines.join(QLatin1Char('\n'));
}

// Where a walk starts: the keys given to a control as the user gives them,
// or by the program where no click does (a click leaves them in the text).
struct Start
{
    const char *name;
    // Gives the control the keys; null when the window shows no such control.
    std::function<QWidget *(NoteWindow &)> give;
};

QWidget *giveByProgram(QWidget *control)
{
    if (!control)
        return nullptr;
    control->setFocus(Qt::OtherFocusReason);
    return control;
}

const Start starts[] = {
    {"TheAIPrompt",
     [](NoteWindow &w) -> QWidget * {
         auto *bar = w.view->findChild<ChatInputBar *>();
         if (!bar || !bar->isVisible())
             return nullptr;
         click(bar->prompt());
         return bar->prompt();
     }},
    {"TheEditorBarsMaximiseButton",
     [](NoteWindow &w) { return giveByProgram(paneBarButtonWithTipStarting(w, QStringLiteral("Maximize editor"))); }},
    {"ThePreviewBarsMaximiseButton",
     [](NoteWindow &w) { return giveByProgram(paneBarButtonWithTipStarting(w, QStringLiteral("Maximize preview"))); }},
    {"ThePage",
     [](NoteWindow &w) -> QWidget * {
         QWebEngineView *web = w.view->previewPane()->webPreview()->webView();
         if (!web->isVisible() || !web->focusProxy())
             return nullptr;
         clickAt(web->mapToGlobal(QPoint(web->width() / 2, web->height() - 20)));
         return web->focusProxy();
     }},
};

// The window as the walks find it.
struct Layout
{
    const char *name;
    std::function<void(NoteWindow &)> arrange;
};

void PrintTo(const Layout &layout, std::ostream *out)
{
    *out << layout.name;
}

const Layout layouts[] = {
    {"SplitView", [](NoteWindow &) {}},
    // The AI column opened by the editor bar's button.
    {"WithTheAIColumn",
     [](NoteWindow &w) {
         click(paneBarButtonWithTipStarting(w, QStringLiteral("AI Workspace")));
         ASSERT_TRUE(waitFor([&] {
             auto *bar = w.view->findChild<ChatInputBar *>();
             return bar && bar->isVisible() && w.view->sideColumnView()->isVisible();
         }));
     }},
};

class TabGoesRoundWiringTest : public ::testing::TestWithParam<Layout>
{
};

} // namespace

TEST_P(TabGoesRoundWiringTest, TabAndShiftTabGoRoundEveryControlBackIntoTheText)
{
    if (!onWindowManagersDisplay())
        GTEST_SKIP() << "needs an X display with a window manager (ctest's TabGoesRoundUnderWindowManager)";
    // The note has no link: a link takes Tabs of its own inside the page.
    NoteWindow w;
    ASSERT_NE(w.view, nullptr);
    w.clickAtEndOfFirstLine();
    GetParam().arrange(w);
    if (::testing::Test::HasFatalFailure())
        return;
    ASSERT_TRUE(waitFor([&] {
        QWebEngineView *web = w.view->previewPane()->webPreview()->webView();
        return w.view->editorPane()->isVisible() && web->isVisible() && web->focusProxy();
    }));
    HighlightingTextView *text = w.text();

    // From the control that holds the keys, Tab (or Shift+Tab) again and
    // again until the keys are in the text; the controls met on the way.
    const auto walk = [&](bool forward) {
        QList<QWidget *> met;
        const QString key = forward ? QStringLiteral("Tab") : QStringLiteral("shift+Tab");
        const qsizetype most = tabStopsOf(w.window).size() + 1;
        while (QApplication::focusWidget() != text) {
            QWidget *before = QApplication::focusWidget();
            press(key);
            EXPECT_TRUE(waitFor([&] { return QApplication::focusWidget() != before; }))
                << key.toStdString() << " leaves the keys with " << describe(before).toStdString() << " after\n"
                << describeAll(met).toStdString();
            if (QApplication::focusWidget() == before)
                break;
            met << QApplication::focusWidget();
            EXPECT_TRUE(seenWhole(met.constLast()))
                << key.toStdString() << " gives the keys to " << describe(met.constLast()).toStdString() << " \""
                << met.constLast()->toolTip().toStdString() << "\", which shows "
                << seenOf(met.constLast()).width() << "×" << seenOf(met.constLast()).height() << " px of its "
                << met.constLast()->width() << "×" << met.constLast()->height() << " px";
            if (met.size() > most) {
                ADD_FAILURE() << key.toStdString() << " goes round without reaching the text:\n"
                              << describeAll(met).toStdString();
                break;
            }
        }
        return met;
    };

    std::optional<QList<QWidget *>> firstRound;
    int started = 0;
    for (const Start &start : starts) {
        SCOPED_TRACE(start.name);
        // The keys given to the control, then walked forward; given it again,
        // then walked back.
        QList<QList<QWidget *>> ways;
        QWidget *control = nullptr;
        for (const bool forward : {true, false}) {
            control = start.give(w);
            if (!control)
                break;
            ASSERT_TRUE(waitFor([&] { return QApplication::focusWidget() == control; }))
                << "the keys are with " << describe(QApplication::focusWidget()).toStdString();
            ways << walk(forward);
            if (::testing::Test::HasFailure())
                return;
        }
        if (!control)
            continue;
        ++started;
        // The controls in Tab's order, the text at both ends, taken out.
        QList<QWidget *> round(ways[1].crbegin(), ways[1].crend());
        round.removeFirst();
        round << control << ways[0];
        round.removeLast();
        QList<QWidget *> missed = tabStopsOf(w.window);
        missed.removeOne(text);
        for (QWidget *met : std::as_const(round))
            missed.removeOne(met);
        EXPECT_TRUE(missed.isEmpty()) << "no Tab reaches\n" << describeAll(missed).toStdString();
        EXPECT_EQ(QSet<QWidget *>(round.cbegin(), round.cend()).size(), round.size())
            << "the keys came to a control twice in one round:\n" << describeAll(round).toStdString();
        if (!firstRound)
            firstRound = round;
        else
            EXPECT_EQ(round, *firstRound) << "from here the round is\n" << describeAll(round).toStdString()
                                          << "\nfrom the first control it was\n"
                                          << describeAll(*firstRound).toStdString();
    }
    EXPECT_GE(started, 3);
}

INSTANTIATE_TEST_SUITE_P(Layouts, TabGoesRoundWiringTest, ::testing::ValuesIn(layouts),
                         [](const ::testing::TestParamInfo<Layout> &info) { return std::string(info.param.name); });
