#pragma once

#include "presentation/PlayMode.h"

#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

// What a presentation is made from, given by its window when it starts: the
// document's text, the open vault's folder, the document's file, the chosen
// mode, and the window's two actions. The text is read once; edits made while
// presenting are seen the next time.
struct PresentationInputs
{
    QString markdownContent;
    std::optional<QUrl> vaultURL;
    std::optional<QUrl> fileURL;
    PlayMode playMode = PlayMode::slides;
    // Closes the presentation.
    std::function<void()> onExit;
    // Asks the window's AI chat to restructure the document into slides;
    // empty when the window offers no such thing.
    std::function<void()> onFormatWithAI;
};
