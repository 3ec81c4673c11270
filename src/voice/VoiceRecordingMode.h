#pragma once

#include "platform/RawValueTable.h"

#include <QMetaType>

// What a recording is for. The window picks the mode before it starts the
// recorder; stopping follows the mode the recording was started in.
enum class VoiceRecordingMode {
    voiceNote,           // record a note into the vault; the stop returns its text
    voiceNoteTranscribe, // record a note, then transcribe it and post the note
    liveDictation,       // type recognised speech into the editor while speaking
};

Q_DECLARE_METATYPE(VoiceRecordingMode)

// The case names, for logs and text-typed channels; never stored in a file.
template <>
struct RawValues<VoiceRecordingMode>
{
    static constexpr std::array<std::pair<VoiceRecordingMode, const char *>, 3> table{{
        {VoiceRecordingMode::voiceNote, "voiceNote"},
        {VoiceRecordingMode::voiceNoteTranscribe, "voiceNoteTranscribe"},
        {VoiceRecordingMode::liveDictation, "liveDictation"},
    }};
};
