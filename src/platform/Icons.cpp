/*
 * Turns symbol names such as "doc.text" into drawings from the SVG files in the icons folder,
 * either as a QIcon or as a pixmap painted with a brush. Both ways find their file through
 * svgPath(), which uses symbolTable() and falls back to a circle. Three stores save work: icon()
 * keeps its icons, parsedSymbol() keeps parsed drawings, and pixmap() puts finished pictures of
 * one colour in QPixmapCache. The first two are static maps changed without a lock, so calls have
 * to come from one thread, the GUI thread that QPixmap belongs to.
 */
#include "platform/Icons.h"

#include "platform/Resources.h"

#include <QHash>
#include <QPainter>
#include <QPixmapCache>
#include <QSvgRenderer>

#include <map>
#include <memory>

namespace {

// A file name, not a symbol name: svgPath() hands it straight to iconFile() without a look in the
// table. It stands in both for a symbol the table lacks and for a file that cannot be found.
constexpr auto fallbackIcon = "circle";

// Symbol name -> file name (without ".svg") in the icons folder.
const QHash<QString, QString> &symbolTable()
{
    // Built once, on the first call, and handed out by reference, so a lookup copies nothing but
    // the name it finds. Several symbols may share a file: "gear" and "gearshape" both give
    // "settings", and "stop" and "stop.fill" both give "square". The order of the entries has no
    // meaning, except that of two entries with the same key the later one would win.
    static const QHash<QString, QString> table = {
        {QStringLiteral("doc"), QStringLiteral("file")},
        {QStringLiteral("doc.text"), QStringLiteral("file-text")},
        {QStringLiteral("doc.richtext"), QStringLiteral("file-type")},
        {QStringLiteral("doc.on.doc"), QStringLiteral("copy")},
        {QStringLiteral("plus.message"), QStringLiteral("message-square-plus")},
        {QStringLiteral("text.alignleft"), QStringLiteral("align-left")},
        {QStringLiteral("doc.viewfinder"), QStringLiteral("scan-text")},
        {QStringLiteral("paperclip"), QStringLiteral("paperclip")},
        {QStringLiteral("rectangle.stack"), QStringLiteral("layers")},
        {QStringLiteral("text.append"), QStringLiteral("text")},
        {QStringLiteral("arrow.up"), QStringLiteral("arrow-up")},
        {QStringLiteral("plus.square.fill"), QStringLiteral("square-plus")},
        {QStringLiteral("doc.on.clipboard"), QStringLiteral("clipboard")},
        {QStringLiteral("folder"), QStringLiteral("folder")},
        {QStringLiteral("folder.badge.plus"), QStringLiteral("folder-plus")},
        {QStringLiteral("square.and.arrow.up"), QStringLiteral("share")},
        {QStringLiteral("square.and.arrow.down"), QStringLiteral("download")},
        {QStringLiteral("textformat"), QStringLiteral("type")},
        {QStringLiteral("textformat.size"), QStringLiteral("a-large-small")},
        {QStringLiteral("textformat.alt"), QStringLiteral("case-sensitive")},
        {QStringLiteral("text.badge.plus"), QStringLiteral("list-plus")},
        {QStringLiteral("wrench.and.screwdriver"), QStringLiteral("wrench")},
        {QStringLiteral("bold"), QStringLiteral("bold")},
        {QStringLiteral("italic"), QStringLiteral("italic")},
        {QStringLiteral("underline"), QStringLiteral("underline")},
        {QStringLiteral("strikethrough"), QStringLiteral("strikethrough")},
        {QStringLiteral("highlighter"), QStringLiteral("highlighter")},
        {QStringLiteral("link"), QStringLiteral("link")},
        {QStringLiteral("photo"), QStringLiteral("image")},
        {QStringLiteral("list.bullet"), QStringLiteral("list")},
        {QStringLiteral("list.number"), QStringLiteral("list-ordered")},
        {QStringLiteral("checklist"), QStringLiteral("list-checks")},
        {QStringLiteral("checkmark.square"), QStringLiteral("square-check")},
        {QStringLiteral("text.quote"), QStringLiteral("quote")},
        {QStringLiteral("tablecells"), QStringLiteral("table")},
        {QStringLiteral("chevron.left.forwardslash.chevron.right"), QStringLiteral("code")},
        {QStringLiteral("curlybraces"), QStringLiteral("braces")},
        {QStringLiteral("function"), QStringLiteral("sigma")},
        {QStringLiteral("sum"), QStringLiteral("sigma")},
        {QStringLiteral("minus"), QStringLiteral("minus")},
        {QStringLiteral("plus"), QStringLiteral("plus")},
        {QStringLiteral("magnifyingglass"), QStringLiteral("search")},
        {QStringLiteral("gear"), QStringLiteral("settings")},
        {QStringLiteral("gearshape"), QStringLiteral("settings")},
        {QStringLiteral("sparkles"), QStringLiteral("sparkles")},
        {QStringLiteral("sparkle"), QStringLiteral("sparkle")},
        {QStringLiteral("arrow.down"), QStringLiteral("arrow-down")},
        {QStringLiteral("text.insert"), QStringLiteral("text-cursor-input")},
        {QStringLiteral("mic"), QStringLiteral("mic")},
        {QStringLiteral("mic.fill"), QStringLiteral("mic")},
        {QStringLiteral("waveform"), QStringLiteral("audio-waveform")},
        {QStringLiteral("eye"), QStringLiteral("eye")},
        {QStringLiteral("eye.slash"), QStringLiteral("eye-off")},
        {QStringLiteral("sidebar.left"), QStringLiteral("panel-left")},
        {QStringLiteral("sidebar.right"), QStringLiteral("panel-right")},
        {QStringLiteral("rectangle.split.2x1"), QStringLiteral("columns-2")},
        {QStringLiteral("play"), QStringLiteral("play")},
        {QStringLiteral("play.fill"), QStringLiteral("play")},
        {QStringLiteral("pause.fill"), QStringLiteral("pause")},
        {QStringLiteral("backward.end.fill"), QStringLiteral("skip-back")},
        {QStringLiteral("forward.end.fill"), QStringLiteral("skip-forward")},
        {QStringLiteral("shuffle"), QStringLiteral("shuffle")},
        {QStringLiteral("timer"), QStringLiteral("timer")},
        {QStringLiteral("rectangle.arrowtriangle.2.outward"), QStringLiteral("move-horizontal")},
        {QStringLiteral("rectangle.split.1x2"), QStringLiteral("rows-2")},
        {QStringLiteral("stop"), QStringLiteral("square")},
        {QStringLiteral("stop.fill"), QStringLiteral("square")},
        {QStringLiteral("xmark"), QStringLiteral("x")},
        {QStringLiteral("xmark.circle"), QStringLiteral("circle-x")},
        {QStringLiteral("xmark.circle.fill"), QStringLiteral("circle-x")},
        {QStringLiteral("checkmark"), QStringLiteral("check")},
        {QStringLiteral("checkmark.circle.fill"), QStringLiteral("circle-check")},
        {QStringLiteral("paperplane.fill"), QStringLiteral("send")},
        {QStringLiteral("exclamationmark.triangle"), QStringLiteral("triangle-alert")},
        {QStringLiteral("exclamationmark.triangle.fill"), QStringLiteral("triangle-alert")},
        {QStringLiteral("info.circle"), QStringLiteral("info")},
        {QStringLiteral("info.circle.fill"), QStringLiteral("info")},
        {QStringLiteral("lightbulb"), QStringLiteral("lightbulb")},
        {QStringLiteral("calendar"), QStringLiteral("calendar")},
        {QStringLiteral("clock"), QStringLiteral("clock")},
        {QStringLiteral("tag"), QStringLiteral("tag")},
        {QStringLiteral("number"), QStringLiteral("hash")},
        {QStringLiteral("bookmark"), QStringLiteral("bookmark")},
        {QStringLiteral("book"), QStringLiteral("book-open")},
        {QStringLiteral("arrow.uturn.backward"), QStringLiteral("undo-2")},
        {QStringLiteral("arrow.clockwise"), QStringLiteral("rotate-cw")},
        {QStringLiteral("trash"), QStringLiteral("trash-2")},
        {QStringLiteral("pencil"), QStringLiteral("pencil")},
        {QStringLiteral("paintpalette"), QStringLiteral("palette")},
        {QStringLiteral("globe"), QStringLiteral("globe")},
        {QStringLiteral("printer"), QStringLiteral("printer")},
        {QStringLiteral("rectangle.on.rectangle"), QStringLiteral("layers")},
        {QStringLiteral("square.grid.2x2"), QStringLiteral("layout-grid")},
        {QStringLiteral("chart.bar"), QStringLiteral("chart-bar")},
        {QStringLiteral("point.3.connected.trianglepath.dotted"), QStringLiteral("share-2")},
        {QStringLiteral("brain"), QStringLiteral("brain")},
        {QStringLiteral("bubble.left"), QStringLiteral("message-circle")},
        {QStringLiteral("keyboard"), QStringLiteral("keyboard")},
        {QStringLiteral("questionmark.circle"), QStringLiteral("circle-help")},
        {QStringLiteral("scissors"), QStringLiteral("scissors")},
        {QStringLiteral("arrow.down.doc"), QStringLiteral("file-down")},
        {QStringLiteral("doc.badge.plus"), QStringLiteral("file-plus")},
        {QStringLiteral("rectangle.and.pencil.and.ellipsis"), QStringLiteral("form-input")},
        {QStringLiteral("square.and.pencil"), QStringLiteral("square-pen")},
        // Insert items, editor menu and command palette.
        {QStringLiteral("arrow.counterclockwise"), QStringLiteral("rotate-ccw")},
        {QStringLiteral("arrow.left.arrow.right"), QStringLiteral("arrow-left-right")},
        {QStringLiteral("arrow.right.arrow.left"), QStringLiteral("arrow-right-left")},
        {QStringLiteral("arrow.triangle.branch"), QStringLiteral("git-branch")},
        {QStringLiteral("arrow.up.and.down"), QStringLiteral("arrow-up-down")},
        {QStringLiteral("arrow.up.arrow.down"), QStringLiteral("arrow-up-down")},
        {QStringLiteral("bold.italic.underline"), QStringLiteral("baseline")},
        {QStringLiteral("bubble.left.and.exclamationmark.bubble.right"), QStringLiteral("message-square-warning")},
        {QStringLiteral("chart.bar.doc.horizontal"), QStringLiteral("file-chart-column")},
        {QStringLiteral("chart.bar.xaxis"), QStringLiteral("chart-gantt")},
        {QStringLiteral("chart.pie"), QStringLiteral("chart-pie")},
        {QStringLiteral("chart.xyaxis.line"), QStringLiteral("chart-line")},
        {QStringLiteral("circle.hexagongrid"), QStringLiteral("hexagon")},
        {QStringLiteral("clock.arrow.circlepath"), QStringLiteral("history")},
        {QStringLiteral("increase.indent"), QStringLiteral("indent-increase")},
        {QStringLiteral("list.bullet.indent"), QStringLiteral("list-tree")},
        {QStringLiteral("list.clipboard"), QStringLiteral("clipboard-list")},
        {QStringLiteral("mic.badge.plus"), QStringLiteral("mic-vocal")},
        {QStringLiteral("minus.magnifyingglass"), QStringLiteral("zoom-out")},
        {QStringLiteral("plus.magnifyingglass"), QStringLiteral("zoom-in")},
        {QStringLiteral("newspaper"), QStringLiteral("newspaper")},
        {QStringLiteral("note.text"), QStringLiteral("sticky-note")},
        {QStringLiteral("paintbrush"), QStringLiteral("paintbrush")},
        {QStringLiteral("paintbrush.pointed"), QStringLiteral("brush")},
        // Pane bars.
        {QStringLiteral("bubble.left.and.text.bubble.right"), QStringLiteral("messages-square")},
        {QStringLiteral("paintbrush.fill"), QStringLiteral("paintbrush-vertical")},
        {QStringLiteral("circle.lefthalf.filled"), QStringLiteral("contrast")},
        {QStringLiteral("exclamationmark.bubble"), QStringLiteral("message-circle-warning")},
        {QStringLiteral("play.rectangle.fill"), QStringLiteral("monitor-play")},
        {QStringLiteral("stop.circle.fill"), QStringLiteral("circle-stop")},
        {QStringLiteral("text.badge.checkmark"), QStringLiteral("file-check")},
        {QStringLiteral("text.document"), QStringLiteral("file-text")},
        {QStringLiteral("lock.fill"), QStringLiteral("lock")},
        {QStringLiteral("doc.fill"), QStringLiteral("file-text")},
        {QStringLiteral("rectangle.portrait"), QStringLiteral("rectangle-vertical")},
        {QStringLiteral("square.dashed"), QStringLiteral("square-dashed")},
        {QStringLiteral("slider.horizontal.3"), QStringLiteral("sliders-horizontal")},
        {QStringLiteral("safari"), QStringLiteral("compass")},
        {QStringLiteral("rectangle.grid.1x2"), QStringLiteral("rows-2")},
        {QStringLiteral("person.2.circle"), QStringLiteral("users-round")},
        {QStringLiteral("person.3"), QStringLiteral("users")},
        {QStringLiteral("photo.badge.arrow.down"), QStringLiteral("image-down")},
        {QStringLiteral("photo.fill"), QStringLiteral("image")},
        {QStringLiteral("play.rectangle"), QStringLiteral("presentation")},
        {QStringLiteral("point.3.filled.connected.trianglepath.dotted"), QStringLiteral("network")},
        {QStringLiteral("rectangle"), QStringLiteral("rectangle-horizontal")},
        {QStringLiteral("rectangle.on.rectangle.angled"), QStringLiteral("layers-2")},
        {QStringLiteral("rectangle.split.2x2.fill"), QStringLiteral("layout-grid")},
        {QStringLiteral("rectangle.split.3x1"), QStringLiteral("square-kanban")},
        {QStringLiteral("return"), QStringLiteral("corner-down-left")},
        {QStringLiteral("scope"), QStringLiteral("focus")},
        {QStringLiteral("slash.circle"), QStringLiteral("circle-slash")},
        {QStringLiteral("square.3.layers.3d"), QStringLiteral("layers-3")},
        {QStringLiteral("square.split.2x2"), QStringLiteral("grid-2x2")},
        {QStringLiteral("square.stack.3d.up"), QStringLiteral("boxes")},
        {QStringLiteral("text.aligncenter"), QStringLiteral("align-center")},
        {QStringLiteral("text.alignright"), QStringLiteral("align-right")},
        {QStringLiteral("text.line.first.and.arrowtriangle.forward"), QStringLiteral("pilcrow-right")},
        {QStringLiteral("textformat.abc.dottedunderline"), QStringLiteral("spell-check")},
        {QStringLiteral("textformat.size.larger"), QStringLiteral("a-arrow-up")},
        {QStringLiteral("textformat.size.smaller"), QStringLiteral("a-arrow-down")},
        {QStringLiteral("textformat.subscript"), QStringLiteral("subscript")},
        {QStringLiteral("textformat.superscript"), QStringLiteral("superscript")},
        {QStringLiteral("timeline.selection"), QStringLiteral("git-commit-horizontal")},
        {QStringLiteral("tray.and.arrow.down"), QStringLiteral("inbox")},
        {QStringLiteral("wand.and.stars"), QStringLiteral("wand-sparkles")},
        {QStringLiteral("waveform.badge.mic"), QStringLiteral("audio-lines")},
        // Window toolbar, status bar and focus-mode controls.
        {QStringLiteral("arrow.down.right.and.arrow.up.left"), QStringLiteral("minimize-2")},
        {QStringLiteral("chevron.right"), QStringLiteral("chevron-right")},
        {QStringLiteral("chevron.left"), QStringLiteral("chevron-left")},
        {QStringLiteral("scroll"), QStringLiteral("scroll")},
        {QStringLiteral("eye.fill"), QStringLiteral("eye")},
        {QStringLiteral("eyeglasses"), QStringLiteral("glasses")},
        {QStringLiteral("folder.badge.questionmark"), QStringLiteral("folder-key")},
        {QStringLiteral("house"), QStringLiteral("house")},
        {QStringLiteral("percent"), QStringLiteral("percent")},
        {QStringLiteral("plus.circle"), QStringLiteral("circle-plus")},
        {QStringLiteral("swatchpalette"), QStringLiteral("swatch-book")},
        // Vault sidebar and its syntax guide.
        {QStringLiteral("arrow.up.left.and.arrow.down.right"), QStringLiteral("maximize-2")},
        {QStringLiteral("building.columns"), QStringLiteral("landmark")},
        {QStringLiteral("checkmark.circle"), QStringLiteral("circle-check")},
        {QStringLiteral("chevron.down"), QStringLiteral("chevron-down")},
        {QStringLiteral("chevron.up"), QStringLiteral("chevron-up")},
        {QStringLiteral("circle.grid.cross"), QStringLiteral("waypoints")},
        {QStringLiteral("doc.plaintext"), QStringLiteral("notepad-text")},
        {QStringLiteral("film"), QStringLiteral("film")},
        {QStringLiteral("folder.badge.gearshape"), QStringLiteral("folder-cog")},
        {QStringLiteral("folder.fill"), QStringLiteral("folder-open")},
        {QStringLiteral("hand.draw"), QStringLiteral("hand")},
        {QStringLiteral("lock.shield"), QStringLiteral("shield-check")},
        {QStringLiteral("plus.rectangle.on.folder"), QStringLiteral("folder-plus")},
        {QStringLiteral("plus.square"), QStringLiteral("square-plus")},
        {QStringLiteral("quote.opening"), QStringLiteral("quote")},
        {QStringLiteral("text.magnifyingglass"), QStringLiteral("text-search")},
        {QStringLiteral("text.viewfinder"), QStringLiteral("scan-text")},
        {QStringLiteral("xmark.octagon"), QStringLiteral("octagon-x")},
        // Find bar.
        {QStringLiteral("list.bullet.rectangle"), QStringLiteral("square-menu")},
        {QStringLiteral("arrow.2.squarepath"), QStringLiteral("repeat")},
        // Settings pages.
        {QStringLiteral("minus.circle.fill"), QStringLiteral("circle-minus")},
        {QStringLiteral("plus.circle.fill"), QStringLiteral("circle-plus")},
        {QStringLiteral("text.cursor"), QStringLiteral("text-cursor")},
        {QStringLiteral("spellcheck"), QStringLiteral("spell-check")},
        {QStringLiteral("arrow.down.to.line"), QStringLiteral("arrow-down-to-line")},
        {QStringLiteral("power"), QStringLiteral("power")},
        {QStringLiteral("hand.wave"), QStringLiteral("hand")},
        {QStringLiteral("doc.badge.clock"), QStringLiteral("file-clock")},
        {QStringLiteral("doc.text.fill"), QStringLiteral("file-text")},
        {QStringLiteral("rectangle.portrait.arrowtriangle.2.outward"), QStringLiteral("rectangle-vertical")},
        {QStringLiteral("paintbrush.pointed.fill"), QStringLiteral("paintbrush-vertical")},
        {QStringLiteral("paintpalette.fill"), QStringLiteral("palette")},
        // The AI settings page.
        {QStringLiteral("network"), QStringLiteral("network")},
        {QStringLiteral("text.bubble"), QStringLiteral("message-square-text")},
        {QStringLiteral("doc.text.magnifyingglass"), QStringLiteral("file-search")},
        {QStringLiteral("bolt"), QStringLiteral("zap")},
        {QStringLiteral("terminal"), QStringLiteral("terminal")},
        {QStringLiteral("hare"), QStringLiteral("rabbit")},
        {QStringLiteral("desktopcomputer"), QStringLiteral("monitor")},
        {QStringLiteral("apple.logo"), QStringLiteral("cpu")},
        {QStringLiteral("brain.head.profile"), QStringLiteral("brain")},
        {QStringLiteral("rectangle.stack.badge.person.crop"), QStringLiteral("layers")},
        {QStringLiteral("checkmark.seal.fill"), QStringLiteral("badge-check")},
        {QStringLiteral("circle"), QStringLiteral("circle")},
        {QStringLiteral("arrow.triangle.2.circlepath"), QStringLiteral("refresh-cw")},
        {QStringLiteral("icloud.and.arrow.down"), QStringLiteral("cloud-download")},
        // Welcome sheet and tour.
        {QStringLiteral("bolt.fill"), QStringLiteral("zap")},
        {QStringLiteral("sparkles.rectangle.stack"), QStringLiteral("sparkles")},
        {QStringLiteral("photo.on.rectangle"), QStringLiteral("images")},
        {QStringLiteral("square.and.arrow.up.fill"), QStringLiteral("share")},
        {QStringLiteral("command"), QStringLiteral("command")},
        {QStringLiteral("eyedropper"), QStringLiteral("pipette")},
        // The AI panel's history and guides.
        {QStringLiteral("pin"), QStringLiteral("pin")},
        {QStringLiteral("pin.fill"), QStringLiteral("pin")},
        {QStringLiteral("pin.slash"), QStringLiteral("pin-off")},
        {QStringLiteral("arrow.right"), QStringLiteral("arrow-right")},
        {QStringLiteral("server.rack"), QStringLiteral("server")},
    };
    return table;
}

// Expects a name from the right-hand column of the table, or the fallback. Callers take an empty
// path to mean that there is no such file.
QString iconFile(const QString &baseName)
{
    return Resources::path(baseName, QStringLiteral("svg"), QStringLiteral("icons"));
}

} // namespace

namespace Icons {

// Asks the table only and does not look for the file. This is how a caller can tell an unknown
// name, since svgPath(), icon() and pixmap() quietly give the circle for it.
bool isKnown(const QString &symbolName)
{
    return symbolTable().contains(symbolName);
}

// Falls back in two steps. A name missing from the table becomes "circle" through the default of
// value(); a name in the table whose file is missing gets the circle in the second line. So "gear"
// gives the path of "settings", or that of "circle" if "settings" is not there.
QString svgPath(const QString &symbolName)
{
    const QString path = iconFile(symbolTable().value(symbolName, QString::fromLatin1(fallbackIcon)));
    // Empty only when the circle itself is missing too, which is why the callers below still test
    // for it.
    return path.isEmpty() ? iconFile(QString::fromLatin1(fallbackIcon)) : path;
}

QIcon icon(const QString &symbolName)
{
    // One icon per symbol for the whole program: an icon made afresh parses its
    // SVG file again for every size and state it is drawn in, and a window asks
    // for a couple of hundred symbols while it starts.
    static QHash<QString, QIcon> made;
    // Returns a copy, which is cheap because QIcon shares its data. The key is the symbol and not
    // the file, so "gear" and "gearshape" have an entry each although they show the same drawing.
    if (const auto found = made.constFind(symbolName); found != made.constEnd())
        return *found;
    const QString path = svgPath(symbolName);
    // Without a path the result is a null icon, which draws nothing.
    const QIcon drawn = path.isEmpty() ? QIcon() : QIcon(path);
    // Null icons are stored as well, so a missing file is looked for once per symbol. Nothing ever
    // leaves the map: a file that turns up later is not noticed until the program starts again.
    made.insert(symbolName, drawn);
    return drawn;
}

namespace {

// Each symbol's drawing, parsed once: drawing it in another size or colour
// draws the parsed picture again instead of reading and parsing its file.
// Null for a symbol whose file does not parse.
QSvgRenderer *parsedSymbol(const QString &symbolName)
{
    // The map owns the renderers and no entry is ever removed or replaced, so the plain pointer
    // returned below stays valid for the rest of the program. Callers must not delete it.
    static std::map<QString, std::unique_ptr<QSvgRenderer>> parsed;
    auto found = parsed.find(symbolName);
    // Tests whether there is an entry, not whether its pointer is set: a null entry records a
    // symbol that failed before, and its file is not read a second time.
    if (found == parsed.end()) {
        const QString path = svgPath(symbolName);
        // svgPath() already puts the circle in place of a missing file, so the path is empty only
        // when the circle is missing as well.
        auto renderer = path.isEmpty() ? nullptr : std::make_unique<QSvgRenderer>(path);
        // A file that is there but does not parse gets no circle. It ends as null, and pixmap()
        // then returns an empty pixmap.
        if (renderer && !renderer->isValid())
            renderer.reset();
        // emplace() returns the new entry's position together with a flag; taking the position
        // lets a first call and a repeated one end in the same return.
        found = parsed.emplace(symbolName, std::move(renderer)).first;
    }
    return found->second.get();
}

} // namespace

// Paints the symbol as a stencil: the SVG supplies the shape through its alpha, and the brush
// supplies all the colour. The size is in logical pixels, so 16 at a ratio of 2 gives a pixmap of
// 32 by 32 device pixels that still takes up 16 by 16 in a layout. The result is a null pixmap
// when the symbol has no drawing or the size is not positive.
QPixmap pixmap(const QString &symbolName, int size, const QBrush &fill, qreal devicePixelRatio)
{
    // Only solid brushes go through the cache. The key describes a brush by its colour alone, so
    // two different gradients would get the same key and one would be shown for the other.
    const bool plainColour = fill.style() == Qt::SolidPattern;
    // Holds everything that changes the picture: "gear" at size 16 in opaque red at ratio 2 gives
    // "symbol:gear:16:#ffff0000:2". The colour is written with its alpha, so a half transparent
    // red does not meet the opaque one. QPixmapCache is shared by the whole program, and the
    // "symbol:" prefix keeps these keys apart from others. Anything new that affects the drawing
    // has to go into the key as well.
    const QString key = QStringLiteral("symbol:%1:%2:%3:%4")
                            .arg(symbolName)
                            .arg(size)
                            .arg(plainColour ? fill.color().name(QColor::HexArgb) : QString())
                            .arg(devicePixelRatio);
    QPixmap drawn;
    // The brush is tested first, so a key without a colour is never looked up. The cache has a
    // size limit and may drop entries at any time; a miss costs only a new drawing, not a new
    // parse, because parsedSymbol() keeps its renderers.
    if (plainColour && QPixmapCache::find(key, &drawn))
        return drawn;
    QSvgRenderer *symbol = parsedSymbol(symbolName);
    // Stops before a pixmap without an area is made, as a painter cannot start on one. Nothing is
    // put in the cache on this way out.
    if (!symbol || size <= 0)
        return {};
    // Fractional ratios are rounded to whole device pixels: 16 at 1.25 gives exactly 20, while 15
    // at 1.5 gives 22.5 and so 23.
    const int side = qRound(size * devicePixelRatio);
    drawn = QPixmap(side, side);
    // Has to be set before the painter starts. From then on the painter works in logical pixels,
    // and the rectangles of `size` by `size` below cover the whole pixmap whatever the ratio is.
    drawn.setDevicePixelRatio(devicePixelRatio);
    // A new QPixmap has undefined contents. Everything outside the shape must start with an alpha
    // of 0, because the fill below goes by the alpha it finds.
    drawn.fill(Qt::transparent);
    QPainter painter(&drawn);
    // Scales the drawing to the full square, whatever size the SVG file states. This step must use
    // the normal composition mode, so the mode is changed only afterwards.
    symbol->render(&painter, QRectF(0, 0, size, size));
    // SourceIn keeps the new paint only where something is already drawn, in proportion to its
    // alpha, and replaces the old colour. A pixel inside a stroke takes the brush's colour in
    // full, a smoothed edge pixel with half coverage takes half of it, and the empty ground stays
    // clear. The colours written in the SVG file therefore do not show.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    // Covers the whole square rather than the bounds of the shape, so a gradient given in logical
    // coordinates runs from 0 to `size` in the same way for every symbol.
    painter.fillRect(QRectF(0, 0, size, size), fill);
    // Painting has to be over before the pixmap is copied into the cache and returned; otherwise
    // the painter would stay active on it until the function is left.
    painter.end();
    // The same condition as for the lookup, so what is stored is also what can be found. Whether
    // the cache takes the picture does not matter here, since the caller gets its own copy either
    // way.
    if (plainColour)
        QPixmapCache::insert(key, drawn);
    return drawn;
}

} // namespace Icons
