/*
 * Supplies the program's colours, fonts and gradient, and installs them on the application. The
 * colour functions are the single source: the palette, the style sheet and the gradient all read
 * from them. applyToApplication puts the style, the helpers, the palette and the sheet in place in
 * that order. The remaining helpers derive single values, a translucent colour or a font in
 * pixels, or prepare a list view whose rows take neither selection nor focus.
 */
#include "style/StyleKit.h"

#include "platform/HexColor.h"
#include "style/DialogFitting.h"
#include "style/FocusMark.h"
#include "style/ProgramStyle.h"

#include <QApplication>
#include <QListView>
#include <QFontDatabase>
#include <QPalette>

namespace StyleKit {

// Each palette entry is built once, on first use (thread-safe static init).
#define TP_STYLE_COLOR(name, hex)                                                                                      \
    const QColor &name()                                                                                               \
    {                                                                                                                  \
        static const QColor color = colorFromHexARGB(QStringLiteral(hex));                                             \
        return color;                                                                                                  \
    }

// The five background and surface colours grow lighter step by step, so a raised part stands out
// from what lies under it. The returned references point to function statics, so callers may keep
// them while the program runs.
TP_STYLE_COLOR(styleBackground, "#10141a")
TP_STYLE_COLOR(styleSurfaceLow, "#181c22")
TP_STYLE_COLOR(styleSurface, "#1c2026")
TP_STYLE_COLOR(styleSurfaceHigh, "#262a31")
TP_STYLE_COLOR(styleSurfaceHighest, "#31353c")
TP_STYLE_COLOR(styleAccent, "#a9c7ff")
TP_STYLE_COLOR(styleOnAccent, "#003063")
TP_STYLE_COLOR(styleAccentContainer, "#1a3a5c")
TP_STYLE_COLOR(styleAccentSecondary, "#ffaaf7")
TP_STYLE_COLOR(styleOnAccentSecondary, "#3b0038")
TP_STYLE_COLOR(styleTextPrimary, "#e3e2e6")
TP_STYLE_COLOR(styleTextSecondary, "#c4c6d0")
TP_STYLE_COLOR(styleBorder, "#45474b")
TP_STYLE_COLOR(styleError, "#ffb4ab")
TP_STYLE_COLOR(styleSuccess, "#8fd4a8")
TP_STYLE_COLOR(styleWarning, "#e8b878")
TP_STYLE_COLOR(styleIconMuted, "#8a8da8")
TP_STYLE_COLOR(styleIconBright, "#e8e9f3")
TP_STYLE_COLOR(systemRed, "#ff453a")
TP_STYLE_COLOR(systemOrange, "#ff9f0a")
TP_STYLE_COLOR(systemYellow, "#ffd60a")
TP_STYLE_COLOR(systemGreen, "#30d158")
TP_STYLE_COLOR(systemCyan, "#64d2ff")
TP_STYLE_COLOR(systemBlue, "#0a84ff")
TP_STYLE_COLOR(systemPurple, "#bf5af2")

#undef TP_STYLE_COLOR

QLinearGradient styleGradient(const QRectF &shape)
{
    // The end points are in the coordinates of the given shape, so a shape that moves or changes
    // size needs a new gradient.
    QLinearGradient gradient(shape.topLeft(), shape.bottomRight());
    gradient.setColorAt(0, styleAccent());
    gradient.setColorAt(1, styleAccentSecondary());
    return gradient;
}

// The font database needs a running QGuiApplication, and the font must be registered before the
// first call: a false answer stays for the whole run.
bool isSpaceGroteskAvailable()
{
    // Asked once: a later registration does not change the answer, so every
    // view of the process draws with the same font.
    static const bool available = QFontDatabase::families().contains(QStringLiteral("Space Grotesk"));
    return available;
}

QFont styleFont(qreal pointSize, QFont::Weight weight)
{
    // Without Space Grotesk the system's general font takes its place, at the same size and
    // weight.
    QFont font = isSpaceGroteskAvailable() ? QFont(QStringLiteral("Space Grotesk"))
                                           : QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPointSizeF(pointSize);
    font.setWeight(weight);
    return font;
}

// This and the other ready-made fonts are built at first use and then kept. The first one asked
// for also settles which family is used, so none may be called from a static initialiser.
const QFont &styleFontLarge()
{
    static const QFont font = styleFont(16);
    return font;
}

const QFont &styleFontBody()
{
    static const QFont font = styleFont(14);
    return font;
}

const QFont &styleFontSmall()
{
    static const QFont font = styleFont(12);
    return font;
}

const QFont &styleFontBodyMedium()
{
    static const QFont font = styleFont(14, QFont::Medium);
    return font;
}

const QFont &styleFontCaption()
{
    static const QFont font = styleFont(11, QFont::Medium);
    return font;
}

QPalette darkPalette()
{
    QPalette palette;
    palette.setColor(QPalette::Window, styleBackground());
    palette.setColor(QPalette::WindowText, styleTextSecondary());
    palette.setColor(QPalette::Base, styleSurfaceLow());
    palette.setColor(QPalette::AlternateBase, styleSurface());
    palette.setColor(QPalette::ToolTipBase, styleSurfaceHighest());
    palette.setColor(QPalette::ToolTipText, styleTextPrimary());
    palette.setColor(QPalette::PlaceholderText, styleIconMuted());
    palette.setColor(QPalette::Text, styleTextPrimary());
    palette.setColor(QPalette::Button, styleSurfaceHigh());
    palette.setColor(QPalette::ButtonText, styleTextPrimary());
    palette.setColor(QPalette::BrightText, styleError());
    palette.setColor(QPalette::Light, styleSurfaceHighest());
    palette.setColor(QPalette::Midlight, styleSurfaceHigh());
    palette.setColor(QPalette::Mid, styleBorder());
    palette.setColor(QPalette::Dark, styleBackground());
    palette.setColor(QPalette::Shadow, Qt::black);
    palette.setColor(QPalette::Highlight, styleAccentContainer());
    palette.setColor(QPalette::HighlightedText, styleTextPrimary());
    palette.setColor(QPalette::Link, styleAccent());
    palette.setColor(QPalette::LinkVisited, styleAccentSecondary());
    // setColor without a group writes the active, inactive and disabled groups alike, so these
    // disabled colours must come after the calls above or they would be overwritten.
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, styleIconMuted());
    return palette;
}

namespace {

// Fusion draws scroll bars, splitter handles, tabs and check boxes from the
// palette but with light bevels of its own; these rules keep them flat and dark.
QString applicationStyleSheet()
{
    // Leaves out the alpha channel, so a translucent colour would turn opaque in the sheet.
    const auto hex = [](const QColor &color) { return color.name(QColor::HexRgb); };
    // The arguments fill the places by number: %1 background, %2 highest surface, %3 border, %4
    // primary text, %5 surface, %6 secondary text. A scroll bar 10px wide with a 2px margin on
    // both sides leaves a handle of 6px.
    return QStringLiteral(
               "QScrollBar:vertical { background: %1; width: 10px; margin: 0; border: none; }"
               "QScrollBar:horizontal { background: %1; height: 10px; margin: 0; border: none; }"
               "QScrollBar::handle { background: %2; border-radius: 4px; min-height: 24px; min-width: 24px; margin: 2px; }"
               "QScrollBar::handle:hover { background: %3; }"
               "QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; border: none; background: none; }"
               "QScrollBar::add-page, QScrollBar::sub-page { background: none; }"
               "QSplitter::handle { background: %1; }"
               "QTabWidget::pane { border: none; }"
               "QTabBar { background: %1; }"
               "QTabBar::tab { background: %1; color: %6; padding: 6px 14px; border: none;"
               " border-right: 1px solid %5; }"
               "QTabBar::tab:selected { background: %5; color: %4; }"
               "QTabBar::tab:hover:!selected { background: %5; }"
               "QToolTip { color: %4; background: %5; border: 1px solid %3; }")
        .arg(hex(styleBackground()), hex(styleSurfaceHighest()), hex(styleBorder()), hex(styleTextPrimary()),
             hex(styleSurface()), hex(styleTextSecondary()));
}

} // namespace

// Call once: a second call would add another event filter and another FocusMark. The sheet holds
// its colours as text, so a later change of palette does not reach the scroll bars and tabs.
void applyToApplication(QApplication &app)
{
    // QApplication takes ownership of the style. Changing the style can reset the palette, so the
    // palette is set afterwards.
    QApplication::setStyle(new ProgramStyle);
    app.installEventFilter(new DialogFitting(&app));
    new FocusMark(&app);
    QApplication::setPalette(darkPalette());
    app.setStyleSheet(applicationStyleSheet());
}

// Replaces the alpha instead of multiplying it: a colour at 0.5 given 0.6 ends at 0.6. The range
// is 0 to 1.
QColor withAlpha(QColor colour, qreal alpha)
{
    colour.setAlphaF(alpha);
    return colour;
}

QFont pixelFont(qreal size, QFont::Weight weight)
{
    QFont font = QApplication::font();
    // Pixel sizes are whole numbers, so 12.5 becomes 13. A size under 0.5 rounds to 0, which QFont
    // refuses, leaving the application font's size.
    font.setPixelSize(qRound(size));
    font.setWeight(weight);
    return font;
}

} // namespace StyleKit

// Turns off the view's own selection, editing and focus, so clicks and keys do not mark rows. The
// model and the delegate are left to the caller.
void StyleKit::setUpRowList(QListView &list, int padding)
{
    list.setFrameShape(QFrame::NoFrame);
    list.setSelectionMode(QAbstractItemView::NoSelection);
    list.setEditTriggers(QAbstractItemView::NoEditTriggers);
    list.setFocusPolicy(Qt::NoFocus);
    // Content wider than the view gets no bar, so rows should fit the width.
    list.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Without tracking, move events arrive just while a button is held, and rows could not follow
    // the pointer.
    list.setMouseTracking(true);
    list.viewport()->setAttribute(Qt::WA_Hover);
    list.setContentsMargins(0, padding, 0, padding);
    // Replaces any sheet set on the list before. Together with the unfilled viewport it lets the
    // parent's background show through.
    list.setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    list.viewport()->setAutoFillBackground(false);
}
