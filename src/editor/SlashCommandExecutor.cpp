/*
 * Carries out a chosen command by visiting its action variant, with one lambda for each kind of
 * action. Snippets and templates go to the coordinator, setting toggles are read from and written
 * back to the settings store, and window commands are looked up in the published hash. The
 * coordinator and the hash come in through setters, not the constructor, so both are checked at
 * the moment of use and a command that arrives too early ends without effect.
 */
#include "editor/SlashCommandExecutor.h"

#include "editor/EditorSettings.h"
#include "editor/HighlightingTextView.h"
#include "editor/MarkdownEditorCoordinator.h"
#include "editor/MarkdownInsertion.h"
#include "platform/UserDefaults.h"

namespace {

// Merges the lambdas passed to it into one callable, so std::visit picks the overload for the
// stored alternative. An alternative without a lambda stops the build. The type arguments are
// deduced without a guide, which takes C++20.
template<typename... Ts>
struct Overloaded : Ts... {
    using Ts::operator()...;
};

} // namespace

SlashCommandExecutor::SlashCommandExecutor(UserDefaults &settings)
    : m_settings(settings)
{
}

void SlashCommandExecutor::setCoordinator(MarkdownEditorCoordinator *coordinator)
{
    // Held in a QPointer, which turns null by itself when the editor is destroyed.
    m_coordinator = coordinator;
}

void SlashCommandExecutor::setWindowActions(std::optional<WindowActions> actions)
{
    m_windowActions = std::move(actions);
}

const QStringList &SlashCommandExecutor::windowActionNames()
{
    // Names are compared exactly, case included; runWindowAction ignores a published action whose
    // name is not listed here.
    static const QStringList names = {
        QStringLiteral("setViewMode.editorOnly"), QStringLiteral("setViewMode.split"),
        QStringLiteral("setViewMode.previewOnly"), QStringLiteral("toggleFocusMode"),
        QStringLiteral("toggleOutline"),          QStringLiteral("togglePDFPreview"),
        QStringLiteral("quickExportPDF"),         QStringLiteral("exportDocument"),
        QStringLiteral("toggleFind"),             QStringLiteral("toggleFindReplace"),
        QStringLiteral("increaseFontSize"),       QStringLiteral("decreaseFontSize"),
        QStringLiteral("resetFontSize"),          QStringLiteral("showKeyboardShortcuts"),
        QStringLiteral("saveAsTemplate"),         QStringLiteral("toggleAIPanel"),
        QStringLiteral("showAIQuickActions"),     QStringLiteral("saveToVault"),
        QStringLiteral("recordVoiceNote"),        QStringLiteral("recordAndTranscribe"),
        QStringLiteral("liveDictation"),          QStringLiteral("presentationMode"),
        QStringLiteral("flashCardMode"),          QStringLiteral("openUserGuide"),
    };
    return names;
}

bool SlashCommandExecutor::toggleDefault(const QString &key)
{
    const EditorSettings defaults;
    const QHash<QString, bool> shownWhenAbsent = {
        {EditorSettingKeys::showLineNumbers, defaults.showLineNumbers},
        {EditorSettingKeys::scrollSyncEnabled, defaults.scrollSyncEnabled},
        {EditorSettingKeys::spellCheckEnabled, defaults.spellCheckEnabled},
        {EditorSettingKeys::collapseHexColors, defaults.collapseHexColors},
    };
    // A key outside these four reads as off, so its first toggle writes true.
    return shownWhenAbsent.value(key, false);
}

void SlashCommandExecutor::execute(const SlashCommand &command) const
{
    namespace A = SlashCommandActions;
    std::visit(Overloaded{
                   [this](const A::InsertMarkdown &action) {
                       if (m_coordinator)
                           MarkdownInsertion::insertMarkdown(*m_coordinator, action.item);
                   },
                   [this](const A::InsertTemplate &action) { insertTemplate(action.documentTemplate); },
                   [this](const A::WindowAction &action) { runWindowAction(action.name); },
                   [this](const A::AppStorageToggle &action) { toggle(action.key); },
                   [](const A::Custom &action) {
                       // Calling an empty std::function would throw std::bad_function_call.
                       if (action.run)
                           action.run();
                   },
               },
               command.action);
}

void SlashCommandExecutor::insertTemplate(DocumentTemplate documentTemplate) const
{
    // Through the editor, so the old text comes back with Undo; the edit reaches
    // the document (marked changed, re-rendered) like any other.
    if (m_coordinator)
        MarkdownInsertion::replaceDocumentWithTemplate(*m_coordinator, documentTemplate);
}

void SlashCommandExecutor::toggle(const QString &key) const
{
    const bool current = m_settings.boolValue(key, toggleDefault(key));
    m_settings.setValue(key, !current);
}

void SlashCommandExecutor::runWindowAction(const QString &name) const
{
    if (!m_windowActions || !windowActionNames().contains(name))
        return;
    // A listed name the window did not publish yields an empty function. The copy keeps the
    // callable alive even if running it replaces m_windowActions.
    const std::function<void()> action = m_windowActions->value(name);
    if (action)
        action();
}
