#pragma once

#include <QColor>
#include <QString>

#include <cstdint>

// A tag's own colour: one of 30 pastel colours chosen by a hash of the tag's
// UTF-8 bytes, so a tag has the same colour in every window, vault and launch.
namespace TagHue {

// h = h × 31 + byte over the UTF-8 bytes, wrapping at 64 bits; |h| mod 30.
// The one value without a 64-bit magnitude, −2^63, maps to 2^63 mod 30 (8),
// its magnitude taken as an unsigned number.
int paletteIndex(const QString &tag);
int paletteIndexForHash(std::uint64_t hash);
QColor tagHueColor(const QString &tag);

} // namespace TagHue
