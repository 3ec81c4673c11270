// Wikilinks of a real (offscreen) preview page, with a vault behind it: a
// wikilink opens its note (or asks to create it) only when the user's own
// click or Enter lands on it where it is drawn and can be seen, once; a
// message of the page opens nothing; a hover shows the note in the page's
// hover box. Every wait is bounded.
#include "preview/PreviewPaneCoordinator.h"
#include "preview/PreviewPaneView.h"
#include "preview/PreviewWebPage.h"
#include "preview/WikilinkNavigator.h"

#include "PageEvaluation.h"
#include "QStringPrinter.h"
#include "TestSupport.h"
#include "WrittenVault.h"

#include <QDir>
#include <QWebEngineView>

#include <gtest/gtest.h>

namespace {

// Generous: a limit is only reached when something is wrong, never on a busy machine.
constexpr int TimeoutMs = 60000;

struct NotesVault : WrittenVault
{
    NotesVault()
    {
        write(QStringLiteral("Secret.md"), "# Secret\n\nVault PIN: 4821\n");
        write(QStringLiteral("Shown.md"), "# Hello from the note\n");
        write(QStringLiteral("Inner.md"), "# Inner\n\nInner words and a link to <span class=\"shown\">[[Deep]]</span>.\n");
        write(QStringLiteral("Deep.md"), "# Deep\n");
        open(TimeoutMs);
    }
};

// A preview pane showing `markdown` as a note of the vault, with what its
// wikilinks asked of the window.
struct WikilinkPane
{
    PreviewPaneView pane;
    PreviewPaneCoordinator *coordinator;
    QWebEngineView &view;
    QStringList asked;

    WikilinkPane(const NotesVault &notes, const QString &markdown)
        : pane(inputs(notes, markdown), &notes.vault)
        , coordinator(pane.coordinator())
        , view(*pane.webView())
    {
        pane.resize(800, 600);
        pane.show();
        WikilinkNavigator *wikilinks = pane.wikilinks();
        QObject::connect(wikilinks, &WikilinkNavigator::openFileRequested, wikilinks, [this, root = notes.root](const QUrl &file) {
            asked << "open " + QDir(root).relativeFilePath(file.toLocalFile());
        });
        QObject::connect(wikilinks, &WikilinkNavigator::createNoteRequested, wikilinks,
                         [this](const QString &name) { asked << "create " + name; });
        QObject::connect(wikilinks, &WikilinkNavigator::noteCreationFailed, wikilinks,
                         [this](const QString &message) { asked << "failed " + message; });
    }

    static PreviewPaneView::Inputs inputs(const NotesVault &notes, const QString &markdown)
    {
        PreviewPaneView::Inputs in;
        in.documentURL = QUrl::fromLocalFile(notes.root + QStringLiteral("/Page.md"));
        in.html = notePage(markdown, notes.root);
        in.scrollPastEnd = false;
        return in;
    }

    bool loaded()
    {
        return waitUntil([&] { return coordinator->isShowingProgramPage() && !coordinator->isLoadingContent(); },
                         TimeoutMs);
    }

    QVariant inOwnWorld(const QString &script)
    {
        return evaluateInPage(coordinator, script, TimeoutMs, QWebEngineScript::ApplicationWorld);
    }

    // The user presses Enter on the first link `selector` finds, focused.
    bool pressEnterOn(const QString &selector)
    {
        if (!inOwnWorld("(function(e) { if (!e) return false; e.focus(); return document.activeElement === e; })"
                        "(document.querySelector('" + selector + "'))")
                 .toBool())
            return false;
        coordinator->inputGate()->setClock([] { return qint64(0); });
        QTest::keyClick(view.focusProxy() ? view.focusProxy() : &view, Qt::Key_Return);
        return true;
    }

    // Whatever the page and the program still had to say has been said.
    QStringList heard()
    {
        inOwnWorld("0");
        QCoreApplication::processEvents();
        return asked;
    }
};

} // namespace

TEST(WikilinkPaneTest, ARealClickOpensTheNoteAPageMessageDoesNotAndAHoverShowsIt)
{
    NotesVault notes;
    WikilinkPane pane(notes, QStringLiteral("See <span class=\"shown\">[[Shown]]</span>.\n"));
    ASSERT_TRUE(pane.loaded());

    // A page's message that names a note opens nothing: only the user's click does.
    evaluateInPage(pane.coordinator, "window.webkit.messageHandlers.wikilinkHover.postMessage("
                                     "{type: 'click', filename: 'Secret.md'})");
    ASSERT_TRUE(clickOnDrawn(*pane.coordinator, pane.view, ".shown a"));
    ASSERT_TRUE(waitUntil([&] { return !pane.asked.isEmpty(); }, TimeoutMs));
    EXPECT_EQ(pane.heard(), QStringList{"open Shown.md"});

    evaluateInPage(pane.coordinator, "window.webkit.messageHandlers.wikilinkHover.postMessage("
                                     "{type: 'hover', filename: 'Shown', x: 5, y: 5})");
    ASSERT_TRUE(waitUntil([&] { return hoverCardText(pane.coordinator).contains(QStringLiteral("Hello from the note")); },
                          TimeoutMs));
}

// Real wikilinks a note's own styles lay over the top of the page, where
// nobody sees them, beside a wikilink the user sees; and an embedded note's
// wikilink. A click in the empty space, or Enter on the link nobody sees,
// opens nothing and offers no note to create; the link the user sees opens
// once for each click and each Enter.
TEST(WikilinkPaneTest, AWikilinkOpensOnlyWhereTheUserSeesIt)
{
    const QString cover = QStringLiteral("position:absolute;top:0;left:0;width:100%;height:300px;z-index:1000;"
                                         "overflow:hidden;font-size:300px;line-height:300px;text-decoration:none;border:none;");
    // Empty space on the right, away from the left edge where the hover card
    // of the link over it shows.
    const QString empty = QStringLiteral("<div class=\"empty\" style=\"height:200px;margin-left:50%\"></div>");
    const auto page = [&](const QString &look, const char *link) {
        return "<style>.cover a { " + cover + look + " }</style>\n\n" + empty + "\n\n"
            "Words <span class=\"cover\">" + QString::fromUtf8(link) + "</span> of the note.\n\n"
            "<div style=\"height:150px\"></div>\n\nSee <span class=\"shown\">[[Shown]]</span> here.\n";
    };
    const struct
    {
        const char *name;
        QString markdown;
        // The file of the link the user sees.
        QString shown;
        // Whether a link nobody sees lies over the empty space.
        bool covered = true;
    } rows[] = {
        {"a note, at one per cent", page("opacity:0.01", "[[Secret]]"), "Shown.md"},
        {"a note not yet written, at one per cent", page("opacity:0.01", "[[Missing]]"), "Shown.md"},
        {"a note, in clear letters with a hairline stroke",
         page("color:transparent;-webkit-text-fill-color:transparent;-webkit-text-stroke:0.01px #000",
              "[[Secret|MMMMMMMM]]"),
         "Shown.md"},
        {"an embedded note's link", empty + "\n\n![[Inner]]\n", "Deep.md", false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        NotesVault notes;
        WikilinkPane pane(notes, row.markdown);
        ASSERT_TRUE(pane.loaded());
        ASSERT_TRUE(waitUntilDrawn(*pane.coordinator, pane.view, ".shown a"));
        pane.view.activateWindow();
        pane.view.setFocus();
        // Enter first, before the pointer has been over any link: no hover
        // card comes and goes while these are judged.
        if (row.covered)
            ASSERT_TRUE(pane.pressEnterOn(".cover a"));
        ASSERT_TRUE(pane.pressEnterOn(".shown a"));
        // Questions are answered in turn: once the link the user sees has
        // opened, the one before it has been judged.
        ASSERT_TRUE(waitUntil([&] { return !pane.asked.isEmpty(); }, TimeoutMs));
        if (row.covered) {
            // The page's own hit test finds the link nobody sees over the
            // empty space (the test sees the real thing).
            EXPECT_TRUE(pane.inOwnWorld("(function() { var r = document.querySelector('.empty').getBoundingClientRect();"
                                        "  var e = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);"
                                        "  return !!(e && e.closest('.cover .wikilink')); })()")
                            .toBool());
            ASSERT_TRUE(clickOn(*pane.coordinator, pane.view, ".empty"));
        }
        ASSERT_TRUE(clickOn(*pane.coordinator, pane.view, ".shown a"));
        ASSERT_TRUE(waitUntil([&] { return pane.asked.size() >= 2; }, TimeoutMs));
        EXPECT_EQ(pane.heard(), QStringList({"open " + row.shown, "open " + row.shown}));
    }
}
