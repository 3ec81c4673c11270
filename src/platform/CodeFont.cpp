/*
 * Starts from the system's fixed-width font and overrides only its hint, pitch, size and weight.
 */
#include "platform/CodeFont.h"

#include <QFontDatabase>

QFont codeFont(qreal pointSize, QFont::Weight weight)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // The current strategy is passed back in because leaving the argument out would reset it to
    // the default.
    font.setStyleHint(QFont::TypeWriter, font.styleStrategy());
    font.setFixedPitch(true);
    font.setPointSizeF(pointSize);
    font.setWeight(weight);
    return font;
}
