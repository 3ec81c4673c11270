#pragma once

#include <QJsonValue>
#include <QString>

#include <variant>

// One message of the preview page, read from its channel name and body.
// Anything malformed (no object, no text type, an unknown type, a missing or
// mistyped field) reads as `Ignored`. A page has no message that opens a
// note: a wikilink opens from what the user's click is seen to land on.
namespace PreviewMessage {

struct Ignored
{
};
struct Scroll
{
    double percentage = 0;
};
struct FileAction
{
    QString type; // openFile, newFile, openRecent, openUserGuide, openURL
    QString path; // openRecent
    QString url;  // openURL
};
struct WikilinkHover
{
    QString filename;
    double x = 0;
    double y = 0;
};

using Message = std::variant<Ignored, Scroll, FileAction, WikilinkHover>;

Message parse(const QString &channel, const QJsonValue &body);

} // namespace PreviewMessage
