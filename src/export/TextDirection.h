#pragma once

#include "platform/RawValueTable.h"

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
