#pragma once

#include "editor/SlashCommand.h"

#include <QHash>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class MarkdownEditorCoordinator;
class UserDefaults;

// Carries out a chosen slash command for one document window: snippets and
// templates through the window's editor, setting toggles in the settings
// store, window commands through the actions the window has published.
class SlashCommandExecutor
{
public:
    // The window's commands by the names the command table uses
    // ("setViewMode.split", "toggleOutline", "toggleAIPanel", "openUserGuide" …).
    using WindowActions = QHash<QString, std::function<void()>>;

    explicit SlashCommandExecutor(UserDefaults &settings);

    // The window's editor; none until the editor is built.
    void setCoordinator(MarkdownEditorCoordinator *coordinator);
    // None until the window has published its actions.
    void setWindowActions(std::optional<WindowActions> actions);

    // Never fails; a command whose target is missing does nothing.
    void execute(const SlashCommand &command) const;

    // Every window command name the table may carry, in the order they are matched.
    static const QStringList &windowActionNames();
    // The value a Boolean setting shows while it was never written, as the
    // views that follow it read it.
    static bool toggleDefault(const QString &key);

private:
    void insertTemplate(DocumentTemplate documentTemplate) const;
    void toggle(const QString &key) const;
    void runWindowAction(const QString &name) const;

    UserDefaults &m_settings;
    QPointer<MarkdownEditorCoordinator> m_coordinator;
    std::optional<WindowActions> m_windowActions;
};
