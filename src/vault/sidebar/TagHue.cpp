/*
 * Maps a tag to a fixed colour by hashing its UTF-8 bytes into an index of the palette.
 */
#include "vault/sidebar/TagHue.h"

#include <array>
#include <cstdint>

namespace {

struct Rgb
{
    double r, g, b;
};

// The position in this table is what a hash selects, so reordering, adding or removing entries
// changes the colours of existing tags.
constexpr std::array<Rgb, 30> palette = {{
    {0.663, 0.78, 1.0}, {1.0, 0.667, 0.969}, {0.6, 0.9, 0.6},   {1.0, 0.8, 0.45},   {0.55, 0.85, 0.9},
    {0.9, 0.65, 0.5},   {0.75, 0.7, 1.0},    {0.9, 0.75, 0.95}, {0.5, 0.9, 0.75},   {1.0, 0.7, 0.7},
    {0.85, 0.85, 0.5},  {0.5, 0.75, 1.0},    {1.0, 0.55, 0.75}, {0.45, 0.9, 0.55},  {0.95, 0.7, 0.85},
    {0.6, 0.7, 0.9},    {0.8, 0.6, 0.45},    {0.7, 0.9, 0.85},  {0.9, 0.5, 0.55},   {0.65, 0.85, 0.65},
    {0.85, 0.65, 1.0},  {0.55, 0.8, 0.75},   {1.0, 0.65, 0.45}, {0.75, 0.85, 0.55}, {0.8, 0.6, 0.8},
    {0.5, 0.85, 0.85},  {0.95, 0.75, 0.6},   {0.6, 0.65, 0.85}, {0.85, 0.55, 0.7},  {0.7, 0.8, 0.5},
}};

} // namespace

namespace TagHue {

int paletteIndex(const QString &tag)
{
    // Unsigned arithmetic wraps by definition; the signed reading follows.
    std::uint64_t h = 0;
    // The cast keeps bytes from 0x80 up positive where char is signed. "ab" gives 97 * 31 + 98 =
    // 3105, and 3105 mod 30 is index 15.
    for (const char byte : tag.toUtf8())
        h = h * 31 + static_cast<unsigned char>(byte);
    return paletteIndexForHash(h);
}

int paletteIndexForHash(std::uint64_t h)
{
    // The magnitude of h read as signed, computed without signed overflow.
    const bool negative = static_cast<std::int64_t>(h) < 0;
    // For h = 2^64 - 1, which reads as -1, this gives 1 and so index 1.
    const std::uint64_t magnitude = negative ? std::uint64_t(0) - h : h;
    return int(magnitude % palette.size());
}

QColor tagHueColor(const QString &tag)
{
    const Rgb &c = palette.at(paletteIndex(tag));
    return QColor::fromRgbF(float(c.r), float(c.g), float(c.b));
}

} // namespace TagHue
