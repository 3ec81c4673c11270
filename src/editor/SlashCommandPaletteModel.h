#pragma once

#include "editor/SlashCommandSearch.h"

#include <QObject>

#include <optional>

// The state of one opening of the slash-command palette: the query, the rows it
// gives, the keyboard selection and the row under the mouse.
class SlashCommandPaletteModel : public QObject
{
    Q_OBJECT

public:
    // With an own search field the query is the search text, else the external filter.
    SlashCommandPaletteModel(QList<SlashCommand> commands, bool hasOwnSearchField, QObject *parent = nullptr);

    bool hasOwnSearchField() const { return m_hasOwnSearchField; }
    QString searchText() const { return m_searchText; }
    QString externalFilter() const { return m_externalFilter; }
    void setSearchText(const QString &text);
    void setExternalFilter(const QString &filter);

    const QList<SlashCommandSearch::Group> &groups() const { return m_groups; }
    // The rows on screen, in order; the selected index counts into them.
    const QList<SlashCommand> &rows() const { return m_rows; }
    // The count of rows followed by " commands".
    QString footerText() const;

    int selectedIndex() const { return m_selectedIndex; }
    std::optional<SlashCommand> selectedCommand() const;
    // Arrow keys: one row on, stopping at either end; they clear the mouse highlight.
    void moveSelectionDown();
    void moveSelectionUp();

    std::optional<QString> hoveredID() const { return m_hoveredID; }
    void setHoveredID(const std::optional<QString> &id);

    // Position of the first row with the id, or -1.
    int rowIndexOf(const QString &id) const;

Q_SIGNALS:
    void rowsChanged();
    void selectedIndexChanged(int index);
    void hoveredIDChanged();

private:
    void refilter();
    void setSelectedIndex(int index);

    QList<SlashCommand> m_commands;
    bool m_hasOwnSearchField;
    QString m_searchText;
    QString m_externalFilter;
    QList<SlashCommandSearch::Group> m_groups;
    QList<SlashCommand> m_rows;
    int m_selectedIndex = 0;
    std::optional<QString> m_hoveredID;
};
