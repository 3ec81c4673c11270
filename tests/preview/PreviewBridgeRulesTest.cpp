// The preview's decisions that need no web view: navigation, messages, file
// actions, requests, files served through the scheme and the page texts.
#include "document/PageSecurityPolicy.h"
#include "platform/PreviewRequestGuard.h"
#include "platform/PreviewScheme.h"
#include "platform/PreviewSchemeHandler.h"
#include "preview/PreviewFileActions.h"
#include "preview/PreviewInputGate.h"
#include "preview/PreviewMessage.h"
#include "preview/PreviewNavigationPolicy.h"
#include "preview/PreviewPageScripts.h"

#include "QStringPrinter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <utility>

namespace {

using Decision = PreviewNavigationPolicy::Decision;
using Kind = PreviewNavigationPolicy::Kind;

// The page being shown, for every navigation case. Its number matters: the table allows this
// address, with or without a fragment, and refuses the neighbouring .tallowpress-preview-1.html in
// the same folder.
const QUrl Page(QStringLiteral("tallowpress://preview/docs/.tallowpress-preview-2.html"));

TEST(PreviewNavigationPolicyTest, DecidesEveryNavigationOfThePage)
{
    const struct
    {
        const char *url;
        Kind kind;
        bool mainFrame;
        Decision expected;
    } cases[] = {
        {"tallowpress://preview/docs/.tallowpress-preview-2.html", Kind::other, true, Decision::allow},
        {"tallowpress://preview/docs/.tallowpress-preview-2.html#intro", Kind::linkClicked, true, Decision::allow},
        {"https://example.com/a", Kind::linkClicked, true, Decision::openExternally},
        {"http://example.com", Kind::linkClicked, true, Decision::openExternally},
        {"mailto:someone@example.com", Kind::linkClicked, true, Decision::openExternally},
        {"https://example.com/a", Kind::other, true, Decision::refuse},
        {"file:///etc/passwd", Kind::linkClicked, true, Decision::refuse},
        {"javascript:alert(1)", Kind::linkClicked, true, Decision::refuse},
        {"tallowpress://preview/docs/other.md", Kind::linkClicked, true, Decision::refuse},
        {"tallowpress://preview/docs/.tallowpress-preview-1.html", Kind::other, true, Decision::refuse},
        {"data:text/html,<p>x</p>", Kind::linkClicked, true, Decision::refuse},
        {"about:blank", Kind::other, false, Decision::allow},
        {"https://example.com/frame", Kind::other, false, Decision::refuse},
        {"file:///tmp/frame.html", Kind::other, false, Decision::refuse},
    };
    for (const auto &c : cases) {
        // The page is given for both of the last two arguments, so these cases cover only the
        // state where the two addresses agree.
        EXPECT_EQ(PreviewNavigationPolicy::decide(QUrl(QString::fromUtf8(c.url)), c.kind, c.mainFrame, Page, Page),
                  c.expected)
            << c.url;
    }
}

// A message is read by its channel first and then by its fields. What does not fit comes back as
// Ignored rather than as an error, so a caller can hand over whatever the page sent.
TEST(PreviewMessageTest, ReadsOnlyWellFormedMessages)
{
    // Builds the body as the page would post it: a JSON object stays an object, and anything else
    // is passed on as a plain string.
    auto parse = [](const char *channel, const char *json) {
        const QJsonDocument doc = QJsonDocument::fromJson(QByteArray(json));
        // The text "not an object" does not parse as JSON, so the document is not an object and
        // the raw text becomes a string value. That is how a body of the wrong type is tried.
        const QJsonValue body = doc.isObject() ? QJsonValue(doc.object()) : QJsonValue(QString::fromUtf8(json));
        return PreviewMessage::parse(QString::fromUtf8(channel), body);
    };
    using namespace PreviewMessage;
    // std::get throws if the variant holds another alternative, so this checks the kind of message
    // as well as its value.
    EXPECT_EQ(std::get<Scroll>(parse("scrollHandler", R"({"type":"scroll","percentage":0.25})")).percentage, 0.25);
    // A percentage of the wrong type drops the whole message; it is not read as 0, which would be
    // a real place to scroll to.
    EXPECT_TRUE(std::holds_alternative<Ignored>(parse("scrollHandler", R"({"type":"scroll","percentage":"x"})")));
    EXPECT_TRUE(std::holds_alternative<Ignored>(parse("scrollHandler", R"({"percentage":0.5})")));
    EXPECT_TRUE(std::holds_alternative<Ignored>(parse("scrollHandler", "not an object")));
    EXPECT_EQ(std::get<FileAction>(parse("fileHandler", R"({"type":"openRecent","path":"/a.md"})")).path, "/a.md");
    // Unlike the scroll percentage, a path of the wrong type keeps the message and leaves the path
    // empty. The refusal comes later, in performFileAction(), where an openRecent with an empty
    // path is not done.
    EXPECT_EQ(std::get<FileAction>(parse("fileHandler", R"({"type":"openRecent","path":3})")).path, QString());
    // No message of the page opens a note: a wikilink opens from the user's
    // click on it, seen.
    EXPECT_TRUE(std::holds_alternative<Ignored>(parse("wikilinkHover", R"({"type":"click","filename":"Note"})")));
    const auto hover = std::get<WikilinkHover>(parse("wikilinkHover", R"({"type":"hover","filename":"N","x":4,"y":9})"));
    EXPECT_EQ(hover.x, 4);
    EXPECT_EQ(hover.y, 9);
    EXPECT_TRUE(std::holds_alternative<Ignored>(parse("wikilinkHover", R"({"type":"click"})")));
    EXPECT_TRUE(std::holds_alternative<Ignored>(parse("wikilinkHover", R"({"type":"drag","filename":"N"})")));
    // The body is a valid scroll message, so it is the unknown channel alone that makes it
    // ignored.
    EXPECT_TRUE(std::holds_alternative<Ignored>(parse("otherHandler", R"({"type":"scroll","percentage":0.5})")));
}

// The handlers record what they are asked to do, so the test can check both the returned result
// and that refused actions reached no handler.
TEST(PreviewFileActionsTest, OpensOnlyRecentPathsAndWebAddresses)
{
    QStringList opened;
    QList<QUrl> external;
    int newDocuments = 0;
    PreviewFileActionHandlers handlers;
    handlers.newDocument = [&] { ++newDocuments; };
    handlers.openDocument = [&](const QString &path, const QString &) { opened << path; };
    // The list of recent files is the only permission for openRecent: a path the page names is
    // opened if it is in here, whatever else exists on the disk.
    handlers.recentPaths = [] { return QStringList{QStringLiteral("/home/u/notes/a.md")}; };
    handlers.openExternalURL = [&](const QUrl &url) { external << url; };

    // The done column is what performFileAction() must return. A type it does not know returns
    // false like a refused path or address does.
    const struct
    {
        const char *type;
        const char *path;
        const char *url;
        bool done;
    } cases[] = {
        {"openRecent", "/home/u/notes/a.md", "", true},
        {"openRecent", "/home/u/notes/../notes/a.md", "", true},
        {"openRecent", "/home/u/.ssh/id_rsa", "", false},
        {"openRecent", "", "", false},
        {"openURL", "", "https://example.com/x", true},
        {"openURL", "", "mailto:a@example.com", true},
        {"openURL", "", "file:///etc/passwd", false},
        {"openURL", "", "javascript:alert(1)", false},
        {"openURL", "", "http://exa mple.com", false},
        {"openURL", "", "", false},
        {"newFile", "", "", true},
        {"deleteEverything", "", "", false},
    };
    for (const auto &c : cases) {
        const PreviewMessage::FileAction action{QString::fromUtf8(c.type), QString::fromUtf8(c.path),
                                                QString::fromUtf8(c.url)};
        EXPECT_EQ(performFileAction(action, handlers), c.done) << c.type << " " << c.path << c.url;
    }
    // Two entries from two spellings: /home/u/notes/../notes/a.md is matched against the recent
    // list after its dots are resolved, and the handler gets the resolved path, not the one the
    // page wrote.
    EXPECT_EQ(opened, (QStringList{"/home/u/notes/a.md", "/home/u/notes/a.md"}));
    // The https and the mailto address. The file, javascript, malformed and empty ones must not
    // have reached the handler.
    EXPECT_EQ(external.size(), 2);
    EXPECT_EQ(newDocuments, 1);
}

// A request is judged by its address and by what the engine wants it for. The same host may serve
// a picture but no script, no XHR and no main frame, and the preview's own scheme counts only with
// the host "preview".
TEST(PreviewRequestGuardTest, LetsTheNetworkServeImagesOnly)
{
    using Info = QWebEngineUrlRequestInfo;
    // The allowed column is for the open network; the second loop below derives the closed
    // network's answers from the same rows.
    const struct
    {
        const char *url;
        Info::ResourceType type;
        bool allowed;
    } cases[] = {
        {"tallowpress://preview/docs/img.png", Info::ResourceTypeImage, true},
        {"tallowpress://elsewhere/img.png", Info::ResourceTypeImage, false},
        {"data:image/png;base64,AAAA", Info::ResourceTypeImage, true},
        {"https://example.com/a.png", Info::ResourceTypeImage, true},
        {"https://example.com/api", Info::ResourceTypeXhr, false},
        {"https://example.com/s.js", Info::ResourceTypeScript, false},
        {"https://example.com/", Info::ResourceTypeMainFrame, false},
        {"file:///etc/passwd", Info::ResourceTypeImage, false},
        {"ftp://example.com/a.png", Info::ResourceTypeImage, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PreviewRequestGuard::isAllowed(QUrl(QString::fromUtf8(c.url)), c.type), c.allowed) << c.url;

    // With the network closed (slides) nothing remote loads, images included.
    using Network = PreviewRequestGuard::Network;
    for (const auto &c : cases) {
        const QUrl url(QString::fromUtf8(c.url));
        // The prefix takes in both http and https. The ftp row is not counted as remote here, but
        // it is already refused in the table, so the expected answer is still false.
        const bool remote = url.scheme().startsWith(QLatin1String("http"));
        EXPECT_EQ(PreviewRequestGuard::isAllowed(url, c.type, Network::closed), c.allowed && !remote) << c.url;
    }
}

// The address carries an absolute local path, and localFileFor() answers with the file to serve or
// an empty string. Each refusal below tries another way out of the base folder.
TEST(PreviewSchemeHandlerTest, ServesOnlyFilesInsideTheBaseFolder)
{
    QTemporaryDir dir;
    const QString base = dir.path() + "/docs";
    QDir().mkpath(base + "/images");
    // One file inside the base folder and one beside it. Both really exist, so a refusal of
    // secret.txt cannot come from the file being missing.
    for (const QString &name : {base + "/images/a.png", dir.path() + "/secret.txt"}) {
        QFile file(name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
    }
    // The link lies inside the base folder but its target does not, so comparing the path as
    // written would let it through; the link has to be followed before the comparison.
    QFile::link(dir.path() + "/secret.txt", base + "/link.txt");
    auto urlOf = [](const QString &path) {
        QUrl url;
        url.setScheme("tallowpress");
        url.setHost(PreviewScheme::host());
        url.setPath(path);
        return url;
    };
    // The answer is the canonical path. The expected value is made canonical too, because the
    // temporary folder may itself be reached through a symbolic link.
    EXPECT_EQ(PreviewSchemeHandler::localFileFor(urlOf(base + "/images/a.png"), base),
              QFileInfo(base + "/images/a.png").canonicalFilePath());
    EXPECT_EQ(PreviewSchemeHandler::localFileFor(urlOf(base + "/../secret.txt"), base), QString());
    EXPECT_EQ(PreviewSchemeHandler::localFileFor(urlOf(dir.path() + "/secret.txt"), base), QString());
    EXPECT_EQ(PreviewSchemeHandler::localFileFor(urlOf(base + "/link.txt"), base), QString());
    // A folder inside the base is no file to serve, so it gives the empty answer as well.
    EXPECT_EQ(PreviewSchemeHandler::localFileFor(urlOf(base + "/images"), base), QString());
    // With no base folder nothing is served, even a file that exists; an empty base must not be
    // taken as a prefix of every path.
    EXPECT_EQ(PreviewSchemeHandler::localFileFor(urlOf(base + "/images/a.png"), QString()), QString());
}

// Only file links below the given resource folder are rewritten, and the rest of the path is kept
// as it stands, the doubled slash and the quotes around it included.
TEST(PreviewSchemeHandlerTest, TurnsResourceFileLinksIntoSchemeAddresses)
{
    // The third row guards the folder boundary: /opt/tp/resources-other begins with the same
    // characters as /opt/tp/res but is another folder, so a bare prefix comparison would wrongly
    // rewrite it.
    const struct
    {
        const char *html;
        const char *expected;
    } cases[] = {
        {"url(file:///opt/tp/res/KaTeX/fonts//a.woff2)", "url(tallowpress://preview/.tallowpress-resources/KaTeX/fonts//a.woff2)"},
        {"src: url('file:///opt/tp/res/Fonts/S.ttf')", "src: url('tallowpress://preview/.tallowpress-resources/Fonts/S.ttf')"},
        {"url(file:///opt/tp/resources-other/a.ttf)", "url(file:///opt/tp/resources-other/a.ttf)"},
        {"url(file:///etc/passwd)", "url(file:///etc/passwd)"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PreviewSchemeHandler::withResourceURLs(QString::fromUtf8(c.html), "/opt/tp/res"),
                  QString::fromUtf8(c.expected));
}

// The hash tells whether two pages share their main style, so it must not change with the body or
// with later style blocks.
TEST(PreviewPageScriptsTest, HashesTheFirstStyleBlockOnly)
{
    const QString a = "<head><style>body{color:red}</style><style>x</style></head><body>one</body>";
    const QString sameStyle = "<head><style>body{color:red}</style><style>y</style></head><body>two</body>";
    const QString otherStyle = "<head><style>body{color:blue}</style></head><body>one</body>";
    EXPECT_EQ(PreviewPageScripts::styleHash(a), PreviewPageScripts::styleHash(sameStyle));
    EXPECT_NE(PreviewPageScripts::styleHash(a), PreviewPageScripts::styleHash(otherStyle));
    // Zero stands for "no style found". An unclosed block and an upper-case tag count as none too,
    // since the search is for the exact lower-case tags.
    EXPECT_EQ(PreviewPageScripts::styleHash("<body>no style</body>"), 0u);
    EXPECT_EQ(PreviewPageScripts::styleHash("<style>never closed"), 0u);
    EXPECT_EQ(PreviewPageScripts::styleHash("<STYLE>upper</STYLE>"), 0u);
}

// The assets go in just before the last closing body tag, found in any letter case, and the tag
// itself is kept as it was written.
TEST(PreviewPageScriptsTest, InjectsBeforeTheLastBodyEndInAnyCase)
{
    const QString block = PreviewPageScripts::injectedBlock(true);
    // A note's own "</body>" comes before the page's.
    EXPECT_EQ(PreviewPageScripts::injectPreviewAssets("<p>a</p></body><p>b</p></BODY>", true),
              "<p>a</p></body><p>b</p>" + block + "</BODY>");
    // A fragment has no closing body tag to go before, so the block is put at its end and not
    // dropped.
    EXPECT_EQ(PreviewPageScripts::injectPreviewAssets("<p>fragment</p>", true), "<p>fragment</p>" + block);
    // The update script first: the sheets after it are the page's own.
    EXPECT_TRUE(block.startsWith("<script>"));
    // The position of the update function is compared with the first style sheet, which pins the
    // order inside the block.
    EXPECT_LT(block.indexOf("window.updateBodyContentBase64"), block.indexOf("<style>"));
    // With false the block carries a sheet that sets the extra room below the end of the page to
    // zero.
    EXPECT_TRUE(PreviewPageScripts::injectedBlock(false).contains("<style>:root { --scroll-past-end: 0px; }</style>\n"));
    // The page's scroll bars take the page's background, never the engine's light bar.
    EXPECT_TRUE(block.contains("::-webkit-scrollbar { width: 10px; height: 10px; background: var(--bg-color"));
}

// The policy goes right after the doctype if one comes first, with white space and comments before
// it left in place, and otherwise at the very start. Putting it before the doctype would make the
// browser drop the doctype and show the page in quirks mode.
TEST(PreviewPageScriptsTest, PutsThePolicyFirstInTheHead)
{
    const QString policy = PreviewPageScripts::contentSecurityPolicy();
    // Before anything of the document's: markup before its head (read into
    // the body, where a policy counts for nothing) comes after the policy.
    EXPECT_EQ(PreviewPageScripts::withContentSecurityPolicy("<!DOCTYPE html><html><header></header><head lang=x><title>"),
              "<!DOCTYPE html>" + policy + "<html><header></header><head lang=x><title>");
    EXPECT_EQ(PreviewPageScripts::withContentSecurityPolicy("\n<!-- c --> <!doctype html><img src=x><head>"),
              "\n<!-- c --> <!doctype html>" + policy + "<img src=x><head>");
    // Without a doctype a leading comment is not skipped: the policy goes before it.
    EXPECT_EQ(PreviewPageScripts::withContentSecurityPolicy("<!-- c --><img src=x><head>"),
              policy + "<!-- c --><img src=x><head>");
    EXPECT_FALSE(policy.contains(QLatin1String("script-src")));
    // Looks for plain http only; "https:" does not contain "http:", so this says nothing against
    // https sources.
    EXPECT_FALSE(policy.contains(QLatin1String("http:")));
    EXPECT_EQ(PreviewPageScripts::withContentSecurityPolicy("<!doctype html><p>x"), "<!doctype html>" + policy + "<p>x");
    EXPECT_EQ(PreviewPageScripts::withContentSecurityPolicy("<p>x"), policy + "<p>x");
}

// The page is walked with the article as the boundary: plain script start tags before and after it
// get the nonce, those within it do not. Nested articles are counted, so in the first row the
// inner end tag does not end the outer article and script y stays without a nonce, while b after
// both gets one.
TEST(PageSecurityPolicyTest, OnlyTheProgramsOwnScriptsCarryTheNonce)
{
    const QString nonce = QStringLiteral("N0nce");
    const struct
    {
        const char *page;
        const char *expected;
    } cases[] = {
        // The article is the document's: a script there keeps no nonce.
        {"<head><script>a</script></head><body><article class=\"markdown-body\"><script>x</script>"
         "<article><script>y</script></article></article><script>b</script>",
         "<head><script nonce=\"N0nce\">a</script></head><body><article class=\"markdown-body\"><script>x</script>"
         "<article><script>y</script></article></article><script nonce=\"N0nce\">b</script>"},
        // Only plain start tags are the program's; data blocks stay as they are.
        {"<script type=\"text/x-tp-run\">e30=</script><SCRIPT>c</SCRIPT>",
         "<script type=\"text/x-tp-run\">e30=</script><SCRIPT>c</SCRIPT>"},
        // A page without an article (the start page) is the program's throughout.
        {"<p>start</p><script>s</script>", "<p>start</p><script nonce=\"N0nce\">s</script>"},
        // An article never closed: everything after its start is the document's.
        {"<script>h</script><article><script>t</script>", "<script nonce=\"N0nce\">h</script><article><script>t</script>"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PageSecurityPolicy::withScriptNonceOutsideArticle(c.page, nonce), c.expected) << c.page;

    const QString policy = PageSecurityPolicy::servedPolicy(nonce);
    const QString offline = PageSecurityPolicy::servedOfflinePolicy(nonce);
    EXPECT_TRUE(policy.contains(QLatin1String("https:")));
    // Searching for "http" without the colon rules out http and https sources together.
    EXPECT_FALSE(offline.contains(QLatin1String("http")));
    // The first section() takes all that follows "script-src", the second cuts it at the next
    // semicolon. What is left is the directive's whole source list, so one more source beside the
    // nonce would fail the comparison.
    for (const QString &p : {policy, offline, PageSecurityPolicy::exportedPolicy(nonce)}) {
        // Scripts by the nonce alone: no inline scripts or handlers, no eval.
        EXPECT_EQ(p.section("script-src", 1).section(QLatin1Char(';'), 0, 0), " 'nonce-N0nce'") << p.toStdString();
        EXPECT_TRUE(p.contains("object-src 'none'") && p.contains("base-uri 'none'") && p.contains("form-action 'none'"));
    }
    // A nonce that came again could be known from an earlier page, so two calls must differ.
    EXPECT_NE(PageSecurityPolicy::newNonce(), PageSecurityPolicy::newNonce());
    EXPECT_GE(PageSecurityPolicy::newNonce().size(), 22);
}

// The gate reads time through the clock it is given, so the window is tested by moving a number
// and without waiting.
TEST(PreviewInputGateTest, RequestsCountOnlyRightAfterTheUsersInput)
{
    // The widgets live on the stack with the view declared first: the children are destroyed
    // before it and take themselves off its list, so it does not delete them again.
    QWidget view;
    QWidget engineChild(&view); // the engine's widget, made after the gate
    // A gate with no view to watch sees none of the input below and must refuse to the end.
    PreviewInputGate gate(nullptr);
    qint64 now = 5000;
    gate.setClock([&] { return now; });
    EXPECT_FALSE(gate.allowsRequest()) << "no input yet";

    PreviewInputGate watching(&view);
    watching.setClock([&] { return now; });
    // Made after the gate that watches the view, while engineChild was there before it. Input to
    // both must count, so the gate has to take up children added later.
    QWidget later(&view);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
    QCoreApplication::sendEvent(&later, &press);
    EXPECT_TRUE(watching.allowsRequest());
    // The window's last millisecond still counts: input at 5000 allows a request at 5000 +
    // GestureWindowMs and no longer one millisecond after that.
    now += PreviewInputGate::GestureWindowMs;
    EXPECT_TRUE(watching.allowsRequest());
    now += 1;
    EXPECT_FALSE(watching.allowsRequest());
    QMouseEvent click(QEvent::MouseButtonPress, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(&engineChild, &click);
    EXPECT_TRUE(watching.allowsRequest());
    // The key and the click went to the other view's widgets, so this gate still has no input to
    // go by.
    EXPECT_FALSE(gate.allowsRequest());
}

// A click's open, timed: the page may answer late (a page busy or paused
// when the user clicked), and the check of what was clicked may take long.
// The ask counts from when the page could first answer.
TEST(PreviewInputGateTest, AClicksOpenCountsFromWhenThePageCouldFirstAnswer)
{
    // What the check of the clicked spot comes to: the address asked for, a different one, or no
    // result, which the test reports through giveUp() in place of setTarget().
    enum class Verdict { theLink, anotherLink, couldNotJudge };
    struct Row
    {
        const char *name;
        // Milliseconds after the click: the page's first answer (-1: none
        // before the ask), its ask to open, the verdict on what was clicked.
        qint64 answered, asked, judged;
        Verdict verdict;
        // The two results are separate: a link opened late tells the user, but an ask for an
        // address that was not the one clicked is dropped silently. In no row do both happen.
        bool opens;
        bool userTold;
    };
    const qint64 window = PreviewInputGate::GestureWindowMs;
    // With the answer at 5, an ask at 5 + window is in time and one at 6 + window is too late. The
    // verdict's own time does not count: the slow check ends at 20 + 3 * window and the link still
    // opens.
    const Row rows[] = {
        {"a page that answers at once", 5, 10, 40, Verdict::theLink, true, false},
        {"a page paused for a second and a half", 1500, 1510, 1560, Verdict::theLink, true, false},
        {"a page paused, its ask before its answer", -1, 2000, 2900, Verdict::theLink, true, false},
        {"a slow check of an ask that came in time", 5, 20, 20 + 3 * window, Verdict::theLink, true, false},
        {"an ask the window's length after the answer", 5, 5 + window, 6 + window, Verdict::theLink, true, false},
        {"an ask past the window", 5, 6 + window, 7 + window, Verdict::theLink, false, true},
        {"an ask past the window, judged first", 5, 6 + window, 10, Verdict::theLink, false, true},
        {"a late ask for another address", 5, 6 + window, 10, Verdict::anotherLink, false, false},
        {"a click that could not be judged", -1, 100, 5000, Verdict::couldNotJudge, false, true},
        {"an ask after the click was given up", -1, 6000, 5000, Verdict::couldNotJudge, false, true},
    };
    const QUrl link(QStringLiteral("https://example.com/link"));
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        QWidget view;
        // A new view and gate for each row, so no click, serial or used-up request carries over
        // into the next one.
        PreviewInputGate gate(&view);
        qint64 now = 10000;
        gate.setClock([&] { return now; });
        QList<quint64> asked;
        QObject::connect(&gate, &PreviewInputGate::targetWanted,
                         [&](quint64 serial, QPointF, bool) { asked << serial; });
        int opened = 0, told = 0;
        QObject::connect(&gate, &PreviewInputGate::openGivenUp, [&] { ++told; });
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QCoreApplication::sendEvent(&view, &press);
        QCoreApplication::sendEvent(&view, &release);
        // The press and release make one click and so one question. Its serial ties the later
        // answer, verdict or giving up to this click.
        ASSERT_EQ(asked.size(), 1);
        const quint64 serial = asked.constFirst();
        const qint64 clicked = now;

        // The three events in the order of their times.
        QList<std::pair<qint64, std::function<void()>>> events;
        // A negative time means the page never answers by itself; the event is left out, and the
        // ask is then the first sign of life from the page.
        if (row.answered >= 0)
            events.append({row.answered, [&] { gate.pageAnswered(serial); }});
        events.append({row.asked, [&] { gate.requestOpen(link, [&] { ++opened; }); }});
        events.append({row.judged, [&] {
                           if (row.verdict == Verdict::couldNotJudge)
                               gate.giveUp(serial);
                           else
                               gate.setTarget(serial, row.verdict == Verdict::theLink
                                                          ? link
                                                          : QUrl(QStringLiteral("https://example.com/other")));
                       }});
        // Sorting by time lets a row put its events in any order. In "judged first" the verdict
        // runs at 10 and the ask only at 6 + window. The sort is stable, so equal times would keep
        // the order answer, ask, verdict.
        std::stable_sort(events.begin(), events.end(),
                         [](const auto &a, const auto &b) { return a.first < b.first; });
        for (const auto &[at, event] : events) {
            // The clock must be set before the event runs, because the gate reads it during the
            // call.
            now = clicked + at;
            event();
        }
        EXPECT_EQ(opened, row.opens ? 1 : 0);
        EXPECT_EQ(told, row.userTold ? 1 : 0);

        // A second ask for the same click opens nothing, and tells no more.
        gate.requestOpen(link, [&] { ++opened; });
        EXPECT_EQ(opened, row.opens ? 1 : 0);
        EXPECT_EQ(told, row.userTold ? 1 : 0);
    }
}

// The engine's widget: what reaches it, in order.
class HeardInput : public QWidget
{
public:
    using QWidget::QWidget;
    QStringList heard;

protected:
    // Everything is caught in event(), before Qt hands it to the separate handlers, so one list
    // keeps the order across mouse and keys. Returning true ends the event here and keeps it from
    // going on to the parent view.
    bool event(QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease: {
            const auto *mouse = static_cast<QMouseEvent *>(event);
            // Positions are the widget's own. Any button but the left is written as "right", the
            // middle one included.
            heard << QStringLiteral("%1 %2 at %3,%4")
                         .arg(event->type() == QEvent::MouseButtonPress ? "press" : "release")
                         .arg(mouse->button() == Qt::LeftButton ? "left" : "right")
                         .arg(mouse->position().x())
                         .arg(mouse->position().y());
            return true;
        }
        case QEvent::MouseMove:
            heard << QStringLiteral("move");
            return true;
        case QEvent::KeyPress:
            heard << "key " + static_cast<QKeyEvent *>(event)->text();
            return true;
        default:
            return QWidget::event(event);
        }
    }
};

// A press is judged before the page hears of it: the engine gets it only
// once judged, and every input given meanwhile after it, in order; the
// release that ends the click only once its target is named.
TEST(PreviewInputGateTest, APressReachesThePageOnceJudgedAndWhatFollowsItInTurn)
{
    // The judge's callback is kept and run by hand, which lets the test look at the gate while a
    // press is still waiting for its verdict.
    QWidget view;
    // Owned by the view, which deletes it. The offset on the next line makes the widget's and the
    // view's coordinates differ: a press at 5,5 here lies at 15,25 in the view.
    auto *engine = new HeardInput(&view);
    engine->move(10, 20);
    // As the engine's widget: it hears the pointer move with no button down.
    engine->setMouseTracking(true);
    PreviewInputGate gate(&view);
    QList<QPointF> judgedAt;
    std::function<void()> judged;
    // Stores the callback without calling it, so the press stays unjudged until the test runs it.
    gate.setPressJudge([&](QPointF point, quint64, qint64, std::function<void()> done) {
        judgedAt << point;
        judged = std::move(done);
    });
    QList<quint64> asked;
    QObject::connect(&gate, &PreviewInputGate::targetWanted, [&](quint64 serial, QPointF, bool) { asked << serial; });
    // On a release no button is held any more, so the set of held buttons is empty although the
    // event still names the button that was let go.
    const auto mouse = [&](QEvent::Type type, Qt::MouseButton button, QPointF at) {
        QMouseEvent event(type, at, at, button, type == QEvent::MouseButtonRelease ? Qt::NoButton : button,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(engine, &event);
    };
    const auto key = [&](Qt::Key code, const QString &text) {
        QKeyEvent event(QEvent::KeyPress, code, Qt::NoModifier, text);
        QCoreApplication::sendEvent(engine, &event);
    };

    mouse(QEvent::MouseButtonPress, Qt::LeftButton, {5, 5});
    mouse(QEvent::MouseMove, Qt::NoButton, {6, 5});
    key(Qt::Key_A, QStringLiteral("a"));
    mouse(QEvent::MouseButtonRelease, Qt::LeftButton, {6, 5});
    EXPECT_EQ(judgedAt, QList<QPointF>{QPointF(15, 25)}) << "judged where it lies in the view";
    // Nothing may get through early, not even the move or the key: passed on at once, they would
    // reach the page before the press they followed.
    EXPECT_EQ(engine->heard, QStringList{});
    EXPECT_TRUE(asked.isEmpty()) << "the release asked before its press reached the page";
    EXPECT_TRUE(gate.holdsInput());

    // A copy, so the very same callback can be called a second time further down.
    const std::function<void()> done = judged;
    done();
    // The verdict lets out the press, move and key in the order given. The release stays back, and
    // only now has its question gone out, which is why exactly one serial is expected next.
    EXPECT_EQ(engine->heard, (QStringList{"press left at 5,5", "move", "key a"}));
    ASSERT_EQ(asked.size(), 1);
    gate.setTarget(asked.constFirst(), QUrl(QStringLiteral("https://example.com/")));
    EXPECT_EQ(engine->heard.constLast(), QStringLiteral("release left at 6,5"));
    EXPECT_FALSE(gate.holdsInput());
    // A judgement that comes again changes nothing.
    done();
    // Press, move, key and release: running the callback again must not deliver the press twice.
    EXPECT_EQ(engine->heard.size(), 4);

    // Judged at once (nothing under it): the press goes as it came, and so
    // does the click's release once its target is named at once.
    engine->heard.clear();
    // Here the judge calls back before it returns, so the gate must already be ready for the
    // verdict when it calls the judge.
    gate.setPressJudge([&](QPointF, quint64, qint64, std::function<void()> done) { done(); });
    // Answers from inside the signal, with an empty address: a click on no link must still have
    // its release delivered.
    QObject::connect(&gate, &PreviewInputGate::targetWanted,
                     [&](quint64 serial, QPointF, bool) { gate.setTarget(serial, QUrl()); });
    mouse(QEvent::MouseButtonPress, Qt::LeftButton, {7, 7});
    mouse(QEvent::MouseButtonRelease, Qt::LeftButton, {7, 7});
    EXPECT_EQ(engine->heard, (QStringList{"press left at 7,7", "release left at 7,7"}));
    EXPECT_FALSE(gate.holdsInput());
    // The middle button is not judged (the right one is: its menu offers
    // the link).
    gate.setPressJudge([&](QPointF, quint64, qint64, std::function<void()>) { ADD_FAILURE() << "a middle press was judged"; });
    mouse(QEvent::MouseButtonPress, Qt::MiddleButton, {8, 8});
    // The list was cleared above and holds the left press and release, so the middle press is the
    // third entry and came through at once.
    EXPECT_EQ(engine->heard.size(), 3);
    EXPECT_FALSE(gate.holdsInput());
}

// The calls are script text made from values, so text must not be able to end the string or the
// script element, and numbers must read the same in any locale.
TEST(PreviewPageScriptsTest, WritesScriptCallsWithBase64AndShortestNumbers)
{
    // The quote and the closing script tag in the text would break the call if written plainly;
    // base64 of its UTF-8 bytes contains neither.
    EXPECT_EQ(PreviewPageScripts::updateBodyCall("é'</script>"),
              "window.updateBodyContentBase64('" + QString::fromLatin1(QString("é'</script>").toUtf8().toBase64())
                  + "');");
    EXPECT_EQ(PreviewPageScripts::scrollToPercentCall(0.1), "window._scrollToPercent(0.1);");
    // Values outside 0 to 1 are brought to the nearer end: 1.5 becomes 1 and -2 becomes 0.
    EXPECT_EQ(PreviewPageScripts::scrollToPercentCall(1.5), "window._scrollToPercent(1);");
    EXPECT_EQ(PreviewPageScripts::scrollToPercentCall(-2), "window._scrollToPercent(0);");
    // "eA==" is the base64 of "x". The numbers are written as short as they can be, 40 without a
    // decimal point.
    EXPECT_EQ(PreviewPageScripts::showWikilinkPreviewCall("x", 12.5, 40),
              "window.showWikilinkPreviewB64('eA==', 12.5, 40);");
}

} // namespace
