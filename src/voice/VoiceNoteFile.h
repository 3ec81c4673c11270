#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// Where a voice note's recording goes in the vault and the Markdown that
// embeds it.
namespace VoiceNoteFile {

// "Voice Note 2026-03-14 at 09.26.53": the start time in the user's locale
// and time zone, 24-hour, dots between hours, minutes and seconds.
QString baseName(const QDateTime &start);

// Creates an empty "<baseName>.m4a" in `folder` for the recorder to fill, or
// "<baseName> 2.m4a", " 3", … when that name is taken: a recording already
// embedded in a note is never written over, whether another window or a
// quick second start made it. The file's path; none when the folder takes
// no new file.
std::optional<QString> reserve(const QString &folder, const QString &baseName);

// "**name**\n![[relativePath]]", name being the file name without ".m4a".
QString noteText(const QString &relativePath);

} // namespace VoiceNoteFile
