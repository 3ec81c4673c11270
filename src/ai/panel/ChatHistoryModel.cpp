/*
 * Keeps a flat copy of the store's filtered conversations and serves it to a view through roles.
 * The store's conversationsChanged signal leads to reload, which builds fresh rows, compares them
 * with the copy and announces the smallest change that fits. The date text and the active flag are
 * not part of the copy: data works them out on each call from the clock and from the chat's bound
 * conversation. A change to either therefore only needs a dataChanged for its role.
 */
#include "ai/panel/ChatHistoryModel.h"

#include "ai/engine/AIChatViewModel.h"
#include "ai/engine/ConversationManager.h"
#include "style/StyleKit.h"

#include <QLocale>

namespace ChatHistoryFormat {

QColor modelFamilyColor(const std::optional<QString> &modelName)
{
    // A missing name gives the grey dot; an empty one matches no pattern below and ends with the
    // accent colour.
    if (!modelName)
        return StyleKit::withAlpha(StyleKit::styleTextSecondary(), 0.5);
    struct Family
    {
        std::initializer_list<const char *> patterns;
        qreal red, green, blue;
    };
    // Order matters: a name holding two families' words takes the first.
    static const Family families[] = {
        {{"claude", "anthropic"}, 0.85, 0.6, 0.4},
        {{"gpt", "openai"}, 0.4, 0.8, 0.6},
        {{"llama"}, 0.5, 0.5, 0.9},
        {{"mistral"}, 0.9, 0.5, 0.3},
        {{"gemma", "gemini"}, 0.3, 0.6, 0.9},
        {{"qwen"}, 0.7, 0.4, 0.8},
        {{"phi"}, 0.4, 0.7, 0.7},
    };
    const QString name = modelName->toLower();
    for (const Family &family : families) {
        // A pattern may sit anywhere in the name, so "my-Qwen-7b" is found through "qwen" once
        // lower-cased.
        for (const char *pattern : family.patterns) {
            if (name.contains(QLatin1String(pattern)))
                return QColor::fromRgbF(float(family.red), float(family.green), float(family.blue));
        }
    }
    return StyleKit::withAlpha(StyleKit::styleAccent(), 0.7);
}

QString relativeDateText(const QDateTime &date, const QDateTime &now)
{
    // Both times go to local time first, so that "today" and "yesterday" are the user's calendar
    // days.
    const QDateTime then = date.toLocalTime();
    const QDateTime current = now.toLocalTime();
    const QLocale locale;
    if (then.date() == current.date())
        return locale.toString(then.time(), QLocale::ShortFormat);
    if (then.date() == current.date().addDays(-1))
        return QStringLiteral("Yesterday");
    // Whole days from the date's own time to now: six days and 23 hours is
    // still six, so a date a week back by the calendar may show its weekday.
    qint64 days = then.date().daysTo(current.date());
    // Monday 23:00 seen on the next Monday at 09:00 is 7 calendar days, less one because 23:00 has
    // not come round again: 6, so the weekday shows. Seen at 23:30 it stays 7 and the short date
    // shows.
    if (then.time() > current.time())
        --days;
    if (days <= 6)
        return locale.dayName(then.date().dayOfWeek(), QLocale::LongFormat);
    return locale.toString(then.date(), QLocale::ShortFormat);
}

} // namespace ChatHistoryFormat

ChatHistoryModel::ChatHistoryModel(ConversationManager *conversations, AIChatViewModel &chat, QObject *parent)
    : QAbstractListModel(parent)
    , m_conversations(conversations)
    , m_chat(chat)
    , m_clock([] { return QDateTime::currentDateTime(); })
{
    // Without a store nothing triggers a reload and the list stays empty.
    if (m_conversations)
        connect(m_conversations, &ConversationManager::conversationsChanged, this, &ChatHistoryModel::reload);
    // The active flag is not stored in a row, so the rows stay as they are. The announcement
    // covers the whole list because both the old and the new active row change.
    connect(&m_chat, &AIChatViewModel::windowConversationIDChanged, this, [this] {
        if (!m_rows.isEmpty())
            Q_EMIT dataChanged(index(0), index(int(m_rows.size()) - 1), {ActiveRole});
    });
    reload();
}

void ChatHistoryModel::setClock(Clock clock)
{
    m_clock = std::move(clock);
    if (!m_rows.isEmpty())
        Q_EMIT dataChanged(index(0), index(int(m_rows.size()) - 1), {DateTextRole});
}

void ChatHistoryModel::reload()
{
    QList<Row> rows;
    if (m_conversations) {
        const QList<Conversation> listed = m_conversations->filteredConversations();
        rows.reserve(listed.size());
        for (const Conversation &conversation : listed) {
            rows.append({conversation.id, conversation.displayTitle(), conversation.documentName.value_or(QString()),
                         conversation.modelName, conversation.updatedAt, conversation.isPinned});
        }
    }
    // Rows are compared field by field, so a store signal that changes nothing listed here causes
    // no repaint.
    if (rows == m_rows)
        return;
    // A reply streaming into a listed conversation changes rows in place;
    // only a change of the list itself resets the view (and its scrolling).
    const bool sameOrder = rows.size() == m_rows.size()
                           && std::equal(rows.begin(), rows.end(), m_rows.begin(),
                                         [](const Row &a, const Row &b) { return a.id == b.id; });
    // The size test has to come first: std::equal with three iterators reads as many items from
    // m_rows as rows holds, which would run past the end of a shorter list.
    if (sameOrder) {
        for (int i = 0; i < int(rows.size()); ++i) {
            if (rows[i] == m_rows[i])
                continue;
            m_rows[i] = rows[i];
            Q_EMIT dataChanged(index(i), index(i));
        }
        return;
    }
    // Remembered because the move below replaces the rows. A pure reorder resets the view but
    // leaves the count alone, and countChanged goes out last, so a listener that calls rowCount
    // gets the new number.
    const qsizetype before = m_rows.size();
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
    if (before != m_rows.size())
        Q_EMIT countChanged();
}

int ChatHistoryModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: rows have no children, so a valid parent has none to count.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant ChatHistoryModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Row &row = m_rows[index.row()];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return row.title;
    // Empty parts are left out, so a pinned row without a model name reads like "notes.md,
    // Yesterday, Pinned".
    case Qt::AccessibleDescriptionRole: {
        QStringList parts;
        if (!row.documentName.isEmpty())
            parts << row.documentName;
        parts << ChatHistoryFormat::relativeDateText(row.updatedAt, m_clock());
        if (row.modelName && !row.modelName->isEmpty())
            parts << *row.modelName;
        if (row.pinned)
            parts << tr("Pinned");
        return parts.join(QStringLiteral(", "));
    }
    case IdRole:
        return row.id;
    case DocumentNameRole:
        return row.documentName;
    case DateTextRole:
        return ChatHistoryFormat::relativeDateText(row.updatedAt, m_clock());
    case ModelNameRole:
        // An absent name becomes an invalid QVariant, while a stored empty name stays an empty
        // string; a reader has to allow for both.
        return row.modelName ? QVariant(*row.modelName) : QVariant();
    case ModelColorRole:
        return ChatHistoryFormat::modelFamilyColor(row.modelName);
    case PinnedRole:
        return row.pinned;
    case ActiveRole:
        return m_chat.windowConversationID() == row.id;
    default:
        return {};
    }
}

QUuid ChatHistoryModel::idAt(int row) const
{
    // A row out of range gives the null id, which callers test instead of checking the range
    // themselves.
    return row >= 0 && row < m_rows.size() ? m_rows[row].id : QUuid();
}

bool ChatHistoryModel::isPinned(int row) const
{
    return row >= 0 && row < m_rows.size() && m_rows[row].pinned;
}
