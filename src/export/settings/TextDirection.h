#pragma once

#include "platform/RawValueTable.h"

class UserDefaults;

// Writing direction of a document body; the stored text is the same in the
// export settings and in the general "textDirection" setting.
enum class TextDirection { ltr, rtl };

template <>
struct RawValues<TextDirection>
{
    static constexpr std::array<std::pair<TextDirection, const char *>, 2> table{{
        {TextDirection::ltr, "ltr"},
        {TextDirection::rtl, "rtl"},
    }};
};

// The direction the user chose for documents: right to left exactly when the
// "textDirection" setting reads "rtl". The preview and every export path ask
// this one function, so a document never reads one way on screen and another
// in a file.
TextDirection textDirectionSetting(const UserDefaults &defaults);
