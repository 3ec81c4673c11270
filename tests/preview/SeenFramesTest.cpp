// The frames a view showed are taken as it paints, and only then: a view at
// rest is not painted again and again to be taken (taking a frame paints the
// view into the picture, which once counted as a paint of its own, and the
// program took frames of a still preview without end, on a whole core).
#include "preview/SeenFrames.h"

#include <QCoreApplication>
#include <QLabel>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "RepaintProbe.h"

TEST(SeenFramesTest, AViewAtRestIsNotPaintedAgainToBeTaken)
{
    QWidget view;
    auto *layout = new QVBoxLayout(&view);
    auto *inner = new QLabel(QStringLiteral("A link to look at"), &view);
    layout->addWidget(inner);
    view.resize(300, 200);
    SeenFrames frames(&view);
    qint64 time = 1000;
    frames.setClock([&time] { return time; });
    view.show();
    // The view's own first paints, and the frames taken of them.
    for (int round = 0; round < 20; ++round)
        QCoreApplication::processEvents();

    RepaintedRegion painted;
    view.installEventFilter(&painted);
    inner->installEventFilter(&painted);
    for (int round = 0; round < 50; ++round)
        QCoreApplication::processEvents();
    EXPECT_TRUE(painted.region.isEmpty()) << "the view at rest was painted again";

    // A change the view paints is still taken, as it came.
    time = 2000;
    inner->setText(QStringLiteral("Another text"));
    for (int round = 0; round < 20; ++round)
        QCoreApplication::processEvents();
    EXPECT_FALSE(painted.region.isEmpty());
    const QList<SeenFrames::Frame> seen = frames.lastMoment(2000 + SeenFrames::MomentMs / 2);
    ASSERT_EQ(seen.size(), 2);
    EXPECT_EQ(seen.at(1).since, 2000);
    EXPECT_NE(seen.at(0).image, seen.at(1).image);
}
