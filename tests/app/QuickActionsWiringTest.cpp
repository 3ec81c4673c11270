#include "ai/engine/AIChatViewModel.h"
#include "ai/panel/AIQuickAction.h"
#include "ai/panel/AIQuickActionsModel.h"
#include "ai/panel/AIQuickActionsView.h"
#include "editor/HighlightingTextView.h"
#include "editor/MarkdownEditorView.h"
#include "platform/NotificationCenter.h"
#include "platform/NotificationNames.h"
#include "platform/PaintedTransition.h"
#include "window/WindowSurfaces.h"

#include "ShownDocumentWindow.h"

#include <QAbstractButton>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextCursor>

namespace {

AIQuickActionsView *shownCard(MainWindowView *view)
{
    QWidget *layer = view->surfaces()->quickActionsLayer();
    return layer && layer->isVisible() ? layer->findChild<AIQuickActionsView *>() : nullptr;
}

// A user: types a sentence, selects its first word and works the card by
// keyboard in a fresh window; the chat's run is a recorder.
TEST(QuickActionsWiring, CtrlJOpensTheCardAndItsKeysRunOrOpenActions)
{
    UserDefaults::standard().remove(AIChatViewModel::streamIntoEditorKey);
    ShownDocumentWindow w;
    QList<std::pair<QString, bool>> runs;
    w.view->surfaces()->setRunQuickAction(
        [&](const QString &message, bool appendsAfter) { runs.append({message, appendsAfter}); });

    auto *text = w.view->editor()->textView();
    text->setFocus();
    QTest::keyClicks(text, QStringLiteral("Tallow makes candles"));
    QTextCursor cursor = text->textCursor();
    cursor.setPosition(0);
    cursor.setPosition(6, QTextCursor::KeepAnchor);
    text->setTextCursor(cursor);

    QTest::keyClick(text, Qt::Key_J, Qt::ControlModifier);
    ASSERT_TRUE(waitUntil([&] { return shownCard(w.view) != nullptr; }));
    AIQuickActionsView *card = shownCard(w.view);
    ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == card->promptField(); }));
    EXPECT_EQ(card->promptField()->accessibleName(), "Custom instruction");

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_EQ(runs.size(), 1);
    EXPECT_EQ(runs[0].first, AIQuickAction::builtInActions()[0].prompt + "Tallow");
    EXPECT_TRUE(runs[0].second);
    EXPECT_TRUE(waitUntil([&] { return !shownCard(w.view); }));

    // Four Downs and Return open the tones with the first selected; Escape
    // goes back to the main list, a second one closes the card.
    text->setFocus();
    text->setTextCursor(cursor);
    QTest::keyClick(text, Qt::Key_J, Qt::ControlModifier);
    ASSERT_TRUE(waitUntil([&] { return shownCard(w.view) != nullptr; }));
    card = shownCard(w.view);
    ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == card->promptField(); }));
    for (int i = 0; i < 4; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return card->rows().size() == 3; }));
    // The old, longer list fades out within the new one as that takes its
    // height: none of it over the footer or below the card's new edge.
    auto *fade = card->findChild<PaintedTransition *>();
    ASSERT_TRUE(fade);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QWidget *rowsBox = card->rows()[0]->parentWidget();
    EXPECT_EQ(fade->geometry(), rowsBox->geometry());
    EXPECT_LE(fade->geometry().bottom(), card->rect().bottom());
    EXPECT_EQ(card->rows()[0]->accessibleName(), "Formal, Professional and polished");
    EXPECT_EQ(card->model()->selectedIndex(), 0);
    EXPECT_EQ(runs.size(), 1);

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_EQ(card->rows().size(), 6);
    EXPECT_TRUE(shownCard(w.view));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([&] { return !shownCard(w.view); }));
    // The keys go back to the editor the card was opened from.
    EXPECT_EQ(QApplication::focusWidget(), text);

    // Ctrl+2 runs the second row of the main list.
    text->setFocus();
    text->setTextCursor(cursor);
    QTest::keyClick(text, Qt::Key_J, Qt::ControlModifier);
    ASSERT_TRUE(waitUntil([&] { return shownCard(w.view) && QApplication::focusWidget() == shownCard(w.view)->promptField(); }));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_2, Qt::ControlModifier);
    ASSERT_EQ(runs.size(), 2);
    EXPECT_EQ(runs[1].first, AIQuickAction::builtInActions()[1].prompt + "Tallow");
    EXPECT_FALSE(runs[1].second);
}

// The answer destination chosen in one window reaches the chat of another
// through that window's AI panel.
TEST(QuickActionsWiring, SendToChatReachesEveryWindow)
{
    UserDefaults::standard().remove(AIChatViewModel::streamIntoEditorKey);
    ShownDocumentWindow other;
    ShownDocumentWindow w;
    ASSERT_TRUE(other.view->chat()->streamIntoEditor());
    int posts = 0;
    QObject context;
    NotificationCenter::defaultCenter().observe(Notifications::aiStreamIntoEditorChanged, &context,
                                                [&](const QVariant &) { ++posts; });

    auto *text = w.view->editor()->textView();
    text->setFocus();
    QTest::keyClicks(text, QStringLiteral("word"));
    text->selectAll();
    QTest::keyClick(text, Qt::Key_J, Qt::ControlModifier);
    ASSERT_TRUE(waitUntil([&] { return shownCard(w.view) != nullptr; }));
    AIQuickActionsView *card = shownCard(w.view);
    QAbstractButton *sendToChat = nullptr;
    for (auto *button : card->findChildren<QAbstractButton *>())
        if (button->accessibleName() == "Send to Chat")
            sendToChat = button;
    ASSERT_TRUE(sendToChat);
    EXPECT_FALSE(sendToChat->isChecked());
    QTest::mouseClick(sendToChat, Qt::LeftButton);
    EXPECT_TRUE(sendToChat->isChecked());
    EXPECT_EQ(posts, 1);
    EXPECT_FALSE(UserDefaults::standard().boolValue(AIChatViewModel::streamIntoEditorKey, true));
    EXPECT_FALSE(other.view->chat()->streamIntoEditor());
    UserDefaults::standard().remove(AIChatViewModel::streamIntoEditorKey);
}

} // namespace
