// Tabs behind the one shown. Each used to add to what every key typed in
// another cost, and to hold its own renderer: its page was built when it was
// opened, and its model rendered whatever every window heard (a theme picked
// anywhere). A tab not shown now does no work; shown, it shows its text as it
// is, where it was scrolled, and nothing of it is lost.
#include "../preview/PageEvaluation.h"

#include "app/AppDelegate.h"
#include "app/DocumentWindow.h"
#include "document/ThemeManager.h"
#include "editor/HighlightingTextView.h"
#include "editor/MarkdownEditorCoordinator.h"
#include "platform/UserDefaults.h"
#include "preview/DocumentStatistics.h"
#include "preview/DocumentViewModel.h"
#include "preview/PreviewPaneCoordinator.h"
#include "preview/PreviewPaneView.h"
#include "window/EditorPane.h"
#include "window/MainWindowView.h"
#include "window/WindowState.h"

#include "TestSupport.h"

#include <QFile>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEnginePage>

#include <gtest/gtest.h>

#include <cstdlib>
#include <utility>

namespace {

constexpr int PageTimeoutMs = 60000;

// Notes opened together from files, as from the command line: tabs of one
// shown window, the last one in front.
struct TabsWindow
{
    QTemporaryDir dir;
    UserDefaults defaults{dir.filePath(QStringLiteral("s.ini"))};
    AppDelegate delegate{defaults};
    DocumentWindow *window = nullptr;
    QList<MainWindowView *> tabs;

    explicit TabsWindow(const QList<std::pair<QString, QString>> &notes)
    {
        QStringList paths;
        for (const auto &[name, text] : notes) {
            QFile file(dir.filePath(name));
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(text.toUtf8());
            paths << file.fileName();
        }
        tabs = delegate.openFiles(paths);
        window = delegate.windows().first();
        window->resize(1100, 800);
        window->show();
        window->activateWindow();
        EXPECT_TRUE(waitUntil([&] { return tabs.constLast()->editorCoordinator() != nullptr; }));
    }
    ~TabsWindow()
    {
        for (DocumentWindow *open : delegate.windows()) {
            for (MainWindowView *tab : open->views())
                tab->state()->setHasUnsavedChanges(false);
            delete open;
        }
    }

    static PreviewPaneCoordinator *preview(MainWindowView *tab) { return tab->preview()->coordinator(); }
    static bool showsPage(MainWindowView *tab)
    {
        PreviewPaneCoordinator *page = preview(tab);
        return page->hasLoadedInitialContent() && !page->isLoadingContent() && page->isShowingProgramPage();
    }
    static bool pageHolds(MainWindowView *tab, const QString &text)
    {
        // The texts looked for hold no quote.
        return showsPage(tab)
            && evaluateInPage(preview(tab), QStringLiteral("document.body.innerText.includes('%1')").arg(text)).toBool();
    }
};

} // namespace

TEST(HiddenTabsWiringTest, ATabBehindAnotherBuildsNoPageAndRendersNothingUntilShown)
{
    TabsWindow w({{QStringLiteral("behind.md"), QStringLiteral("# Behind\n\nFirst words of it.\n")},
                  {QStringLiteral("front.md"), QStringLiteral("# Front\n\nText\n")}});
    MainWindowView *behind = w.tabs.at(0);
    MainWindowView *front = w.tabs.at(1);
    ASSERT_EQ(w.window->tabs()->currentWidget(), front);
    ASSERT_TRUE(waitUntil([&] { return TabsWindow::showsPage(front); }, PageTimeoutMs));
    const auto resetTheme = qScopeGuard([] { UserDefaults::standard().remove(QStringLiteral("selectedThemeId")); });
    QSignalSpy pages(behind->viewModel(), &DocumentViewModel::renderedHTMLChanged);
    QSignalSpy counts(behind->viewModel(), &DocumentViewModel::statisticsChanged);

    // Keys typed into the tab in front, and a theme picked (in the settings,
    // in another window): every window follows the theme.
    HighlightingTextView *typed = front->editorCoordinator()->textView();
    typed->setFocus();
    typed->moveCursor(QTextCursor::End);
    QTest::keyClicks(typed, QStringLiteral("more words"));
    const QList<DocumentTheme> &themes = ThemeManager::builtInThemes();
    const DocumentTheme picked = themes.constFirst().id != front->viewModel()->selectedTheme().id ? themes.constFirst() : themes.constLast();
    ASSERT_NE(picked.id, front->viewModel()->selectedTheme().id);
    UserDefaults::standard().setValue(QStringLiteral("selectedThemeId"), picked.id);
    ASSERT_TRUE(waitUntil([&] { return TabsWindow::pageHolds(front, QStringLiteral("more words")); }, PageTimeoutMs));
    // Its own text changes too, as when its file is read again.
    behind->editorPane()->setText(QStringLiteral("# Behind\n\nChanged while it was not shown.\n"));
    waitUntil([] { return false; }, 300);

    EXPECT_TRUE(pages.isEmpty()) << "the tab behind rendered";
    EXPECT_TRUE(counts.isEmpty()) << "the tab behind counted its words";
    EXPECT_FALSE(TabsWindow::preview(behind)->hasLoadedInitialContent());
    EXPECT_EQ(TabsWindow::preview(behind)->page()->renderProcessPid(), 0) << "a renderer runs for the tab behind";

    // Shown: its text as it is now, in the theme picked meanwhile, counted.
    w.window->tabs()->setCurrentWidget(behind);
    ASSERT_TRUE(waitUntil([&] { return TabsWindow::pageHolds(behind, QStringLiteral("Changed while it was not shown.")); },
                          PageTimeoutMs));
    EXPECT_TRUE(behind->viewModel()->renderedHTML().contains(picked.backgroundColor));
    const QString shownText = QStringLiteral("# Behind\n\nChanged while it was not shown.\n");
    ASSERT_TRUE(waitUntil([&] {
        return behind->viewModel()->statistics()
            && behind->viewModel()->statistics()->wordCount == DocumentStatistics(shownText).wordCount;
    }));
    EXPECT_EQ(behind->text(), shownText);
    EXPECT_EQ(front->text(), QStringLiteral("# Front\n\nText\nmore words"));
}

TEST(HiddenTabsWiringTest, ATabShownAgainShowsItsTextWhereItWasScrolled)
{
    QString longNote = QStringLiteral("# Long\n\n");
    for (int i = 1; i <= 150; ++i)
        longNote += QStringLiteral("Paragraph %1 of the long note, with words enough for a line.\n\n").arg(i);
    TabsWindow w({{QStringLiteral("long.md"), longNote}, {QStringLiteral("other.md"), QStringLiteral("# Other\n")}});
    MainWindowView *tab = w.tabs.at(0);
    w.window->tabs()->setCurrentWidget(tab);
    ASSERT_TRUE(waitUntil([&] { return TabsWindow::showsPage(tab); }, PageTimeoutMs));
    PreviewPaneCoordinator *preview = TabsWindow::preview(tab);
    // Read half-way down: the preview follows the editor there.
    QScrollBar *editorScroll = tab->editorCoordinator()->textView()->verticalScrollBar();
    editorScroll->setValue(editorScroll->maximum() / 2);
    ASSERT_TRUE(waitUntil([&] { return preview->scrollFraction() > 0.3; }, PageTimeoutMs));
    const auto scrolled = [&] { return evaluateInPage(preview, QStringLiteral("window.pageYOffset")).toInt(); };
    // Down the page, and still there at the next look (the page follows the
    // editor in steps of its own, later on a loaded machine).
    int offset = -1;
    ASSERT_TRUE(waitUntil([&] {
        const int now = scrolled();
        const bool settled = now == offset && now > 500;
        offset = now;
        return settled;
    }, PageTimeoutMs)) << "scrolled to " << offset;

    // Behind the other tab long enough to let its page go; its text gains
    // a paragraph meanwhile.
    preview->setParkDelay(0);
    w.window->tabs()->setCurrentWidget(w.tabs.at(1));
    ASSERT_TRUE(waitUntil([&] { return preview->isParked(); }, PageTimeoutMs));
    const QString added = longNote + QStringLiteral("Added while the tab was behind.\n");
    tab->editorPane()->setText(added);

    w.window->tabs()->setCurrentWidget(tab);
    ASSERT_TRUE(waitUntil([&] { return TabsWindow::pageHolds(tab, QStringLiteral("Added while the tab was behind.")); },
                          PageTimeoutMs));
    // Where it was, give or take what the paragraph added at the end moves
    // the place kept as a fraction of the page.
    EXPECT_TRUE(waitUntil([&] { return std::abs(scrolled() - offset) < 60; }, PageTimeoutMs))
        << "scrolled to " << scrolled() << " instead of " << offset;
    EXPECT_EQ(tab->text(), added);
}
