#pragma once

#include <QString>

// Cuts the start off a finished AAC (.m4a) recording, so that it keeps only
// its last seconds, without encoding it again: the file's packets are copied
// from the cut on. A microphone hands over what it hears as it hears it, but
// a virtual one fed by another program can hand a recording a burst of audio
// it held from before the start, or audio faster than it is heard; the part
// of a recording longer than the time it ran can only be that, and it comes
// first.
namespace RecordingHeadTrim {

// Keeps the last `seconds` of the recording at `path`; a file no longer than
// that is left alone. False, with the file as it was, when the file cannot be
// read or the shorter one not written.
bool keepLast(const QString &path, double seconds);

// Seconds the recording at `path` lasts, zero when it holds no audio at
// all; negative when it cannot be read.
double length(const QString &path);

} // namespace RecordingHeadTrim
