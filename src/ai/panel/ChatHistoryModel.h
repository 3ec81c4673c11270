#pragma once

#include <QAbstractListModel>
#include <QColor>
#include <QDateTime>
#include <QUuid>

#include <functional>
#include <optional>

class AIChatViewModel;
class ConversationManager;

// How a history row names its model and its date, as plain functions.
namespace ChatHistoryFormat {

// The dot of a row: a colour per model family, matched on the lower-cased
// name in a fixed order (the first family found wins); a neutral dot when the
// conversation names no model.
QColor modelFamilyColor(const std::optional<QString> &modelName);

// The date of a row seen at `now`: the time for today, "Yesterday", the
// weekday within six whole days (counted from the date's own time of day),
// else the short date, all in the user's locale.
QString relativeDateText(const QDateTime &date, const QDateTime &now);

} // namespace ChatHistoryFormat

// The stored conversations the history lists, in history order, for one
// window's chat: a row is active when the window shows its conversation. It
// follows the store and the window's binding; screen readers get each row's
// title, document and date through the accessibility roles.
class ChatHistoryModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        DocumentNameRole, // QString, empty when the conversation names none
        DateTextRole,
        ModelNameRole, // QVariant() when absent, else the stored text
        ModelColorRole,
        PinnedRole,
        ActiveRole,
    };
    using Clock = std::function<QDateTime()>;

    // `conversations` may be null (a chat bound to no store lists nothing).
    ChatHistoryModel(ConversationManager *conversations, AIChatViewModel &chat, QObject *parent = nullptr);

    // The time the date texts are measured against (tests fix it).
    void setClock(Clock clock);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    QUuid idAt(int row) const;
    bool isPinned(int row) const;

Q_SIGNALS:
    void countChanged();

private:
    struct Row
    {
        QUuid id;
        QString title;
        QString documentName;
        std::optional<QString> modelName;
        QDateTime updatedAt;
        bool pinned = false;

        bool operator==(const Row &) const = default;
    };

    void reload();

    ConversationManager *m_conversations;
    AIChatViewModel &m_chat;
    Clock m_clock;
    QList<Row> m_rows;
};
