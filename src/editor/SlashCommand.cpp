/*
 * Holds the fixed catalogue of slash commands and the table of their categories. Small builder
 * functions turn literals into command rows that differ in the action they carry: insert a
 * Markdown item, insert a template, name a window action or flip a stored setting. The append
 * functions add their rows group by group to one list, which allCommands builds on the first call
 * and shares afterwards. Carrying out an action is not done here; a row just describes it. The
 * category table serves both ways, from category to title and from title back to category.
 */
#include "editor/SlashCommand.h"

#include "editor/EditorSettings.h"
#include "platform/CommandShortcuts.h"

namespace {

using C = SlashCommandCategory;
using I = MarkdownInsertItem;
using S = ShortcutCommand;
namespace A = SlashCommandActions;

struct CategoryRow {
    SlashCommandCategory category;
    // Also the raw value of the category: toRaw returns it and fromRaw compares against it, so
    // rewording a title changes what older raw strings resolve to.
    const char *title;
};

// toRaw uses the numeric value of a category as an index into this table, so the rows must follow
// the order of the enum, start at 0 and leave no gap. A row out of place would give a category its
// neighbour's title without any error from the compiler. allCases returns the categories in this
// order too.
constexpr CategoryRow categoryRows[] = {
    {C::headings, "Headings"},       {C::formatting, "Formatting"}, {C::lists, "Lists"},
    {C::blocks, "Blocks"},           {C::linksMedia, "Links & Media"}, {C::tables, "Tables"},
    {C::diagrams, "Diagrams"},       {C::cssStyles, "CSS Styles"},  {C::indentation, "Indentation"},
    {C::templates, "Templates"},     {C::viewMode, "View"},         {C::ai, "AI"},
    {C::export_, "Export"},          {C::settings, "Settings"},     {C::help, "Help"},
};

// Copies the literals into strings of their own, so the result does not depend on how long the
// initializer list lives. They are read as UTF-8, and their order is kept.
QStringList words(std::initializer_list<const char *> list)
{
    QStringList result;
    for (const char *word : list)
        result.append(QString::fromUtf8(word));
    return result;
}

// Hints read the shortcut table, so the palette never names a key that does
// something else.
std::optional<QString> hint(std::optional<ShortcutCommand> command)
{
    // The explicit optional type is needed because the other branch is nullopt, which has no type
    // in common with a plain QString. A row without a command thus has no hint at all, which is
    // different from an empty one.
    return command ? std::optional<QString>(CommandShortcuts::text(*command)) : std::nullopt;
}

// The common end of the three builders below. It takes a shortcut command, but the row stores the
// text of the shortcut, looked up here once while the row is built.
SlashCommand row(const char *id, const char *name, const char *description, const char *icon, C category,
                 std::optional<ShortcutCommand> shortcut, std::initializer_list<const char *> keywords, SlashCommandAction action)
{
    // The values are matched to the members of SlashCommand by position, so this order must follow
    // the order of declaration there. The id, name, description and icon are all strings, and
    // swapping two of them would still compile.
    return {QString::fromUtf8(id),   QString::fromUtf8(name), QString::fromUtf8(description),
            QString::fromUtf8(icon), category,                hint(shortcut),
            words(keywords),         std::move(action)};
}

// For rows that put Markdown into the text. The item is stored as an enum value, so a wrong name
// is caught by the compiler, and the snippet is not made until the command is used.
SlashCommand insertRow(const char *id, const char *name, const char *description, const char *icon, C category,
                       std::optional<ShortcutCommand> shortcut, std::initializer_list<const char *> keywords, I item)
{
    return row(id, name, description, icon, category, shortcut, keywords, A::InsertMarkdown{item});
}

// For rows that ask the window to do something. The action is stored as plain text, so a misspelt
// name compiles, and a renamed action must be changed here by hand as well.
SlashCommand windowRow(const char *id, const char *name, const char *description, const char *icon, C category,
                       std::optional<ShortcutCommand> shortcut, std::initializer_list<const char *> keywords, const char *actionName)
{
    return row(id, name, description, icon, category, shortcut, keywords,
               A::WindowAction{QString::fromLatin1(actionName)});
}

// For rows that flip a stored setting. The category is fixed to settings and there is no shortcut,
// so neither is a parameter. The key is passed on as it is and should come from EditorSettingKeys,
// as it does in the rows below, so that it cannot drift from the name used elsewhere.
SlashCommand toggleRow(const char *id, const char *name, const char *description, const char *icon,
                       std::initializer_list<const char *> keywords, const QString &key)
{
    return row(id, name, description, icon, C::settings, std::nullopt, keywords, A::AppStorageToggle{key});
}

// Headings, formatting, lists, blocks (with the table) and links and media.
void appendMarkdownRows(QList<SlashCommand> &commands)
{
    // The rows appear in the list in the order they are written, here and in the groups that
    // follow. Levels 1 to 3 name a shortcut command and levels 4 to 6 pass nullopt, so these show
    // no hint. The keywords include the number signs themselves, so a level can be described by
    // its Markdown as well as by its name.
    commands << insertRow("h1", "Heading 1", "Largest heading", "textformat.size", C::headings, S::heading1,
                          {"h1", "#", "title"}, I::heading1)
             << insertRow("h2", "Heading 2", "Section heading", "textformat.size", C::headings, S::heading2,
                          {"h2", "##", "section"}, I::heading2)
             << insertRow("h3", "Heading 3", "Subsection heading", "textformat.size", C::headings, S::heading3,
                          {"h3", "###", "subsection"}, I::heading3)
             << insertRow("h4", "Heading 4", "Minor heading", "textformat.size", C::headings, std::nullopt,
                          {"h4", "####"}, I::heading4)
             << insertRow("h5", "Heading 5", "Small heading", "textformat.size", C::headings, std::nullopt,
                          {"h5", "#####"}, I::heading5)
             << insertRow("h6", "Heading 6", "Smallest heading", "textformat.size", C::headings, std::nullopt,
                          {"h6", "######"}, I::heading6);

    // The id need not equal the name of the enum value: the id "subscript" goes with the item
    // subscriptText. Bold, italic and inline code are the ones with a shortcut. "Highlight"
    // appears again as a name among the CSS styles, so code that must tell the two apart has to
    // use the id; this one puts equal signs around the text, the other a styled span.
    commands << insertRow("bold", "Bold", "Strong emphasis", "bold", C::formatting, S::bold, {"strong", "**"},
                          I::bold)
             << insertRow("italic", "Italic", "Slanted emphasis", "italic", C::formatting, S::italic,
                          {"emphasis", "em", "slant"}, I::italic)
             << insertRow("boldItalic", "Bold Italic", "Strong and slanted", "bold.italic.underline", C::formatting,
                          std::nullopt, {"strong", "emphasis", "bolditalic"}, I::boldItalic)
             << insertRow("strikethrough", "Strikethrough", "Crossed-out text", "strikethrough", C::formatting,
                          std::nullopt, {"~~", "strike", "delete"}, I::strikethrough)
             << insertRow("inlineCode", "Inline Code", "Code within a line", "chevron.left.forwardslash.chevron.right",
                          C::formatting, S::inlineCode, {"`", "code", "mono"}, I::inlineCode)
             << insertRow("highlight", "Highlight", "Highlighted text", "highlighter", C::formatting, std::nullopt,
                          {"==", "mark", "yellow"}, I::highlight)
             << insertRow("superscript", "Superscript", "Raised text", "textformat.superscript", C::formatting,
                          std::nullopt, {"sup", "exponent", "raised"}, I::superscript)
             << insertRow("subscript", "Subscript", "Lowered text", "textformat.subscript", C::formatting, std::nullopt,
                          {"sub", "lowered", "chemistry"}, I::subscriptText);

    // With lines selected, these items put their mark before the lines one by one; without a
    // selection they insert the bare mark. None of the three has a shortcut.
    commands << insertRow("bulletList", "Bullet List", "Unordered list", "list.bullet", C::lists, std::nullopt,
                          {"ul", "unordered", "dash"}, I::bulletList)
             << insertRow("numberedList", "Numbered List", "Ordered list", "list.number", C::lists, std::nullopt,
                          {"ol", "ordered", "number"}, I::numberedList)
             << insertRow("taskList", "Task List", "Checklist with checkboxes", "checklist", C::lists, std::nullopt,
                          {"todo", "checkbox", "[ ]", "check"}, I::taskList);

    // The category here is for grouping in the palette and does not decide how an item is
    // inserted. The footnote is listed under blocks, yet isBlockItem leaves it out, so it goes in
    // without added blank lines. The table has a category of its own and still gets them. The
    // table of contents is the one row of this group with a shortcut.
    commands << insertRow("codeBlock", "Code Block", "Fenced code block", "curlybraces", C::blocks, std::nullopt,
                          {"```", "fence", "pre", "syntax"}, I::codeBlock)
             << insertRow("blockquote", "Blockquote", "Quoted text", "text.quote", C::blocks, std::nullopt,
                          {">", "quote", "citation"}, I::blockquote)
             << insertRow("horizontalRule", "Horizontal Rule", "Divider line", "minus", C::blocks, std::nullopt,
                          {"---", "hr", "divider", "separator"}, I::horizontalRule)
             << insertRow("pageBreak", "Page Break", "Start a new page when printing", "arrow.down.doc", C::blocks,
                          std::nullopt, {"pagebreak", "print", "break"}, I::pageBreak)
             << insertRow("table", "Table", "Markdown table", "tablecells", C::tables, std::nullopt,
                          {"grid", "columns", "rows"}, I::table)
             << insertRow("footnote", "Footnote", "Reference with a note at the bottom", "note.text", C::blocks,
                          std::nullopt, {"[^", "reference", "note", "cite"}, I::footnote)
             << insertRow("toc", "Table of Contents", "Auto-generated from headings", "list.bullet.indent", C::blocks,
                          S::tableOfContents, {"toc", "contents", "outline", "nav"}, I::tableOfContents);

    // Both HTML rows use the same snippet builder; the sized one adds a width of 300 and a height
    // of 200. A selected text becomes the visible text of a link, the alt text of a Markdown
    // image, but the source of an HTML image.
    commands << insertRow("link", "Link", "Hyperlink to a page", "link", C::linksMedia, S::link,
                          {"url", "href", "hyperlink"}, I::link)
             << insertRow("image", "Image", "Embed a picture", "photo", C::linksMedia, std::nullopt,
                          {"![", "picture", "img"}, I::image)
             << insertRow("htmlImage", "HTML Image", "Image as an HTML tag", "photo.fill", C::linksMedia, std::nullopt,
                          {"<img", "html", "tag"}, I::htmlImage)
             << insertRow("htmlImageSized", "HTML Image (Sized)", "Image with width/height", "photo.badge.arrow.down",
                          C::linksMedia, std::nullopt, {"<img", "resize", "width", "height"}, I::htmlImageSized);
}

struct DiagramSource {
    I item;
    const char *name;
    const char *description;
    // Refers to an array that the compiler keeps as long as the DiagramSource it initializes. Such
    // a list must not be stored beyond that, which is why words copies it into the command.
    std::initializer_list<const char *> keywords;
};

// The diagram rows share their icon, category, lack of a shortcut and kind of action, so the table
// holds just what differs and the loop fills in the rest. A new diagram needs one line here,
// besides its snippet and its enum value.
void appendDiagramRows(QList<SlashCommand> &commands)
{
    const DiagramSource sources[] = {
        {I::mermaidFlowchart, "Flowchart", "Process flow diagram", {"flow", "graph", "decision"}},
        {I::mermaidSequence, "Sequence Diagram", "Interaction over time", {"sequence", "message", "actor"}},
        {I::mermaidClass, "Class Diagram", "UML class structure", {"class", "uml", "oop"}},
        {I::mermaidState, "State Diagram", "State machine", {"state", "transition", "fsm"}},
        {I::mermaidGantt, "Gantt Chart", "Project timeline", {"gantt", "schedule", "timeline", "project"}},
        {I::mermaidPie, "Pie Chart", "Proportional data", {"pie", "donut", "percentage"}},
        {I::mermaidER, "ER Diagram", "Entity relationships", {"entity", "database", "schema", "erd"}},
        {I::mermaidMindmap, "Mind Map", "Idea hierarchy", {"mindmap", "brainstorm", "tree"}},
        {I::mermaidTimeline, "Timeline", "Chronological events", {"timeline", "history", "events"}},
        {I::mermaidGitGraph, "Git Graph", "Branch visualization", {"git", "branch", "merge", "commit"}},
        {I::mermaidXYChart, "XY Chart", "Line/bar chart", {"chart", "graph", "plot", "bar", "line"}},
        {I::mermaidC4, "C4 Diagram", "Architecture model", {"c4", "architecture", "container"}},
        {I::mermaidSankey, "Sankey Diagram", "Flow quantities", {"sankey", "flow", "alluvial"}},
        {I::mermaidQuadrant, "Quadrant Chart", "2x2 matrix", {"quadrant", "matrix", "2x2"}},
        {I::mermaidKanban, "Kanban Board", "Task board", {"kanban", "board", "cards"}},
        {I::mermaidTreeMap, "Tree Map", "Nested rectangles", {"treemap", "hierarchy", "nested"}},
    };
    for (const DiagramSource &source : sources) {
        // The two words common to the group are added after the diagram's own: the pie chart ends
        // up with pie, donut, percentage, mermaid and diagram.
        QStringList keywords = words(source.keywords);
        keywords << QStringLiteral("mermaid") << QStringLiteral("diagram");
        // The row is put together directly, not through insertRow, because its id and keywords are
        // strings made at run time and that function takes literals. The id is the prefix plus the
        // raw value of the item; with the case name as raw value the pie chart becomes
        // "diagram.mermaidPie". Renaming an enum value therefore changes the id of its command.
        commands.append({QStringLiteral("diagram.") + MarkdownInsertItems::toRaw(source.item),
                         QString::fromUtf8(source.name), QString::fromUtf8(source.description),
                         QStringLiteral("chart.bar.doc.horizontal"), C::diagrams, std::nullopt, keywords,
                         A::InsertMarkdown{source.item}});
    }
}

void appendStyleAndIndentRows(QList<SlashCommand> &commands)
{
    // The ids are shorter than the item names, such as "cssRed" for cssRedText, so one cannot be
    // derived from the other. Center, right and box insert a div and the others a span, which
    // matters when the selection sits in the middle of a line. Custom Color is the one that leaves
    // the caret inside the style and not at the text.
    commands << insertRow("cssRed", "Red Text", "Color the text red", "paintbrush", C::cssStyles, std::nullopt,
                          {"red", "color", "span"}, I::cssRedText)
             << insertRow("cssBlue", "Blue Text", "Color the text blue", "paintbrush", C::cssStyles, std::nullopt,
                          {"blue", "color", "span"}, I::cssBlueText)
             << insertRow("cssGreen", "Green Text", "Color the text green", "paintbrush", C::cssStyles, std::nullopt,
                          {"green", "color", "span"}, I::cssGreenText)
             << insertRow("cssCustom", "Custom Color", "Any hex color", "paintbrush.pointed", C::cssStyles, std::nullopt,
                          {"color", "hex", "custom"}, I::cssCustomColor)
             << insertRow("cssHighlight", "Highlight", "Yellow background", "highlighter", C::cssStyles, std::nullopt,
                          {"highlight", "background", "yellow", "mark"}, I::cssHighlightBg)
             << insertRow("cssLarge", "Larger Text", "Increase the text size", "textformat.size.larger",
                          C::cssStyles, std::nullopt, {"big", "larger", "size"}, I::cssLargerText)
             << insertRow("cssSmall", "Smaller Text", "Decrease the text size", "textformat.size.smaller",
                          C::cssStyles, std::nullopt, {"small", "smaller", "size"}, I::cssSmallerText)
             << insertRow("cssCenter", "Center Align", "Center the text", "text.aligncenter", C::cssStyles, std::nullopt,
                          {"center", "align", "middle"}, I::cssCenterAlign)
             << insertRow("cssRight", "Right Align", "Align the text right", "text.alignright", C::cssStyles,
                          std::nullopt, {"right", "align"}, I::cssRightAlign)
             << insertRow("cssUnderline", "Underline", "Underlined text", "underline", C::cssStyles, std::nullopt,
                          {"underline", "decoration"}, I::cssUnderline)
             << insertRow("cssBox", "Box / Border", "Bordered content box", "rectangle", C::cssStyles, std::nullopt,
                          {"box", "border", "frame", "panel"}, I::cssBox);

    // The widths in the descriptions repeat what the snippets hold: one en space, one em space,
    // and three em spaces in a row. Change both together. The half sign is not ASCII, so the file
    // must be saved as UTF-8 for fromUtf8 to read it properly. The first-line indent works
    // differently, with an empty inline box 2em wide.
    commands << insertRow("indentSmall", "Small Indent", "En space (½ em)", "increase.indent", C::indentation,
                          std::nullopt, {"indent", "space", "tab"}, I::indentSmall)
             << insertRow("indentMedium", "Medium Indent", "Em space (1 em)", "increase.indent", C::indentation,
                          std::nullopt, {"indent", "space", "em"}, I::indentMedium)
             << insertRow("indentLarge", "Large Indent", "Three em spaces (3 em)", "increase.indent", C::indentation,
                          std::nullopt, {"indent", "space", "wide"}, I::indentLarge)
             << insertRow("indentFirst", "First Line Indent", "Indent the first line of a paragraph",
                          "text.line.first.and.arrowtriangle.forward", C::indentation, std::nullopt,
                          {"indent", "first", "paragraph"}, I::indentFirstLine);
}

void appendTemplateRows(QList<SlashCommand> &commands)
{
    // A template is offered when it is in this list; adding one to the enum alone does not make it
    // a command. The order here is the order of the rows.
    const QList<DocumentTemplate> offered = {DocumentTemplate::readme, DocumentTemplate::meetingNotes,
                                             DocumentTemplate::blogPost, DocumentTemplate::projectPlan,
                                             DocumentTemplate::changelog};
    for (DocumentTemplate documentTemplate : offered) {
        const QString name = DocumentTemplates::displayName(documentTemplate);
        // The name keeps its capitals, while the description uses it in lower case within a
        // sentence: a display name of "Meeting Notes" would give "Insert meeting notes template".
        // The id is built from the raw value, which stays the same when the display name is
        // reworded. The action carries the template itself, and its body is fetched when it is
        // inserted.
        commands.append({QStringLiteral("template.") + DocumentTemplates::toRaw(documentTemplate), name,
                         QStringLiteral("Insert ") + name.toLower() + QStringLiteral(" template"),
                         DocumentTemplates::symbolName(documentTemplate), C::templates, std::nullopt, {QStringLiteral("template")},
                         A::InsertTemplate{documentTemplate}});
    }
}

// View, AI, export and voice, editing and setting toggles, help.
void appendWindowRows(QList<SlashCommand> &commands)
{
    // The first three action names consist of "setViewMode", a dot and the mode, while the others
    // are a single word, so whatever takes these names apart must accept both forms. Slides and
    // flash cards are the two without a shortcut. The id prefix "view" follows the category here,
    // but that is not so in the groups below.
    commands << windowRow("view.editor", "Editor Only", "Show only the editor", "pencil", C::viewMode, S::editorOnly,
                          {"editor", "write", "source"}, "setViewMode.editorOnly")
             << windowRow("view.split", "Split View", "Editor and preview side by side", "rectangle.split.2x1",
                          C::viewMode, S::splitView, {"split", "side", "both"}, "setViewMode.split")
             << windowRow("view.preview", "Preview Only", "Show only the preview", "eye", C::viewMode, S::previewOnly,
                          {"preview", "read", "rendered"}, "setViewMode.previewOnly")
             << windowRow("view.focus", "Focus Mode", "Distraction-free writing", "scope", C::viewMode,
                          S::toggleFocusMode, {"focus", "zen", "distraction"}, "toggleFocusMode")
             << windowRow("view.presentation", "Play as Slides", "Present the document as slides",
                          "play.rectangle", C::viewMode, std::nullopt, {"slides", "present", "presentation", "deck"},
                          "presentationMode")
             << windowRow("view.flashcards", "Flash Cards", "Study with question and answer cards",
                          "rectangle.on.rectangle.angled", C::viewMode, std::nullopt,
                          {"flash", "cards", "study", "quiz", "flashcard", "question", "answer"}, "flashCardMode")
             << windowRow("view.outline", "Toggle Outline", "Document structure in the sidebar", "list.bullet.indent",
                          C::viewMode, S::toggleOutline, {"outline", "headings", "structure", "navigator"},
                          "toggleOutline")
             << windowRow("view.pdf", "Toggle PDF Preview", "Preview the printed pages", "doc.richtext", C::viewMode,
                          S::togglePDFPreview, {"pdf", "pages", "print"}, "togglePDFPreview");

    // Both rows have a shortcut, and their ids use the prefix "ai". The first opens or closes the
    // panel, the second asks for the quick actions.
    commands << windowRow("ai.panel", "Toggle AI Panel", "Show or hide the AI assistant", "sparkles", C::ai,
                          S::toggleAIPanel, {"ai", "assistant", "chat", "panel"}, "toggleAIPanel")
             << windowRow("ai.quick", "AI Quick Actions", "Rewrite, summarize or explain the selection",
                          "wand.and.stars", C::ai, S::aiQuickActions, {"ai", "rewrite", "summarize", "quick"},
                          "showAIQuickActions");

    // The rows with the id prefix "vault", voice notes and dictation among them, are filed under
    // Export, so the category cannot be read off the prefix. The two real export rows have a
    // shortcut and the vault rows have none. Saving as a template belongs here too and not to the
    // Templates category, whose rows insert one.
    commands << windowRow("export.pdf", "Quick Export PDF", "Save as PDF right away", "arrow.down.doc", C::export_,
                          S::quickExportPDF, {"pdf", "export", "print"}, "quickExportPDF")
             << windowRow("export.options", "Export with Options", "Choose a format and its settings",
                          "square.and.arrow.up", C::export_, S::exportDocument, {"export", "html", "docx", "format"},
                          "exportDocument")
             << windowRow("vault.saveToVault", "Save to Vault", "Save a copy into the vault", "tray.and.arrow.down",
                          C::export_, std::nullopt, {"vault", "save", "notes"}, "saveToVault")
             << windowRow("vault.saveAsTemplate", "Save as Template", "Reuse this document as a template",
                          "doc.badge.plus", C::export_, std::nullopt, {"template", "save", "reuse"}, "saveAsTemplate")
             << windowRow("vault.voiceNote", "Record Voice Note", "Record audio into the vault", "mic", C::export_,
                          std::nullopt, {"voice", "record", "audio", "memo"}, "recordVoiceNote")
             << windowRow("vault.voiceTranscribe", "Record & Transcribe", "Record audio, transcribe, and embed both",
                          "mic.badge.plus", C::export_, std::nullopt, {"voice", "record", "transcribe", "speech", "text"},
                          "recordAndTranscribe")
             << windowRow("vault.dictation", "Live Dictation", "Speak and insert text in real time",
                          "waveform.badge.mic", C::export_, std::nullopt,
                          {"dictation", "speech", "voice", "live", "speak"}, "liveDictation");

    // Two kinds of rows share the Settings category. Those with the prefix "edit" are window
    // actions with a shortcut: find, replace and the three font sizes. Those with the prefix "set"
    // are made by toggleRow and carry the key of a setting in place of an action name, so code
    // that runs a command must look at the type of its action, not at its category.
    commands << windowRow("edit.find", "Find", "Search in the document", "magnifyingglass", C::settings, S::find,
                          {"find", "search"}, "toggleFind")
             << windowRow("edit.replace", "Find & Replace", "Search and replace text", "arrow.left.arrow.right",
                          C::settings, S::findReplace, {"replace", "find", "swap"}, "toggleFindReplace")
             << windowRow("edit.fontUp", "Increase Font Size", "Make the editor text bigger",
                          "plus.magnifyingglass", C::settings, S::increaseFontSize, {"font", "bigger", "zoom", "size"},
                          "increaseFontSize")
             << windowRow("edit.fontDown", "Decrease Font Size", "Make the editor text smaller",
                          "minus.magnifyingglass", C::settings, S::decreaseFontSize, {"font", "smaller", "zoom", "size"},
                          "decreaseFontSize")
             << windowRow("edit.fontReset", "Reset Font Size", "Back to the default font size",
                          "arrow.counterclockwise", C::settings, S::resetFontSize, {"font", "reset", "default", "size"},
                          "resetFontSize")
             << toggleRow("set.lineNumbers", "Toggle Line Numbers", "Show or hide line numbers", "list.number",
                          {"line", "numbers", "gutter", "ruler"}, EditorSettingKeys::showLineNumbers)
             << toggleRow("set.scrollSync", "Toggle Scroll Sync", "Scroll editor and preview together",
                          "arrow.up.and.down", {"scroll", "sync", "follow"}, EditorSettingKeys::scrollSyncEnabled)
             << toggleRow("set.spellCheck", "Toggle Spell Check", "Underline misspelled words",
                          "textformat.abc.dottedunderline", {"spell", "spelling", "typo", "check"},
                          EditorSettingKeys::spellCheckEnabled)
             << toggleRow("set.collapseHex", "Toggle Collapse Hex Colors", "Show hex codes as color blocks",
                          "paintpalette", {"hex", "color", "collapse", "swatch"}, EditorSettingKeys::collapseHexColors);

    // These rows are the last of the whole list. The keyboard shortcut row has a hint of its own,
    // read from the same table as the others; the guide has none.
    commands << windowRow("help.shortcuts", "Keyboard Shortcuts", "List of keyboard shortcuts", "keyboard", C::help,
                          S::showKeyboardShortcuts, {"keys", "shortcuts", "hotkeys", "help"}, "showKeyboardShortcuts")
             << windowRow("help.guide", "User Guide", "Open tallowPress guide", "book", C::help, std::nullopt,
                          {"help", "guide", "manual", "docs"}, "openUserGuide");
}

} // namespace

namespace SlashCommandCategories {

const QList<SlashCommandCategory> &allCases()
{
    // A static local is filled once, on the first call, and C++ makes that step safe for several
    // threads at once. Later calls return a reference to the same list, so callers may keep it.
    static const QList<SlashCommandCategory> cases = [] {
        QList<SlashCommandCategory> list;
        for (const CategoryRow &row : categoryRows)
            list.append(row.category);
        return list;
    }();
    return cases;
}

QString toRaw(SlashCommandCategory category)
{
    // Indexes straight into the table without a range check, so the value must be a real enum
    // value. A number from outside has to be checked before it is cast to a category.
    return QString::fromLatin1(categoryRows[static_cast<int>(category)].title);
}

// The comparison is exact, including capitals and spaces: "Links & Media" is found and "links &
// media" is not. An unknown or empty string gives nullopt, so the caller must check before using
// the result.
std::optional<SlashCommandCategory> fromRaw(const QString &raw)
{
    for (const CategoryRow &row : categoryRows) {
        if (raw == QLatin1String(row.title))
            return row.category;
    }
    return std::nullopt;
}

} // namespace SlashCommandCategories

const QList<SlashCommand> &SlashCommand::allCommands()
{
    // The list is built on the first call and kept as it is for the rest of the run. That includes
    // the shortcut hints, which are fixed as text at that moment, so a later change to the
    // shortcut table would not show up here.
    static const QList<SlashCommand> commands = [] {
        QList<SlashCommand> list;
        // The order of these calls is the order of the commands in the list: Markdown, diagrams,
        // styles and indents, templates, then the window rows. It is not the order of the category
        // table, where Templates comes before View but Tables after Links & Media, so grouping
        // must go by the category of a row and not by its place.
        appendMarkdownRows(list);
        appendDiagramRows(list);
        appendStyleAndIndentRows(list);
        appendTemplateRows(list);
        appendWindowRows(list);
        return list;
    }();
    return commands;
}
