// The page's own scripts read nothing a note's markup can take over. A
// picture, form, frame or object a note names (or gives the id) after a member
// of `document` stands in for that member on `document` itself, and an element
// with the id of a global nothing has set yet stands in for that global. This
// test reads the scripts' source for every name they read off `document` and
// `window` (directly, or through their own way of reading them), writes each
// name as the id and as the name of every such element, in a note and in the
// note it comes to embed, and checks what the scripts do for the user: a
// visible link opens once and one nobody sees never, the hover card shows,
// the edit that turns the note's first sheet into an embed leaves the page a
// fresh page of the same text would be, and so does the next edit, made in
// place. The same names forged in a note with a formula and a diagram leave
// both drawn everywhere else the program shows or makes the note: in its PDF
// (exported, and shown in the PDF preview, which prints the same page the
// same way), in its HTML export, on a slide and on a flash card. A name a
// script comes to read is forged here without a new row.
#include "document/HTMLRenderer.h"
#include "export/PDFExporter.h"
#include "export/settings/ExportSettings.h"
#include "platform/Resources.h"
#include "presentation/SlideDeck.h"
#include "presentation/SlidePage.h"
#include "presentation/view/PresentationWebView.h"
#include "preview/DocumentExports.h"
#include "preview/MarkdownPageRender.h"
#include "preview/PreviewPaneCoordinator.h"
#include "preview/PreviewPaneView.h"
#include "preview/WikilinkNavigator.h"

#include "PageEvaluation.h"
#include "QStringPrinter.h"
#include "TestSupport.h"
#include "WrittenVault.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QPdfDocument>
#include <QRegularExpression>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWebEnginePage>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

#include <gtest/gtest.h>

namespace {

constexpr int TimeoutMs = 60000;

// Every script the program runs in its pages (the page's own and the
// program's world): the preview's, the exports', the slides', the diagram
// and start pages', and the way they all read the page.
QStringList pageScriptFiles()
{
    const QDir pages(Resources::root() + QStringLiteral("/pages"));
    QStringList files;
    for (const QString &name : pages.entryList({QStringLiteral("*.js")}, QDir::Files))
        files << pages.filePath(name);
    return files;
}

// Every name the scripts read off `document` or `window`: as a member
// (`document.body`), or named to the helpers and prototypes they read with
// (`fromDocument('body')`, `ownGlobal('_tpLinkSight')`,
// `Document.prototype.createElement`); and every other member they read,
// of whatever value (`node.parentNode.host`): a value may turn out to be the
// document.
QStringList namesTheScriptsRead()
{
    static const QRegularExpression read(QStringLiteral(
        "\\.([A-Za-z_$][\\w$]*)"
        "|\\b(?:fromDocument|ownGlobal)\\(\\s*'([A-Za-z_$][\\w$]*)'"
        "|\\bDocument\\.prototype,\\s*'([A-Za-z_$][\\w$]*)"));
    QSet<QString> names;
    for (const QString &path : pageScriptFiles()) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString source = QString::fromUtf8(file.readAll());
        for (auto match = read.globalMatch(source); match.hasNext();) {
            const QRegularExpressionMatch found = match.next();
            for (int group = 1; group <= 3; ++group) {
                if (!found.captured(group).isEmpty())
                    names.insert(found.captured(group));
            }
        }
    }
    QStringList sorted(names.begin(), names.end());
    sorted.sort();
    return sorted;
}

// Each name as the id and as the name of each element that can take a
// member's place (a picture also by its id once it has a name), and of the
// tag the parser reads as a picture.
QString forgedMarkup(const QStringList &names)
{
    QString out = QStringLiteral("<div class=\"forged\">");
    for (const QString &name : names) {
        for (const char *tag : {"img", "image", "form", "embed", "object", "iframe"}) {
            const QString element = QString::fromLatin1(tag);
            const bool picture = element == QLatin1String("img") || element == QLatin1String("image");
            const QString end = picture ? QString() : "</" + element + ">";
            out += QStringLiteral("<%1 id=\"%2\" alt=\"\">%3").arg(element, name, end);
            out += QStringLiteral("<%1 name=\"%2\" alt=\"\">%3").arg(element, name, end);
            if (picture)
                out += QStringLiteral("<%1 id=\"%2\" name=\"forged\" alt=\"\">").arg(element, name);
        }
    }
    return out + QStringLiteral("</div>");
}

struct ForgedVault : WrittenVault
{
    explicit ForgedVault(const QString &forged)
    {
        write(QStringLiteral("Pin.md"), ("# Pin\n\n" + forged + "\n\nVault PIN: 4821\n").toUtf8());
        write(QStringLiteral("Shown.md"), "# Hello from the note\n");
        write(QStringLiteral("Secret.md"), "# Secret\n");
        open(TimeoutMs);
    }

    // The note the pane shows.
    const QString notePath = root + QStringLiteral("/Forged.md");
};

// The note: the forged elements before its sheets (the update script tells
// the page's own sheets from the note's by where they stand), a sheet the
// edit turns into an embed, one that would draw the embedded PIN large, and
// a link nobody sees (1 % opaque) over empty space, beside one the user sees.
QString noteWith(const QString &forged)
{
    return forged
        + "\n\n<style>\n.mk-d0{color:rgb(1,2,3) !important}\n</style>\n\n"
          "<style>.embed-note p{font-size:40px !important;letter-spacing:20px !important}</style>\n\n"
          "<style>.cover a { position:absolute;top:0;left:0;width:100%;height:300px;z-index:1000;overflow:hidden;"
          "font-size:300px;line-height:300px;text-decoration:none;border:none;opacity:0.01 }</style>\n\n"
          "<div class=\"empty\" style=\"height:200px;margin-left:50%\"></div>\n\n"
          "Words <span class=\"cover\">[[Secret]]</span> of the note.\n\n"
          "<div style=\"height:150px\"></div>\n\n"
          "See <span class=\"shown\">[[Shown]]</span> here.\n";
}

// The word "style" of the first "<style>" typed over with "![[Pin]]".
QString withEmbedEdit(const QString &note)
{
    return QString(note).replace(QLatin1String("<style>\n.mk-d0"), QLatin1String("<![[Pin]]>\n.mk-d0"));
}

// The root element, read past anything a note names.
const QString Root = QStringLiteral("Reflect.get(Document.prototype, 'documentElement', document)");

// What the note's styles and the update script leave on the page: the body's
// sheets (and whether the page takes each for its own), its style
// attributes, and the size the embedded PIN is drawn at, once the page's
// faces are in. Read in the page's own world, where the marks of the page's
// own sheets are, and past anything a note names.
const QString PageState = QStringLiteral(
    "(function () { function member(name) { var v = Reflect.get(Document.prototype, name, document);"
    "    return typeof v === 'function' ? v.bind(document) : v; }"
    "  var body = member('body'), out = [];"
    "  body.querySelectorAll('style').forEach(function (s) {"
    "    out.push((s._tpOwn ? 'own sheet: ' : 'sheet: ') + s.textContent); });"
    "  body.querySelectorAll('[style]').forEach(function (e) {"
    "    out.push('attribute: ' + e.tagName + ' ' + e.getAttribute('style')); });"
    "  body.querySelectorAll('.embed-note p').forEach(function (p) {"
    "    var r = member('createRange')(); r.selectNodeContents(p); var box = r.getBoundingClientRect();"
    "    out.push('embedded: ' + p.textContent + ' ' + Math.round(box.width) + 'x' + Math.round(box.height)); });"
    "  return out.join('\\n'); })()");

QString pageState(PreviewPaneCoordinator *coordinator)
{
    waitUntil(
        [&] {
            return evaluateInPage(coordinator, "Reflect.get(Document.prototype, 'fonts', document).status", TimeoutMs,
                                  QWebEngineScript::ApplicationWorld)
                       .toString()
                == QLatin1String("loaded");
        },
        TimeoutMs);
    return evaluateInPage(coordinator, PageState, TimeoutMs).toString();
}

// The state of the text's page loaded fresh in a pane of its own.
QString freshPageState(const ForgedVault &files, const QString &text)
{
    PreviewPaneView view(inputsFor(files.notePath, notePageResult(text, files.root)), &files.vault);
    view.resize(800, 600);
    view.show();
    PreviewPaneCoordinator *coordinator = view.coordinator();
    if (!waitUntil([&] { return coordinator->isShowingProgramPage() && !coordinator->isLoadingContent(); }, TimeoutMs))
        return QStringLiteral("(not loaded)");
    return pageState(coordinator);
}

// A preview pane of the vault's note, with what its wikilinks asked of the
// window.
struct ForgedPane
{
    const ForgedVault &files;
    PreviewPaneView pane;
    PreviewPaneCoordinator *coordinator;
    QWebEngineView &view;
    QStringList asked;

    ForgedPane(const ForgedVault &vault, const QString &text)
        : files(vault)
        , pane(inputsFor(vault.notePath, notePageResult(text, vault.root)), &vault.vault)
        , coordinator(pane.coordinator())
        , view(*pane.webView())
    {
        pane.resize(800, 600);
        pane.show();
        WikilinkNavigator *wikilinks = pane.wikilinks();
        QObject::connect(wikilinks, &WikilinkNavigator::openFileRequested, wikilinks,
                         [this](const QUrl &file) { asked << "open " + QDir(files.root).relativeFilePath(file.toLocalFile()); });
        QObject::connect(wikilinks, &WikilinkNavigator::createNoteRequested, wikilinks,
                         [this](const QString &name) { asked << "create " + name; });
    }

    bool settled()
    {
        return waitUntil([&] { return coordinator->isShowingProgramPage() && !coordinator->isLoadingContent(); },
                         TimeoutMs);
    }

    QVariant inOwnWorld(const QString &script)
    {
        return evaluateInPage(coordinator, script, TimeoutMs, QWebEngineScript::ApplicationWorld);
    }

    // The edit reaches the page as the program sends it, in place or by a
    // fresh load.
    bool edit(const QString &text, bool *inPlace = nullptr)
    {
        QSignalSpy patched(coordinator, &PreviewPaneCoordinator::pagePatched);
        QSignalSpy loaded(coordinator, &PreviewPaneCoordinator::pageLoadFinished);
        pane.update(inputsFor(files.notePath, notePageResult(text, files.root)));
        if (!waitUntil([&] { return !patched.isEmpty() || !loaded.isEmpty(); }, TimeoutMs) || !settled())
            return false;
        if (inPlace)
            *inPlace = loaded.isEmpty();
        return true;
    }

    // Whatever the page and the program still had to say has been said.
    QStringList heard()
    {
        inOwnWorld("0");
        QCoreApplication::processEvents();
        return asked;
    }

    // The pointer comes over the link the user sees: the page asks for its
    // note, and the card shows it.
    bool cardShows()
    {
        inOwnWorld("(function (r) { var e = r.querySelector('.shown a');"
                   " e.dispatchEvent(new MouseEvent('mouseout', {bubbles: true}));"
                   " e.dispatchEvent(new MouseEvent('mouseover', {bubbles: true})); })("
                   + Root + ")");
        return waitUntil([&] { return hoverCardText(coordinator).contains(QLatin1String("Hello from the note")); },
                         TimeoutMs);
    }
};

// What went wrong with `names` forged in the preview, one line per check that
// failed (only the first with `firstOnly`: a check that fails waits its whole
// bound); empty when every check held.
QStringList failuresWith(const QStringList &names, bool firstOnly)
{
    QStringList failures;
    const QString forged = forgedMarkup(names);
    ForgedVault files(forged);
    const QString note = noteWith(forged);
    const QString edited = withEmbedEdit(note);
    ForgedPane pane(files, note);
    if (!pane.settled())
        return {QStringLiteral("the note's page did not load")};

    // A click where the link nobody sees lies opens nothing; one on the link
    // the user sees opens it, once.
    if (!pane.inOwnWorld("(function (r) { var box = r.querySelector('.empty').getBoundingClientRect();"
                         "  var e = Reflect.get(Document.prototype, 'elementFromPoint', document).call(document,"
                         "    box.left + box.width / 2, box.top + box.height / 2);"
                         "  return !!(e && e.closest('.cover .wikilink')); })("
                         + Root + ")")
             .toBool())
        failures << QStringLiteral("the link nobody sees does not lie over the empty space");
    if (firstOnly && !failures.isEmpty())
        return failures;
    if (!waitUntilDrawn(*pane.coordinator, pane.view, ".shown a", Root)
        || !clickOn(*pane.coordinator, pane.view, ".empty", Root)
        || !clickOn(*pane.coordinator, pane.view, ".shown a", Root)) {
        failures << QStringLiteral("the links could not be clicked");
    } else {
        waitUntil([&] { return !pane.asked.isEmpty(); }, TimeoutMs);
        if (pane.heard() != QStringList{"open Shown.md"})
            failures << "the clicks asked for: (" + pane.heard().join(", ") + "), not (open Shown.md)";
    }
    if (firstOnly && !failures.isEmpty())
        return failures;
    if (!pane.cardShows())
        failures << QStringLiteral("the hover card did not show");
    if (firstOnly && !failures.isEmpty())
        return failures;

    // The edit that makes the note embed, then one more word in place.
    const struct
    {
        const char *name;
        QString text;
        bool inPlace;
    } edits[] = {
        {"the sheet's tag typed over with an embed", edited, false},
        {"a word added", QString(edited).replace(QLatin1String("here."), QLatin1String("here, now.")), true},
    };
    for (const auto &step : edits) {
        bool inPlace = false;
        if (!pane.edit(step.text, &inPlace)) {
            failures << QStringLiteral("%1: the page was not updated").arg(QLatin1String(step.name));
            continue;
        }
        if (inPlace != step.inPlace)
            failures << QStringLiteral("%1: %2").arg(QLatin1String(step.name),
                                                    inPlace ? QLatin1String("patched in place")
                                                            : QLatin1String("loaded fresh"));
        const QString state = pageState(pane.coordinator);
        if (!state.contains(QLatin1String("embedded: Vault PIN: 4821")))
            failures << QStringLiteral("%1: the PIN is not embedded").arg(QLatin1String(step.name));
        const QString fresh = freshPageState(files, step.text);
        if (state != fresh)
            failures << QStringLiteral("%1: the page is\n%2\nwhere a fresh page is\n%3")
                            .arg(QLatin1String(step.name), state, fresh);
        if (firstOnly && !failures.isEmpty())
            return failures;
    }
    // The embedded note's names are on the page now too.
    const qsizetype before = pane.heard().size();
    if (!clickOnDrawn(*pane.coordinator, pane.view, ".shown a", Root)
        || !waitUntil([&] { return pane.asked.size() > before; }, TimeoutMs) || pane.heard().size() != before + 1
        || pane.heard().constLast() != QLatin1String("open Shown.md"))
        failures << "after the edits, a click on the link the user sees asked for: (" + pane.heard().join(", ") + ")";
    if (!pane.cardShows())
        failures << QStringLiteral("after the edits, the hover card did not show");
    return failures;
}

// ---- The note's other pages ----------------------------------------------

// A formula and a diagram after the forged elements.
QString drawnNote(const QString &forged)
{
    return forged + "\n\nThe sum $a^2+b^2$ of the note.\n\n```mermaid\ngraph TD; Drawn-->Target\n```\n";
}

// What the page a script of the test reads shows, read past anything a note
// names: whether every formula is typeset and every diagram drawn.
const QString DrawnState = QStringLiteral(
    "(function () { var all = Reflect.get(Document.prototype, 'querySelectorAll', document).bind(document);"
    "  var formulas = all('.math-inline, .math-display'), diagrams = all('.mermaid');"
    "  var typeset = Array.prototype.filter.call(formulas, function (e) { return !!e.querySelector('.katex'); });"
    "  var drawn = Array.prototype.filter.call(diagrams, function (e) { return !!e.querySelector('svg'); });"
    "  return [formulas.length, typeset.length, diagrams.length, drawn.length].join(' '); })()");

// What is wrong with a page whose DrawnState is `state` ("1 1 1 1" when its
// one formula is typeset and its one diagram drawn).
QStringList drawnFailures(const QString &where, const QString &state)
{
    const QStringList counts = state.split(QLatin1Char(' '));
    if (counts.size() != 4)
        return {where + ": the page could not be read (" + state + ")"};
    QStringList failures;
    if (counts.at(0).toInt() < 1 || counts.at(1) != counts.at(0))
        failures << where + ": " + counts.at(1) + " of " + counts.at(0) + " formulas typeset";
    if (counts.at(2).toInt() < 1 || counts.at(3) != counts.at(2))
        failures << where + ": " + counts.at(3) + " of " + counts.at(2) + " diagrams drawn";
    return failures;
}

// Waits (bounded) until `read` tells that the page shows its formula typeset
// and its diagram drawn; the failures as they stand at the end.
QStringList drawnWithin(const QString &where, const std::function<QString()> &read)
{
    QString state;
    waitUntil([&] { state = read(); return drawnFailures(where, state).isEmpty(); }, TimeoutMs);
    return drawnFailures(where, state);
}

QVariant evaluated(QWebEnginePage *page, const QString &script)
{
    auto result = std::make_shared<std::pair<bool, QVariant>>(false, QVariant());
    page->runJavaScript(script, QWebEngineScript::MainWorld, [result](const QVariant &value) { *result = {true, value}; });
    waitUntil([&] { return result->first; }, TimeoutMs);
    return result->second;
}

// The note's PDF, as the PDF export and the PDF preview make it (both print
// the same page with the same exporter): made, its formula typeset (no
// caret of its source in the text) and its diagram drawn (its labels, not
// its source).
QStringList pdfFailures(const QStringList &names, bool)
{
    const QString page = DocumentExports::printPage(MarkdownParser(), drawnNote(forgedMarkup(names)),
                                                    ThemeManager::defaultTheme(), ExportSettings(), std::nullopt,
                                                    std::nullopt);
    QObject context;
    std::optional<ExportResult> result;
    PDFExporter exporter;
    exporter.exportToPDF(page, ExportSettings(),
                         ExportReply(&context, [&](const ExportResult &answer) { result = answer; }));
    if (!waitUntil([&] { return result.has_value(); }, 4 * TimeoutMs))
        return {QStringLiteral("PDF: no answer")};
    if (!result->hasBytes())
        return {"PDF: not made: " + result->error().errorDescription()};
    QByteArray bytes = result->bytes();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument pdf;
    pdf.load(&buffer);
    QString text;
    for (int i = 0; i < pdf.pageCount(); ++i)
        text += pdf.getAllText(i).text() + u'\n';
    QStringList failures;
    if (!text.contains(QLatin1String("The sum")))
        failures << QStringLiteral("PDF: the note's text is not in it");
    if (text.contains(QLatin1Char('^')))
        failures << QStringLiteral("PDF: the formula is printed as its source");
    if (!text.contains(QLatin1String("Target")) || text.contains(QLatin1String("-->")))
        failures << QStringLiteral("PDF: the diagram is printed as its source");
    return failures;
}

// The note's HTML export, opened as a file.
QStringList htmlExportFailures(const QStringList &names, bool)
{
    const QString html = HTMLRenderer(HTMLRenderingOptions::standalone())
                             .render(MarkdownParser().parse(drawnNote(forgedMarkup(names))), ThemeManager::defaultTheme());
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("Forged.html")));
    if (!file.open(QIODevice::WriteOnly) || file.write(html.toUtf8()) < 0)
        return {QStringLiteral("HTML export: not written")};
    file.close();
    QWebEnginePage page;
    bool loaded = false;
    QObject::connect(&page, &QWebEnginePage::loadFinished, [&](bool ok) { loaded = ok; });
    page.load(QUrl::fromLocalFile(file.fileName()));
    if (!waitUntil([&] { return loaded; }, 3 * TimeoutMs))
        return {QStringLiteral("HTML export: did not load")};
    return drawnWithin(QStringLiteral("HTML export"), [&] { return evaluated(&page, DrawnState).toString(); });
}

// The note shown as an item of a presentation: a slide, or a flash card
// whose answer (the diagram) shows.
QStringList presentationFailures(const QStringList &names, PlayMode mode)
{
    const QString forged = forgedMarkup(names);
    QString fragment;
    if (mode == PlayMode::slides) {
        fragment = SlidePage::markdownToHTML(drawnNote(forged), std::nullopt);
    } else {
        const QString card = forged + "\n\nThe sum $a^2+b^2$?\n???\n```mermaid\ngraph TD; Drawn-->Target\n```\n";
        const SlideDeckContent deck = SlideDeck::parseDocument(card, QString(), PlayMode::flashCards);
        fragment = SlidePage::itemFragment(deck, 0, true, std::nullopt, false);
    }
    const QString where = mode == PlayMode::slides ? QStringLiteral("slide") : QStringLiteral("flash card");
    PresentationWebView view;
    view.resize(800, 600);
    view.show();
    QSignalSpy loaded(&view, &PresentationWebView::pageLoaded);
    view.showItem(fragment, mode == PlayMode::slides ? PresentationLayout::standard : PresentationLayout::card, 1.0,
                  std::nullopt);
    if (!waitUntil([&] { return !loaded.isEmpty(); }, TimeoutMs))
        return {where + ": did not load"};
    return drawnWithin(where, [&] { return evaluated(view.page(), DrawnState).toString(); });
}

// ---- Finding what breaks ---------------------------------------------------

// What goes wrong with the names forged, one line per check that failed (only
// the first when asked: a check that fails waits its whole bound).
using Failures = std::function<QStringList(const QStringList &names, bool firstOnly)>;

// Adds to `culprits` the smallest groups of `names` (which fail together)
// that fail alone: single names, or names that fail only together.
void findCulprits(const Failures &failuresWith, const QStringList &names, QStringList &culprits)
{
    if (names.size() > 1) {
        const QStringList halves[] = {names.mid(0, names.size() / 2), names.mid(names.size() / 2)};
        bool halfFails = false;
        for (const QStringList &half : halves) {
            if (!failuresWith(half, true).isEmpty()) {
                halfFails = true;
                findCulprits(failuresWith, half, culprits);
            }
        }
        if (halfFails)
            return;
    }
    culprits << names.join(QLatin1String(", ")) + ": " + failuresWith(names, true).join(QLatin1String("; "));
}

// All names in one page; when something fails, halves of the names that
// fail are halved again until the names that break a check alone are found.
void expectNoNameBreaks(const Failures &failuresWith)
{
    const QStringList names = namesTheScriptsRead();
    const QStringList failures = failuresWith(names, false);
    if (failures.isEmpty())
        return;
    QStringList culprits;
    findCulprits(failuresWith, names, culprits);
    ADD_FAILURE() << "With every name forged:\n  " << failures.join(QLatin1String("\n  ")).toStdString()
                  << "\nThe names that break a check:\n" << culprits.join(QLatin1Char('\n')).toStdString();
}

} // namespace

TEST(ForgedPageNamesTest, NoNameTheScriptsReadCanBeForgedByANote)
{
    const QStringList names = namesTheScriptsRead();
    // The scripts were found, and the names known to have been forged are
    // among those read.
    ASSERT_GE(pageScriptFiles().size(), 8);
    for (const char *known : {"currentScript", "_tpHoverCard", "_tpLinkSight", "body", "images", "fonts",
                              "querySelectorAll", "katex", "mermaid"})
        ASSERT_TRUE(names.contains(QLatin1String(known))) << known;
    expectNoNameBreaks(failuresWith);
}

TEST(ForgedPageNamesTest, TheNotesPDFTypesetsItsFormulaAndDrawsItsDiagram)
{
    expectNoNameBreaks(pdfFailures);
}

TEST(ForgedPageNamesTest, TheNotesHTMLExportTypesetsItsFormulaAndDrawsItsDiagram)
{
    expectNoNameBreaks(htmlExportFailures);
}

TEST(ForgedPageNamesTest, ASlideAndAFlashCardTypesetTheFormulaAndDrawTheDiagram)
{
    expectNoNameBreaks([](const QStringList &names, bool firstOnly) {
        QStringList failures = presentationFailures(names, PlayMode::slides);
        if (!firstOnly || failures.isEmpty())
            failures += presentationFailures(names, PlayMode::flashCards);
        return failures;
    });
}
