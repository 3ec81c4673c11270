#pragma once

#include <QColor>
#include <QString>

#include <optional>

// Colours written as hexadecimal text. The two readers differ on purpose: fixed
// colours in our own code and theme files put alpha first, colour codes typed
// into documents put it last (CSS order). The layout is chosen by the length of
// the text after trimming, not by how many digits were read.

// Reads a hexadecimal number as a text scanner does: leading white space
// skipped, an optional 0x or 0X, then digits up to the first other character.
// None when no digit is read; values too large for 64 bits saturate.
std::optional<quint64> scanHexNumber(const QString &text);

// Fixed colours: trims every non-alphanumeric character at both ends, then reads
// RGB, RRGGBB or AARRGGBB. Never fails: unreadable digits give opaque black, any
// other length a nearly transparent near-black.
QColor colorFromHexARGB(const QString &text);

// Colour codes in documents: trims only "#" at both ends, then reads RGB, RGBA,
// RRGGBB or RRGGBBAA. None when no digits can be read or the length is another.
std::optional<QColor> colorFromHexRGBA(const QString &text);
