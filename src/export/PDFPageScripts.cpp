/*
 * Supplies the JavaScript run in the print page and turns its answers back into C++ values. The
 * script bodies come from page assets by file name; guarded() wraps an expression and
 * scriptError() recognises what its catch branch returns, the two agreeing through one shared key.
 * Answers of an unexpected type fall back to a default.
 */
#include "export/PDFPageScripts.h"

#include "platform/PageAssets.h"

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

QString script(QLatin1StringView fileName)
{
    return PageAssets::text(fileName);
}

} // namespace

QString guarded(const QString &expression)
{
    // The text lands inside the parentheses of a return, so it must be a single expression: a
    // trailing semicolon is a syntax error, which the try cannot catch.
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
    return script(QLatin1StringView("pdf-has-diagrams.js"));
}

QString diagramsReady()
{
    return script(QLatin1StringView("pdf-diagrams-ready.js"));
}

QString resourcesReady()
{
    return script(QLatin1StringView("pdf-resources-ready.js"));
}

QString contentHeight()
{
    return script(QLatin1StringView("pdf-content-height.js"));
}

QString pageBreakPositions()
{
    return script(QLatin1StringView("pdf-page-break-positions.js"));
}

QString blockBoundaries()
{
    return script(QLatin1StringView("pdf-block-boundaries.js"));
}

QString keepShortBlocksWhole(double limit)
{
    // The argument list is appended to the asset's text, so that text must evaluate to a function.
    return script(QLatin1StringView("pdf-keep-short-blocks-whole.js")) + QStringLiteral("(%1)").arg(limit);
}

QString ignorePageBreaks()
{
    return script(QLatin1StringView("pdf-ignore-page-breaks.js"));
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
        // One bad entry drops the whole list, since a partial one would pass for complete.
        if (!isNumber(value))
            return {};
        positions.append(value.toDouble());
    }
    return positions;
}

} // namespace PDFPageScripts
