#pragma once

#include "platform/RawValueTable.h"

#include <QMetaType>

// What presentation mode plays from the document: a deck of slides or a deck
// of question/answer cards. Chosen when presentation mode starts and fixed for
// as long as it runs.
enum class PlayMode {
    slides,
    flashCards,
};

Q_DECLARE_METATYPE(PlayMode)

// The case names, for logs and for passing a mode through a QVariant-typed
// channel as text; never stored in a file.
template <>
struct RawValues<PlayMode>
{
    static constexpr std::array<std::pair<PlayMode, const char *>, 2> table{{
        {PlayMode::slides, "slides"},
        {PlayMode::flashCards, "flashCards"},
    }};
};
