/*
 * Builds a scrolling help page from a table of text. sections() gives the titles with their icon
 * and Markdown items, footerText() gives the closing line, and the constructor reads both once and
 * turns them into labels in a single column. Wording and layout are kept apart, so a new item or
 * section needs only an entry in the table. Shortcut names are looked up while the page is built,
 * and nothing here refreshes the labels afterwards.
 */
#include "ai/panel/AIWorkspaceGuide.h"

#include "ai/panel/InlineMarkdownLabel.h"
#include "ai/panel/PanelWidgets.h"
#include "platform/CommandShortcuts.h"
#include "platform/Icons.h"
#include "style/StyleKit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace PanelWidgets;

// Builds a new list on each call, so translations and key names are those in force at that moment.
// The order of the entries is the order on the page. An item's first string is a symbol name for
// Icons::pixmap and stays untranslated; its second goes through tr() with the Markdown marks
// inside, so a translation has to keep the ** and backtick pairs.
QList<AIWorkspaceGuide::Section> AIWorkspaceGuide::sections()
{
    // Looked up rather than written into the sentence, so the streaming section names the undo key
    // that CommandShortcuts reports. It replaces %1 after translation, which lets a translator
    // place the key anywhere in the sentence.
    const QString undo = CommandShortcuts::text(ShortcutCommand::undo);
    return {
        {tr("Getting Started"),
         {{QStringLiteral("link"), tr("Connect a model in **Settings > AI** (local or cloud)")},
          {QStringLiteral("text.cursor"), tr("Type a request and press Enter or click send")},
          {QStringLiteral("arrow.up"),
           tr("Response appears in the chat - click **Insert into Editor** to add it to your document")}}},
        {tr("Context"),
         {{QStringLiteral("doc.viewfinder"),
           tr("Click the document icon to attach your current document or selection as context")},
          {QStringLiteral("pencil"), tr("Click the context badge to **edit** scraped content before sending")},
          {QStringLiteral("note.text"), tr("Add **Notes** for persistent references (colors, file paths, style rules) "
                                           "- notes stay across messages")}}},
        {tr("Stream into Editor"),
         {{QStringLiteral("text.cursor"), tr("Toggle **Stream into Editor** to have AI responses type directly into "
                                             "your document at the cursor")},
          {QStringLiteral("eye"), tr("Watch the live preview update as the response streams in")},
          {QStringLiteral("arrow.uturn.backward"),
           tr("**%1** undoes the entire streamed insertion at once").arg(undo)}}},
        {tr("What the AI Can Generate"),
         {{QStringLiteral("text.badge.checkmark"),
           tr("Standard Markdown - headings, lists, tables, links, images, footnotes")},
          {QStringLiteral("chevron.left.forwardslash.chevron.right"),
           tr("Inline HTML/CSS - styled `<div>`, `<span>`, colored text, layouts")},
          {QStringLiteral("chart.bar"), tr("Mermaid diagrams - flowcharts, sequence, class, state, gantt, pie, ER, "
                                           "mindmap, timeline, git graph, and more")},
          {QStringLiteral("doc.text"), tr("Page breaks with `[pagebreak]`")}}},
        {tr("Supported Providers"),
         {{QStringLiteral("hare"), tr("**Ollama** - local, port 11434")},
          {QStringLiteral("desktopcomputer"), tr("**LM Studio** - local, port 1234")},
          {QStringLiteral("apple.logo"), tr("**MLX** - local, port 8080")},
          {QStringLiteral("bolt"), tr("**vLLM** - local, port 8000")},
          {QStringLiteral("globe"), tr("**OpenRouter** - cloud, free + paid tiers")},
          {QStringLiteral("brain.head.profile"), tr("**Claude (Anthropic)** - cloud, native API")},
          {QStringLiteral("server.rack"), tr("Any **OpenAI-compatible** endpoint")}}},
        {tr("Tips"),
         {{QStringLiteral("lightbulb"),
           tr("The system prompt tells the AI to output raw content - no code fences, no commentary")},
          {QStringLiteral("gearshape"), tr("Customize the system prompt in **Settings > AI > System Prompt**")},
          {QStringLiteral("arrow.clockwise"), tr("Use the **Fetch Models** button in settings to discover available "
                                                 "models")},
          {QStringLiteral("terminal"), tr("Use the **cURL** button to debug connection issues")}}},
    };
}

QString AIWorkspaceGuide::footerText()
{
    return tr("%1 to toggle this panel").arg(CommandShortcuts::text(ShortcutCommand::toggleAIPanel));
}

AIWorkspaceGuide::AIWorkspaceGuide(QWidget *parent)
    : QScrollArea(parent)
{
    setAccessibleName(tr("AI Workspace Guide"));
    // Created without a parent because setUpScrollingPage receives it at the end. The labels below
    // name it as their parent, and the column is its layout, so the whole page lives and dies with
    // this one widget.
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(16);

    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(6);
    titleRow->addWidget(gradientSymbolLabel(QStringLiteral("sparkles"), 15, content));
    titleRow->addWidget(plainLabel(tr("AI Workspace Guide"), systemFont(15, QFont::DemiBold),
                                   StyleKit::styleTextPrimary(), content));
    titleRow->addStretch(1);
    column->addLayout(titleRow);

    QFont sectionFont = systemFont(11, QFont::DemiBold);
    sectionFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    // Changes only how the titles are drawn; the strings from sections() keep their normal case.
    sectionFont.setCapitalization(QFont::AllUppercase);
    const QFont itemFont = systemFont(12);
    for (const Section &section : sections()) {
        auto *block = new QVBoxLayout;
        block->setSpacing(8);
        block->addWidget(plainLabel(section.title, sectionFont, StyleKit::styleTextSecondary(), content));
        for (const Item &item : section.items) {
            auto *row = new QHBoxLayout;
            row->setSpacing(8);
            auto *icon = new QLabel(content);
            // A fixed column wider than the 11 point symbol makes the item texts start at the same
            // x, whatever the width of their icons.
            icon->setFixedWidth(16);
            icon->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
            // Rendered for the pixel ratio the widget reports during construction, so the symbol
            // is sharp on a high-density screen.
            icon->setPixmap(Icons::pixmap(item.icon, 11, StyleKit::styleTextSecondary(), devicePixelRatioF()));
            // Moves the symbol down two pixels from the top of the row, towards the middle of the
            // first text line. Top alignment keeps it there when the text wraps.
            icon->setContentsMargins(0, 2, 0, 0);
            row->addWidget(icon, 0, Qt::AlignTop);
            // The stretch of 1 hands the text all the width the icon leaves.
            row->addWidget(new InlineMarkdownLabel(item.text, itemFont, StyleKit::styleTextPrimary(), content), 1);
            block->addLayout(row);
        }
        column->addLayout(block);
    }

    auto *footer = plainLabel(footerText(), systemFont(10), StyleKit::withAlpha(StyleKit::styleTextSecondary(), 0.5),
                              content);
    footer->setAlignment(Qt::AlignHCenter);
    column->addWidget(footer);
    // Takes up spare height below the footer, so a tall panel does not spread the sections apart.
    column->addStretch(1);
    setUpScrollingPage(*this, content, true);
}
