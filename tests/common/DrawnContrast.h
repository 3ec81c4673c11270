#pragma once

#include "document/ThemeColor.h"

#include <QColor>
#include <QHash>
#include <QImage>
#include <QList>
#include <QRect>

#include <algorithm>

// How words drawn in `area` of `image` stand out: the contrast of each pixel
// there with the area's commonest colour (what lies behind the words), the
// weakest first. Pixels that barely differ from that colour (the ground
// itself, the soft edges of the glyphs) are left out.
inline QList<double> drawnContrasts(const QImage &image, const QRect &area)
{
    const QRect inside = area & image.rect();
    QHash<QRgb, int> counts;
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x)
            ++counts[image.pixel(x, y)];
    }
    if (counts.isEmpty())
        return {};
    const QColor ground(std::max_element(counts.keyValueBegin(), counts.keyValueEnd(),
                                         [](auto a, auto b) { return a.second < b.second; })
                            ->first);
    QList<double> contrasts;
    for (auto it = counts.keyValueBegin(); it != counts.keyValueEnd(); ++it) {
        const double contrast = ThemeColor::contrastRatio(QColor(it->first), ground);
        if (contrast > 1.5)
            contrasts.append(QList<double>(it->second, contrast));
    }
    std::sort(contrasts.begin(), contrasts.end());
    return contrasts;
}

// How the words in `area` stand out from what is drawn right behind them:
// `withWords` and `withoutWords` are the same picture with the words drawn and
// left out, so each pixel the words change is weighed against its own
// background (a star or a grid line passing behind a letter counts against
// that letter), the weakest first. Pixels the words barely change (the soft
// edges of the glyphs) are left out.
inline QList<double> wordContrasts(const QImage &withWords, const QImage &withoutWords, const QRect &area)
{
    const QRect inside = area & withWords.rect() & withoutWords.rect();
    QList<double> contrasts;
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QRgb word = withWords.pixel(x, y);
            const QRgb behind = withoutWords.pixel(x, y);
            if (word == behind)
                continue;
            const double contrast = ThemeColor::contrastRatio(QColor(word), QColor(behind));
            if (contrast > 1.5)
                contrasts.append(contrast);
        }
    }
    std::sort(contrasts.begin(), contrasts.end());
    return contrasts;
}
