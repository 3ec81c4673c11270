#pragma once

#include <QColor>
#include <QFont>
#include <QLinearGradient>
#include <QRectF>

class QApplication;
class QListView;

// The look every view of the program shares: a dark palette of eighteen named
// colours, one two-colour gradient and the UI font with its five presets.
// Colours elsewhere given as one of these hex values mean the palette entry.
namespace StyleKit {

// The colour with its alpha replaced.
QColor withAlpha(QColor colour, qreal alpha);

// The application font at a size in device-independent pixels.
QFont pixelFont(qreal size, QFont::Weight weight = QFont::Normal);

const QColor &styleBackground();      // #10141a windows, generated pages
const QColor &styleSurfaceLow();      // #181c22 panes, window toolbar
const QColor &styleSurface();         // #1c2026 panels, sidebars, popovers
const QColor &styleSurfaceHigh();     // #262a31 raised elements
const QColor &styleSurfaceHighest();  // #31353c the most raised surface
const QColor &styleAccent();          // #a9c7ff links, active items
const QColor &styleOnAccent();        // #003063 text on an accent fill
const QColor &styleAccentContainer(); // #1a3a5c accent-tinted containers
const QColor &styleAccentSecondary(); // #ffaaf7 switch on, second gradient colour
const QColor &styleOnAccentSecondary(); // #3b0038
const QColor &styleTextPrimary();     // #e3e2e6
const QColor &styleTextSecondary();   // #c4c6d0 body text
const QColor &styleBorder();          // #45474b borders and dividers
const QColor &styleError();           // #ffb4ab
const QColor &styleSuccess();         // #8fd4a8
const QColor &styleWarning();         // #e8b878
const QColor &styleIconMuted();       // #8a8da8 idle pane-bar icons
const QColor &styleIconBright();      // #e8e9f3 hovered pane-bar icons

// The system colours, the one set every view uses for state and symbols
// beside the palette (dark-appearance values).
const QColor &systemRed();    // #ff453a
const QColor &systemOrange(); // #ff9f0a
const QColor &systemYellow(); // #ffd60a
const QColor &systemGreen();  // #30d158
const QColor &systemCyan();   // #64d2ff
const QColor &systemBlue();   // #0a84ff
const QColor &systemPurple(); // #bf5af2

// styleAccent to styleAccentSecondary, from the top-left to the bottom-right
// corner of the shape it fills.
QLinearGradient styleGradient(const QRectF &shape);

// "Space Grotesk" when that family is installed the first time this is asked
// (the fonts are registered at launch), else the system font; the answer is
// kept for the rest of the process. `pointSize` in points.
QFont styleFont(qreal pointSize, QFont::Weight weight = QFont::Normal);
bool isSpaceGroteskAvailable();

const QFont &styleFontLarge();      // 16 regular
const QFont &styleFontBody();       // 14 regular
const QFont &styleFontSmall();      // 12 regular
const QFont &styleFontBodyMedium(); // 14 medium
const QFont &styleFontCaption();    // 11 medium

// A list of custom-drawn rows on the pane's own background: no frame, no
// selection or editing, no focus, no horizontal bar, pixel scrolling, hover
// tracked, `padding` above and below the rows.
void setUpRowList(QListView &list, int padding);

// The dark palette for the whole application, built from the colours above.
QPalette darkPalette();

// Fusion with the dark palette and the few style-sheet rules that palettes do
// not reach (scroll bars, splitter handles, check boxes), so no light native
// part shows on the dark UI, and the ring around the control reached by
// keyboard (FocusMark). Call once after the QApplication exists.
void applyToApplication(QApplication &app);

} // namespace StyleKit
