#pragma once

#include <QColor>
#include <QString>

#include <optional>

struct ExportSettings;

// The colour an exported PDF page is filled with. It reads the hex text its
// own way (see below): not the document colour reader, not the fixed-colour one.

// Trims white space and line breaks, drops every "#", doubles the digits of a
// three-digit text, and reads six hex digits as RGB (opaque). Digits are read
// from the start up to the first other character, so "zzzzzz" reads as black.
// None for any other length.
std::optional<QColor> cgColorFromHex(const QString &text);

// The settings' background override when present (even empty), else the
// background of the settings' theme, else of the default theme; none when that
// text is no colour. Reads the user's themes: main thread.
std::optional<QColor> pageBackgroundColor(const ExportSettings &settings);
