/*
 * Checks that SlashCommandExecutor sends each kind of command action to the right receiver.
 * Toggles go to the settings, window actions to callbacks published by name, custom actions to
 * their own function, and snippets and templates to the current editor. The coordinator and the
 * window actions are set after construction, so the tests also run commands before either is
 * available. Most commands come from the real table; hand-built ones cover names that the table
 * lacks.
 */
#include "editor/SlashCommandExecutor.h"

#include "EditorInsertionFixture.h"
#include "platform/UserDefaults.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace {

// Returns a reference into the shared command list. The loop variable has to stay a reference, as
// a copy would be gone on return.
const SlashCommand &commandWithId(const char *id)
{
    for (const SlashCommand &command : SlashCommand::allCommands()) {
        if (command.id == QLatin1String(id))
            return command;
    }
    // There is no command to return for an unknown id, and the exception makes the calling test
    // fail with the id as its message.
    throw std::runtime_error(id);
}

// Gives every test a private settings file. The folder is declared first because settings takes
// its path from it, and because members are destroyed in reverse order, so the folder outlives the
// settings.
struct SettingsFixture {
    QTemporaryDir folder;
    UserDefaults settings{folder.filePath(QStringLiteral("settings.ini"))};
};

} // namespace

TEST(SlashCommandExecutor, ToggleOfAKeyNeverWrittenStartsFromTheViewsDefault)
{
    struct Case {
        const char *id;
        const char *key;
        // The first toggle inverts the default, so false here means that the setting counts as on
        // while its key is missing.
        bool afterFirstToggle;
    };
    const Case cases[] = {
        {"set.lineNumbers", "showLineNumbers", false},
        {"set.scrollSync", "scrollSyncEnabled", false},
        {"set.spellCheck", "spellCheckEnabled", false},
        {"set.collapseHex", "collapseHexColors", true},
    };
    for (const Case &row : cases) {
        SettingsFixture fixture;
        const SlashCommandExecutor executor(fixture.settings);
        const QString key = QString::fromLatin1(row.key);
        // The case is meaningful only for a missing key; a stored value would hide which default
        // the toggle starts from.
        ASSERT_FALSE(fixture.settings.contains(key));

        executor.execute(commandWithId(row.id));
        EXPECT_EQ(fixture.settings.value(key).typeId(), QMetaType::Bool) << row.id;
        // The fallback is the opposite of the expected value, so a toggle that stored nothing
        // fails instead of passing by way of the default.
        EXPECT_EQ(fixture.settings.boolValue(key, !row.afterFirstToggle), row.afterFirstToggle) << row.id;

        executor.execute(commandWithId(row.id));
        EXPECT_EQ(fixture.settings.boolValue(key, row.afterFirstToggle), !row.afterFirstToggle) << row.id;
    }
}

TEST(SlashCommandExecutor, WindowActionsRunByExactNameOnceThereArePublished)
{
    SettingsFixture fixture;
    SlashCommandExecutor executor(fixture.settings);
    QStringList ran;
    executor.execute(commandWithId("view.outline")); // nothing published yet

    SlashCommandExecutor::WindowActions actions;
    // The name is captured by value because the callback runs after the loop has ended; ran is
    // captured by reference so that all callbacks write to one list.
    for (const QString &name : SlashCommandExecutor::windowActionNames())
        actions.insert(name, [&ran, name] { ran << name; });
    // Published but not among windowActionNames(), and the expected list shows that it must not
    // run.
    actions.insert(QStringLiteral("unknownAction"), [&ran] { ran << QStringLiteral("unknownAction"); });
    executor.setWindowActions(actions);

    executor.execute(commandWithId("view.outline"));
    executor.execute(commandWithId("view.split"));
    executor.execute(commandWithId("vault.voiceTranscribe"));
    executor.execute({QStringLiteral("x"), {}, {}, {}, SlashCommandCategory::help, std::nullopt, {},
                      SlashCommandActions::WindowAction{QStringLiteral("unknownAction")}});
    // Differs from the published toggleOutline just in its first letter, which proves that names
    // are matched with case.
    executor.execute({QStringLiteral("y"), {}, {}, {}, SlashCommandCategory::help, std::nullopt, {},
                      SlashCommandActions::WindowAction{QStringLiteral("ToggleOutline")}});
    EXPECT_EQ(ran, (QStringList{QStringLiteral("toggleOutline"), QStringLiteral("setViewMode.split"),
                                QStringLiteral("recordAndTranscribe")}));

    // Every window command of the table has a name the window can publish.
    for (const SlashCommand &command : SlashCommand::allCommands()) {
        // get_if gives null for the other kinds of action, so they are skipped.
        if (const auto *action = std::get_if<SlashCommandActions::WindowAction>(&command.action))
            EXPECT_TRUE(SlashCommandExecutor::windowActionNames().contains(action->name)) << command.id.toStdString();
    }
}

TEST(SlashCommandExecutor, CustomActionRunsOnce)
{
    SettingsFixture fixture;
    const SlashCommandExecutor executor(fixture.settings);
    int runs = 0;
    // Neither an editor nor window actions have been set, and a custom action needs neither.
    executor.execute({QStringLiteral("c"), {}, {}, {}, SlashCommandCategory::help, std::nullopt, {},
                      SlashCommandActions::Custom{[&runs] { ++runs; }}});
    EXPECT_EQ(runs, 1);
}

TEST(SlashCommandExecutor, SnippetsAndTemplatesGoThroughTheEditorAndUndo)
{
    SettingsFixture fixture;
    SlashCommandExecutor executor(fixture.settings);
    executor.execute(commandWithId("bold")); // no editor yet: nothing happens

    EditorInsertionFixture editor(QStringLiteral("old text"), {4, 4});
    executor.setCoordinator(&editor.coordinator());
    executor.execute(commandWithId("bold"));
    EXPECT_EQ(editor.text(), QStringLiteral("old **text**"));

    // A template chosen by command replaces the whole document, bold text included, rather than
    // being inserted at the caret.
    executor.execute(commandWithId("template.readme"));
    const QString readme = DocumentTemplates::content(DocumentTemplate::readme);
    EXPECT_EQ(editor.text(), readme);
    EXPECT_EQ(editor.view.content(), readme);
    EXPECT_EQ(editor.changes.last(), readme);

    // Takes back the template alone: the two commands are separate undo steps, so the bold text
    // remains.
    editor.undo();
    EXPECT_EQ(editor.text(), QStringLiteral("old **text**"));
}
