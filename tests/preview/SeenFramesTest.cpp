// The frames a view showed are taken as it paints, and only then: a view at
// rest is not painted again and again to be taken (taking a frame paints the
// view into the picture, which once counted as a paint of its own, and the
// program took frames of a still preview without end, on a whole core).
#include "preview/SeenFrames.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

class PaintCount : public QObject
{
public:
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

} // namespace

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

    PaintCount count;
    view.installEventFilter(&count);
    inner->installEventFilter(&count);
    for (int round = 0; round < 50; ++round)
        QCoreApplication::processEvents();
    EXPECT_EQ(count.paints, 0) << "the view at rest was painted again";

    // A change the view paints is still taken, as it came.
    time = 2000;
    inner->setText(QStringLiteral("Another text"));
    for (int round = 0; round < 20; ++round)
        QCoreApplication::processEvents();
    EXPECT_GT(count.paints, 0);
    const QList<SeenFrames::Frame> seen = frames.lastMoment(2000 + SeenFrames::MomentMs / 2);
    ASSERT_EQ(seen.size(), 2);
    EXPECT_EQ(seen.at(1).since, 2000);
    EXPECT_NE(seen.at(0).image, seen.at(1).image);
}
