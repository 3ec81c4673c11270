/*
 * Builds the start page as one HTML string: recent documents, a quick start card and a grid of
 * cards on features, syntax and keys, coloured to suit a theme. generateStartPageHTML() cuts the
 * list of paths, makes a key from it and the theme, and answers from a cache of one page or calls
 * buildPage(). That picks a palette from the theme's background and joins the sections, which are
 * put together from small row helpers. The helpers insert their arguments as markup, unescaped, so
 * text from outside is escaped before it reaches them, as recentSection() does with paths and
 * keyText() with keys.
 */
#include "preview/StartPage.h"

#include "document/HTMLRenderer.h"
#include "platform/CommandShortcuts.h"
#include "platform/PageAssets.h"
#include "preview/PreviewPages.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

namespace {

// CSS colours as text, pasted as they are into the style sheet and, for `muted` and `accent`, into
// inline styles as well. startPalette() fills the members by position, so a member added or moved
// here needs the same change in both of its lists.
struct StartPalette
{
    QString text;
    QString muted;
    QString surface;
    QString border;
    QString accent;
    QString chip;
    QString hover;
};

StartPalette startPalette(bool dark)
{
    // The values stand in member order: text, muted, surface, border, accent, chip, hover. All are
    // strings, so a swapped pair still compiles and shows only as wrong colours. Apart from the
    // accent they are translucent white, which lets the theme's own background show through: text
    // is white at 70%, muted at 50%.
    if (dark)
        return {QStringLiteral("rgba(255,255,255,0.7)"), QStringLiteral("rgba(255,255,255,0.5)"),
                QStringLiteral("rgba(255,255,255,0.05)"), QStringLiteral("rgba(255,255,255,0.1)"),
                QStringLiteral("#6CB4EE"), QStringLiteral("rgba(255,255,255,0.1)"),
                QStringLiteral("rgba(255,255,255,0.08)")};
    // The same order for a light background, with translucent black in place of white and an
    // opaque blue as the accent.
    return {QStringLiteral("rgba(0,0,0,0.6)"), QStringLiteral("rgba(0,0,0,0.4)"), QStringLiteral("rgba(0,0,0,0.03)"),
            QStringLiteral("rgba(0,0,0,0.08)"), QStringLiteral("#007AFF"), QStringLiteral("rgba(0,0,0,0.06)"),
            QStringLiteral("rgba(0,0,0,0.05)")};
}

// The last page built and its key, shared by every window for the whole run.
struct StartPageCache
{
    // What cacheKey() gave for the page in `html`; the two are only valid as a pair.
    QString key;
    QString html;
    // Tells a cache never filled from one that holds a page, so that no key needs a special
    // meaning.
    bool filled = false;
};

// The cache is made on the first call and lasts until the program ends. Callers get a reference,
// so what they write is what the next call finds.
StartPageCache &startPageCache()
{
    static StartPageCache cache;
    return cache;
}

// Fills the named places of start-page.css. The background comes from the theme itself, the other
// colours from the palette. The names are a contract with the CSS asset: one renamed here must be
// renamed there. The added newline keeps the closing style tag that buildPage() appends on a line
// of its own.
QString styleSheet(const DocumentTheme &theme, const StartPalette &p)
{
    return PageAssets::filled(PageAssets::text(QLatin1StringView("start-page.css")) + u'\n',
                              {{QLatin1StringView("BACKGROUND"), theme.backgroundColor},
                               {QLatin1StringView("SURFACE"), p.surface},
                               {QLatin1StringView("BORDER"), p.border},
                               {QLatin1StringView("ACCENT"), p.accent},
                               {QLatin1StringView("MUTED"), p.muted},
                               {QLatin1StringView("HOVER"), p.hover},
                               {QLatin1StringView("CHIP"), p.chip},
                               {QLatin1StringView("TEXT"), p.text}});
}

// Lists the paths in the order given, or shows a hint when there are none. It neither limits the
// list nor checks that the files exist: the limit is set by generateStartPageHTML(), and a caller
// that wants only files that can be opened has to filter the list first.
QString recentSection(const QStringList &recentPaths, const StartPalette &p)
{
    QString html = QStringLiteral("<div class=\"recent-section\">\n"
                                  "<div class=\"recent-title\"><span class=\"icon\">📂</span> Recent Documents</div>\n");
    if (recentPaths.isEmpty()) {
        // This hint is styled inline, so the muted colour comes in through arg() and not through a
        // place in the style sheet.
        html += QStringLiteral("<div style=\"text-align: center; padding: 24px 0; color: %1; font-size: 13px;\">"
                               "<div style=\"font-size: 32px; margin-bottom: 8px; opacity: 0.5;\">📝</div>"
                               "No recent documents yet.<br>Open or create a file to get started.</div>\n")
                    .arg(p.muted);
    } else {
        // The same for every row, so it is asked for once, before the loop.
        const QString home = QDir::homePath();
        for (const QString &path : recentPaths) {
            const QFileInfo info(path);
            QString folder = info.path();
            // Replacing an empty string would insert "~" around every character, so an unknown
            // home leaves the folder as it is. Only the shown folder is shortened; data-path below
            // keeps the full path, which is the one needed for opening the file.
            if (!home.isEmpty())
                folder.replace(home, QStringLiteral("~"));
            // A path may hold quotes, "&" or "<", which would end the attribute or start a tag, so
            // each part is escaped where it goes in. The pieces are joined with + and not filled
            // by arg(), so a file name containing "%1" comes out unchanged. The name is shown
            // without its last extension: "plan.v2.md" reads "plan.v2". For a name like ".notes"
            // nothing stands before the last dot, and the whole file name is shown instead.
            html += QStringLiteral("<div class=\"recent-item\" data-path=\"") + HTMLRenderer::escapeHTML(path)
                    + QStringLiteral("\" data-action=\"openRecent\"><span class=\"recent-icon\">📄</span>"
                                     "<div class=\"recent-info\"><div class=\"recent-name\">")
                    + HTMLRenderer::escapeHTML(info.completeBaseName().isEmpty() ? info.fileName()
                                                                                   : info.completeBaseName())
                    + QStringLiteral("</div><div class=\"recent-path\">") + HTMLRenderer::escapeHTML(folder)
                    + QStringLiteral("</div></div></div>\n");
        }
    }
    return html + QStringLiteral("</div>\n");
}

// `rows` is joined on after arg() has run, so a percent sign in it is never taken for a place to
// fill. The other three go into one arg() call, which fills all places in a single pass. `classes`
// gets its leading space here: "tips-card" gives class="card tips-card", and none gives
// class="card".
QString card(const QString &symbol, const QString &title, const QString &rows, const QString &classes = {})
{
    return QStringLiteral("<div class=\"card%1\">\n<div class=\"card-title\"><span class=\"icon\">%2</span> %3</div>\n")
               .arg(classes.isEmpty() ? QString() : QStringLiteral(" ") + classes, symbol, title)
           + rows + QStringLiteral("</div>\n");
}

// Both arguments are markup: titles carry entities such as &amp;amp; and descriptions carry the
// spans made by code(). Plain text with "&" or "<" must be escaped by the caller. Places such as
// %1 have to be filled before the call, as nothing is filled here.
QString feature(const QString &title, const QString &description)
{
    return QStringLiteral("<div class=\"feature-row\"><div class=\"feature-title\">") + title
           + QStringLiteral("</div><div class=\"feature-desc\">") + description + QStringLiteral("</div></div>\n");
}

// One line of the syntax card: the Markdown as typed, an arrow and what it turns into. `output` is
// markup, so "**bold**" can stand beside a real bold element.
QString syntaxRow(const QString &input, const QString &output, const QString &outputStyle = {})
{
    // `outputStyle` is a list of CSS declarations that goes between double quotes, so it must not
    // contain any itself. Without one, the style attribute is left out altogether.
    const QString style = outputStyle.isEmpty() ? QString() : QStringLiteral(" style=\"") + outputStyle + u'"';
    return QStringLiteral("<div class=\"syntax-row\"><span class=\"syntax-input\">") + input
           + QStringLiteral("</span><span class=\"syntax-arrow\">→</span><span class=\"syntax-output\"") + style
           + u'>' + output + QStringLiteral("</span></div>\n");
}

// `keys` goes in as it is; the callers pass the result of keyText(), which is already escaped.
QString shortcutRow(const QString &keys, const QString &label)
{
    return QStringLiteral("<div class=\"tip-row\"><span class=\"kbd\">") + keys + QStringLiteral("</span><span>")
           + label + QStringLiteral("</span></div>\n");
}

// Separates groups of rows within the shortcuts card; it is joined between rows and belongs to
// neither.
const QString Divider = QStringLiteral("<div class=\"divider\"></div>\n");

// Adds the look of code and escapes nothing. Samples that contain ">" are therefore written with
// &gt; by the caller, and keyCode() can pass text that is already escaped.
QString code(const QString &text)
{
    return QStringLiteral("<span class=\"code\">") + text + QStringLiteral("</span>");
}

// Every key the page names comes from the shortcut table, so the page never
// promises a key the menus do not bind.
QString keyText(ShortcutCommand command)
{
    // A key can be a character that HTML reserves, such as "<" or "&". It is escaped once, here,
    // and everything below pastes the result as markup, so escaping it again would show the
    // entity's own letters.
    return HTMLRenderer::escapeHTML(CommandShortcuts::text(command));
}

// For a key that should stand out in a title or a sentence. keyText() alone serves where the key
// is part of plain wording, or where a "kbd" span around it already gives it a look.
QString keyCode(ShortcutCommand command)
{
    return code(keyText(command));
}

// Needs no palette, since its looks come from classes in the style sheet; "tips-card" sets it
// apart from the cards of the grid. buildPage() places it in the top section, after the recent
// documents.
QString quickStartCard()
{
    // Each row fills its own places before the rows are joined. An arg() on the joined text would
    // instead fill every row's %1 with the same value.
    return card(QStringLiteral("🚀"), QStringLiteral("Quick Start"),
                feature(QStringLiteral("✨ AI-Powered Writing"),
                        QStringLiteral("Select text and press %1 for AI quick actions, or open the AI panel with %2 "
                                       "to chat with your model.")
                            .arg(keyCode(ShortcutCommand::aiQuickActions), keyCode(ShortcutCommand::toggleAIPanel)))
                    + feature(QStringLiteral("📊 Mermaid Diagrams"),
                              QStringLiteral("Create flowcharts, sequence diagrams, and more with %1 code blocks. "
                                             "Live preview and export support.")
                                  .arg(code(QStringLiteral("```mermaid"))))
                    + feature(QStringLiteral("📄 Export Anywhere"),
                              QStringLiteral("PDF, Word, and HTML export with custom themes. Quick export with %1 "
                                             "or full options with %2.")
                                  .arg(keyCode(ShortcutCommand::quickExportPDF), keyCode(ShortcutCommand::exportDocument)))
                    + feature(QStringLiteral("🔗 File Vault"),
                              QStringLiteral("Open any vault folder. Browse files, click [[wikilinks]], hover for "
                                             "previews, embed images with ![[image]]."))
                    + feature(QStringLiteral("🎙️ Voice Notes"),
                              QStringLiteral("Record voice notes with the mic button, or use live dictation to type "
                                             "by speaking. On-device transcription (English, US) included.")),
                QStringLiteral("tips-card"));
}

// Makes each card as a separate local, so the order on the page is set by the return statement
// alone. The palette is needed only for the accent colour of the sample link in the syntax card;
// the rest is coloured by the style sheet.
QString gridCards(const StartPalette &p)
{
    // The quick actions key appears twice: as a styled key in the row's title and as plain text in
    // its sentence. Both ask for the same command, so they cannot come to differ.
    const QString aiWorkspace = card(
        QStringLiteral("✨"), QStringLiteral("AI Workspace"),
        feature(QStringLiteral("Quick Actions ") + keyCode(ShortcutCommand::aiQuickActions),
                QStringLiteral("Select text and press %1 (or right-click) for instant AI actions: summarize, "
                               "rewrite, explain, change tone, continue writing, fix grammar.")
                    .arg(keyText(ShortcutCommand::aiQuickActions)))
            + feature(QStringLiteral("AI Chat Panel ") + keyCode(ShortcutCommand::toggleAIPanel),
                      QStringLiteral("Open the AI sidebar to chat with your model. Attach document context, stream "
                                     "responses directly into the editor, or ask questions about your content."))
            + feature(QStringLiteral("Local &amp; Cloud Models"),
                      QStringLiteral("Connect to Ollama, LM Studio, vLLM, Claude, OpenRouter, or any "
                                     "OpenAI-compatible endpoint. Configure in Settings → AI (%1).")
                          .arg(keyText(ShortcutCommand::settings)))
            + feature(QStringLiteral("Smart Insertion"),
                      QStringLiteral("AI text is highlighted with a subtle indicator. Undo or keep with one click, or "
                                     "just start typing to accept."))
            + feature(QStringLiteral("File Attachments"),
                      QStringLiteral("Click the 📎 button to attach text files or PDFs as context for your AI "
                                     "conversation.")));

    // Shared by the first row and the closing hint of the next card, so both show the same block
    // opener.
    const QString mermaid = code(QStringLiteral("```mermaid"));
    // The closing hint is written out by hand, because feature() would add a title element and
    // this row has none. Its arg() applies to that literal alone, as a member call binds tighter
    // than +; the rows before it are already filled. The number of diagram types is fixed text
    // that nothing here computes, so it has to be changed by hand.
    const QString diagrams = card(
        QStringLiteral("📊"), QStringLiteral("Mermaid Diagrams"),
        feature(QStringLiteral("Live Diagram Rendering"),
                QStringLiteral("Use %1 code blocks to create diagrams that render live in preview and export to PDF, "
                               "HTML, and Word.")
                    .arg(mermaid))
            + feature(QStringLiteral("16 Diagram Types"),
                      QStringLiteral("Flowcharts, sequence diagrams, class diagrams, state diagrams, ER diagrams, "
                                     "Gantt charts, pie charts, mind maps, timelines, git graphs, and more."))
            + feature(QStringLiteral("Config Support"),
                      QStringLiteral("Use YAML frontmatter inside mermaid blocks to customize themes, colors, and "
                                     "layout options."))
            + QStringLiteral("<div class=\"feature-row\" style=\"margin-top: 4px;\"><div class=\"feature-desc\">"
                             "Quick insert from Insert &gt; Diagrams menu, or type %1 directly.</div></div>\n")
                  .arg(mermaid));

    // Samples go through code() and then into the sentence with a single arg() call. The callout
    // sample is written with &gt; because neither step escapes it, while square brackets and bars
    // need no escaping in HTML. The number of callout types is fixed text too.
    const QString vault = card(
        QStringLiteral("🔗"), QStringLiteral("Vault &amp; Wikilinks"),
        feature(QStringLiteral("Open Vault"),
                QStringLiteral("Browse any folder of Markdown files. Click the folder icon in the toolbar or use the "
                               "Files tab in the sidebar."))
            + feature(QStringLiteral("[[Wikilinks]]"),
                      QStringLiteral("Click to open linked files, hover for a preview. Supports %1 and %2 syntax.")
                          .arg(code(QStringLiteral("[[page|display]]")), code(QStringLiteral("[[folder/page]]"))))
            + feature(QStringLiteral("Callouts &amp; Tags"),
                      QStringLiteral("%1 callout blocks with 12 types. %2 render as styled pills.")
                          .arg(code(QStringLiteral("&gt; [!note]")), code(QStringLiteral("#tags"))))
            + feature(QStringLiteral("Media Embeds"),
                      QStringLiteral("%1 embeds images, audio, video, and text files inline. YouTube links show as "
                                     "video cards.")
                          .arg(code(QStringLiteral("![[file]]"))))
            + feature(QStringLiteral("Knowledge Graph"),
                      QStringLiteral("Interactive graph of vault files and wikilink connections. Open it from the "
                                     "Graph section of the vault sidebar."))
            + feature(QStringLiteral("Backlinks &amp; Quick Switcher"),
                      QStringLiteral("See which files link to the current page. Quickly jump between vault files.")));

    // The order of the arguments decides which key goes with which wording: %1 is the quick
    // export, %2 the one with all options. The settings key further down is plain text, since it
    // stands in brackets after a menu path. The number of built-in themes is fixed text.
    const QString previewExport = card(
        QStringLiteral("📄"), QStringLiteral("Preview &amp; Export"),
        feature(QStringLiteral("Export Formats"),
                QStringLiteral("Export to PDF, Word (.docx), or HTML. Use %1 for quick PDF or %2 for all options.")
                    .arg(keyCode(ShortcutCommand::quickExportPDF), keyCode(ShortcutCommand::exportDocument)))
            + feature(QStringLiteral("Custom Themes"),
                      QStringLiteral("5 built-in themes + create your own with custom colors, fonts, and sizes. Use "
                                     "the toolbar theme picker or Settings &gt; Themes (%1).")
                          .arg(keyText(ShortcutCommand::settings)))
            + feature(QStringLiteral("PDF Preview &amp; Document Map"),
                      QStringLiteral("Live PDF preview with real-time updates. Grid view to see all pages at once."))
            + feature(QStringLiteral("CSS Styling"),
                      QStringLiteral("Inline HTML/CSS for colored text, highlights, underlines, and custom layouts "
                                     "in PDF exports.")));

    // The keys for commands are looked up, while mouse gestures such as Alt+click are written out,
    // since they are not asked of the shortcut table here. Rows with two samples pass both to one
    // arg() call. With two calls in a row, a sample that itself contained "%2" would have it
    // replaced by the second.
    const QString power = card(
        QStringLiteral("💡"), QStringLiteral("Power Features"),
        feature(QStringLiteral("🖼️ Drag &amp; Drop Images"),
                QStringLiteral("Drag images into the editor or paste from clipboard. Pasted images are saved in "
                               "an images folder next to your document."))
            + feature(QStringLiteral("📑 Auto Table of Contents"),
                      QStringLiteral("Generate a clickable TOC from headings with %1.")
                          .arg(keyCode(ShortcutCommand::tableOfContents)))
            + feature(QStringLiteral("🎯 Focus Mode"),
                      QStringLiteral("Press %1 to hide the toolbar, tabs and status bar for distraction-free writing.")
                          .arg(keyCode(ShortcutCommand::toggleFocusMode)))
            + feature(QStringLiteral("🔄 Session Restore"),
                      QStringLiteral("Saved documents still open when you quit open again on relaunch, each with "
                                     "its own view."))
            + feature(QStringLiteral("📝 Special Syntax"),
                      QStringLiteral("%1 for page breaks, %2 for task lists, GFM tables, fenced code blocks with "
                                     "syntax highlighting.")
                          .arg(code(QStringLiteral("[pagebreak]")), code(QStringLiteral("- [ ]"))))
            + feature(QStringLiteral("🧮 LaTeX Math"),
                      QStringLiteral("Inline %1 and block %2 math expressions rendered with KaTeX.")
                          .arg(code(QStringLiteral("$E=mc^2$")), code(QStringLiteral("$$...$$"))))
            + feature(QStringLiteral("🎨 Color Picker"),
                      QStringLiteral("Alt+click (or Ctrl+Alt+click) any %1 color to edit it with the color picker. "
                                     "Alt+click elsewhere to insert a new color.")
                          .arg(code(QStringLiteral("#hex"))))
            + feature(QStringLiteral("📋 Custom Templates"),
                      QStringLiteral("Save any document as a reusable template. Your templates appear in the "
                                     "template picker and File &gt; New from Template."))
            + feature(QStringLiteral("⌨️ Command Palette"),
                      QStringLiteral("Press %1 to search and execute any command — formatting, diagrams, "
                                     "templates, view modes, settings, and more.")
                          .arg(keyCode(ShortcutCommand::slashCommandPalette))));

    // The results are written by hand and do not pass through the Markdown renderer, so a change
    // to the renderer does not show here. The heading and the link are ordinary spans with inline
    // styles: the heading stays small enough for a row, and the link only looks like one and leads
    // nowhere when clicked.
    const QString syntax = card(
        QStringLiteral("📝"), QStringLiteral("Markdown Syntax"),
        syntaxRow(QStringLiteral("# Heading 1"), QStringLiteral("Heading 1"),
                  QStringLiteral("font-size: 16px; font-weight: 700;"))
            + syntaxRow(QStringLiteral("**bold**"), QStringLiteral("<b>bold</b>"))
            + syntaxRow(QStringLiteral("*italic*"), QStringLiteral("<i>italic</i>"))
            + syntaxRow(QStringLiteral("~~strike~~"), QStringLiteral("<s>strike</s>"))
            + syntaxRow(QStringLiteral("`code`"), code(QStringLiteral("code")))
            + syntaxRow(QStringLiteral("[link](url)"), QStringLiteral("link"),
                        QStringLiteral("color: %1; text-decoration: underline;").arg(p.accent))
            + syntaxRow(QStringLiteral("- list item"), QStringLiteral("• list item")));

    // Every key comes from keyText(), so the card follows the shortcut table. The dividers make
    // four groups: AI, formatting, then export, find and focus, and last the key that shows the
    // whole list.
    const QString shortcuts = card(
        QStringLiteral("⌨️"), QStringLiteral("Keyboard Shortcuts"),
        shortcutRow(keyText(ShortcutCommand::aiQuickActions), QStringLiteral("AI Quick Actions"))
            + shortcutRow(keyText(ShortcutCommand::toggleAIPanel), QStringLiteral("Toggle AI panel")) + Divider
            + shortcutRow(keyText(ShortcutCommand::bold), QStringLiteral("Bold selection"))
            + shortcutRow(keyText(ShortcutCommand::italic), QStringLiteral("Italic selection"))
            + shortcutRow(keyText(ShortcutCommand::link), QStringLiteral("Insert link")) + Divider
            + shortcutRow(keyText(ShortcutCommand::quickExportPDF), QStringLiteral("Quick export PDF"))
            + shortcutRow(keyText(ShortcutCommand::find), QStringLiteral("Enhanced Find"))
            + shortcutRow(keyText(ShortcutCommand::toggleFocusMode), QStringLiteral("Focus Mode")) + Divider
            + shortcutRow(keyText(ShortcutCommand::showKeyboardShortcuts), QStringLiteral("All shortcuts")));

    return aiWorkspace + diagrams + vault + previewExport + power + syntax + shortcuts;
}

// Joins the page in document order. Some containers open in one literal and close in a later one:
// "top-section" opens just before recentSection() and closes after quickStartCard(), in the
// literal that also opens "grid". Moving a section therefore means checking that the div tags
// around it still pair up.
QString buildPage(const DocumentTheme &theme, const QStringList &recentPaths)
{
    // Light or dark is judged by the theme's background colour and by nothing else about the
    // theme, so the translucent text colours contrast with what actually lies behind them.
    const StartPalette palette = startPalette(PreviewPages::isDarkColor(theme.backgroundColor));
    // The charset is declared ahead of the first character outside ASCII, as the page is full of
    // emoji and arrows. The script stands in the head and so runs before the body is parsed: it
    // cannot look up a button or a recent item at the moment it loads.
    return QStringLiteral("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"UTF-8\">\n<style>\n")
           + styleSheet(theme, palette) + QStringLiteral("</style>\n")
           // The page's buttons and recent items say what they do in data
           // attributes; its script hears their clicks (pages run no inline
           // handlers).
           + QStringLiteral("<script>\n") + PageAssets::text(QLatin1StringView("start-page.js"))
           + QStringLiteral("\n</script>\n")
           + QStringLiteral("</head>\n<body>\n<div class=\"header\">\n<h1>Ready When You Are</h1>\n"
                            "<p>Type in the editor on the left, or open an existing file.</p>\n"
                            "<div class=\"actions\">"
                            "<button class=\"action-btn secondary\" data-action=\"openFile\">📂 Open File...</button>"
                            "<button class=\"action-btn secondary\" data-action=\"openUserGuide\">📖 User Guide</button>"
                            "</div>\n</div>\n<div class=\"top-section\">\n")
           + recentSection(recentPaths, palette) + quickStartCard() + QStringLiteral("</div>\n<div class=\"grid\">\n")
           + gridCards(palette)
           + QStringLiteral("</div>\n<div class=\"footer\">Press <span class=\"kbd\">")
           + keyText(ShortcutCommand::showKeyboardShortcuts)
           + QStringLiteral("</span> anytime to see all keyboard shortcuts<div style=\"margin-top: 8px; font-size: "
                            "11px; opacity: 0.7;\">💡 Tip: New documents open as tabs in the current window.</div>"
                            "</div>\n</body>\n</html>\n");
}

} // namespace

namespace StartPage {

// The theme's id and a hash of the listed paths, joined by an underscore: id "x" and hash 123 give
// "x_123". The paths are joined in order before hashing, so a document that moves to the front
// normally changes the key although the set is the same. Entries past RecentCount have no effect,
// since the page does not show them. An empty list is hashed as an empty string and gets a key
// like any other.
QString cacheKey(const DocumentTheme &theme, const QStringList &recentPaths)
{
    return theme.id + u'_' + QString::number(qHash(recentPaths.mid(0, RecentCount).join(u'|')));
}

// Returns the stored page when the key is that of the last call that built one. There is a single
// entry, so calls that alternate between two themes build the page each time, while repeated calls
// with the same input only compute and compare a key.
QString generateStartPageHTML(const DocumentTheme &theme, const QStringList &recentPaths)
{
    // Cut before both the key and the page are made, so the two cover the same paths. A list
    // shorter than RecentCount is taken whole, and the same cut inside cacheKey() then changes
    // nothing.
    const QStringList listed = recentPaths.mid(0, RecentCount);
    const QString key = cacheKey(theme, listed);
    StartPageCache &cache = startPageCache();
    if (cache.filled && cache.key == key)
        return cache.html;
    // Page and key must be replaced together, or a later call would get one theme's page under
    // another's key. Strings handed out earlier keep their text, because a QString returned by
    // value is unaffected by later assignments to the cache.
    cache.html = buildPage(theme, listed);
    cache.key = key;
    cache.filled = true;
    return cache.html;
}

} // namespace StartPage
