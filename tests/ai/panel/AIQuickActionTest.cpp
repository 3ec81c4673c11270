/*
 * Pins the built-in quick actions, the messages composed from them, and the state of the card that
 * offers them. The catalogue tests read the shared list that builtInActions() returns, and the
 * card tests compare what the model hands out with that same list. CardModel builds the model over
 * a temporary settings file and records its callbacks and its focus signal, so a test calls the
 * model directly and then reads the recorder. Selection and typed text carry over from step to
 * step, so a scenario that needs a clean start builds its own card.
 */
#include "ai/panel/AIQuickAction.h"
#include "ai/panel/AIQuickActionsModel.h"
#include "platform/NotificationCenter.h"
#include "platform/NotificationNames.h"
#include "platform/UserDefaults.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Searches the top-level titles and, where an action has sub-actions, their titles too, so
// "Formal" is found under its parent. The result refers into the shared catalogue and is no copy,
// which lets a caller keep its address. An unknown title records a failure and yields a default
// action, so the caller can go on.
const AIQuickAction &catalogueAction(const QString &title)
{
    for (const AIQuickAction &action : AIQuickAction::builtInActions()) {
        if (action.title == title)
            return action;
        if (action.subActions)
            for (const AIQuickAction &sub : *action.subActions)
                if (sub.title == title)
                    return sub;
    }
    // Static, so that the returned reference outlives the call.
    static const AIQuickAction none;
    // ADD_FAILURE does not return from the function, so it can be used where a value has to be
    // returned; the ASSERT macros cannot.
    ADD_FAILURE() << title.toStdString();
    return none;
}

TEST(AIQuickActionCatalogue, ActionsPromptsAndFlagsAreFixed)
{
    const auto &actions = AIQuickAction::builtInActions();
    // The same object on each call, not an equal copy: catalogueAction() hands out references into
    // this list.
    EXPECT_EQ(&actions, &AIQuickAction::builtInActions());
    QStringList titles;
    for (const auto &action : actions)
        titles << action.title;
    // Order counts as well as content, because other tests index the list: actions[0] for the
    // first Return, four Downs to reach Change Tone at index 3, actions[4] for the hover.
    EXPECT_EQ(titles, (QStringList{"Summarize Selection", "Rewrite Selection", "Explain Concept", "Change Tone",
                                   "Continue Writing", "Fix Grammar & Spelling"}));

    // Change Tone has no row, as its own prompt is empty. Its three sub-actions stand in for it: 6
    // - 1 + 3 gives the eight rows.
    struct Row
    {
        const char *title;
        // Counted in UTF-8, not in QString units: the dash U+2014 checked below is one QChar but
        // three bytes.
        int utf8Bytes;
        // Reaches the execute callback as its second argument when the action runs.
        bool appendsAfter;
    };
    const Row rows[] = {{"Summarize Selection", 330, true}, {"Rewrite Selection", 354, false},
                        {"Explain Concept", 338, true},     {"Formal", 303, false},
                        {"Creative", 301, false},           {"Technical", 301, false},
                        {"Continue Writing", 329, true},    {"Fix Grammar & Spelling", 356, false}};
    for (const Row &row : rows) {
        const AIQuickAction &action = catalogueAction(QString::fromUtf8(row.title));
        EXPECT_EQ(action.prompt.toUtf8().size(), row.utf8Bytes) << row.title;
        // This blank line is the only gap between prompt and text, since composing adds none.
        EXPECT_TRUE(action.prompt.endsWith(QStringLiteral("Return raw content only.\n\n"))) << row.title;
        EXPECT_TRUE(action.prompt.contains(QChar(0x2014))) << row.title;
        EXPECT_EQ(action.appendsAfter, row.appendsAfter) << row.title;
        EXPECT_FALSE(action.hasSubActions()) << row.title;
    }

    const AIQuickAction &tone = actions[3];
    // A parent carries no prompt because activating it opens its list instead of running anything.
    EXPECT_TRUE(tone.prompt.isEmpty());
    // Fatal on failure, because the next line dereferences subActions.
    ASSERT_TRUE(tone.hasSubActions());
    EXPECT_EQ(tone.subActions->size(), 3);
    for (const auto &action : actions)
        EXPECT_EQ(action.badge.has_value(), action.title == "Rewrite Selection") << action.title.toStdString();
    EXPECT_EQ(actions[1].badge.value_or(QString()), "POPULAR");
}

TEST(AIQuickActionCatalogue, ComposesActionAndTypedMessages)
{
    const QString document = QStringLiteral("# Notes\n\nAll of it.\n");
    for (const AIQuickAction *action :
         {&catalogueAction("Summarize Selection"), &catalogueAction("Rewrite Selection"), &catalogueAction("Formal")}) {
        // A selection, the whole document, an empty document: always the
        // prompt, then the text with nothing between.
        for (const QString &source : {QStringLiteral("word"), document, QString()})
            EXPECT_EQ(composeQuickActionMessage(*action, source), action->prompt + source);
    }
    // With no source the message is the bare prompt, and its closing blank line is not trimmed
    // away.
    EXPECT_TRUE(composeQuickActionMessage(catalogueAction("Summarize Selection"), QString()).endsWith("\n\n"));

    struct Typed
    {
        QString typed;
        std::optional<QString> message;
    };
    // Whitespace alone counts as blank and gives no message, but it is not stripped from real
    // text: "  Make it rhyme " keeps both ends. The blank line is added here, since typed text
    // does not bring its own.
    const Typed typed[] = {
        {QString(), std::nullopt},
        {QStringLiteral("  \n\t "), std::nullopt},
        {QStringLiteral("  Make it rhyme "), QStringLiteral("  Make it rhyme \n\nword")},
        {QStringLiteral("Shorter"), QStringLiteral("Shorter\n\nword")},
    };
    for (const Typed &row : typed)
        EXPECT_EQ(composeCustomInstructionMessage(row.typed, QStringLiteral("word")), row.message)
            << row.typed.toStdString();
}

// The card's state over a recorder of what it hands the window.
struct CardModel
{
    // Member order matters. The directory must exist before the store uses a path in it, and the
    // store and the recorders before the model that is given them. Destruction runs the other way,
    // so the model goes first.
    QTemporaryDir dir;
    UserDefaults store{dir.filePath(QStringLiteral("s.ini"))};
    QList<std::pair<QString, bool>> executed;
    int dismissed = 0;
    int focusRequests = 0;
    // Both callbacks capture this and write into the members above.
    AIQuickActionsModel model{store, QStringLiteral("some words"), false,
                              [this](const QString &message, bool after) { executed.append({message, after}); },
                              [this] { ++dismissed; }};

    CardModel()
    {
        QObject::connect(&model, &AIQuickActionsModel::promptFocusRequested, [this] { ++focusRequests; });
    }
};

TEST(AIQuickActionsModel, ArrowsMoveWithinTheListAndUpLeavesIntoTheField)
{
    struct Row
    {
        int start; // Downs from nothing selected before the step
        int step;
        int expected;
        bool focusesField;
    };
    // The steps run from -1 (nothing selected, focus in the field) to 5, the last of the six rows.
    const Row rows[] = {
        {-1, +1, 0, false}, // Down from nothing selects the first row
        {-1, -1, 0, false}, // Up from nothing selects it too
        {0, -1, -1, true},  // Up from the first row goes back to the field
        {2, +1, 3, false},  {5, +1, 5, false}, // no wrap at the end
        {3, -1, 2, false},
    };
    for (const Row &row : rows) {
        CardModel card;
        // Starting at -1 makes this start + 1 presses: none for -1, one for 0, six for 5.
        for (int i = -1; i < row.start; ++i)
            card.model.moveSelection(+1);
        ASSERT_EQ(card.model.selectedIndex(), row.start);
        // Set after the Downs, since an arrow clears the hover; set earlier, it could be gone
        // before the step under test.
        card.model.setHovered(AIQuickAction::builtInActions()[4].id);
        card.model.moveSelection(row.step);
        EXPECT_EQ(card.model.selectedIndex(), row.expected) << row.start << " " << row.step;
        EXPECT_EQ(card.focusRequests > 0, row.focusesField) << row.start << " " << row.step;
        EXPECT_FALSE(card.model.hoveredActionID()) << "any arrow clears the hover";
    }
}

TEST(AIQuickActionsModel, ReturnEscapeAndNumberKeys)
{
    const auto &actions = AIQuickAction::builtInActions();
    {
        // Return in the field without a selected row: the typed instruction,
        // kept in the field; a blank one does nothing but is consumed.
        CardModel card;
        EXPECT_FALSE(card.model.activateSelection());
        EXPECT_TRUE(card.model.submitCustomPrompt(Qt::NoModifier));
        EXPECT_TRUE(card.executed.isEmpty());
        card.model.setCustomPrompt(QStringLiteral(" Shorter"));
        EXPECT_FALSE(card.model.submitCustomPrompt(Qt::ShiftModifier)) << "Shift+Return is a line break";
        EXPECT_TRUE(card.executed.isEmpty());
        EXPECT_TRUE(card.model.submitCustomPrompt(Qt::NoModifier));
        ASSERT_EQ(card.executed.size(), 1);
        // A typed instruction always runs with the after flag false, and its leading space
        // survives.
        EXPECT_EQ(card.executed[0], std::pair(QStringLiteral(" Shorter\n\nsome words"), false));
        EXPECT_EQ(card.model.customPrompt(), " Shorter");
    }
    {
        // Return with a row selected runs it, even from the field.
        CardModel card;
        // Typed text is present so that the check below proves the selected row wins over it.
        card.model.setCustomPrompt(QStringLiteral("ignored"));
        card.model.moveSelection(+1);
        EXPECT_TRUE(card.model.submitCustomPrompt(Qt::NoModifier));
        ASSERT_EQ(card.executed.size(), 1);
        EXPECT_EQ(card.executed[0], std::pair(actions[0].prompt + "some words", true));
    }
    {
        // Change Tone opens its list with the first row selected; Escape
        // goes back with nothing selected, a second Escape dismisses.
        CardModel card;
        // Four Downs from nothing selected go 0, 1, 2, 3, and index 3 is Change Tone.
        for (int i = 0; i < 4; ++i)
            card.model.moveSelection(+1);
        // True although nothing ran: opening the list counts as handling the key.
        EXPECT_TRUE(card.model.activateSelection());
        EXPECT_TRUE(card.executed.isEmpty());
        ASSERT_TRUE(card.model.showingSubActions());
        EXPECT_EQ(card.model.displayedActions()[0].title, "Formal");
        EXPECT_EQ(card.model.selectedIndex(), 0);
        EXPECT_FALSE(card.model.runShortcut(1)) << "the number keys belong to the main list";
        card.model.handleEscape();
        EXPECT_FALSE(card.model.showingSubActions());
        EXPECT_EQ(card.model.selectedIndex(), -1);
        EXPECT_EQ(card.dismissed, 0);
        card.model.handleEscape();
        EXPECT_EQ(card.dismissed, 1);
    }
    {
        CardModel card;
        for (int number = 1; number <= 3; ++number)
            EXPECT_TRUE(card.model.runShortcut(number));
        // The fourth action exists, but only 1 to 3 have a number key; the size check below shows
        // that 4 ran nothing.
        EXPECT_FALSE(card.model.runShortcut(4));
        ASSERT_EQ(card.executed.size(), 3);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(card.executed[i], std::pair(actions[i].prompt + "some words", actions[i].appendsAfter));
    }
}

TEST(AIQuickActionsModel, DestinationSwitchPostsOnlyOnAChange)
{
    CardModel card;
    int posts = 0;
    QObject context;
    NotificationCenter::defaultCenter().observe(Notifications::aiStreamIntoEditorChanged, &context,
                                                [&](const QVariant &) { ++posts; });
    EXPECT_TRUE(card.model.streamIntoEditor()) << "never written: into the editor";
    // Writing the value that already reads back is no change, even though the key was never
    // stored.
    card.model.setStreamIntoEditor(true);
    EXPECT_EQ(posts, 0);
    card.model.setStreamIntoEditor(false);
    EXPECT_EQ(posts, 1);
    // The fallback is true, so only a stored false can give false here.
    EXPECT_FALSE(card.store.boolValue(QStringLiteral("aiStreamIntoEditor"), true));
    card.model.setStreamIntoEditor(false);
    EXPECT_EQ(posts, 1);
    card.model.setStreamIntoEditor(true);
    EXPECT_EQ(posts, 2);
}

TEST(AIQuickActionsModel, FooterCountsUserPerceivedCharacters)
{
    QTemporaryDir dir;
    UserDefaults store(dir.filePath(QStringLiteral("s.ini")));
    // Below 1000 the plain count, from there thousands with one decimal: 1234 gives 1.2k and 12345
    // gives 12.3k. The last text is four QChars, the emoji being a surrogate pair, but two
    // characters to a reader.
    const std::pair<QString, const char *> rows[] = {
        {QString(999, QLatin1Char('a')), "999"},
        {QString(1000, QLatin1Char('a')), "1.0k"},
        {QString(1234, QLatin1Char('a')), "1.2k"},
        {QString(12345, QLatin1Char('a')), "12.3k"},
        {QString::fromUtf8("e\u0301\U0001F600"), "2"}, // a combining accent and an emoji
    };
    for (const auto &[text, expected] : rows)
        EXPECT_EQ(AIQuickActionsModel(store, text, true, {}, {}).characterCountText(), QString::fromLatin1(expected));
}

} // namespace
