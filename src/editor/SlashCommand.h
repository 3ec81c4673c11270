#pragma once

#include "document/templates/DocumentTemplate.h"
#include "editor/MarkdownInsertItem.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <variant>

// Sections of the slash-command palette, in the order it shows them.
enum class SlashCommandCategory {
    headings,
    formatting,
    lists,
    blocks,
    linksMedia,
    tables,
    diagrams,
    cssStyles,
    indentation,
    templates,
    viewMode,
    ai,
    export_, // "export" is a C++ keyword
    settings,
    help,
};

namespace SlashCommandCategories {
const QList<SlashCommandCategory> &allCases();
// The section title ("Headings", "Links & Media", "View" …).
QString toRaw(SlashCommandCategory category);
// Accepts exactly the section titles.
std::optional<SlashCommandCategory> fromRaw(const QString &raw);
} // namespace SlashCommandCategories

// What choosing a command does; the document window carries it out.
namespace SlashCommandActions {
struct InsertMarkdown {
    MarkdownInsertItem item;
};
struct InsertTemplate {
    DocumentTemplate documentTemplate;
};
// A window command by name ("toggleOutline", "setViewMode.split" …).
struct WindowAction {
    QString name;
};
// Flips the Boolean user setting stored under the key.
struct AppStorageToggle {
    QString key;
};
struct Custom {
    std::function<void()> run;
};
} // namespace SlashCommandActions

using SlashCommandAction = std::variant<SlashCommandActions::InsertMarkdown, SlashCommandActions::InsertTemplate,
                                        SlashCommandActions::WindowAction, SlashCommandActions::AppStorageToggle,
                                        SlashCommandActions::Custom>;

struct SlashCommand {
    QString id;
    QString name;
    QString description;
    QString icon;
    SlashCommandCategory category;
    std::optional<QString> shortcutHint; // display only
    QStringList keywords;                // compared as stored
    SlashCommandAction action;

    // The palette's whole vocabulary, built once, in table order.
    static const QList<SlashCommand> &allCommands();
};
