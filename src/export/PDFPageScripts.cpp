#include "export/PDFPageScripts.h"

#include <QVariantMap>

namespace PDFPageScripts {

namespace {

const QString errorKey = QStringLiteral("tallowpressScriptError");

bool isNumber(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

} // namespace

QString guarded(const QString &expression)
{
    return QStringLiteral("(function () { try { return (") + expression
        + QStringLiteral("); } catch (e) { return { ") + errorKey
        + QStringLiteral(": String((e && e.message) || e) }; } })()");
}

std::optional<QString> scriptError(const QVariant &answer)
{
    if (answer.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariantMap map = answer.toMap();
    const auto found = map.constFind(errorKey);
    if (found == map.constEnd())
        return std::nullopt;
    return found->toString();
}

QString hasDiagrams()
{
    return QStringLiteral("document.querySelectorAll('pre.mermaid').length > 0");
}

QString diagramsReady()
{
    return QStringLiteral("Array.from(document.querySelectorAll('pre.mermaid')).every("
                          "function(el) { return el.querySelector('svg') || el.getAttribute('data-processed'); })");
}

QString resourcesReady()
{
    return QStringLiteral("document.fonts.status === 'loaded'"
                          " && Array.from(document.images).every(function (img) { return img.complete; })");
}

QString contentHeight()
{
    return QStringLiteral(R"((function () {
    var maxBottom = 0;
    var elements = document.querySelectorAll('body > *, article > *');
    for (var i = 0; i < elements.length; i++) {
        var rect = elements[i].getBoundingClientRect();
        if (rect.height > 0 && rect.bottom > maxBottom)
            maxBottom = rect.bottom;
    }
    if (maxBottom === 0)
        maxBottom = document.body.getBoundingClientRect().height;
    return Math.ceil(maxBottom) + 1;
})())");
}

QString pageBreakPositions()
{
    return QStringLiteral(R"((function () {
    var positions = [];
    var seen = new Set();
    function add(el) {
        var rect = el.getBoundingClientRect();
        var y = Math.round(rect.top + window.scrollY);
        if (!seen.has(y)) {
            seen.add(y);
            positions.push(y);
        }
    }
    document.querySelectorAll('.page-break').forEach(add);
    document.querySelectorAll('div').forEach(function (el) {
        var style = el.getAttribute('style');
        if (style && style.indexOf('page-break-after') !== -1)
            add(el);
    });
    return positions.sort(function (a, b) { return a - b; });
})())");
}

QString blockBoundaries()
{
    return QStringLiteral(R"((function () {
    var positions = [];
    var seen = new Set();
    var elements = document.querySelectorAll(
        'h1, h2, h3, h4, h5, h6, p, pre, blockquote, table, ul, ol, hr, .markdown-body > *');
    elements.forEach(function (el) {
        var rect = el.getBoundingClientRect();
        var top = Math.round(rect.top + window.scrollY);
        if (top > 0 && !seen.has(top)) {
            seen.add(top);
            positions.push(top);
        }
        var bottom = Math.round(rect.bottom + window.scrollY);
        if (!seen.has(bottom)) {
            seen.add(bottom);
            positions.push(bottom);
        }
    });
    return positions.sort(function (a, b) { return a - b; });
})())");
}

QString keepShortBlocksWhole(double limit)
{
    return QStringLiteral(R"((function (limit) {
    var kept = 0;
    document.querySelectorAll(
        '.markdown-body > *, body > *, p, pre, blockquote, table, tr, li, img, svg, figure').forEach(function (el) {
        var height = el.getBoundingClientRect().height;
        if (height <= 0)
            return;
        var fits = height <= limit;
        el.style.setProperty('break-inside', fits ? 'avoid' : 'auto', 'important');
        if (fits)
            kept++;
    });
    // A heading keeps room below itself for what follows it: the whole next
    // block when that is kept whole, else its first lines, and any headings
    // in between. The room is an empty block inside the heading (which is
    // never split) whose negative margin lets the text after it move up.
    var headings = 'h1, h2, h3, h4, h5, h6';
    document.querySelectorAll(headings).forEach(function (heading) {
        var bottom = heading.getBoundingClientRect().bottom;
        var reach = bottom;
        var next = heading.nextElementSibling;
        while (next) {
            var box = next.getBoundingClientRect();
            if (box.height > 0) {
                reach = box.height <= limit ? box.bottom : Math.min(box.bottom, box.top + limit / 4);
                if (!next.matches(headings))
                    break;
            }
            next = next.nextElementSibling;
        }
        var room = Math.ceil(reach - bottom);
        if (room <= 0)
            return;
        var keep = document.createElement('span');
        keep.setAttribute('aria-hidden', 'true');
        keep.style.cssText = 'display: block; height: ' + room + 'px; margin-bottom: -' + room + 'px;';
        heading.style.setProperty('break-inside', 'avoid', 'important');
        heading.style.setProperty('break-after', 'avoid', 'important');
        heading.appendChild(keep);
    });
    return kept;
})(%1))").arg(limit);
}

QString ignorePageBreaks()
{
    return QStringLiteral(R"((function () {
    var style = document.createElement('style');
    style.textContent = '@media print { * {'
        + ' break-before: auto !important; break-after: auto !important; break-inside: auto !important;'
        + ' page-break-before: auto !important; page-break-after: auto !important;'
        + ' page-break-inside: auto !important; } }';
    (document.head || document.documentElement).appendChild(style);
    return true;
})())");
}

double contentHeightFrom(const QVariant &answer)
{
    return isNumber(answer) ? answer.toDouble() : unmeasuredHeight;
}

QList<double> positionsFrom(const QVariant &answer)
{
    if (answer.typeId() != QMetaType::QVariantList)
        return {};
    QList<double> positions;
    for (const QVariant &value : answer.toList()) {
        if (!isNumber(value))
            return {};
        positions.append(value.toDouble());
    }
    return positions;
}

} // namespace PDFPageScripts
