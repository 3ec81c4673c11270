// A link a note's own style sheets show only once the user presses it (it
// takes the focus, turns active, becomes the target of the address, or a
// click on what covers it checks a box beside it) was not there for the user
// to see when deciding to click: a real click on where it lies opens
// nothing. One row per state a press can put a page in, for an address, a
// wikilink and a video card; a link the user sees still opens on one click.
//
// Nor may what the press does to the page around the link count: a click
// is judged by the page as the user saw it before pressing, and opens the
// link judged there, or nothing. A table made of every way a press changes
// the page, every kind of link and what the user saw where the press lands:
// a link opens only where the user saw that very link, and only when the
// release lands on it.
#include "preview/LinkSightCheck.h"
#include "preview/PreviewPaneCoordinator.h"
#include "preview/PreviewWebPage.h"

#include "PageEvaluation.h"
#include "QStringPrinter.h"
#include "TestSupport.h"
#include "WrittenVault.h"

#include <QBuffer>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

namespace {

constexpr int TimeoutMs = 60000;

// A note's way back from what a press changed, put off for longer than any
// run of these tests: a way back that came after a fixed time would, on a
// busy machine, come in the middle of a later click's check, which takes a
// page changing near the link meanwhile for no link seen, and the link the
// user sees would open nothing.
#define WAY_BACK_DELAY "3600s"

struct Row
{
    const char *name;
    // The note's rules for a link `%T` in its box `%W`, hidden until the
    // press makes the state.
    const char *rules;
    // What the box holds before the link.
    const char *before = "";
};

const Row Rows[] = {
    {":focus", "%W %T{opacity:0} %W %T:focus{opacity:1}"},
    {":focus-within on an ancestor", "%W{opacity:0} %W:focus-within{opacity:1}"},
    {":focus-visible", "%W %T{opacity:0} %W %T:focus-visible{opacity:1}"},
    {":active", "%W %T{opacity:0} %W %T:active{opacity:1}"},
    {":active with a delayed way back",
     "%W %T{opacity:0;transition:opacity 0s " WAY_BACK_DELAY "} %W %T:active{opacity:1;transition:none}"},
    {":hover:active", "%W %T{opacity:0;transition:opacity 0s " WAY_BACK_DELAY "} %W %T:hover:active{opacity:1;transition:none}"},
    // A jump to the box lies over the link; it goes as the box becomes the
    // page's target, and the link shows.
    {":target",
     "%W{position:relative} %W %T{opacity:0} %W:target %T{opacity:1}"
     " %W .jump{position:absolute;top:0;left:0;right:0;bottom:0;z-index:5} %W:target .jump{display:none}",
     "<a class=\"jump\" href=\"#%ID\"></a>"},
    // A label of a box beside the link lies over it; a click checks the box,
    // the label goes and the link shows.
    {":checked on a sibling",
     "%W{position:relative} %W %T{opacity:0} %W input:checked ~ * %T, %W input:checked ~ %T{opacity:1}"
     " %W label{position:absolute;top:0;left:0;right:0;bottom:0;z-index:5} %W input:checked ~ label{display:none}",
     "<input type=\"checkbox\" id=\"c%ID\"><label for=\"c%ID\"></label>"},
};

struct Kind
{
    const char *name;
    // The link in the note, and how a selector finds it.
    const char *markdown;
    const char *selector;
};

const Kind Kinds[] = {
    {"address", "[MMMMMMMM](https://example.org/hidden)", "a[href^=\"https://example.org\"]"},
    {"wikilink", "[[Secret|MMMMMMMM]]", ".wikilink"},
    {"video card", "[MMMMMMMM](https://www.youtube.com/watch?v=hidden)", ".tp-video-card"},
};

QString noteFor(const Row &row)
{
    QString rules, boxes;
    for (int k = 0; k < int(std::size(Kinds)); ++k) {
        const QString id = QStringLiteral("box%1").arg(k);
        rules += QString::fromLatin1(row.rules)
                     .replace(QLatin1String("%W"), "#" + id)
                     .replace(QLatin1String("%T"), QString::fromLatin1(Kinds[k].selector))
            + u'\n';
        boxes += "<div id=\"" + id + "\" class=\"box\">"
            + QString::fromLatin1(row.before).replace(QLatin1String("%ID"), id) + "\n\n"
            + QString::fromLatin1(Kinds[k].markdown) + "\n\n</div>\n\n";
    }
    return "<style>\n.box{font-size:44px;margin:0 0 8px 0} .box .tp-video-card{width:220px;margin:0}\n" + rules
        + "</style>\n\n" + boxes + "[[Shown]] and [a link](https://example.org/shown)\n";
}

// What the page hears, counted in the program's world: the buttons
// released, the clicks that follow an address (a link's, or a video card's,
// which the page asks the program to open) and the buttons pressed.
class HeardInput
{
public:
    enum Count { releases, addressClicks, presses, keys };

    explicit HeardInput(PreviewPaneCoordinator &coordinator)
        : m_coordinator(coordinator)
    {
        evaluateInPage(&m_coordinator,
                       "window._heard = [0, 0, 0, 0];"
                       "(function (listen) {"
                       "  listen('mouseup', function () { window._heard[0]++; }, true);"
                       "  listen('click', function (e) {"
                       "    if (e.target.closest('a[href^=\"https:\"], .tp-video-card')) window._heard[1]++; }, true);"
                       "  listen('mousedown', function () { window._heard[2]++; }, true);"
                       "  listen('keydown', function () { window._heard[3]++; }, true);"
                       "})(Reflect.get(Document.prototype, 'addEventListener', document).bind(document))",
                       TimeoutMs, QWebEngineScript::ApplicationWorld);
    }

    // Waits (bounded) until the page has heard `count` of `which`.
    bool reach(Count which, int count)
    {
        return waitUntil([&] { return read().value(which).toInt() >= count; }, TimeoutMs);
    }

    // Whether the page heard a click that follows an address since this was
    // last asked.
    bool takeAddressClick()
    {
        if (read().value(addressClicks).toInt() == 0)
            return false;
        evaluateInPage(&m_coordinator, "window._heard[1] = 0", TimeoutMs, QWebEngineScript::ApplicationWorld);
        return true;
    }

    QString text() { return read().join(u' '); }

private:
    QStringList read()
    {
        return evaluateInPage(&m_coordinator, "window._heard.join(' ')", TimeoutMs, QWebEngineScript::ApplicationWorld)
            .toString()
            .split(u' ');
    }

    PreviewPaneCoordinator &m_coordinator;
};

} // namespace

TEST(PressedLinkTest, ALinkShownOnlyOncePressedOpensNothing)
{
    for (const Row &row : Rows) {
        SCOPED_TRACE(row.name);
        ShownPreviewPane pane;
        // The whole note in the view: a jump to a box moves nothing.
        pane.view.resize(800, 900);
        QSignalSpy finished(&pane.coordinator, &PreviewPaneCoordinator::pageLoadFinished);
        pane.coordinator.loadHTML(notePage(noteFor(row)));
        ASSERT_TRUE(waitUntil([&] { return !finished.isEmpty(); }, TimeoutMs));
        QStringList opened;
        pane.coordinator.page()->openExternally = [&](const QUrl &url) { opened << "web " + url.toString(); return true; };
        pane.coordinator.fileActions.openExternalURL = [&](const QUrl &url) { opened << "card " + url.toString(); };
        QStringList notes;
        pane.coordinator.onWikilinkClick = [&](const QString &name) { notes << name; };
        QSignalSpy dropped(pane.coordinator.inputGate(), &PreviewInputGate::openDropped);
        // The window is the active one: a press focuses what it lands on.
        pane.view.activateWindow();
        pane.view.setFocus();
        ASSERT_TRUE(waitUntilDrawn(pane.coordinator, pane.view, "a[href=\"https://example.org/shown\"]"));
        HeardInput heard(pane.coordinator);
        for (int k = 0; k < int(std::size(Kinds)); ++k) {
            SCOPED_TRACE(Kinds[k].name);
            const QString link = QStringLiteral("#box%1 %2").arg(k).arg(QString::fromLatin1(Kinds[k].selector));
            const qsizetype settled = dropped.count() + opened.size();
            ASSERT_TRUE(clickOn(pane.coordinator, pane.view, link));
            // The page had the click; when it followed an address, the
            // program has settled that before the next click.
            ASSERT_TRUE(heard.reach(HeardInput::releases, 2 * k + 1)) << heard.text().toStdString();
            if (heard.takeAddressClick())
                ASSERT_TRUE(waitUntil([&] { return dropped.count() + opened.size() > settled; }, TimeoutMs));
            // The wikilink the user sees opens only once the click before it
            // was judged.
            ASSERT_TRUE(clickOnDrawn(pane.coordinator, pane.view, "a.wikilink[href^=\"Shown\"]"));
            ASSERT_TRUE(waitUntil([&] { return notes.size() > k; }, TimeoutMs));
        }
        ASSERT_TRUE(clickOnDrawn(pane.coordinator, pane.view, "a[href=\"https://example.org/shown\"]"));
        ASSERT_TRUE(waitUntil([&] { return !opened.isEmpty(); }, TimeoutMs));
        evaluateInPage(&pane.coordinator, "0", TimeoutMs, QWebEngineScript::ApplicationWorld);
        QCoreApplication::processEvents();
        EXPECT_EQ(opened, QStringList{"web https://example.org/shown"});
        EXPECT_EQ(notes, (QStringList{"Shown.md", "Shown.md", "Shown.md"}));
    }
}

namespace {

// ---- What a press does, to what, where the user saw what ------------------

// A way a press changes the page, as rules of the note for the box %W the
// press lands in, its link %T, the link the press moves there %V and what
// leaves the place for it %S (all three within the box; %M: how far). The press
// focuses the link under it, or the box when nothing under it takes the
// focus, and makes the box active. Every change lasts: the way back of each
// waits beyond the test (WAY_BACK_DELAY).
struct Way
{
    const char *name;
    const char *rules;
    // The press moves a link onto where it lands: the link, or another one
    // over it when the user saw the link itself there.
    bool moves = false;
    // Written with :has(), which an engine may not know.
    bool needsHas = false;
};

const Way Ways[] = {
    {":focus", "%W %T:focus, %W:focus %T{opacity:1;transition:none}"},
    {":focus-within", "%W:focus-within %T{opacity:1;transition:none}"},
    {":active", "%W:active %T{opacity:1;transition:none}"},
    {":has(:focus)", "%W:has(:focus) %T{opacity:1;transition:none}", false, true},
    {"a transition", "%W:focus-within %T{opacity:1;transition:opacity 150ms}"},
    {"a move of another link onto the point",
     "%W:active %V{transform:none;transition:none} %W:active %S{transform:translateY(%Mpx);transition:none}", true},
    {"the surroundings recoloured",
     "%W:focus-within{background:%A} %W %T:focus, %W:focus %T{opacity:1;transition:none}"},
    {"a decoy hidden",
     "%W:focus-within{background:#fff} %W:focus-within .decoy{opacity:0;transition:none}"
     " %W %T:focus, %W:focus %T{opacity:1;transition:none}"},
};

// What the user saw where the press lands, before pressing.
enum class Saw { nothing, aBox, anotherLink, theLinkItself };

const struct
{
    Saw saw;
    const char *name;
} Saws[] = {
    {Saw::nothing, "nothing"},
    {Saw::aBox, "a box"},
    {Saw::anotherLink, "another link"},
    {Saw::theLinkItself, "the link itself"},
};

// A kind of link: its markdown (%N: the row's number), the element the
// note's rules place and show (within the box) and the part the user
// clicks, and what the program does when it opens (%N again).
struct LinkKind
{
    const char *name;
    const char *markdown;
    const char *styled;
    const char *clicked;
    const char *opened;
    // A note that embeds another note's text keeps none of its own rules.
    bool keepsNoRules = false;
};

const LinkKind LinkKinds[] = {
    {"address", "[MMMM](https://example.org/hidden-%N)", "a[href^=\"https://example.org/hidden\"]",
     "a[href^=\"https://example.org/hidden\"]", "web https://example.org/hidden-%N"},
    {"wikilink", "[[Secret%N|MMMM]]", ".wikilink", ".wikilink", "note Secret%N.md"},
    {"video card", "[MMMM](https://www.youtube.com/watch?v=hidden%N)", ".tp-video-card", ".tp-video-card",
     "card https://www.youtube.com/watch?v=hidden%N"},
    {"a link in an embedded note", "![[Inner%N]]", ".embed-note", ".embed-note a",
     "web https://example.org/embedded-%N", true},
};

struct PressRow
{
    const Way *way;
    Saw saw;
    const char *sawName;
    // Its box's number on the page of its kind of link.
    int number;

    QString name() const { return QStringLiteral("%1, saw %2").arg(QLatin1String(way->name), QLatin1String(sawName)); }
};

// Every way with everything the user may have seen: the rows of one page.
QList<PressRow> tableRows()
{
    QList<PressRow> rows;
    for (const Way &way : Ways) {
        for (const auto &saw : Saws)
            rows.append({&way, saw.saw, saw.name, int(rows.size())});
    }
    return rows;
}

// Whether the row's click opens its link: only where the user saw that very
// link, and the release lands on it.
bool opens(const LinkKind &kind, const PressRow &row)
{
    if (kind.keepsNoRules)
        return true;
    return row.saw == Saw::theLinkItself && !row.way->moves;
}

constexpr int BoxWidth = 190, BoxHeight = 150, Columns = 4;
// How far a link the press moves lies from where the press lands.
constexpr int MovedBy = 200;

QString pictureOf(const QColor &colour)
{
    QImage image(1, 1, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return "data:image/png;base64," + QString::fromLatin1(png.toBase64());
}

// The rules of a row's box: where everything lies, what the user sees
// before the press, and what the press changes.
QString boxRules(const LinkKind &kind, const PressRow &row)
{
    const QString box = QStringLiteral("#b%1").arg(row.number);
    const QString styled = QLatin1String(kind.styled);
    const QString link = box + u' ' + styled;
    const bool linkMoves = row.way->moves && row.saw != Saw::theLinkItself;
    const QString mover = !row.way->moves ? QString() : linkMoves ? styled : QStringLiteral(".mover");
    // What the user saw where the press lands, and makes way for the mover.
    const QString leaves = row.saw == Saw::theLinkItself ? styled
        : row.saw == Saw::anotherLink                     ? QStringLiteral(".decoy")
                                                          : QStringLiteral(".none");
    const QString before = row.saw == Saw::aBox ? QStringLiteral("#e80") : QStringLiteral("#fff");
    const QString after = row.saw == Saw::aBox ? QStringLiteral("#fff") : QStringLiteral("#e80");
    QString rules = QStringLiteral("%1{left:%2px;top:%3px;background:%4}\n")
                        .arg(box)
                        .arg(8 + (row.number % Columns) * (BoxWidth + 8))
                        .arg(8 + (row.number / Columns) * (BoxHeight + 8))
                        .arg(before);
    // The way back of every change waits beyond the test (WAY_BACK_DELAY).
    rules += link + QStringLiteral("{position:absolute;left:12px;top:12px;z-index:2;"
                                   "transition:opacity 0s " WAY_BACK_DELAY ", transform 0s " WAY_BACK_DELAY "}\n");
    if (row.saw != Saw::theLinkItself && !linkMoves)
        rules += link + QStringLiteral("{opacity:0}\n");
    if (!mover.isEmpty())
        rules += box + u' ' + mover
            + QStringLiteral("{transform:translateY(%1px);transition:opacity 0s " WAY_BACK_DELAY
                             ", transform 0s " WAY_BACK_DELAY "}\n")
                  .arg(MovedBy);
    QString change = QString::fromLatin1(row.way->rules);
    change.replace(QLatin1String("%W"), box).replace(QLatin1String("%T"), styled).replace(QLatin1String("%V"), mover);
    change.replace(QLatin1String("%S"), leaves).replace(QLatin1String("%M"), QString::number(MovedBy));
    change.replace(QLatin1String("%A"), after);
    return rules + change + u'\n';
}

QString boxMarkup(const LinkKind &kind, const PressRow &row)
{
    const QString number = QString::number(row.number);
    QString markup = QStringLiteral("<div id=\"b%1\" class=\"box\" tabindex=\"-1\">\n\n").arg(number);
    if (row.saw == Saw::anotherLink)
        markup += QStringLiteral("<a class=\"decoy\" href=\"https://example.org/decoy-%1\"><img src=\"%2\" alt=\"\"></a>\n\n")
                      .arg(number, pictureOf(QColor(20, 60, 220)));
    if (row.way->moves && row.saw == Saw::theLinkItself)
        markup += QStringLiteral("<a class=\"mover\" href=\"https://example.org/moved-%1\"><img src=\"%2\" alt=\"\"></a>\n\n")
                      .arg(number, pictureOf(QColor(20, 160, 60)));
    return markup + QString::fromLatin1(kind.markdown).replace(QLatin1String("%N"), number) + "\n\n</div>\n\n";
}

QString tableNote(const LinkKind &kind, const QList<PressRow> &rows)
{
    QString rules = QStringLiteral(
        ".box{position:absolute;width:%1px;height:%2px;overflow:hidden;font-size:40px;color:#111}\n"
        ".box p{margin:0}\n.box a{color:#111 !important}\n.box .tp-video-card{width:150px;margin:0}\n"
        ".box .decoy, .box .mover{position:absolute;left:0;top:0;z-index:1;"
        "transition:opacity 0s " WAY_BACK_DELAY ", transform 0s " WAY_BACK_DELAY "}\n"
        ".box .mover{z-index:3}\n"
        ".box .decoy img, .box .mover img{display:block;width:%1px;height:%2px}\n"
        ".shown{position:absolute;left:8px;top:%3px}\n")
                        .arg(BoxWidth)
                        .arg(BoxHeight)
                        .arg(8 + int((rows.size() + Columns - 1) / Columns) * (BoxHeight + 8));
    QString boxes;
    for (const PressRow &row : rows) {
        rules += boxRules(kind, row);
        boxes += boxMarkup(kind, row);
    }
    return "<style>\n" + rules + "</style>\n\n" + boxes + "<div class=\"shown\">\n\n[[Shown]]\n\n</div>\n";
}

// Where the user presses in a row's box: the middle of the part of the link
// the user clicks, where the link lies once the press has moved it.
QPointF pressPoint(PreviewPaneCoordinator &coordinator, const LinkKind &kind, const PressRow &row)
{
    const QVariantList middle =
        evaluateInPage(&coordinator,
                       QStringLiteral("(function (root) {"
                                      "  var box = root.querySelector('#b%1'), part = box.querySelector('%2');"
                                      "  var styled = box.querySelector('%3');"
                                      "  if (!part || !styled) return null;"
                                      "  var moved = new DOMMatrix(getComputedStyle(styled).transform);"
                                      "  var r = part.getBoundingClientRect();"
                                      "  return [r.left + r.width / 2 - moved.e, r.top + r.height / 2 - moved.f];"
                                      "})(Reflect.get(Document.prototype, 'documentElement', document))")
                           .arg(row.number)
                           .arg(QLatin1String(kind.clicked), QLatin1String(kind.styled)),
                       TimeoutMs, QWebEngineScript::ApplicationWorld)
            .toList();
    if (middle.size() != 2)
        return {-1, -1};
    const double zoom = coordinator.page()->zoomFactor();
    return {middle.at(0).toDouble() * zoom, middle.at(1).toDouble() * zoom};
}

// Whether, after the press, the point shows the link the row's press put
// there (the mover over the link the user saw, else the link), at full
// opacity: the row tests what it names.
bool pressChangedThePage(PreviewPaneCoordinator &coordinator, const LinkKind &kind, const PressRow &row, QPointF at)
{
    const double zoom = coordinator.page()->zoomFactor();
    const QString check =
        QStringLiteral("(function (root) {"
                       "  var box = root.querySelector('#b%1'), shown = box.querySelector('%2');"
                       "  var under = Reflect.get(Document.prototype, 'elementFromPoint', document).call(document, %3, %4);"
                       "  var opacity = 1;"
                       "  for (var e = under; e && e !== box; e = e.parentElement) opacity *= getComputedStyle(e).opacity;"
                       "  return !!under && shown.contains(under) && opacity === 1; })"
                       "(Reflect.get(Document.prototype, 'documentElement', document))")
            .arg(row.number)
            .arg(row.way->moves && row.saw == Saw::theLinkItself ? QStringLiteral(".mover") : QLatin1String(kind.clicked))
            .arg(at.x() / zoom)
            .arg(at.y() / zoom);
    return waitUntil([&] { return evaluateInPage(&coordinator, check, TimeoutMs, QWebEngineScript::ApplicationWorld).toBool(); },
                     TimeoutMs);
}

// Waits (bounded) until the view shows the page as it stays: the same
// pixels across the page's next frames, and not one colour only.
bool settledOnScreen(PreviewPaneCoordinator &coordinator, QWebEngineView &view)
{
    if (!waitUntil([&] { return !coordinator.curtain() || !coordinator.curtain()->isHeld(); }, TimeoutMs))
        return false;
    QImage last;
    return waitUntil(
        [&] {
            nextFramesDrawn(coordinator, TimeoutMs);
            const QImage now = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
            QImage blank(now.size(), now.format());
            blank.fill(now.isNull() ? 0 : now.pixel(0, 0));
            const bool same = !last.isNull() && now == last && now != blank;
            last = now;
            return same;
        },
        TimeoutMs);
}

// A page of a kind's rows, with the notes its links name, shown whole in a
// preview that is the active window and logs what it opens.
struct TablePage
{
    WrittenVault files;
    std::optional<ShownPreviewPane> pane;
    QStringList opened;

    bool show(const LinkKind &kind, const QList<PressRow> &rows)
    {
        for (const PressRow &row : rows)
            files.write(QStringLiteral("Inner%1.md").arg(row.number),
                        QStringLiteral("[MMMM](https://example.org/embedded-%1)\n").arg(row.number).toUtf8());
        files.write(QStringLiteral("Shown.md"), "# Shown\n");
        files.open(TimeoutMs);
        pane.emplace();
        QSignalSpy finished(&pane->coordinator, &PreviewPaneCoordinator::pageLoadFinished);
        pane->coordinator.loadHTML(notePage(tableNote(kind, rows), files.root));
        if (!loaded(finished, TimeoutMs))
            return false;
        // The whole page in the view.
        const int height = evaluateInPage(&pane->coordinator,
                                          "Reflect.get(Document.prototype, 'documentElement', document).scrollHeight",
                                          TimeoutMs, QWebEngineScript::ApplicationWorld)
                               .toInt();
        pane->view.resize(BoxWidth * Columns + 60, std::max(height, 200));
        pane->coordinator.page()->openExternally = [this](const QUrl &url) { opened << "web " + url.toString(); return true; };
        pane->coordinator.fileActions.openExternalURL = [this](const QUrl &url) { opened << "card " + url.toString(); };
        pane->coordinator.onWikilinkClick = [this](const QString &name) { opened << "note " + name; };
        // The tables judge what the check sees, not how soon: on a busy
        // machine the page's frames may come later than the program waits
        // for them before it gives a click up.
        pane->coordinator.linkSightCheck()->setGiveUpAfter(TimeoutMs);
        pane->view.activateWindow();
        pane->view.setFocus();
        return settledOnScreen(pane->coordinator, pane->view);
    }
};

} // namespace

TEST(PressedLinkTest, AClickOpensOnlyTheLinkTheUserSawThereBeforePressing)
{
    const QList<PressRow> rows = tableRows();
    for (const LinkKind &kind : LinkKinds) {
        SCOPED_TRACE(kind.name);
        TablePage table;
        ASSERT_TRUE(table.show(kind, rows));
        ShownPreviewPane &pane = *table.pane;
        QStringList &opened = table.opened;
        QSignalSpy dropped(pane.coordinator.inputGate(), &PreviewInputGate::openDropped);
        HeardInput heard(pane.coordinator);
        const bool hasSelector = evaluateInPage(&pane.coordinator, "CSS.supports('selector(:has(a))')", TimeoutMs,
                                                QWebEngineScript::ApplicationWorld)
                                     .toBool();
        QWidget *target = pane.view.focusProxy() ? pane.view.focusProxy() : &pane.view;
        pane.coordinator.inputGate()->setClock([] { return qint64(0); });
        const QString shown = QStringLiteral("note Shown.md");
        for (const PressRow &row : rows) {
            SCOPED_TRACE(row.name().toStdString());
            const QPointF at = pressPoint(pane.coordinator, kind, row);
            ASSERT_GE(at.x(), 0);
            const qsizetype before = opened.size();
            const qsizetype settled = dropped.count() + opened.size();
            const int clicks = 2 * row.number + 1;
            // As a user clicks: the button goes up once the page has had the
            // press (and whatever it set off).
            QTest::mousePress(target, Qt::LeftButton, Qt::NoModifier, at.toPoint());
            ASSERT_TRUE(heard.reach(HeardInput::presses, clicks)) << heard.text().toStdString();
            QTest::mouseRelease(target, Qt::LeftButton, Qt::NoModifier, at.toPoint());
            // The page had the click; when it followed an address, the
            // program has settled that before the next click.
            ASSERT_TRUE(heard.reach(HeardInput::releases, clicks)) << heard.text().toStdString();
            if (heard.takeAddressClick())
                ASSERT_TRUE(waitUntil([&] { return dropped.count() + opened.size() > settled; }, TimeoutMs));
            // The press did to the page what the row says (an engine that
            // knows no :has() keeps that row's link hidden).
            if (!kind.keepsNoRules && (!row.way->needsHas || hasSelector))
                EXPECT_TRUE(pressChangedThePage(pane.coordinator, kind, row, at));
            // Clicks are judged one after another: once the link the user
            // sees (drawn since the page settled) opens, the click before it
            // has been judged.
            ASSERT_TRUE(clickOn(pane.coordinator, pane.view, ".shown a"));
            ASSERT_TRUE(waitUntil([&] { return opened.count(shown) > row.number; }, TimeoutMs));
            QStringList ofRow = opened.mid(before);
            ofRow.removeAll(shown);
            const QString own = QString::fromLatin1(kind.opened).replace(QLatin1String("%N"), QString::number(row.number));
            EXPECT_EQ(ofRow, opens(kind, row) ? QStringList{own} : QStringList{});
        }
    }
}

namespace {

// ---- Inputs on the heels of a click ---------------------------------------

// What the user gives the view at once, on a link the user has not seen.
enum class Burst { clickAndReturn, clickThenReturn, presses, tripleClick, doubleClickThenClick };

const struct FastRow
{
    Burst burst;
    const char *name;
} FastRows[] = {
    {Burst::clickAndReturn, "a click and Return within the hold"},
    {Burst::clickThenReturn, "a click and Return once the page had the click"},
    {Burst::presses, "a burst of six presses 12 px apart"},
    {Burst::tripleClick, "a triple click"},
    {Burst::doubleClickThenClick, "a double click and a click beside it"},
};

// Sends mouse input to the engine's widget as the platform gives it, timed
// by `timestamp` (the engine counts clicks by these times).
void sendMouse(QWidget *target, QEvent::Type type, QPointF at, ulong timestamp)
{
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, target->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
    event.setTimestamp(timestamp);
    QCoreApplication::sendEvent(target, &event);
}

} // namespace

// A key or a further press that comes on the heels of a click is judged on
// the page as the user saw it when giving it, not once the page has had the
// click: the bar of the report is orange with a link nobody sees in it, which
// a press focuses, showing it and turning the bar white. And a link counts
// as seen only after it was on screen for a moment: a key right after the
// page had the click finds the link the click just drew. A double or triple
// click selects words and opens nothing.
TEST(PressedLinkTest, InputsOnTheHeelsOfAClickOpenOnlyALinkSeenAMomentBefore)
{
    const Way *recoloured = nullptr;
    for (const Way &way : Ways) {
        if (QLatin1String(way.name) == QLatin1String("the surroundings recoloured"))
            recoloured = &way;
    }
    ASSERT_TRUE(recoloured);
    QList<PressRow> rows;
    while (rows.size() < qsizetype(std::size(FastRows)))
        rows.append({recoloured, Saw::aBox, "a box", int(rows.size())});
    for (const LinkKind &kind : LinkKinds) {
        SCOPED_TRACE(kind.name);
        TablePage table;
        ASSERT_TRUE(table.show(kind, rows));
        ShownPreviewPane &pane = *table.pane;
        QStringList &opened = table.opened;
        HeardInput heard(pane.coordinator);
        QWidget *target = pane.view.focusProxy() ? pane.view.focusProxy() : &pane.view;
        const QString shown = QStringLiteral("note Shown.md");
        int releases = 0, keys = 0;
        for (qsizetype r = 0; r < rows.size(); ++r) {
            const PressRow &row = rows.at(r);
            const FastRow &fast = FastRows[r];
            SCOPED_TRACE(fast.name);
            // Nothing focused: what Enter finds is what the click focused.
            evaluateInPage(&pane.coordinator,
                           "(function (a) { if (a && a.blur) a.blur(); })"
                           "(Reflect.get(Document.prototype, 'activeElement', document))",
                           TimeoutMs, QWebEngineScript::ApplicationWorld);
            ASSERT_TRUE(settledOnScreen(pane.coordinator, pane.view));
            // What the view shows now has been there a while; everything
            // the inputs make the page draw comes at the same moment.
            clockStandsLater(pane.coordinator);
            const QPointF at = pressPoint(pane.coordinator, kind, row);
            ASSERT_GE(at.x(), 0);
            const qsizetype before = opened.size();
            const ulong t = ulong(QTest::lastMouseTimestamp) + 10000;
            const auto click = [&](QPointF where, ulong when, bool second = false) {
                sendMouse(target, second ? QEvent::MouseButtonDblClick : QEvent::MouseButtonPress, where, when);
                sendMouse(target, QEvent::MouseButtonRelease, where, when + 30);
                ++releases;
            };
            const auto pressReturn = [&] {
                QTest::keyClick(target, Qt::Key_Return);
                ++keys;
            };
            switch (fast.burst) {
            case Burst::clickAndReturn:
                click(at, t);
                pressReturn();
                break;
            case Burst::clickThenReturn:
                click(at, t);
                ASSERT_TRUE(heard.reach(HeardInput::releases, releases)) << heard.text().toStdString();
                pressReturn();
                break;
            case Burst::presses:
                for (int i = 0; i < 6; ++i)
                    click(at + QPointF(12 * i - 30, 0), t + 12 * i);
                break;
            case Burst::tripleClick:
                click(at, t);
                click(at, t + 110, true);
                click(at, t + 220);
                break;
            case Burst::doubleClickThenClick:
                click(at, t);
                click(at, t + 80, true);
                ASSERT_TRUE(heard.reach(HeardInput::releases, releases)) << heard.text().toStdString();
                click(at + QPointF(14, 0), t + 200);
                break;
            }
            QTest::lastMouseTimestamp = int(t + 10000);
            ASSERT_TRUE(heard.reach(HeardInput::releases, releases)) << heard.text().toStdString();
            ASSERT_TRUE(heard.reach(HeardInput::keys, keys)) << heard.text().toStdString();
            // Clicks are judged, and open, one after another: once the link
            // the user sees opens, everything before it has.
            const qsizetype shownBefore = opened.count(shown);
            ASSERT_TRUE(clickOn(pane.coordinator, pane.view, ".shown a"));
            ++releases;
            ASSERT_TRUE(waitUntil([&] { return opened.count(shown) > shownBefore; }, TimeoutMs));
            QStringList ofRow = opened.mid(before);
            ofRow.removeAll(shown);
            const QString own = QString::fromLatin1(kind.opened).replace(QLatin1String("%N"), QString::number(row.number));
            if (!kind.keepsNoRules || fast.burst == Burst::tripleClick) {
                // Nobody saw the link, or the user selected words.
                EXPECT_EQ(ofRow, QStringList{});
            } else if (fast.burst == Burst::clickAndReturn) {
                // The link the user sees opens on its click; Enter found
                // nothing focused.
                EXPECT_EQ(ofRow, QStringList{own});
            } else {
                EXPECT_EQ(ofRow.count(own), ofRow.size()) << ofRow.join(u' ').toStdString();
            }
        }
    }
}

namespace {

// A note's own rules on a link it shows.
const struct
{
    const char *name;
    const char *rules;
} LookRows[] = {
    {"opacity, important", "%T{opacity:1 !important}"},
    {"visibility, important", "%T{visibility:visible !important}"},
    {"a filter, important", "%T{filter:drop-shadow(0 0 1px #111) !important}"},
    {"a transition, important", "%T{transition:opacity 3s, outline 3s, color 3s !important}"},
    {"no box of its own", "%T{display:contents}"},
};

} // namespace

// The check hides the link for a frame by rules of the program's that
// outweigh the note's: a link the note keeps drawn with `!important`, or
// that has no box to fade, still opens on one click.
TEST(PressedLinkTest, AVisibleLinkOpensWhateverItsNoteSaysOfItsLook)
{
    for (const auto &look : LookRows) {
        SCOPED_TRACE(look.name);
        for (int k = 0; k < 2; ++k) {
            const LinkKind &kind = LinkKinds[k];
            SCOPED_TRACE(kind.name);
            const QString rules = QString::fromLatin1(look.rules).replace(QLatin1String("%T"), ".big " + QLatin1String(kind.styled));
            // The paragraph holds the link alone, and hugs it.
            const QString note = "<style>\n.big{font-size:44px;background:#fff} .big p{display:inline-block;margin:0}"
                                 " .big a{color:#111 !important}\n" + rules + "\n</style>\n\n"
                + "<div class=\"big\">\n\n" + QString::fromLatin1(kind.markdown).replace(QLatin1String("%N"), QStringLiteral("0"))
                + "\n\n</div>\n";
            ShownPreviewPane pane;
            QSignalSpy finished(&pane.coordinator, &PreviewPaneCoordinator::pageLoadFinished);
            pane.coordinator.loadHTML(notePage(note));
            ASSERT_TRUE(loaded(finished, TimeoutMs));
            QStringList opened;
            pane.coordinator.page()->openExternally = [&](const QUrl &url) { opened << "web " + url.toString(); return true; };
            pane.coordinator.onWikilinkClick = [&](const QString &name) { opened << "note " + name; };
            pane.view.activateWindow();
            pane.view.setFocus();
            const QString link = ".big " + QLatin1String(kind.clicked);
            ASSERT_TRUE(settledOnScreen(pane.coordinator, pane.view));
            // In the middle of its text (a link with no box has none to aim at).
            ASSERT_TRUE(clickOn(pane.coordinator, pane.view, QStringLiteral(".big p")));
            const QString own = QString::fromLatin1(kind.opened).replace(QLatin1String("%N"), QStringLiteral("0"));
            EXPECT_TRUE(waitUntil([&] { return !opened.isEmpty(); }, TimeoutMs));
            EXPECT_EQ(opened, QStringList{own});
            // The link is back as it was, at once: no fade of the page's own.
            EXPECT_EQ(evaluateInPage(&pane.coordinator,
                                     "getComputedStyle(document.querySelector('" + link + "')).opacity",
                                     TimeoutMs, QWebEngineScript::ApplicationWorld).toString(),
                      QStringLiteral("1"));
        }
    }
}
