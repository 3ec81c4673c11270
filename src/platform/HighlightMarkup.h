#pragma once

#include "platform/HighlightScopes.h"

#include <QStringView>

#include <optional>

// Reads highlight.js's HTML result back into the plain text and its token
// scopes: `<span class="...">` opens a token, `</span>` closes it, and the
// five entities highlight.js writes (plus numeric ones) become characters
// again. Anything else, or unbalanced spans, gives none: the caller then
// shows the code uncoloured rather than guessing.
std::optional<HighlightScopes> readHighlightMarkup(QStringView html);
