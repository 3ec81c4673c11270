// The old page's picture held over the preview while the next page loads:
// a click on it reaches neither the page beneath nor the gate that tells the
// user's input from a page's own asks, but gives the page the keys; keys
// still reach the page, without counting as the user's for it.
#include "preview/PageCurtain.h"
#include "preview/PreviewInputGate.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Stands for the widget the web engine draws the page in and takes input by.
class EngineWidget : public QWidget
{
public:
    using QWidget::QWidget;
    int keys = 0;
    int clicks = 0;

protected:
    void keyPressEvent(QKeyEvent *) override { ++keys; }
    void mousePressEvent(QMouseEvent *) override { ++clicks; }
};

struct View
{
    QWidget view;
    EngineWidget *engine = new EngineWidget(&view);
    // Another control of the window, in a corner.
    QWidget *other = new QWidget(&view);
    PreviewInputGate gate{&view};
    PageCurtain curtain{&view};

    View()
    {
        view.resize(300, 200);
        engine->setGeometry(view.rect());
        engine->setFocusPolicy(Qt::StrongFocus);
        view.setFocusProxy(engine);
        other->setGeometry(0, 190, 10, 10);
        other->setFocusPolicy(Qt::StrongFocus);
        // As the preview wires them.
        QObject::connect(&curtain, &PageCurtain::heldChanged, &gate, &PreviewInputGate::setPageOutOfSight);
        view.show();
        engine->setFocus();
    }

    // A click where the user points, delivered to what lies on top there;
    // the second of two quick ones comes as a double click.
    void clickAt(QPoint point, bool second = false)
    {
        QWidget *top = view.childAt(point);
        ASSERT_NE(top, nullptr);
        if (second)
            QTest::mouseDClick(top, Qt::LeftButton, Qt::NoModifier, top->mapFrom(&view, point));
        else
            QTest::mouseClick(top, Qt::LeftButton, Qt::NoModifier, top->mapFrom(&view, point));
    }
};

TEST(PageCurtainTest, WhileHeldThePageBeneathTakesNoClickKeepsItsKeysAndNothingCountsAsTheUsers)
{
    View v;
    ASSERT_TRUE(v.curtain.hold());
    EXPECT_TRUE(v.curtain.isVisible());
    EXPECT_EQ(v.curtain.geometry(), v.view.rect());

    for (const bool second : {false, true}) {
        v.other->setFocus();
        v.clickAt({150, 100}, second);
        EXPECT_EQ(v.view.focusWidget(), v.engine) << "a click in the preview left the keys where they were";
    }
    QTest::keyClick(v.engine, Qt::Key_PageDown);
    EXPECT_EQ(v.engine->clicks, 0);
    EXPECT_EQ(v.engine->keys, 1) << "a key typed while the page loads is lost";
    EXPECT_FALSE(v.gate.allowsRequest()) << "input given while the old page's picture shows counted as the user's";

    v.curtain.lift();
    EXPECT_FALSE(v.curtain.isVisible());
    v.clickAt({150, 100});
    QTest::keyClick(v.engine, Qt::Key_PageDown);
    EXPECT_EQ(v.engine->clicks, 1);
    EXPECT_EQ(v.engine->keys, 2);
    EXPECT_TRUE(v.gate.allowsRequest());
}

TEST(PageCurtainTest, FollowsTheViewAndGoesWithIt)
{
    View v;
    ASSERT_TRUE(v.curtain.hold());
    v.view.resize(400, 260);
    EXPECT_EQ(v.curtain.geometry(), v.view.rect());
    // A view hidden shows the page anew when shown again.
    v.view.hide();
    EXPECT_FALSE(v.curtain.isHeld());
    EXPECT_FALSE(v.curtain.hold()) << "a view not on screen has nothing to hold";
}

} // namespace
