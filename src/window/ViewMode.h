#pragma once

#include "platform/RawValueTable.h"

#include <QMetaType>

// Which panes a document window shows. Stored as its raw value under the
// window setting "viewMode".
enum class ViewMode {
    editorOnly,
    split,
    previewOnly,
};

Q_DECLARE_METATYPE(ViewMode)

template <>
struct RawValues<ViewMode>
{
    static constexpr std::array<std::pair<ViewMode, const char *>, 3> table{{
        {ViewMode::editorOnly, "editor"},
        {ViewMode::split, "split"},
        {ViewMode::previewOnly, "preview"},
    }};
};

namespace ViewModes {
// The mode a stored text means: "editor" and "preview" exactly (no trimming,
// case-sensitive); every other text, the empty one included, is split.
inline ViewMode fromStored(QStringView text)
{
    return fromRaw<ViewMode>(text).value_or(ViewMode::split);
}
} // namespace ViewModes
