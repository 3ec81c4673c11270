/*
 * Turns the query into the palette's rows and keeps the keyboard selection and the hovered id
 * beside them. A changed text goes through refilter(), which filters, groups and flattens the
 * commands, announces the rows and then selects the first. The selection is an index into the
 * flattened rows, while hover is an id.
 */
#include "editor/SlashCommandPaletteModel.h"

#include <algorithm>

SlashCommandPaletteModel::SlashCommandPaletteModel(QList<SlashCommand> commands, bool hasOwnSearchField,
                                                   QObject *parent)
    : QObject(parent)
    , m_commands(std::move(commands))
    , m_hasOwnSearchField(hasOwnSearchField)
{
    refilter();
}

void SlashCommandPaletteModel::setSearchText(const QString &text)
{
    if (text == m_searchText)
        return;
    m_searchText = text;
    if (m_hasOwnSearchField)
        refilter();
}

void SlashCommandPaletteModel::setExternalFilter(const QString &filter)
{
    if (filter == m_externalFilter)
        return;
    m_externalFilter = filter;
    if (!m_hasOwnSearchField)
        refilter();
}

void SlashCommandPaletteModel::refilter()
{
    // Just one of the two texts is the query; the setter of the other stores its text without
    // filtering again.
    const QString query = m_hasOwnSearchField ? m_searchText : m_externalFilter;
    m_groups = SlashCommandSearch::grouped(SlashCommandSearch::filtered(m_commands, query));
    m_rows = SlashCommandSearch::flattened(m_groups);
    // Slots called directly from here still read the previous selected index, which may lie past
    // the end of a shorter list.
    Q_EMIT rowsChanged();
    // A new query puts the selection back on the first row.
    m_selectedIndex = -1;
    // After the -1, index 0 counts as a change even if it was 0 before, so the signal is emitted
    // for new rows too. With no rows the index is 0 as well, and selectedCommand() returns
    // nothing.
    setSelectedIndex(0);
}

QString SlashCommandPaletteModel::footerText() const
{
    return QString::number(m_rows.size()) + QStringLiteral(" commands");
}

std::optional<SlashCommand> SlashCommandPaletteModel::selectedCommand() const
{
    if (m_selectedIndex < 0 || m_selectedIndex >= m_rows.size())
        return std::nullopt;
    return m_rows.at(m_selectedIndex);
}

void SlashCommandPaletteModel::moveSelectionDown()
{
    if (m_rows.isEmpty())
        return;
    // With 5 rows, index 4 gives min(5, 4) = 4, so the last row stays selected.
    setSelectedIndex(std::max(std::min(m_selectedIndex + 1, int(m_rows.size()) - 1), 0));
    setHoveredID(std::nullopt);
}

void SlashCommandPaletteModel::moveSelectionUp()
{
    if (m_rows.isEmpty())
        return;
    setSelectedIndex(std::min(std::max(m_selectedIndex - 1, 0), int(m_rows.size()) - 1));
    setHoveredID(std::nullopt);
}

void SlashCommandPaletteModel::setSelectedIndex(int index)
{
    if (index == m_selectedIndex)
        return;
    m_selectedIndex = index;
    Q_EMIT selectedIndexChanged(index);
}

void SlashCommandPaletteModel::setHoveredID(const std::optional<QString> &id)
{
    if (id == m_hoveredID)
        return;
    m_hoveredID = id;
    Q_EMIT hoveredIDChanged();
}

int SlashCommandPaletteModel::rowIndexOf(const QString &id) const
{
    for (int i = 0; i < m_rows.size(); ++i) {
        if (m_rows.at(i).id == id)
            return i;
    }
    return -1;
}
