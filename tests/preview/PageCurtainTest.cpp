// The old page's picture held over the preview while the next page loads:
// what the user does on it reaches neither the page beneath nor the gate
// that tells the user's input from a page's own asks.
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
    PreviewInputGate gate{&view};
    PageCurtain curtain{&view};

    View()
    {
        view.resize(300, 200);
        engine->setGeometry(view.rect());
        engine->setFocusPolicy(Qt::StrongFocus);
        view.show();
        engine->setFocus();
    }

    // A click where the user points, delivered to what lies on top there.
    void clickAt(QPoint point)
    {
        QWidget *top = view.childAt(point);
        ASSERT_NE(top, nullptr);
        QTest::mouseClick(top, Qt::LeftButton, Qt::NoModifier, top->mapFrom(&view, point));
    }
};

TEST(PageCurtainTest, WhileHeldThePageBeneathTakesNoInputAndNothingCountsAsTheUsers)
{
    View v;
    ASSERT_TRUE(v.curtain.hold());
    EXPECT_TRUE(v.curtain.isVisible());
    EXPECT_EQ(v.curtain.geometry(), v.view.rect());

    v.clickAt({150, 100});
    QTest::keyClick(v.engine, Qt::Key_PageDown);
    EXPECT_EQ(v.engine->clicks, 0);
    EXPECT_EQ(v.engine->keys, 0);
    EXPECT_FALSE(v.gate.allowsRequest()) << "a click on the old page's picture counted as input to the page";

    v.curtain.lift();
    EXPECT_FALSE(v.curtain.isVisible());
    v.clickAt({150, 100});
    QTest::keyClick(v.engine, Qt::Key_PageDown);
    EXPECT_EQ(v.engine->clicks, 1);
    EXPECT_EQ(v.engine->keys, 1);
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
