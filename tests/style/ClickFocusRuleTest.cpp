/*
 * Checks which focus policy a widget keeps once it is shown in a window that has a ClickFocusRule.
 * A table pairs sample widgets with the policy expected, and policies() makes one, notes its
 * policy, places it under the rule and reads the policy again. The parameterised test runs each
 * sample twice, placed before the window shows and after, because a rule that looked only once
 * would miss late arrivals. A last test uses two windows to show that the rule stops at its own
 * window and catches a widget moved in.
 */
#include "style/ClickFocusRule.h"

#include "TestSupport.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPdfView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTextBrowser>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <utility>

namespace {

struct Kind
{
    // Also the source of the test's name, so it should hold only letters, digits and spaces and
    // differ from the others once the spaces are gone.
    const char *name;
    // Returns the widget to examine, which may sit deeper than a direct child of `parent`.
    std::function<QWidget *(QWidget *parent)> make;
    // Once shown in a window under the rule; none: as the widget was made.
    std::optional<Qt::FocusPolicy> expected;
};

QComboBox *comboBox(QWidget *parent, bool editable)
{
    auto *combo = new QComboBox(parent);
    combo->setEditable(editable);
    return combo;
}

// A plain QWidget has no type that marks it as a text field, so `takesText` sets the input method
// attribute instead. With it, the sample below is expected to keep its full StrongFocus.
QWidget *custom(QWidget *parent, Qt::FocusPolicy policy, bool takesText = false)
{
    auto *widget = new QWidget(parent);
    widget->setFocusPolicy(policy);
    widget->setAttribute(Qt::WA_InputMethodEnabled, takesText);
    return widget;
}

// What each kind of widget keeps of its focus policy: Tab where it had it,
// never a click, unless the user types or works in it.
const Kind kinds[] = {
    {"a button", [](QWidget *p) { return new QPushButton(QStringLiteral("Go"), p); }, Qt::TabFocus},
    {"a tool button", [](QWidget *p) { auto *b = new QToolButton(p); b->setFocusPolicy(Qt::StrongFocus); return b; },
     Qt::TabFocus},
    {"a label with selectable text",
     [](QWidget *p) {
         // Making the text selectable by mouse gives a QLabel ClickFocus. There is no Tab part in
         // that, so taking the click away leaves NoFocus.
         auto *label = new QLabel(QStringLiteral("words"), p);
         label->setTextInteractionFlags(Qt::TextSelectableByMouse);
         return label;
     },
     Qt::NoFocus},
    {"a scroll area", [](QWidget *p) { return new QScrollArea(p); }, Qt::TabFocus},
    {"a combo box to choose from", [](QWidget *p) { return comboBox(p, false); }, Qt::TabFocus},
    {"a widget of our own that takes a click", [](QWidget *p) { return custom(p, Qt::ClickFocus); }, Qt::NoFocus},
    {"a widget of our own that takes a wheel", [](QWidget *p) { return custom(p, Qt::WheelFocus); }, Qt::TabFocus},
    {"a widget of our own reached by Tab", [](QWidget *p) { return custom(p, Qt::TabFocus); }, Qt::TabFocus},
    {"a text field", [](QWidget *p) { return new QLineEdit(p); }, std::nullopt},
    {"a text to edit", [](QWidget *p) { return new QPlainTextEdit(p); }, std::nullopt},
    {"a text to read", [](QWidget *p) { return new QTextBrowser(p); }, std::nullopt},
    {"a list", [](QWidget *p) { return new QListView(p); }, std::nullopt},
    {"a view of PDF pages", [](QWidget *p) { return new QPdfView(p); }, std::nullopt},
    {"a spin box", [](QWidget *p) { return new QSpinBox(p); }, std::nullopt},
    {"a combo box to type in", [](QWidget *p) { return comboBox(p, true); }, std::nullopt},
    {"a text field of our own", [](QWidget *p) { return custom(p, Qt::StrongFocus, true); }, std::nullopt},
    {"a button within a text field",
     [](QWidget *p) {
         // The inner button is returned, not the field. It is expected to keep its policy because
         // of the field around it, so the two have to be moved into the window together.
         auto *field = new QLineEdit(p);
         auto *button = new QPushButton(field);
         return button;
     },
     std::nullopt},
};

class ClickFocusRuleTest : public ::testing::TestWithParam<Kind>
{
};

// GoogleTest finds this through the namespace of Kind, so it must stay beside that type; without
// it a failure would print the raw bytes of the struct.
void PrintTo(const Kind &kind, std::ostream *out)
{
    *out << kind.name;
}

// The widget's policy as made and once `place` has shown it in a window under
// the rule.
std::pair<Qt::FocusPolicy, Qt::FocusPolicy> policies(const Kind &kind,
                                                     const std::function<void(QWidget &, QWidget &)> &place)
{
    QWidget holder;
    QWidget *widget = kind.make(&holder);
    // Read before the window and its rule exist, so it is the policy the widget was made with.
    const Qt::FocusPolicy made = widget->focusPolicy();
    QWidget window;
    new ClickFocusRule(window);
    new QVBoxLayout(&window);
    place(window, *widget);
    // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that returns a
    // value.
    EXPECT_TRUE(waitUntil([&] { return widget->isVisible(); }));
    return {made, widget->focusPolicy()};
}

} // namespace

TEST_P(ClickFocusRuleTest, AWidgetShownInTheWindowTakesTheKeysByAClickOnlyWhenItIsForTyping)
{
    const Kind &kind = GetParam();
    // The widget's field or frame, when it is within one, is what is shown.
    const auto outermost = [](QWidget &widget) {
        // Climbs until the parent is a top-level widget. A plain sample directly under the holder
        // is returned as it is; the button within a field leads to the field. It gives the same
        // answer after the move, when the window has taken the holder's place, so the second
        // placement can call it again.
        QWidget *top = &widget;
        while (top->parentWidget() && top->parentWidget()->parentWidget())
            top = top->parentWidget();
        return top;
    };
    const std::function<void(QWidget &, QWidget &)> places[] = {
        // In the window as it first shows.
        [&](QWidget &window, QWidget &widget) {
            window.layout()->addWidget(outermost(widget));
            window.show();
        },
        // Added to a window already on screen.
        [&](QWidget &window, QWidget &widget) {
            window.show();
            window.layout()->addWidget(outermost(widget));
            // Shown explicitly, since the window's own show() ran before the widget was in it.
            outermost(widget)->show();
        },
    };
    for (const auto &place : places) {
        const auto [made, shown] = policies(kind, place);
        // A kind without an expected policy is compared with its own earlier one, so the test
        // needs no knowledge of what Qt gives that widget.
        EXPECT_EQ(shown, kind.expected.value_or(made));
    }
}

// GoogleTest accepts only letters, digits and underscores here, so spaces are dropped and each
// word starts with a capital: "a tool button" becomes "AToolButton".
INSTANTIATE_TEST_SUITE_P(Kinds, ClickFocusRuleTest, ::testing::ValuesIn(kinds),
                         [](const ::testing::TestParamInfo<Kind> &info) {
                             std::string name;
                             bool upper = true;
                             for (const char *c = info.param.name; *c; ++c) {
                                 if (*c == ' ') {
                                     upper = true;
                                     continue;
                                 }
                                 name += upper ? char(std::toupper(*c)) : *c;
                                 upper = false;
                             }
                             return name;
                         });

// The rule is the window's own: a widget of another window keeps its policy,
// and takes the rule when it is moved into the window.
TEST(ClickFocusRuleOfAWindow, AWidgetKeepsItsPolicyElsewhereAndTakesTheRuleWhenMovedIn)
{
    QWidget window;
    new ClickFocusRule(window);
    new QVBoxLayout(&window);
    window.show();
    QWidget elsewhere;
    new QVBoxLayout(&elsewhere);
    auto *button = new QPushButton(QStringLiteral("Go"), &elsewhere);
    elsewhere.layout()->addWidget(button);
    elsewhere.show();
    ASSERT_TRUE(waitUntil([&] { return button->isVisible(); }));
    // The other window is on screen while the rule exists, so an unchanged policy here shows that
    // the rule did not reach beyond its window.
    EXPECT_EQ(button->focusPolicy(), Qt::StrongFocus);

    // Adding the button to this layout also makes it a child of `window`, which takes over its
    // ownership.
    window.layout()->addWidget(button);
    button->show();
    ASSERT_TRUE(waitUntil([&] { return button->isVisible() && button->window() == &window; }));
    // StrongFocus covers both Tab and click; with the click removed, TabFocus remains.
    EXPECT_EQ(button->focusPolicy(), Qt::TabFocus);
}
