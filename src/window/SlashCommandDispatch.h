#pragma once

#include "editor/SlashCommandExecutor.h"
#include "presentation/PlayMode.h"
#include "voice/VoiceRecordingMode.h"

#include <QPointer>

#include <functional>

class WindowActions;

// The twenty-four window commands the slash palette names, as one table for
// the window's SlashCommandExecutor. Fifteen go through the window's
// WindowActions bundle, so a palette command does exactly what the matching
// menu command does; the other nine call the window directly.
class SlashCommandDispatch
{
public:
    // What the window does itself, not through its bundle.
    struct DirectActions
    {
        std::function<void()> toggleAIPanel;
        std::function<void()> showAIQuickActions;
        std::function<void()> saveToVault;
        // Starts the mode while nothing records; stops whatever records otherwise.
        std::function<void(VoiceRecordingMode)> toggleVoice;
        std::function<void(PlayMode)> startPresentation;
        std::function<void()> openUserGuide;
    };

    SlashCommandDispatch() = delete;

    // The bundle is read when a command runs (the window may re-bind single
    // closures); a bundle that is gone makes its commands do nothing.
    static SlashCommandExecutor::WindowActions table(QPointer<WindowActions> bundle, DirectActions direct);
};
