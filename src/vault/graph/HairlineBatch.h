#pragma once

#include <QColor>
#include <QImage>
#include <QLineF>
#include <QList>

// Draws many lines thinner than a pixel in one colour. A line w pixels wide
// (w below 1) covers about w of each pixel it crosses, so it is drawn one
// pixel wide at w times its colour's alpha, straight into the pixels: QPainter
// would stroke every line as a polygon of its own, which at thousands of
// long edges costs a whole frame.
namespace HairlineBatch {

// Blends `lines` (in device pixels) into `image`, which must be
// Format_ARGB32_Premultiplied.
void draw(QImage &image, const QList<QLineF> &lines, const QColor &colour, double widthPixels);

} // namespace HairlineBatch
