/*
 * Supplies the size steps, titles and rows of the editor bar's menus without touching a widget.
 * The size functions return a new value and leave storing it to the caller; the row lists pair
 * texts with the enum values their entries stand for. Each list is built on first use and returned
 * by reference, so it stays valid while the program runs and no caller owns it.
 */
#include "chrome/EditorBarMenus.h"

#include "platform/CommandShortcuts.h"

#include <algorithm>

namespace EditorFontSizeMenu {

double increased(double size)
{
    // 31.5 would become 32.5 and is cut to 32.
    return std::min(size + step, maximum);
}

double decreased(double size)
{
    // 10.5 would become 9.5 and is raised to 10. A size of 8 also comes out as 10, so decreasing
    // enlarges a size below the minimum.
    return std::max(size - step, minimum);
}

QString tooltip(double size)
{
    // The cast drops the fraction, so 11.5 shows as 11, and gives the variable argument the type
    // %lld reads.
    return QString::asprintf("Font size: %lldpt", static_cast<long long>(size));
}

QString presetTitle(int size)
{
    return QString::asprintf("%lld pt", static_cast<long long>(size));
}

QString increaseTitle()
{
    return CommandShortcuts::withHint(QStringLiteral("Increase"), ShortcutCommand::increaseFontSize);
}

QString decreaseTitle()
{
    return CommandShortcuts::withHint(QStringLiteral("Decrease"), ShortcutCommand::decreaseFontSize);
}

} // namespace EditorFontSizeMenu

namespace EditorBarMenus {

const QList<EditorBarMenuItem<MarkdownInsertItem>> &callouts()
{
    using I = MarkdownInsertItem;
    static const QList<EditorBarMenuItem<MarkdownInsertItem>> items{
        {QStringLiteral("📝 Note"), {}, I::calloutNote},
        {QStringLiteral("💡 Tip"), {}, I::calloutTip},
        {QStringLiteral("ℹ️ Info"), {}, I::calloutInfo},
        {QStringLiteral("⚠️ Warning"), {}, I::calloutWarning},
        {QStringLiteral("🔴 Danger"), {}, I::calloutDanger},
        {QStringLiteral("✅ Success"), {}, I::calloutSuccess},
        {QStringLiteral("❓ Question"), {}, I::calloutQuestion},
        {QStringLiteral("📋 Example"), {}, I::calloutExample},
        {QStringLiteral("💬 Quote"), {}, I::calloutQuote},
        {QStringLiteral("🐛 Bug"), {}, I::calloutBug},
        {QStringLiteral("📄 Abstract"), {}, I::calloutAbstract},
    };
    return items;
}

const QList<EditorBarMenuItem<VoiceRecordingMode>> &voiceItems()
{
    using M = VoiceRecordingMode;
    // The separator's voiceNote merely fills the field; check isSeparator before using a row's
    // value.
    static const QList<EditorBarMenuItem<VoiceRecordingMode>> items{
        {QStringLiteral("Record Voice Note"), QStringLiteral("mic"), M::voiceNote},
        {QStringLiteral("Record & Transcribe"), QStringLiteral("mic.badge.plus"), M::voiceNoteTranscribe},
        {{}, {}, M::voiceNote, true},
        {QStringLiteral("Live Dictation"), QStringLiteral("waveform.badge.mic"), M::liveDictation},
    };
    return items;
}

const QList<EditorBarMenuItem<PlayMode>> &presentationItems()
{
    static const QList<EditorBarMenuItem<PlayMode>> items{
        {QStringLiteral("Play as Slides"), QStringLiteral("play.rectangle"), PlayMode::slides},
        {QStringLiteral("Flash Cards"), QStringLiteral("rectangle.on.rectangle.angled"), PlayMode::flashCards},
    };
    return items;
}

} // namespace EditorBarMenus
