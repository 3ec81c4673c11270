/*
 * Builds the fixed list of steps that OnboardingManager walks. Two small builders shape the
 * entries, one for a step tied to a toolbar anchor and one for a step without a target. An entry
 * may carry one request to post on entering and one on leaving. The keys of commands are read from
 * CommandShortcuts, so the texts and key chips follow that table. The list is made on the first
 * call of tourSteps() and shared by later callers.
 */
#include "onboarding/OnboardingStep.h"

#include "platform/CommandShortcuts.h"

#include <QCoreApplication>

namespace {

// OnboardingStep is a plain struct without a tr() of its own, so the translation context is given
// by hand. A text without a translation comes back as written.
QString tr(const char *text)
{
    return QCoreApplication::translate("OnboardingStep", text);
}

// The target must equal the id under which a ScreenFrameReporter registers the control; otherwise
// no frame is found and the card falls back to the middle of the window. Setup, teardown and hint
// are optional, so a step with only a hint passes {} twice before it.
OnboardingStep spotlight(const char *id, const char *target, const QString &title, const QString &description,
                         const QString &icon, std::optional<OnboardingAction> setup = {},
                         std::optional<OnboardingAction> teardown = {}, const QString &hint = {})
{
    // Fields are filled by position and must follow the order declared in OnboardingStep. Setup
    // and teardown share a type, so swapping them would still compile. Preferring the bottom edge
    // makes the card try bottom, top, leading, then trailing.
    return {QString::fromLatin1(id), QString::fromLatin1(target), title, description,
            OnboardingStep::TooltipEdge::bottom, setup, teardown, hint, icon};
}

OnboardingStep tip(const char *id, const QString &title, const QString &description, const QString &icon,
                   std::optional<OnboardingAction> setup = {}, std::optional<OnboardingAction> teardown = {},
                   const QString &hint = {})
{
    // The empty target is what makes isTip() true. The edge stays unset because a tip's card is
    // centred before edges are considered.
    return {QString::fromLatin1(id), QString(), title, description, std::nullopt, setup, teardown, hint, icon};
}

} // namespace

// The reference stays valid for the rest of the program, and start() keeps its own copy of the
// list.
const QList<OnboardingStep> &OnboardingStep::tourSteps()
{
    using A = OnboardingAction;
    using S = ShortcutCommand;
    // Titles, descriptions and key names are looked up once, on the first call, and then kept.
    // Translators must be installed before that call, and a language change after it does not
    // reach these strings.
    static const QList<OnboardingStep> steps = [] {
        // Used twice in the slash menu step, in its sentence and as its key chip, so the two
        // cannot differ.
        const QString slashKey = CommandShortcuts::text(S::slashCommandPalette);
        // List order is tour order, since next() and previous() move an index through it. Ids must
        // stay distinct because steps compare equal by id alone. Each setup here has a teardown
        // that reverses it: going from "vault" to "ai" posts closeVault, then openAIPanel. Keys
        // are put in for %1 after translation, so a translator can move the placeholder within the
        // sentence.
        return QList<OnboardingStep>{
            tip("intro", tr("Welcome to tallowPress"),
                tr("Quick spin through the app. Use the arrow keys, Space, or the buttons below. Press Esc any time to "
                   "skip."),
                QStringLiteral("sparkles")),
            spotlight("vault", "toolbar.vault", tr("Vault"),
                      tr("Your file vault. Files, wikilinks, embeds, backlinks, tags, and a knowledge graph - all in "
                         "one sidebar."),
                      QStringLiteral("folder"), A::openVault, A::closeVault),
            spotlight("ai", "toolbar.ai", tr("AI Workspace"),
                      tr("Chat with local or cloud AI models. Stream responses straight into the editor or keep them "
                         "in the side panel."),
                      QStringLiteral("sparkles"), A::openAIPanel, A::closeAIPanel,
                      CommandShortcuts::text(S::toggleAIPanel)),
            spotlight("viewMode", "toolbar.viewMode", tr("View Mode"),
                      tr("Switch between editor only, split, and preview only. Live preview keeps formatting visible "
                         "while you type."),
                      QStringLiteral("rectangle.split.2x1")),
            spotlight("scrollSync", "toolbar.scrollSync", tr("Scroll Sync"),
                      tr("Keep the editor and preview locked together as you scroll. A second toggle appears for "
                         "percentage-based vs line-based syncing."),
                      QStringLiteral("arrow.up.arrow.down")),
            spotlight("highlight", "toolbar.highlight", tr("Syntax Highlighting"),
                      tr("Toggle syntax highlighting in the editor. Useful when pasting heavily formatted text or "
                         "comparing themes."),
                      QStringLiteral("highlighter"), {}, {}, CommandShortcuts::text(S::toggleSyntaxHighlighting)),
            spotlight("theme", "toolbar.theme", tr("Themes"),
                      tr("Editor and export themes - tallowPress Dark, tallowPress Light, Sepia, and more. Themed backgrounds "
                         "carry through to PDF export."),
                      QStringLiteral("paintpalette")),
            spotlight("export", "toolbar.export", tr("Export"),
                      tr("Export to PDF, DOCX, or HTML. Page-range PDF export, custom margins, and themed backgrounds "
                         "are all supported."),
                      QStringLiteral("square.and.arrow.up")),
            spotlight("help", "toolbar.help", tr("Help & Shortcuts"),
                      tr("Keyboard shortcuts, the user guide, and a way back to this tour live in the Help menu."),
                      QStringLiteral("questionmark.circle"), {}, {}, CommandShortcuts::text(S::showKeyboardShortcuts)),
            spotlight("focus", "toolbar.focus", tr("Focus Mode"),
                      tr("Hides the toolbar, the tab bar, the bars above the editor and preview, and the status "
                         "bar. Move the mouse to bring back the controls in the top-right corner."),
                      QStringLiteral("eyeglasses"), {}, {}, CommandShortcuts::text(S::toggleFocusMode)),
            tip("tip.slashMenu", tr("Slash Command Menu"),
                tr("Type / on a new line - or press %1 - to open a fuzzy command palette: headings, code blocks, "
                   "callouts, embeds, mermaid diagrams, and more.")
                    .arg(slashKey),
                QStringLiteral("command"), A::openSlashMenu, A::closeSlashMenu, slashKey),
            tip("tip.quickActions", tr("AI Quick Actions"),
                tr("Select text and hit %1 for inline AI: summarize, rewrite, change tone, fix grammar, continue - "
                   "without opening the side panel.")
                    .arg(CommandShortcuts::text(S::aiQuickActions)),
                QStringLiteral("wand.and.stars"), A::openQuickActions, A::closeQuickActions,
                CommandShortcuts::text(S::aiQuickActions)),
            tip("tip.dragVault", tr("Drag From the Vault"),
                tr("Drag any file from the vault sidebar into the editor. Markdown becomes a [[wikilink]]; images, "
                   "PDFs, audio, and video become ![[embeds]]."),
                QStringLiteral("link"), A::openVault, A::closeVault),
            tip("tip.colorPicker", tr("Inline Color Picker"),
                tr("Hex codes show a color swatch right in the editor. Alt-click any swatch to open the color picker "
                   "- Alt-click anywhere else to insert a new hex."),
                QStringLiteral("eyedropper")),
            tip("tip.play", tr("Play Your Document"),
                tr("Hit Play in the editor toolbar to present as slides or study with flash cards. Split slides with "
                   "--- and Q/A with ???. SM-2 spaced repetition tracks what you know."),
                QStringLiteral("play.rectangle")),
            tip("tip.voice", tr("Voice Notes & Dictation"),
                tr("Mic dropdown in the editor toolbar - record a voice note, transcribe to text, or live-dictate "
                   "straight into the document."),
                QStringLiteral("mic")),
            tip("outro", tr("That's the tour"),
                tr("Replay it any time from Help → Take the Tour. The full reference lives in Help → tallowPress "
                   "Help."),
                QStringLiteral("checkmark.circle")),
        };
    }();
    // With seventeen entries progressText() runs from "1 of 17" to "17 of 17", and next() on index
    // 16 finishes the tour.
    return steps;
}
