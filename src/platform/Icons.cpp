#include "platform/Icons.h"

#include "platform/Resources.h"

#include <QHash>

namespace {

constexpr auto fallbackIcon = "circle";

// Symbol name -> file name (without ".svg") in the icons folder.
const QHash<QString, QString> &symbolTable()
{
    static const QHash<QString, QString> table = {
        {QStringLiteral("doc"), QStringLiteral("file")},
        {QStringLiteral("doc.text"), QStringLiteral("file-text")},
        {QStringLiteral("doc.richtext"), QStringLiteral("file-type")},
        {QStringLiteral("doc.on.doc"), QStringLiteral("copy")},
        {QStringLiteral("doc.on.clipboard"), QStringLiteral("clipboard")},
        {QStringLiteral("folder"), QStringLiteral("folder")},
        {QStringLiteral("folder.badge.plus"), QStringLiteral("folder-plus")},
        {QStringLiteral("square.and.arrow.up"), QStringLiteral("share")},
        {QStringLiteral("square.and.arrow.down"), QStringLiteral("download")},
        {QStringLiteral("textformat"), QStringLiteral("type")},
        {QStringLiteral("textformat.size"), QStringLiteral("a-large-small")},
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
        {QStringLiteral("stop"), QStringLiteral("square")},
        {QStringLiteral("stop.fill"), QStringLiteral("square")},
        {QStringLiteral("xmark"), QStringLiteral("x")},
        {QStringLiteral("xmark.circle"), QStringLiteral("circle-x")},
        {QStringLiteral("checkmark"), QStringLiteral("check")},
        {QStringLiteral("exclamationmark.triangle"), QStringLiteral("triangle-alert")},
        {QStringLiteral("info.circle"), QStringLiteral("info")},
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
    };
    return table;
}

QString iconFile(const QString &baseName)
{
    return Resources::path(baseName, QStringLiteral("svg"), QStringLiteral("icons"));
}

} // namespace

namespace Icons {

bool isKnown(const QString &symbolName)
{
    return symbolTable().contains(symbolName);
}

QString svgPath(const QString &symbolName)
{
    const QString path = iconFile(symbolTable().value(symbolName, QString::fromLatin1(fallbackIcon)));
    return path.isEmpty() ? iconFile(QString::fromLatin1(fallbackIcon)) : path;
}

QIcon icon(const QString &symbolName)
{
    const QString path = svgPath(symbolName);
    return path.isEmpty() ? QIcon() : QIcon(path);
}

} // namespace Icons
