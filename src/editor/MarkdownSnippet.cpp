/*
 * Builds the text an insert item puts in place of the selection, together with the caret offset
 * inside that text. One switch maps the items to a few builders that wrap the selection, prefix
 * its lines or set it into a fixed frame; diagrams have a switch of their own, reached through the
 * default case. Most of the builders branch on an empty selection, where a placeholder or a bare
 * prefix stands in for the text. Nothing here knows the document, so blank lines around a block
 * and the final caret position are left to the caller.
 */
#include "editor/MarkdownSnippet.h"

#include <QStringList>

namespace {

using I = MarkdownInsertItem;

// Sizes are UTF-16 code units, the unit of caretOffset, so the caret lands right after the text.
InsertSnippet atEnd(const QString &text)
{
    return {text, int(text.size())};
}

// prefix + selection + suffix, or prefix + placeholder + suffix with the caret
// before the placeholder; a wrapped selection leaves the caret after the text.
InsertSnippet wrap(const QString &selection, const QString &prefix, const QString &suffix,
                   const QString &placeholder = {})
{
    // For bold without a selection this gives the word "bold" between the markers and the caret at
    // 2, just after the opening pair.
    if (selection.isEmpty())
        return {prefix + placeholder + suffix, int(prefix.size())};
    // With "x" selected, bold gives five characters and the caret at 5, behind the closing
    // markers.
    return atEnd(prefix + selection + suffix);
}

// Every line of the selection (split at line feeds, empty lines included) gets
// the prefix the numbering function gives for its 1-based number.
template<typename PrefixForLine>
InsertSnippet prefixLines(const QString &selection, const QString &emptyText, PrefixForLine prefixFor)
{
    // Splitting an empty string would still give one line, but the text for this case is passed
    // in, so prefixFor is not called at all.
    if (selection.isEmpty())
        return atEnd(emptyText);
    // A selection that ends in a line feed yields an empty last piece, which gets a prefix too.
    // Numbering "a" and "b" on two lines gives "1. a" and "2. b", the loop index being 0-based and
    // the number 1-based.
    QStringList lines = selection.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i)
        lines[i].prepend(prefixFor(i + 1));
    return atEnd(lines.join(QLatin1Char('\n')));
}

InsertSnippet prefixLines(const QString &selection, const QString &prefix)
{
    // The same prefix serves as the text for an empty selection and for the lines of a filled one.
    // Capturing it by reference is fine because the lambda is used up before this call returns.
    return prefixLines(selection, prefix, [&prefix](int) { return prefix; });
}

InsertSnippet callout(const QString &selection, const char *type, const char *label)
{
    // The head already ends with the quote mark of the second line, so the start of the selection
    // falls inside the callout. Passing both arguments in one call replaces both markers in one
    // pass.
    const QString head = QStringLiteral("> [!%1] %2\n> ").arg(QLatin1String(type), QLatin1String(label));
    if (selection.isEmpty())
        return {head + QStringLiteral("Content\n"), int(head.size()) + 1};
    return atEnd(head + selection + QLatin1Char('\n'));
}

// The caret is counted from the start of the whole snippet, so it includes the 11 units of the
// opening fence line. Changing that line or the first line of a body means the caret numbers in
// diagram must be worked out anew. The closing fence has no line feed after it; the caller adds
// them when text follows.
InsertSnippet mermaid(const char *body, int caret)
{
    return {QStringLiteral("```mermaid\n") + QString::fromUtf8(body) + QStringLiteral("\n```"), caret};
}

// The source left of the caret keeps its own width: link and image put the caret
// before the address placeholder that follows the wrapped selection.
InsertSnippet linkLike(const QString &selection, const QString &opening, const QString &target,
                       const QString &placeholder)
{
    // Without a selection the visible text is what is still missing, so the caret goes before its
    // placeholder: offset 1 for a link, 2 for an image, whose opening is one character longer.
    if (selection.isEmpty())
        return {opening + placeholder + QStringLiteral("](") + target + QLatin1Char(')'), int(opening.size())};
    // With a selection the address is missing instead. Selecting "Qt" for a link gives a head of 5
    // characters, and the caret at 5 stands right before "url".
    const QString head = opening + selection + QStringLiteral("](");
    return {head + target + QLatin1Char(')'), int(head.size())};
}

InsertSnippet htmlImage(const QString &selection, const QString &attributesAfterSource)
{
    // The selection is taken as the image's source, not as its description, so a selected path
    // ends up where the tag needs it.
    const QString source = selection.isEmpty() ? QStringLiteral("image.png") : selection;
    // The tag up to and including the quote that opens the source is 10 characters, so the caret
    // stands before the source whether it was selected or is the placeholder. Text put in front of
    // the source means changing the number.
    return {QStringLiteral("<img src=\"") + source + QLatin1Char('"') + attributesAfterSource
                + QStringLiteral(" alt=\"description\">"),
            10};
}

const QString spanClose = QStringLiteral("</span>");
const QString divClose = QStringLiteral("</div>");
// Must stay above styledDiv, whose default argument names it.
const QString textPlaceholder = QStringLiteral("text");

InsertSnippet styledSpan(const QString &selection, const char *style)
{
    // The caret offset is the length of the opening tag when nothing is selected: 13 characters
    // before the style, 11 for "color: red;" and 2 to close give 26, right before the placeholder.
    return wrap(selection, QStringLiteral("<span style=\"%1\">").arg(QLatin1String(style)), spanClose,
                textPlaceholder);
}

InsertSnippet styledDiv(const QString &selection, const char *style, const QString &placeholder = textPlaceholder)
{
    return wrap(selection, QStringLiteral("<div style=\"%1\">").arg(QLatin1String(style)), divClose, placeholder);
}

// Converted with fromLatin1 on use, so it must stay free of characters outside Latin-1. The last
// row has no line feed, and the caller adds two if text follows on the line.
const char *const tableText = "| Header 1 | Header 2 | Header 3 |\n"
                              "|----------|----------|----------|\n"
                              "| Cell 1   | Cell 2   | Cell 3   |\n"
                              "| Cell 4   | Cell 5   | Cell 6   |";

// The selection is not passed in, so a diagram takes the place of the selected text and does not
// keep it. The number after a body is its caret offset in the finished, fenced snippet.
InsertSnippet diagram(MarkdownInsertItem item)
{
    switch (item) {
    case I::mermaidFlowchart:
        return mermaid("graph TD\n    A[Start] --> B{Decision}\n    B -->|Yes| C[Action 1]\n"
                       "    B -->|No| D[Action 2]\n    C --> E[End]\n    D --> E",
                       25);
    case I::mermaidSequence:
        return mermaid("sequenceDiagram\n    participant A as Alice\n    participant B as Bob\n"
                       "    A->>B: Hello Bob\n    B-->>A: Hi Alice\n    A->>B: How are you?\n    B-->>A: Great!",
                       27);
    case I::mermaidClass:
        return mermaid("classDiagram\n    class Animal {\n        +String name\n        +int age\n"
                       "        +makeSound()\n    }\n    class Dog {\n        +fetch()\n    }\n    Animal <|-- Dog",
                       25);
    case I::mermaidState:
        return mermaid("stateDiagram-v2\n    [*] --> Idle\n    Idle --> Processing : Start\n"
                       "    Processing --> Done : Complete\n    Processing --> Error : Fail\n"
                       "    Error --> Idle : Retry\n    Done --> [*]",
                       28);
    case I::mermaidGantt:
        return mermaid("gantt\n    title Project Schedule\n    dateFormat YYYY-MM-DD\n    section Phase 1\n"
                       "        Task 1 :a1, 2024-01-01, 30d\n        Task 2 :after a1, 20d\n    section Phase 2\n"
                       "        Task 3 :2024-02-15, 25d",
                       18);
    case I::mermaidPie:
        return mermaid("pie title Distribution\n    \"Category A\" : 40\n    \"Category B\" : 30\n"
                       "    \"Category C\" : 20\n    \"Category D\" : 10",
                       16);
    case I::mermaidER:
        return mermaid("erDiagram\n    CUSTOMER ||--o{ ORDER : places\n    ORDER ||--|{ LINE-ITEM : contains\n"
                       "    CUSTOMER {\n        string name\n        string email\n    }\n    ORDER {\n"
                       "        int id\n        date created\n    }",
                       22);
    case I::mermaidMindmap:
        return mermaid("mindmap\n  root((Main Topic))\n    Branch 1\n      Sub-topic 1\n      Sub-topic 2\n"
                       "    Branch 2\n      Sub-topic 3\n    Branch 3",
                       20);
    case I::mermaidTimeline:
        return mermaid("timeline\n    title Project Timeline\n    2024-Q1 : Planning\n            : Research\n"
                       "    2024-Q2 : Development\n            : Testing\n    2024-Q3 : Launch",
                       22);
    case I::mermaidGitGraph:
        return mermaid("gitGraph:\n    commit \"Initial\"\n    branch feature\n    checkout feature\n"
                       "    commit id:\"feat-1\"\n    commit id:\"feat-2\"\n    checkout main\n    commit\n"
                       "    merge feature\n    commit",
                       22);
    case I::mermaidXYChart:
        return mermaid("xychart-beta\n    title \"Sales by Month\"\n    x-axis [Jan, Feb, Mar, Apr, May, Jun]\n"
                       "    y-axis \"Revenue (k)\" 0 --> 100\n    bar [30, 45, 60, 55, 70, 85]\n"
                       "    line [25, 40, 55, 50, 65, 80]",
                       25);
    case I::mermaidC4:
        return mermaid("C4Context\n    title System Context Diagram\n"
                       "    Person(user, \"User\", \"A user of the system\")\n"
                       "    System(system, \"My System\", \"Core application\")\n"
                       "    System_Ext(email, \"Email Service\", \"Sends notifications\")\n"
                       "    Rel(user, system, \"Uses\")\n    Rel(system, email, \"Sends emails\", \"SMTP\")",
                       22);
    case I::mermaidSankey:
        // The caret goes to the empty line under the keyword: 11 for the fence line and 12 for
        // "sankey-beta" with its line feed make 23.
        return mermaid("sankey-beta\n\nSource A,Target X,30\nSource A,Target Y,20\nSource B,Target X,15\n"
                       "Source B,Target Z,25\nSource C,Target Y,10\nSource C,Target Z,35",
                       23);
    case I::mermaidQuadrant:
        return mermaid("quadrantChart\n    title Priority Matrix\n    x-axis Low Effort --> High Effort\n"
                       "    y-axis Low Impact --> High Impact\n    quadrant-1 Do First\n    quadrant-2 Schedule\n"
                       "    quadrant-3 Delegate\n    quadrant-4 Eliminate\n    Item A: [0.2, 0.8]\n"
                       "    Item B: [0.7, 0.7]\n    Item C: [0.3, 0.3]\n    Item D: [0.8, 0.2]",
                       27);
    case I::mermaidKanban:
        return mermaid("kanban\n    todo[To Do]\n        task1[Design mockups]\n        task2[Write specs]\n"
                       "    inProgress[In Progress]\n        task3[Build feature]\n    done[Done]\n"
                       "        task4[Code review]",
                       19);
    case I::mermaidTreeMap:
        // The first two lines take 11 and 13 characters, so the quote that opens "Engineering" is
        // at 24 and the caret at 25 stands just inside it.
        return mermaid("treemap-beta\n\"Engineering\"\n    \"Frontend\": 40\n    \"Backend\": 35\n    \"DevOps\": 15\n"
                       "\"Design\"\n    \"UI\": 20\n    \"UX\": 25\n\"Marketing\"\n    \"Content\": 15\n"
                       "    \"Analytics\": 10",
                       25);
    // An item with a case in neither switch ends here. Its empty text would replace the selection
    // with nothing, so a new enum value needs a case in one of them.
    default:
        return {};
    }
}

} // namespace

InsertSnippet snippetForInsertItem(const QString &selection, MarkdownInsertItem item)
{
    const QString &s = selection;
    switch (item) {
    case I::heading1:
    case I::heading2:
    case I::heading3:
    case I::heading4:
    case I::heading5:
    case I::heading6: {
        // Relies on the six headings being declared next to each other in rising order: heading3
        // is two after heading1, and 2 + 1 gives three number signs. A value put between them in
        // the enum would shift the levels.
        const int level = int(item) - int(I::heading1) + 1;
        return atEnd(QString(level, QLatin1Char('#')) + QLatin1Char(' ') + s);
    }
    case I::bold:
        return wrap(s, QStringLiteral("**"), QStringLiteral("**"), QStringLiteral("bold"));
    case I::italic:
        return wrap(s, QStringLiteral("*"), QStringLiteral("*"), QStringLiteral("italic"));
    case I::boldItalic:
        return wrap(s, QStringLiteral("***"), QStringLiteral("***"), QStringLiteral("bold italic"));
    case I::strikethrough:
        return wrap(s, QStringLiteral("~~"), QStringLiteral("~~"), QStringLiteral("strikethrough"));
    case I::inlineCode:
        return wrap(s, QStringLiteral("`"), QStringLiteral("`"), QStringLiteral("code"));
    case I::highlight:
        return wrap(s, QStringLiteral("=="), QStringLiteral("=="), QStringLiteral("highlight"));
    case I::superscript:
        return wrap(s, QStringLiteral("^"), QStringLiteral("^"), QStringLiteral("superscript"));
    case I::subscriptText:
        return wrap(s, QStringLiteral("<sub>"), QStringLiteral("</sub>"), QStringLiteral("subscript"));

    case I::link:
        return linkLike(s, QStringLiteral("["), QStringLiteral("url"), QStringLiteral("link text"));
    case I::image:
        return linkLike(s, QStringLiteral("!["), QStringLiteral("image-url"), QStringLiteral("alt text"));
    case I::htmlImage:
        // The braces pass an empty string, so nothing stands between the source and the
        // description.
        return htmlImage(s, {});
    case I::htmlImageSized:
        return htmlImage(s, QStringLiteral(" width=\"300\" height=\"200\""));

    case I::bulletList:
        return prefixLines(s, QStringLiteral("- "));
    case I::numberedList:
        // The text for an empty selection must be given separately here, since the prefix depends
        // on the line number.
        return prefixLines(s, QStringLiteral("1. "), [](int number) { return QStringLiteral("%1. ").arg(number); });
    case I::taskList:
        return prefixLines(s, QStringLiteral("- [ ] "));
    case I::blockquote:
        return prefixLines(s, QStringLiteral("> "));
    case I::codeBlock:
        // Without a selection the caret at 3 stands between the backticks and the word "language",
        // where the name of the language belongs. A selected text gets a fence without a language.
        if (s.isEmpty())
            return {QStringLiteral("```language\n\n```"), 3};
        return atEnd(QStringLiteral("```\n") + s + QStringLiteral("\n```"));
    case I::horizontalRule:
        // The line feeds at both ends count towards the blank lines the caller wants, so it adds
        // one more on a side where the line holds text. The selection is not used, here or in the
        // page break and table cases.
        return atEnd(QStringLiteral("\n---\n"));
    case I::pageBreak:
        return atEnd(QStringLiteral("\n[pagebreak]\n"));
    case I::table:
        // Offset 2 skips the first bar and its space and puts the caret before "Header 1".
        return {QString::fromLatin1(tableText), 2};
    case I::footnote:
        // With a selection the mark follows it directly and the caret goes behind the 4 characters
        // of the mark: "word" gives 4 + 4 = 8. The note's own text comes after a blank line.
        return {s + QStringLiteral("[^1]\n\n[^1]: footnote text"), s.isEmpty() ? 1 : int(s.size()) + 4};
    case I::tableOfContents:
        // The caller builds the contents from the whole document and does not ask here; the case
        // keeps the item out of the default branch.
        return {};

    case I::calloutNote:
        return callout(s, "note", "Note");
    case I::calloutTip:
        return callout(s, "tip", "Tip");
    case I::calloutInfo:
        return callout(s, "info", "Info");
    case I::calloutWarning:
        return callout(s, "warning", "Warning");
    case I::calloutDanger:
        return callout(s, "danger", "Danger");
    case I::calloutSuccess:
        return callout(s, "success", "Success");
    case I::calloutQuestion:
        return callout(s, "question", "Question");
    case I::calloutExample:
        return callout(s, "example", "Example");
    case I::calloutQuote:
        return callout(s, "quote", "Quote");
    case I::calloutBug:
        return callout(s, "bug", "Bug");
    case I::calloutAbstract:
        return callout(s, "abstract", "Abstract");

    case I::indentSmall:
        // The indents are written as HTML entities. They go before the start of the selection
        // alone, so its further lines stay as they are.
        return atEnd(QStringLiteral("&ensp;") + s);
    case I::indentMedium:
        return atEnd(QStringLiteral("&emsp;") + s);
    case I::indentLarge:
        return atEnd(QStringLiteral("&emsp;&emsp;&emsp;") + s);
    case I::indentFirstLine:
        // The indent is an empty box 2em wide in front of the text, so there is no suffix. Without
        // a selection the caret stands between that box and the placeholder.
        return wrap(s, QStringLiteral("<span style=\"display:inline-block;width:2em;\"></span>"), {}, textPlaceholder);

    case I::cssRedText:
        return styledSpan(s, "color: red;");
    case I::cssBlueText:
        return styledSpan(s, "color: blue;");
    case I::cssGreenText:
        return styledSpan(s, "color: green;");
    // The caret that styledSpan works out is dropped for a fixed one: 13 characters lead up to the
    // style and "color: #ff" adds 10, which makes 23. The selection comes later in the text, so
    // the number holds with and without one.
    case I::cssCustomColor:
        // The caret sits after "ff" so typing replaces the green and blue digits.
        return {styledSpan(s, "color: #ff0000;").text, 23};
    case I::cssHighlightBg:
        return styledSpan(s, "background-color: yellow;");
    case I::cssLargerText:
        return styledSpan(s, "font-size: 1.2em;");
    case I::cssSmallerText:
        return styledSpan(s, "font-size: 0.8em;");
    case I::cssCenterAlign:
        return styledDiv(s, "text-align: center;");
    case I::cssRightAlign:
        return styledDiv(s, "text-align: right;");
    case I::cssUnderline:
        return styledSpan(s, "text-decoration: underline;");
    case I::cssBox:
        return styledDiv(s,
                         "color: #333; font-weight: bold; background: LightBlue; padding: 10px; "
                         "border: 1px solid #ccc;",
                         QStringLiteral("Content"));

    default:
        return diagram(item);
    }
}
