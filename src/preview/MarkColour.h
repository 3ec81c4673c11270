#pragma once

#include <QColor>
#include <QRgb>

#include <cstdlib>

// Whether a pixel of the view shows a mark of the program's `colour`, put in
// a page to see when a frame reaches the view: a pixel may stray from it a
// little (scaling, blending).
inline bool showsMarkColour(QRgb pixel, const QColor &colour)
{
    constexpr int Tolerance = 24;
    return std::abs(qRed(pixel) - colour.red()) <= Tolerance && std::abs(qGreen(pixel) - colour.green()) <= Tolerance
        && std::abs(qBlue(pixel) - colour.blue()) <= Tolerance;
}
