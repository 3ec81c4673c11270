// The mark on the control that holds the keys after the user moved there by
// keyboard, as the program's own style draws it.
#include "DrawnContrast.h"
#include "style/PaneToolbarButton.h"
#include "style/SEToggleStyle.h"
#include "style/StyleKit.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <tuple>

namespace {

// What a mark must stand out from: the colours around the control.
constexpr double enoughContrast = 3.0;
// Room around a control for a mark drawn just outside it.
constexpr int around = 6;

struct Theme
{
    const char *name;
    std::function<QPalette()> palette;
};

// The program's own palette, and a light one: the mark takes its colour from
// what lies behind the control, so it must hold on either.
const Theme themes[] = {
    {"dark", [] { return StyleKit::darkPalette(); }},
    {"light", [] { return QApplication::style()->standardPalette(); }},
};

struct ControlKind
{
    const char *name;
    std::function<QWidget *(QWidget &host)> make;
};

QToolButton *toolButton(QWidget &host, bool autoRaise)
{
    auto *button = new QToolButton(&host);
    button->setText(QStringLiteral("All"));
    button->setAutoRaise(autoRaise);
    return button;
}

const ControlKind controlKinds[] = {
    {"PushButton", [](QWidget &host) { return new QPushButton(QStringLiteral("Replace"), &host); }},
    {"ToolButton", [](QWidget &host) { return toolButton(host, false); }},
    {"FlatToolButton", [](QWidget &host) { return toolButton(host, true); }},
    {"CheckBox", [](QWidget &host) { return new QCheckBox(QStringLiteral("Wrap"), &host); }},
    {"RadioButton", [](QWidget &host) { return new QRadioButton(QStringLiteral("Words"), &host); }},
    {"Switch",
     [](QWidget &host) {
         auto *toggle = new QCheckBox(&host);
         auto *style = new SEToggleStyle;
         style->setParent(toggle);
         toggle->setStyle(style);
         return toggle;
     }},
    {"PaneBarButton",
     [](QWidget &host) {
         return new PaneToolbarButton(QStringLiteral("xmark"), false, StyleKit::styleAccent(),
                                      StyleKit::styleIconMuted(), QStringLiteral("Close"), {}, &host);
     }},
    {"Field", [](QWidget &host) { return new QLineEdit(QStringLiteral("word"), &host); }},
    {"FramelessField",
     [](QWidget &host) {
         auto *field = new QLineEdit(&host);
         field->setFrame(false);
         field->setPlaceholderText(QStringLiteral("Find in document..."));
         QPalette palette = field->palette();
         palette.setColor(QPalette::Base, Qt::transparent);
         field->setPalette(palette);
         return field;
     }},
    {"ComboBox",
     [](QWidget &host) {
         auto *combo = new QComboBox(&host);
         combo->addItems({QStringLiteral("Letter"), QStringLiteral("A4")});
         return combo;
     }},
};

void PrintTo(const Theme &theme, std::ostream *out)
{
    *out << theme.name;
}

void PrintTo(const ControlKind &kind, std::ostream *out)
{
    *out << kind.name;
}

// The pixels of `now` that differ from `plain` and stand out from it enough.
qsizetype strongChanges(const QImage &now, const QImage &plain)
{
    const QList<double> contrasts = wordContrasts(now, plain, now.rect());
    return std::count_if(contrasts.begin(), contrasts.end(), [](double c) { return c >= enoughContrast; });
}

// A mark all round a control changes at least as many pixels as its outline has.
qsizetype outline(const QWidget &control)
{
    return 2 * (control.width() + control.height());
}

// A window in `palette` holding controls side by side, active, so that the
// keys can go to them.
class Host
{
public:
    explicit Host(const QPalette &palette)
    {
        window.setPalette(palette);
        window.setAutoFillBackground(true);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(16, 16, 16, 16);
        layout->setSpacing(12);
        // Where the keys rest as the window comes up, so that a control
        // gets them only as a test gives them.
        resting = new QWidget(&window);
        resting->setFocusPolicy(Qt::StrongFocus);
        resting->setFixedSize(1, 1);
        layout->addWidget(resting);
    }

    QWidget *add(const std::function<QWidget *(QWidget &)> &make)
    {
        QWidget *control = make(window);
        window.layout()->addWidget(control);
        return control;
    }

    bool show()
    {
        window.show();
        window.activateWindow();
        return QTest::qWaitForWindowActive(&window) && resting->hasFocus();
    }

    // What the window shows on and around `control`.
    QImage around(const QWidget &control)
    {
        return window.grab(control.geometry().adjusted(-::around, -::around, ::around, ::around)).toImage();
    }

    QWidget window;
    QWidget *resting = nullptr;
};

class FocusMarkTest : public ::testing::Test
{
protected:
    // The program's look, applied once in a process as the program does.
    static void SetUpTestSuite()
    {
        static const bool applied = [] {
            StyleKit::applyToApplication(*qApp);
            return true;
        }();
        Q_UNUSED(applied);
    }
};

class FocusMarkKindTest : public FocusMarkTest, public ::testing::WithParamInterface<std::tuple<Theme, ControlKind>>
{
};

TEST_P(FocusMarkKindTest, ControlReachedByTabShowsItHoldsTheKeys)
{
    const auto &[theme, kind] = GetParam();
    Host host(theme.palette());
    QWidget *control = host.add(kind.make);
    ASSERT_TRUE(host.show());
    const QImage unfocused = host.around(*control);

    control->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(control->hasFocus());
    EXPECT_GE(strongChanges(host.around(*control), unfocused), outline(*control));
}

INSTANTIATE_TEST_SUITE_P(ThemesAndControls, FocusMarkKindTest,
                         ::testing::Combine(::testing::ValuesIn(themes), ::testing::ValuesIn(controlKinds)),
                         [](const auto &info) {
                             return QStringLiteral("%1_%2")
                                 .arg(QLatin1String(std::get<0>(info.param).name),
                                      QLatin1String(std::get<1>(info.param).name))
                                 .toStdString();
                         });

// Controls that draw nothing of their own when they hold the keys, so what
// changes is the mark alone.
const ControlKind &paneBarButton()
{
    return *std::find_if(std::begin(controlKinds), std::end(controlKinds),
                         [](const ControlKind &kind) { return QLatin1String(kind.name) == "PaneBarButton"; });
}

struct Arrival
{
    Qt::FocusReason reason;
    bool marked;
};

class FocusMarkArrivalTest : public FocusMarkTest, public ::testing::WithParamInterface<Arrival>
{
};

TEST_P(FocusMarkArrivalTest, OnlyTheKeyboardMarksTheControl)
{
    Host host(StyleKit::darkPalette());
    QWidget *control = host.add(paneBarButton().make);
    ASSERT_TRUE(host.show());
    const QImage unfocused = host.around(*control);

    control->setFocus(GetParam().reason);
    ASSERT_TRUE(control->hasFocus());
    const qsizetype changed = strongChanges(host.around(*control), unfocused);
    if (GetParam().marked)
        EXPECT_GE(changed, outline(*control));
    else
        EXPECT_EQ(changed, 0);
}

INSTANTIATE_TEST_SUITE_P(Reasons, FocusMarkArrivalTest,
                         ::testing::Values(Arrival{Qt::TabFocusReason, true}, Arrival{Qt::BacktabFocusReason, true},
                                           Arrival{Qt::MouseFocusReason, false},
                                           Arrival{Qt::ShortcutFocusReason, false},
                                           Arrival{Qt::OtherFocusReason, false}),
                         [](const auto &info) { return std::to_string(int(info.param.reason)); });

// A clicked button that is disabled while it works (Test in the AI
// settings) hands the keys on as Tab would: no key moved them, so no mark
// shows on the next control; a Tab pressed after marks it as usual.
TEST_F(FocusMarkTest, KeysHandedOnFromAClickedControlShowNoMark)
{
    Host host(StyleKit::darkPalette());
    QWidget *working = host.add(paneBarButton().make);
    QWidget *next = host.add(paneBarButton().make);
    working->setFocusPolicy(Qt::StrongFocus);
    auto *button = qobject_cast<QAbstractButton *>(working);
    ASSERT_TRUE(button);
    QObject::connect(button, &QAbstractButton::clicked, working, [working] { working->setEnabled(false); });
    ASSERT_TRUE(host.show());
    const QImage nextPlain = host.around(*next);

    QTest::mouseClick(working, Qt::LeftButton);
    ASSERT_FALSE(working->isEnabled());
    ASSERT_TRUE(next->hasFocus());
    EXPECT_EQ(strongChanges(host.around(*next), nextPlain), 0);

    working->setEnabled(true);
    QTest::keyClick(next, Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_TRUE(working->hasFocus());
    QTest::keyClick(working, Qt::Key_Tab);
    ASSERT_TRUE(next->hasFocus());
    EXPECT_GE(strongChanges(host.around(*next), nextPlain), outline(*next));
}

// A click takes the mark away, also on a control that takes no keys by a
// click (the keys stay where they were, marked no more), and on the marked
// control itself; the next Tab marks as before.
TEST_F(FocusMarkTest, AClickTakesTheMarkAwayAlsoWhereItLeavesTheKeys)
{
    Host host(StyleKit::darkPalette());
    QWidget *first = host.add(paneBarButton().make);
    QWidget *second = host.add(paneBarButton().make);
    ASSERT_EQ(second->focusPolicy(), Qt::TabFocus);
    ASSERT_TRUE(host.show());
    const QImage firstPlain = host.around(*first);
    const QImage secondPlain = host.around(*second);
    const auto marked = [&](QWidget *control, const QImage &plain) {
        return strongChanges(host.around(*control), plain) >= outline(*control);
    };

    for (QWidget *clickedOn : {second, first}) {
        host.resting->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(host.resting, Qt::Key_Tab);
        ASSERT_TRUE(first->hasFocus());
        ASSERT_TRUE(marked(first, firstPlain));
        QTest::mouseClick(clickedOn, Qt::LeftButton);
        EXPECT_TRUE(first->hasFocus());
        EXPECT_FALSE(marked(first, firstPlain));
        EXPECT_FALSE(marked(second, secondPlain));
    }
    QTest::keyClick(first, Qt::Key_Tab);
    ASSERT_TRUE(second->hasFocus());
    EXPECT_TRUE(marked(second, secondPlain));
}

TEST_F(FocusMarkTest, TheMarkGoesWithTheKeysAndComesBackWithTheWindow)
{
    Host host(StyleKit::darkPalette());
    QWidget *first = host.add(paneBarButton().make);
    QWidget *second = host.add(paneBarButton().make);
    ASSERT_TRUE(host.show());
    const QImage firstPlain = host.around(*first);
    const QImage secondPlain = host.around(*second);
    const auto marked = [&](QWidget *control, const QImage &plain) {
        return strongChanges(host.around(*control), plain) >= outline(*control);
    };

    first->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(marked(first, firstPlain));
    second->setFocus(Qt::TabFocusReason);
    EXPECT_FALSE(marked(first, firstPlain));
    EXPECT_TRUE(marked(second, secondPlain));

    // Another window takes the keys, then this one gets them back.
    QWidget other;
    other.resize(100, 100);
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    EXPECT_FALSE(marked(second, secondPlain));
    host.window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host.window));
    ASSERT_TRUE(second->hasFocus());
    EXPECT_TRUE(marked(second, secondPlain));

    // A click leaves no mark.
    first->setFocus(Qt::MouseFocusReason);
    EXPECT_FALSE(marked(first, firstPlain));
    EXPECT_FALSE(marked(second, secondPlain));

    // A marked control may go; the mark goes with it.
    second->setFocus(Qt::TabFocusReason);
    delete second;
    first->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(marked(first, firstPlain));
}

} // namespace
