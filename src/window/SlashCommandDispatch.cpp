/*
 * Builds the lookup from command names to closures without arguments that the slash command
 * executor can run. Building the table calls no command: a closure only keeps what it needs, a
 * weak pointer to the bundle or a copy of a direct action. Missing targets are caught either when
 * the closure runs or, for direct actions without an argument, while the table is built. A command
 * whose target is missing therefore ends silently, and its caller is told nothing.
 */
#include "window/SlashCommandDispatch.h"

#include "window/WindowActions.h"

namespace {

using Command = std::function<void()>;

// Runs `call` on the bundle while it exists.
Command bundled(QPointer<WindowActions> bundle, std::function<void(WindowActions &)> call)
{
    return [bundle, call = std::move(call)] {
        // QPointer turns null when the bundle is deleted, so a table that outlives the bundle can
        // still be called.
        if (bundle)
            call(*bundle);
    };
}

Command bundled(QPointer<WindowActions> bundle, WindowActions::Action WindowActions::*closure)
{
    // The member pointer names the field and not its present value, so a closure replaced after
    // the table was built is the one that runs, and an unset one is skipped.
    return bundled(std::move(bundle), [closure](WindowActions &actions) {
        if (actions.*closure)
            (actions.*closure)();
    });
}

// Fixes the argument when the table is built: the three voice rows share one action and differ
// only in the mode handed to it.
template<typename Argument>
Command with(std::function<void(Argument)> action, Argument argument)
{
    return [action = std::move(action), argument] {
        if (action)
            action(argument);
    };
}

Command orNothing(Command action)
{
    // Calling an empty std::function throws std::bad_function_call, so an unset action is replaced
    // here by one that does nothing.
    return action ? action : [] {};
}

} // namespace

SlashCommandExecutor::WindowActions SlashCommandDispatch::table(QPointer<WindowActions> bundle, DirectActions direct)
{
    // setViewMode takes an argument, which the member-pointer overload cannot pass, so this uses
    // the general overload and checks for an unset closure itself.
    const auto viewMode = [bundle](ViewMode mode) {
        return bundled(bundle, [mode](WindowActions &actions) {
            if (actions.setViewMode)
                actions.setViewMode(mode);
        });
    };
    return {
        {QStringLiteral("setViewMode.editorOnly"), viewMode(ViewMode::editorOnly)},
        {QStringLiteral("setViewMode.split"), viewMode(ViewMode::split)},
        {QStringLiteral("setViewMode.previewOnly"), viewMode(ViewMode::previewOnly)},
        {QStringLiteral("toggleFocusMode"), bundled(bundle, &WindowActions::toggleFocusMode)},
        {QStringLiteral("toggleOutline"), bundled(bundle, &WindowActions::toggleOutline)},
        {QStringLiteral("togglePDFPreview"), bundled(bundle, &WindowActions::togglePDFPreview)},
        {QStringLiteral("quickExportPDF"), bundled(bundle, &WindowActions::quickExportPDF)},
        {QStringLiteral("exportDocument"), bundled(bundle, &WindowActions::exportDocument)},
        {QStringLiteral("toggleFind"), bundled(bundle, &WindowActions::toggleFind)},
        {QStringLiteral("toggleFindReplace"), bundled(bundle, &WindowActions::toggleFindReplace)},
        {QStringLiteral("increaseFontSize"), bundled(bundle, &WindowActions::increaseFontSize)},
        {QStringLiteral("decreaseFontSize"), bundled(bundle, &WindowActions::decreaseFontSize)},
        {QStringLiteral("resetFontSize"), bundled(bundle, &WindowActions::resetFontSize)},
        {QStringLiteral("showKeyboardShortcuts"), bundled(bundle, &WindowActions::showKeyboardShortcuts)},
        {QStringLiteral("saveAsTemplate"), bundled(bundle, &WindowActions::saveAsTemplate)},

        {QStringLiteral("toggleAIPanel"), orNothing(direct.toggleAIPanel)},
        {QStringLiteral("showAIQuickActions"), orNothing(direct.showAIQuickActions)},
        {QStringLiteral("saveToVault"), orNothing(direct.saveToVault)},
        {QStringLiteral("recordVoiceNote"), with(direct.toggleVoice, VoiceRecordingMode::voiceNote)},
        {QStringLiteral("recordAndTranscribe"), with(direct.toggleVoice, VoiceRecordingMode::voiceNoteTranscribe)},
        {QStringLiteral("liveDictation"), with(direct.toggleVoice, VoiceRecordingMode::liveDictation)},
        {QStringLiteral("presentationMode"), with(direct.startPresentation, PlayMode::slides)},
        {QStringLiteral("flashCardMode"), with(direct.startPresentation, PlayMode::flashCards)},
        {QStringLiteral("openUserGuide"), orNothing(direct.openUserGuide)},
    };
}
