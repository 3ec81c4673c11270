/*
 * Checks how saved conversations appear in the chat history: the colour for a model name, the
 * wording of a date, and the popover's rows, badge, menu and clicks. The two format functions are
 * run over tables, with the current time passed in so that the clock plays no part. The popover
 * test is one sequence over a store with two conversations: pinning, opening, deleting and
 * starting a chat each build on the state left by the step before, so the steps cannot be
 * reordered.
 */
#include "ai/panel/ChatHistoryModel.h"
#include "ai/panel/ChatHistoryPopover.h"

#include "ChatFixture.h"
#include "QStringPrinter.h"
#include "TestSupport.h"

#include <QAction>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using ChatHistoryFormat::modelFamilyColor;
using ChatHistoryFormat::relativeDateText;

// Family words are found inside the name whatever their case, so "Claude-3.5-Sonnet" and
// "claude-on-openai" get the same colour.
TEST(ChatHistoryFormatTest, ModelFamilyColourTakesTheFirstFamilyFound)
{
    // Built from fractions because QColor keeps 16 bits a channel and compares them all: 0.85 is
    // 216.75 of 255, so no 8-bit value would be equal to it.
    const auto rgb = [](qreal r, qreal g, qreal b) { return QColor::fromRgbF(float(r), float(g), float(b)); };
    QColor neutral(0xc4, 0xc6, 0xd0);
    neutral.setAlphaF(0.5f);
    QColor other(0xa9, 0xc7, 0xff);
    other.setAlphaF(0.7f);
    const struct
    {
        std::optional<QString> name;
        QColor colour;
    } cases[] = {
        {std::nullopt, neutral},
        {QString(), other}, // present but empty: the "other" colour, not the absent one
        {QStringLiteral("Claude-3.5-Sonnet"), rgb(0.85, 0.6, 0.4)},
        {QStringLiteral("anthropic/sonnet"), rgb(0.85, 0.6, 0.4)},
        {QStringLiteral("gpt-llama-mix"), rgb(0.4, 0.8, 0.6)}, // both: the earlier row wins
        {QStringLiteral("claude-on-openai"), rgb(0.85, 0.6, 0.4)},
        {QStringLiteral("llama3.1:8b"), rgb(0.5, 0.5, 0.9)},
        {QStringLiteral("mistral-nemo"), rgb(0.9, 0.5, 0.3)},
        {QStringLiteral("gemma2"), rgb(0.3, 0.6, 0.9)},
        {QStringLiteral("Gemini Pro"), rgb(0.3, 0.6, 0.9)},
        {QStringLiteral("qwen2.5-7b"), rgb(0.7, 0.4, 0.8)},
        {QStringLiteral("dolphin-mixtral"), rgb(0.4, 0.7, 0.7)}, // "phi" inside a longer word
        {QStringLiteral("deepseek-r1"), other},
    };
    for (const auto &c : cases)
        EXPECT_EQ(modelFamilyColor(c.name), c.colour) << c.name.value_or(QStringLiteral("<none>")).toStdString();
}

// Today and yesterday go by the calendar: 23:59 the evening before is only 15 hours and 1 minute
// back, yet reads "Yesterday". Further back, full 24-hour days count. 7 December at 16:00 is 6
// days 23 hours away and still shows its weekday, while 14:00 on that day is 7 days 1 hour away
// and shows the date.
TEST(ChatHistoryFormatTest, RelativeDateCountsWholeDaysFromTheDatesTime)
{
    const QDateTime now(QDate(2026, 12, 14), QTime(15, 0)); // a Monday
    // The default locale formats the expected times and dates, while "Yesterday" and the weekday
    // names are compared as fixed text.
    const QLocale locale;
    const struct
    {
        QDateTime date;
        QString text;
    } cases[] = {
        {QDateTime(QDate(2026, 12, 14), QTime(9, 5)), locale.toString(QTime(9, 5), QLocale::ShortFormat)},
        {QDateTime(QDate(2026, 12, 14), QTime(0, 0)), locale.toString(QTime(0, 0), QLocale::ShortFormat)},
        {QDateTime(QDate(2026, 12, 13), QTime(23, 59)), QStringLiteral("Yesterday")},
        {QDateTime(QDate(2026, 12, 13), QTime(0, 1)), QStringLiteral("Yesterday")},
        {QDateTime(QDate(2026, 12, 8), QTime(10, 0)), QStringLiteral("Tuesday")},  // 6 days
        {QDateTime(QDate(2026, 12, 7), QTime(16, 0)), QStringLiteral("Monday")},   // 6 days 23 hours
        {QDateTime(QDate(2026, 12, 7), QTime(14, 0)), locale.toString(QDate(2026, 12, 7), QLocale::ShortFormat)},
        {QDateTime(QDate(2025, 3, 1), QTime(12, 0)), locale.toString(QDate(2025, 3, 1), QLocale::ShortFormat)},
    };
    for (const auto &c : cases)
        EXPECT_EQ(relativeDateText(c.date, now), c.text) << c.date.toString(Qt::ISODate).toStdString();
    // Guards the table itself: if the short date read "Monday", the two 7 December rows could not
    // tell the weekday from the date.
    EXPECT_NE(locale.toString(QDate(2026, 12, 7), QLocale::ShortFormat), QStringLiteral("Monday"));
}

namespace {

// Two conversations beside the window's own. The older has a model name and no document, the newer
// a document and no model name, so the rows cover both the present and the absent case.
struct HistoryFixture : ChatFixture
{
    std::unique_ptr<AIChatViewModel> model = chat();
    QUuid older;
    QUuid newer;

    HistoryFixture()
    {
        older = talk(QStringLiteral("First plan"), QStringLiteral("llama3"), std::nullopt);
        newer = talk(QStringLiteral("Second draft"), std::nullopt, QStringLiteral("Notes"));
    }

    // Creates a conversation with one user message, then fills in the two names by editing a copy
    // of the list and handing it back. Returns the id, by which the tests know the row.
    QUuid talk(const QString &prompt, const std::optional<QString> &model, const std::optional<QString> &document)
    {
        const QUuid id = conversations.createConversation().id;
        ChatMessage user;
        user.content = prompt;
        // Without a message the conversation would be empty and, like the window's own, stay out
        // of the list.
        conversations.appendMessage(user, id);
        QList<Conversation> all = conversations.conversations();
        for (Conversation &c : all) {
            if (c.id == id) {
                c.modelName = model;
                c.documentName = document;
            }
        }
        // The loop changed only the local list; this call is what puts the names into the store.
        conversations.setConversations(all);
        return id;
    }

    // The store's own filtered order, against which the popover's rows are held.
    QList<QUuid> listed() const
    {
        QList<QUuid> ids;
        for (const Conversation &c : conversations.filteredConversations())
            ids << c.id;
        return ids;
    }
};

QList<QUuid> rows(const ChatHistoryModel &model)
{
    QList<QUuid> ids;
    for (int i = 0; i < model.rowCount(); ++i)
        ids << model.idAt(i);
    return ids;
}

} // namespace

TEST(ChatHistoryPopoverTest, RowsAndBadgeFollowTheStore)
{
    HistoryFixture f;
    ChatHistoryPopover popover(&f.conversations, *f.model);
    // The list needs a size and has to be shown before its row rectangles and mouse events mean
    // anything.
    popover.resize(300, 350);
    popover.show();
    ChatHistoryModel &model = *popover.model();

    // The window's own empty conversation is neither listed nor counted.
    EXPECT_EQ(rows(model), f.listed());
    // Newest first, the reverse of the order in which the fixture made them.
    EXPECT_EQ(rows(model), (QList<QUuid>{f.newer, f.older}));
    EXPECT_EQ(popover.countBadge()->text(), QStringLiteral("2"));
    EXPECT_EQ(model.index(0).data(Qt::AccessibleTextRole).toString(), QStringLiteral("Second draft"));
    EXPECT_TRUE(model.index(0).data(Qt::AccessibleDescriptionRole).toString().startsWith(QStringLiteral("Notes, ")));
    EXPECT_TRUE(model.index(1).data(ChatHistoryModel::ModelNameRole).isValid());
    EXPECT_FALSE(model.index(0).data(ChatHistoryModel::ModelNameRole).isValid());

    // Pin from the context menu: the older one moves to the top, the popover stays.
    QMenu *menu = popover.contextMenu(1);
    // The separator counts as an action, hence three. Fatal on failure, because the entries are
    // indexed below.
    ASSERT_EQ(menu->actions().size(), 3);
    EXPECT_EQ(menu->actions()[0]->text(), QStringLiteral("Pin"));
    EXPECT_TRUE(menu->actions()[1]->isSeparator());
    EXPECT_EQ(menu->actions()[2]->text(), QStringLiteral("Delete"));
    // From here the row numbers are swapped: the older conversation is row 0 and the newer row 1,
    // which the clicks below rely on.
    menu->actions()[0]->trigger();
    EXPECT_EQ(rows(model), (QList<QUuid>{f.older, f.newer}));
    EXPECT_TRUE(model.index(0).data(ChatHistoryModel::PinnedRole).toBool());
    EXPECT_EQ(popover.contextMenu(0)->actions()[0]->text(), QStringLiteral("Unpin"));

    // Choosing a row opens it in the window and asks to close.
    int finished = 0;
    QObject::connect(&popover, &ChatHistoryPopover::finished, [&] { ++finished; });
    QListView *list = popover.list();
    const QPoint newerRow = list->visualRect(model.index(1)).center();
    QTest::mouseMove(list->viewport(), newerRow);
    // Hovering reaches the popover through events, so wait for it; the trash rectangle used later
    // belongs to the hovered row.
    ASSERT_TRUE(waitUntil([&] { return popover.hoveredChatID() == f.newer; }));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, newerRow);
    EXPECT_EQ(f.model->windowConversationID(), f.newer);
    EXPECT_EQ(finished, 1);
    EXPECT_TRUE(model.index(1).data(ChatHistoryModel::ActiveRole).toBool());

    // The hovered row's trash deletes at once; the window keeps its id.
    const QRect trash = popover.trashRect(1);
    // The centre of an empty rectangle would send the click somewhere else, so stop here instead.
    ASSERT_FALSE(trash.isEmpty());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, trash.center());
    EXPECT_EQ(rows(model), (QList<QUuid>{f.older}));
    EXPECT_EQ(popover.countBadge()->text(), QStringLiteral("1"));
    // Still one: deleting does not ask the popover to close.
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(f.model->windowConversationID(), f.newer);

    popover.newChatButton()->click();
    // A new chat asks to close, as choosing a row does.
    EXPECT_EQ(finished, 2);
    EXPECT_NE(f.model->windowConversationID(), f.newer);
    EXPECT_EQ(popover.countBadge()->text(), QStringLiteral("1")); // the new chat is still empty
}
