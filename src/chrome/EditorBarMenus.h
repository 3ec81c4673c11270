#pragma once

#include "editor/EditorTheme.h"
#include "editor/MarkdownInsertItem.h"
#include "presentation/PlayMode.h"
#include "voice/VoiceRecordingMode.h"

#include <QList>
#include <QString>

#include <array>

// What the editor pane bar's five pull-down menus hold and do, as plain values:
// the bar draws them and hands the chosen value to its binding or action.

// The font-size menu. Sizes are points, kept as the stored double: the steps
// clamp but never round, so a size set elsewhere (11.5) steps to 12.5.
namespace EditorFontSizeMenu {
constexpr double minimum = 10;
constexpr double maximum = 32;
constexpr double step = 1;
constexpr double defaultSize = 14;
constexpr std::array<int, 6> presets{12, 14, 16, 18, 20, 24};

// Adds a step, then takes the smaller of that and the maximum: a size above
// the maximum drops to it, one below the minimum rises by a step only.
double increased(double size);
// Subtracts a step, then takes the larger of that and the minimum.
double decreased(double size);

// "Font size: 14pt": the size truncated toward zero.
QString tooltip(double size);
// "16 pt"
QString presetTitle(int size);
QString increaseTitle();
QString decreaseTitle();
} // namespace EditorFontSizeMenu

// One row of the editor-theme menu.
struct EditorThemeMenuEntry
{
    enum class Kind { system, separator, section, theme };
    Kind kind = Kind::theme;
    EditorTheme theme = EditorTheme::system; // system and theme rows
    QString title;                           // rows and section headings
    bool isChecked = false;

    bool operator==(const EditorThemeMenuEntry &) const = default;
};

namespace EditorThemeMenu {
// The two fixed groups, in menu order: each the program's own theme first,
// then the highlighter themes of that kind in declaration order.
const QList<EditorTheme> &darkThemes();
const QList<EditorTheme> &lightThemes();

// "System" (checked while current), a divider, "Dark" and its themes, "Light"
// and its themes; exactly one row is checked.
QList<EditorThemeMenuEntry> entries(EditorTheme current);

// The label symbol: "paintbrush" while the theme follows the system, else
// "paintbrush.fill".
QString labelSymbol(EditorTheme current);
// "Editor theme: " and the theme's name.
QString tooltip(EditorTheme current);
} // namespace EditorThemeMenu

// A row of the callout, voice and presentation menus; `isSeparator` rows
// carry nothing else.
template <typename Value>
struct EditorBarMenuItem
{
    QString text;
    QString symbol; // none for the callouts: their emoji leads the text
    Value value{};
    bool isSeparator = false;
};

namespace EditorBarMenus {
// The eleven callouts with their emoji, in order; no dividers.
const QList<EditorBarMenuItem<MarkdownInsertItem>> &callouts();
// Record, record and transcribe, a divider, live dictation.
const QList<EditorBarMenuItem<VoiceRecordingMode>> &voiceItems();
// Slides, flash cards.
const QList<EditorBarMenuItem<PlayMode>> &presentationItems();

inline const QString calloutTooltip = QStringLiteral("Insert callout block");
inline const QString voiceTooltip = QStringLiteral("Voice recording");
inline const QString presentationTooltip = QStringLiteral("Presentation Mode");
} // namespace EditorBarMenus
