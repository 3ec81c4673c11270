// The slash palette's window commands: each name reaches its target, exactly.
#include "editor/SlashCommandExecutor.h"
#include "platform/UserDefaults.h"
#include "window/SlashCommandDispatch.h"
#include "window/WindowActions.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A command that carries nothing but the name of a window action. The other fields are fillers,
// since the tests look only at where the name leads.
SlashCommand windowCommand(const QString &name)
{
    return {QStringLiteral("test"), {}, {}, {}, SlashCommandCategory::help, std::nullopt, {},
            SlashCommandActions::WindowAction{name}};
}

// A bundle and direct actions that only record what was called.
struct RecordingWindow
{
    // The calls in the order they came. Those through the bundle start with "bundle.", so a
    // command that reaches the wrong one of two actions with the same name is noticed.
    QStringList calls;
    std::unique_ptr<WindowActions> bundle = std::make_unique<WindowActions>();
    SlashCommandDispatch::DirectActions direct;

    RecordingWindow()
    {
        // The recorders keep a pointer to this object and write into its list, so it must stay
        // where it was built: after a move they would still write to the old place.
        const auto record = [this](const char *what) { return [this, what] { calls << QLatin1String(what); }; };
        WindowActions &b = *bundle;
        // Actions with an argument record its raw value too, so that a command passing the wrong
        // mode fails, not just one calling the wrong action.
        b.setViewMode = [this](ViewMode mode) { calls << QStringLiteral("bundle.setViewMode:") + toRaw(mode); };
        b.toggleFocusMode = record("bundle.toggleFocusMode");
        b.toggleOutline = record("bundle.toggleOutline");
        b.togglePDFPreview = record("bundle.togglePDFPreview");
        b.quickExportPDF = record("bundle.quickExportPDF");
        b.exportDocument = record("bundle.exportDocument");
        b.toggleFind = record("bundle.toggleFind");
        b.toggleFindReplace = record("bundle.toggleFindReplace");
        b.increaseFontSize = record("bundle.increaseFontSize");
        b.decreaseFontSize = record("bundle.decreaseFontSize");
        b.resetFontSize = record("bundle.resetFontSize");
        b.showKeyboardShortcuts = record("bundle.showKeyboardShortcuts");
        b.saveAsTemplate = record("bundle.saveAsTemplate");
        // Reached only by the menus: the palette must not take these.
        b.saveToVault = record("bundle.saveToVault");
        b.startPresentation = [this](PlayMode) { calls << QStringLiteral("bundle.startPresentation"); };

        // The direct actions have no prefix. saveToVault and startPresentation exist on both
        // sides, and the palette must reach these.
        direct.toggleAIPanel = record("toggleAIPanel");
        direct.showAIQuickActions = record("showAIQuickActions");
        direct.saveToVault = record("saveToVault");
        direct.toggleVoice = [this](VoiceRecordingMode mode) { calls << QStringLiteral("voice:") + toRaw(mode); };
        direct.startPresentation = [this](PlayMode mode) { calls << QStringLiteral("present:") + toRaw(mode); };
        direct.openUserGuide = record("openUserGuide");
    }
};

} // namespace

TEST(SlashCommandDispatch, EachOfTheTwentyFourNamesReachesItsTarget)
{
    QTemporaryDir folder;
    UserDefaults settings(folder.filePath(QStringLiteral("settings.ini")));
    RecordingWindow window;
    SlashCommandExecutor executor(settings);
    executor.setWindowActions(SlashCommandDispatch::table(window.bundle.get(), window.direct));

    // The name on the left, the single recorded call on the right. Fifteen names go through the
    // bundle, three of them to setViewMode with different modes, and nine go to the direct
    // actions.
    const struct
    {
        const char *name;
        const char *call;
    } rows[] = {
        {"setViewMode.editorOnly", "bundle.setViewMode:editor"},
        {"setViewMode.split", "bundle.setViewMode:split"},
        {"setViewMode.previewOnly", "bundle.setViewMode:preview"},
        {"toggleFocusMode", "bundle.toggleFocusMode"},
        {"toggleOutline", "bundle.toggleOutline"},
        {"togglePDFPreview", "bundle.togglePDFPreview"},
        {"toggleAIPanel", "toggleAIPanel"},
        {"showAIQuickActions", "showAIQuickActions"},
        {"quickExportPDF", "bundle.quickExportPDF"},
        {"exportDocument", "bundle.exportDocument"},
        {"toggleFind", "bundle.toggleFind"},
        {"toggleFindReplace", "bundle.toggleFindReplace"},
        {"increaseFontSize", "bundle.increaseFontSize"},
        {"decreaseFontSize", "bundle.decreaseFontSize"},
        {"resetFontSize", "bundle.resetFontSize"},
        {"showKeyboardShortcuts", "bundle.showKeyboardShortcuts"},
        {"saveToVault", "saveToVault"},
        {"saveAsTemplate", "bundle.saveAsTemplate"},
        {"recordVoiceNote", "voice:voiceNote"},
        {"recordAndTranscribe", "voice:voiceNoteTranscribe"},
        {"liveDictation", "voice:liveDictation"},
        {"presentationMode", "present:slides"},
        {"flashCardMode", "present:flashCards"},
        {"openUserGuide", "openUserGuide"},
    };
    // Ties the table to the executor's own list: a name added there without a row here stops the
    // test.
    ASSERT_EQ(std::size(rows), SlashCommandExecutor::windowActionNames().size());
    for (const auto &row : rows) {
        // Cleared for each row, because the whole list is compared: a command that runs twice, or
        // sets off a second action, fails as well.
        window.calls.clear();
        executor.execute(windowCommand(QLatin1String(row.name)));
        EXPECT_EQ(window.calls, QStringList{QLatin1String(row.call)}) << row.name;
    }

    // Names compare exactly: another letter case or an unknown name does nothing.
    window.calls.clear();
    // The first four differ from real names only in letter case; the last two are an unknown name
    // and an empty one.
    for (const char *name : {"togglefocusmode", "SaveToVault", "OpenUserGuide", "setviewmode.split", "showWelcome", ""})
        executor.execute(windowCommand(QLatin1String(name)));
    EXPECT_TRUE(window.calls.isEmpty()) << window.calls.join(QLatin1Char(',')).toStdString();
}

TEST(SlashCommandDispatch, NothingRunsBeforeTheWindowPublishedItsActions)
{
    QTemporaryDir folder;
    UserDefaults settings(folder.filePath(QStringLiteral("settings.ini")));
    RecordingWindow window;
    SlashCommandExecutor executor(settings);
    // No table has been set yet, so every known name must pass without a call and without a crash.
    for (const QString &name : SlashCommandExecutor::windowActionNames())
        executor.execute(windowCommand(name));
    EXPECT_TRUE(window.calls.isEmpty());

    // A bundle that is gone leaves its fifteen commands doing nothing.
    executor.setWindowActions(SlashCommandDispatch::table(window.bundle.get(), window.direct));
    // The table was built from a plain pointer to the bundle and is still set in the executor. It
    // has to notice that the bundle is gone and must not call through it.
    window.bundle.reset();
    executor.execute(windowCommand(QStringLiteral("toggleOutline")));
    // The mode commands pass an argument and so take a path of their own; one of them is tried
    // beside a plain command.
    executor.execute(windowCommand(QStringLiteral("setViewMode.split")));
    EXPECT_TRUE(window.calls.isEmpty());
}
