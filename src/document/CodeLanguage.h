#pragma once

#include <QString>

// The code highlighter's language name for a fence language ("js" gives
// "javascript", "c++" gives "cpp", …); any other name comes back lower-cased.
// Shared by the renderer's code colouring and the editor's highlighting.
QString normalizeCodeLanguage(const QString &language);
