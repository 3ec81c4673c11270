// A note's SVG animation changes the element around it while the page shows,
// long after the sanitizer read the markup. In the live page, after every
// animation has run, no element a note animates reads otherwise than the same
// element left alone, for every attribute the sanitizer would not keep as
// written, wherever the note is shown; nor does an element outside the note.
// A link a note animates into the class of the program's note links opens
// nothing as one, and a harmless animation still runs.
#include "document/HtmlSanitizer.h"
#include "preview/PreviewPaneCoordinator.h"
#include "preview/PreviewPaneView.h"
#include "preview/PreviewWebPage.h"
#include "preview/WikilinkNavigator.h"

#include "PageEvaluation.h"
#include "QStringPrinter.h"
#include "TestSupport.h"
#include "WrittenVault.h"

#include <QRegularExpression>
#include <QSet>
#include <QSignalSpy>
#include <QWebEngineView>

#include <gtest/gtest.h>

namespace {

constexpr int TimeoutMs = 60000;

QString attributeValue(const QString &plain)
{
    QString escaped = plain;
    return escaped.replace(QLatin1Char('&'), QLatin1String("&amp;")).replace(QLatin1Char('"'), QLatin1String("&quot;"));
}

// An animation every drawing below holds: it changes a property nobody sees,
// and once it shows, the other animations of its drawing (which start at the
// same moment) have run too.
const QString Pace = QStringLiteral("<set attributeName=\"stroke-width\" to=\"0.5\" begin=\"0s\" fill=\"freeze\"/>");

// A drawing of one link, marked `row`, holding `animations`.
QString drawing(const QString &row, const QString &animations, const QString &linkAttributes = QString())
{
    return "<svg data-row=\"" + row + "\" width=\"40\" height=\"10\"><a href=\"Other.md\"" + linkAttributes + ">"
           + animations + Pace + "<rect width=\"40\" height=\"10\" fill=\"#3366cc\"/></a></svg>";
}

QString setting(const QString &name, const QString &value)
{
    return "<set attributeName=\"" + attributeValue(name) + "\" to=\"" + attributeValue(value)
           + "\" begin=\"0s\" fill=\"freeze\"/>";
}

// One case: the link of drawing "<n>-a" is animated and that of "<n>-b" is
// left alone; where a drawing "<n>-t" is there, the animation of "<n>-a"
// reaches into it, and its link is compared instead.
struct Row
{
    QString label;
    bool embedded = false;     // "<n>-a" and "<n>-b" stand in the embedded note
    bool changes = false;      // the animation is one a note may run
    QString animated;          // the animations of "<n>-a"
    QString reached;           // the drawing "<n>-t", in the embedded note; empty for none
};

// The program's own names, as its page for a note that has them puts them
// on its elements: each class, and each attribute name.
void programNames(const QString &page, QSet<QString> &classes, QSet<QString> &attributes)
{
    QString body = page.mid(page.indexOf(QLatin1String("<body")));
    static const QRegularExpression rawText(QStringLiteral("<(script|style)\\b.*?</\\1>"),
                                            QRegularExpression::DotMatchesEverythingOption
                                                | QRegularExpression::CaseInsensitiveOption);
    body.remove(rawText);
    static const QRegularExpression attribute(
        QStringLiteral("\\s([a-zA-Z][a-zA-Z0-9:_.-]*)(?:=(\"[^\"]*\"|'[^']*'|[^\\s>]+))?(?=[\\s/>])"));
    static const QRegularExpression tag(QStringLiteral("<[a-zA-Z][^>]*>"));
    for (auto tags = tag.globalMatch(body); tags.hasNext();) {
        const QString written = tags.next().captured(0);
        for (auto found = attribute.globalMatch(written); found.hasNext();) {
            const QRegularExpressionMatch m = found.next();
            const QString name = m.captured(1).toLower();
            attributes.insert(name);
            if (name != QLatin1String("class"))
                continue;
            QString value = m.captured(2);
            if (value.startsWith(QLatin1Char('"')) || value.startsWith(QLatin1Char('\'')))
                value = value.mid(1).chopped(1);
            for (const QString &token : value.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
                classes.insert(token);
        }
    }
}

// A row for every attribute and value the sanitizer would not keep as
// written on the note's own page or in a note embedded in another: the
// classes and attributes the program's page gives its own elements, those the
// sanitizer reads for a note's styles, addresses and handlers, with values
// that break its rules.
QList<Row> refusedRows()
{
    QSet<QString> classes;
    QSet<QString> attributes;
    programNames(notePage(QStringLiteral("# T\n\n[[Other]], $x^2$ and a mark[^1].\n\n$$\ny\n$$\n\n"
                                         "```mermaid\ngraph TD\n  A --> B\n```\n\n"
                                         "<div style=\"page-break-after: always\"></div>\n\n[^1]: F.\n")),
                 classes, attributes);
    for (const char *name : {"class", "id", "name", "href", "xlink:href", "style", "part", "exportparts", "slot",
                              "face", "font-family", "fill", "stroke", "cursor", "filter", "mask", "clip-path",
                              "marker-end", "onclick", "onbegin", "onend"})
        attributes.insert(QString::fromLatin1(name));
    QList<std::pair<QString, QString>> candidates;
    for (const QString &name : std::as_const(classes))
        candidates.append({QStringLiteral("class"), name});
    for (const QString &name : std::as_const(attributes)) {
        for (const char *value : {"1", "Zed", "#g", "url(#g)", "url(https://evil.example/x)", "javascript:alert(1)"})
            candidates.append({name, QString::fromLatin1(value)});
    }
    std::sort(candidates.begin(), candidates.end());

    HtmlSanitizer::Options embedded;
    embedded.dropStyles = true;
    embedded.idPrefix = QStringLiteral("embed1_");
    QList<Row> rows;
    for (const bool inEmbed : {false, true}) {
        for (const auto &[name, value] : std::as_const(candidates)) {
            const QString written = "<svg><a " + name + "=\"" + attributeValue(value) + "\"></a></svg>";
            if (HtmlSanitizer::sanitize(written, inEmbed ? embedded : HtmlSanitizer::Options()) == written)
                continue;
            rows.append({(inEmbed ? "embedded: " : "") + name + "=" + value, inEmbed, false, setting(name, value), {}});
        }
    }
    return rows;
}

QList<Row> rows()
{
    QList<Row> all = refusedRows();
    // Names a note may write, which are not the look of what it draws.
    for (const auto &[name, value] : std::initializer_list<std::pair<const char *, const char *>>{
             {"class", "mine"}, {"id", "mine"}, {"href", "Secret"}, {"xlink:href", "Secret"}, {"style", "fill: red"}}) {
        for (const bool inEmbed : {false, true})
            all.append({QStringLiteral("%1%2=%3").arg(inEmbed ? "embedded: " : "", name, value), inEmbed, false,
                        setting(QString::fromLatin1(name), QString::fromLatin1(value)), {}});
    }
    // A drawing of the note that embeds another reaches into the embedded
    // note's, by its id there.
    all.append({QStringLiteral("into the embedded note"), false, false,
                "<set href=\"#embed1_reached\" attributeName=\"fill\" to=\"rgb(1, 2, 3)\" begin=\"0s\" fill=\"freeze\"/>",
                QStringLiteral(" id=\"reached\"")});
    // The look of a drawing still animates, wherever the note is shown.
    for (const bool inEmbed : {false, true}) {
        all.append({QStringLiteral("%1fill").arg(inEmbed ? "embedded: " : ""), inEmbed, true,
                    setting(QStringLiteral("fill"), QStringLiteral("rgb(1, 2, 3)")), {}});
        all.append({QStringLiteral("%1opacity").arg(inEmbed ? "embedded: " : ""), inEmbed, true,
                    "<animate attributeName=\"opacity\" values=\"0.6;0.7\" begin=\"0s\" dur=\"1ms\" fill=\"freeze\"/>",
                    {}});
    }
    return all;
}

// Everything a page reads of an element that an animation can change: the
// current value of each animated property, its classes as selectors see
// them, and its computed style.
const char *const Reading = R"(
function reading(e) {
  var out = [];
  for (var k in e) {
    var v;
    try { v = e[k]; } catch (x) { continue; }
    if (!v || typeof v !== 'object' || !('animVal' in v)) continue;
    var a = v.animVal;
    var text = a === null || typeof a !== 'object' ? String(a)
        : 'valueAsString' in a ? a.valueAsString : 'value' in a ? String(a.value)
        : 'numberOfItems' in a ? Array.from({length: a.numberOfItems}, function(_, i) {
              var t = a.getItem(i); return t.matrix ? [t.type, t.matrix.a, t.matrix.b, t.matrix.c, t.matrix.d,
                                                       t.matrix.e, t.matrix.f].join(',') : String(t.value); }).join(' ')
        : JSON.stringify(a);
    out.push(k + '=' + text);
  }
  out.push('classes=' + Array.prototype.join.call(e.classList, ' '));
  out.push('program link=' + !!e.closest('.wikilink'));
  var s = getComputedStyle(e);
  for (var i = 0; i < s.length; i++) out.push(s[i] + ':' + s.getPropertyValue(s[i]));
  return out.join('\n');
}
function link(row) {
  var svg = document.querySelector('svg[data-row="' + row + '"]');
  return svg ? svg.querySelector('a') : null;
}
)";

} // namespace

TEST(AnimatedNoteMarkupTest, NoAnimationSetsWhatTheNoteMayNotWrite)
{
    const QList<Row> table = rows();
    QString outer = QStringLiteral("# Drawings\n\n<div>\n");
    QString inner = QStringLiteral("# Inner\n\n<div>\n");
    for (qsizetype n = 0; n < table.size(); ++n) {
        const Row &row = table.at(n);
        QString &note = row.embedded ? inner : outer;
        note += drawing(QStringLiteral("%1-a").arg(n), row.animated) + QLatin1Char('\n');
        // The link left alone stands beside the one compared with it.
        QString &twin = row.reached.isEmpty() ? note : inner;
        twin += drawing(QStringLiteral("%1-b").arg(n), {}) + QLatin1Char('\n');
        if (!row.reached.isEmpty())
            inner += drawing(QStringLiteral("%1-t").arg(n), {}, row.reached) + QLatin1Char('\n');
    }
    outer += QStringLiteral("</div>\n\n![[Inner]]\n");
    inner += QStringLiteral("</div>\n");

    WrittenVault files;
    files.write(QStringLiteral("Inner.md"), inner.toUtf8());
    files.write(QStringLiteral("Other.md"), "Other\n");
    files.open(TimeoutMs);
    PreviewPaneView::Inputs inputs;
    inputs.documentURL = QUrl::fromLocalFile(files.root + QStringLiteral("/Outer.md"));
    inputs.isProgramPage = true;
    inputs.html = notePage(outer, files.root);
    PreviewPaneView pane(inputs, &files.vault);
    pane.resize(800, 600);
    pane.show();
    PreviewPaneCoordinator *coordinator = pane.coordinator();
    QSignalSpy finished(coordinator, &PreviewPaneCoordinator::pageLoadFinished);
    ASSERT_TRUE(waitUntil([&] { return !finished.isEmpty(); }, TimeoutMs));
    const auto evaluate = [&](const QString &script) {
        return evaluateInPage(coordinator, QString::fromLatin1(Reading) + script, TimeoutMs,
                              QWebEngineScript::ApplicationWorld);
    };

    // Every drawing is in the page, and every one's animations have run.
    ASSERT_EQ(evaluate("document.querySelectorAll('svg[data-row]').length").toInt(),
              2 * table.size() + 1);
    ASSERT_TRUE(waitUntil([&] {
        return evaluate("Array.from(document.querySelectorAll('svg[data-row] a')).every(function(a) {"
                        "  return getComputedStyle(a).strokeWidth === '0.5px'; })")
            .toBool();
    }, TimeoutMs));

    int refused = 0;
    for (qsizetype n = 0; n < table.size(); ++n) {
        const Row &row = table.at(n);
        SCOPED_TRACE(row.label.toStdString());
        const QString changed = row.reached.isEmpty() ? QStringLiteral("%1-a").arg(n) : QStringLiteral("%1-t").arg(n);
        const QString animated = evaluate("reading(link('" + changed + "'))").toString();
        const QString alone = evaluate(QStringLiteral("reading(link('%1-b'))").arg(n)).toString();
        ASSERT_FALSE(alone.isEmpty());
        if (row.changes) {
            EXPECT_NE(animated, alone);
        } else {
            ++refused;
            EXPECT_EQ(animated, alone);
        }
    }
    // The program's note links are among the names its page gives its own
    // elements.
    EXPECT_TRUE(std::any_of(table.begin(), table.end(),
                            [](const Row &row) { return row.label == QLatin1String("class=wikilink"); }));
    EXPECT_GT(refused, 50);
}

// A note's drawn link that animates itself into the class of the program's
// note links opens no note on a click: neither one the user sees, nor a
// near-clear one over the whole width, clicked in what looks like empty space
// (which would ask to create the missing note). A real note link clicked
// after it opens its note, once.
TEST(AnimatedNoteMarkupTest, ALinkAnimatedIntoANoteLinkOpensNoNote)
{
    const QString toWikilink = setting(QStringLiteral("class"), QStringLiteral("wikilink"));
    const struct
    {
        const char *name;
        QString drawing;
    } cases[] = {
        {"a link the user sees, to a note of the vault",
         "<div><svg width=\"300\" height=\"40\"><a href=\"Secret\">" + toWikilink + Pace
             + "<rect width=\"300\" height=\"40\" fill=\"#3366cc\"/></a></svg></div>"},
        {"a near-clear link over the whole width, to a note nobody wrote",
         "<div style=\"height:300px\"><svg width=\"100%\" height=\"300\"><a href=\"Missing\">" + toWikilink + Pace
             + "<rect width=\"100%\" height=\"300\" fill=\"#000\" fill-opacity=\"0.01\"/></a></svg></div>"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        WrittenVault files;
        files.write(QStringLiteral("Secret.md"), "# Secret\n\nVault PIN: 4821\n");
        files.write(QStringLiteral("Other.md"), "Other\n");
        files.open(TimeoutMs);
        PreviewPaneView::Inputs inputs;
        inputs.documentURL = QUrl::fromLocalFile(files.root + QStringLiteral("/Note.md"));
        inputs.isProgramPage = true;
        // The note link stands above the drawing: a hover card the drawing
        // might bring shows below it.
        inputs.html = notePage("# Note\n\nFirst [[Other]].\n\n" + c.drawing + "\n", files.root);
        PreviewPaneView pane(inputs, &files.vault);
        pane.resize(800, 600);
        pane.show();
        PreviewPaneCoordinator *coordinator = pane.coordinator();
        QWebEngineView *view = pane.findChild<QWebEngineView *>();
        ASSERT_NE(view, nullptr);
        QSignalSpy finished(coordinator, &PreviewPaneCoordinator::pageLoadFinished);
        ASSERT_TRUE(waitUntil([&] { return !finished.isEmpty(); }, TimeoutMs));
        QStringList external;
        coordinator->page()->openExternally = [&](const QUrl &url) { external << url.toString(); return true; };
        QSignalSpy opened(pane.wikilinks(), &WikilinkNavigator::openFileRequested);
        QSignalSpy create(pane.wikilinks(), &WikilinkNavigator::createNoteRequested);

        ASSERT_TRUE(waitUntil([&] {
            return evaluateInPage(coordinator, "getComputedStyle(document.querySelector('svg a')).strokeWidth",
                                  TimeoutMs, QWebEngineScript::ApplicationWorld)
                       .toString()
                == QLatin1String("0.5px");
        }, TimeoutMs));
        ASSERT_TRUE(clickOn(*coordinator, *view, "svg rect"));
        ASSERT_TRUE(clickOnDrawn(*coordinator, *view, "p a.wikilink"));
        const auto openedNames = [&] {
            QStringList names;
            for (const QList<QVariant> &signal : std::as_const(opened))
                names << signal.at(0).toUrl().fileName();
            return names;
        };
        ASSERT_TRUE(waitUntil([&] { return openedNames().contains(QStringLiteral("Other.md")); }, TimeoutMs));
        evaluateInPage(coordinator, "0", TimeoutMs, QWebEngineScript::ApplicationWorld);
        QCoreApplication::processEvents();

        EXPECT_EQ(openedNames(), QStringList{QStringLiteral("Other.md")});
        EXPECT_EQ(create.count(), 0);
        EXPECT_EQ(external, QStringList());
    }
}
