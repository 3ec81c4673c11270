#pragma once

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
