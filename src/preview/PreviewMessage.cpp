/*
 * Turns a channel name and JSON body into one typed value: the body must be an object with a text
 * type, then the channel picks the reader. Nothing here acts on a message or checks where its path
 * or address leads.
 */
#include "preview/PreviewMessage.h"

#include <QJsonObject>

namespace PreviewMessage {
namespace {

Message parseFileAction(const QString &type, const QJsonObject &body)
{
    // The type text is passed on as it came; a path or url that is missing or not text stays
    // empty.
    FileAction action{type, {}, {}};
    if (body.value(QLatin1String("path")).isString())
        action.path = body.value(QLatin1String("path")).toString();
    if (body.value(QLatin1String("url")).isString())
        action.url = body.value(QLatin1String("url")).toString();
    return action;
}

Message parseWikilink(const QString &type, const QJsonObject &body)
{
    const QJsonValue filename = body.value(QLatin1String("filename"));
    if (!filename.isString())
        return Ignored{};
    if (type == QLatin1String("hover"))
        return WikilinkHover{filename.toString(), body.value(QLatin1String("x")).toDouble(),
                             body.value(QLatin1String("y")).toDouble()};
    return Ignored{};
}

} // namespace

Message parse(const QString &channel, const QJsonValue &body)
{
    if (!body.isObject())
        return Ignored{};
    const QJsonObject object = body.toObject();
    const QJsonValue type = object.value(QLatin1String("type"));
    if (!type.isString())
        return Ignored{};
    const QString typeText = type.toString();

    if (channel == QLatin1String("scrollHandler")) {
        const QJsonValue percentage = object.value(QLatin1String("percentage"));
        // Any JSON number passes, 40 as well as 40.5, but the text "40" does not.
        if (typeText == QLatin1String("scroll") && percentage.isDouble())
            return Scroll{percentage.toDouble()};
        return Ignored{};
    }
    if (channel == QLatin1String("fileHandler"))
        return parseFileAction(typeText, object);
    if (channel == QLatin1String("wikilinkHover"))
        return parseWikilink(typeText, object);
    return Ignored{};
}

} // namespace PreviewMessage
