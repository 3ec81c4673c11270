#include "platform/LiveObjects.h"

#include <QLabel>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A widget announces its end from ~QWidget, once its own class is gone: from
// then on it is no longer what the pointers to it were kept as, and it reads
// as gone, while a pointer kept as a plain QWidget still finds it.
TEST(LivePointer, ReadsNullOnceTheObjectIsNoLongerItsClass)
{
    auto *label = new QLabel;
    const LivePointer<QLabel> asLabel(label);
    const LivePointer<QWidget> asWidget(label);
    EXPECT_EQ(asLabel.data(), label);
    EXPECT_EQ(asLabel->text(), QString());

    bool heard = false;
    QObject::connect(label, &QObject::destroyed, [&](QObject *gone) {
        heard = true;
        EXPECT_TRUE(asLabel.isNull());
        EXPECT_EQ(asWidget.data(), gone);
    });
    delete label;
    EXPECT_TRUE(heard);
    EXPECT_TRUE(asLabel.isNull());
    EXPECT_TRUE(asWidget.isNull());

    // A timer is no widget: it reads null only once gone.
    auto timer = std::make_unique<QTimer>();
    LivePointer<QTimer> pointer;
    pointer = timer.get();
    EXPECT_EQ(pointer.data(), timer.get());
    timer.reset();
    EXPECT_TRUE(pointer.isNull());
}

// The list searched from the end of one of its widgets (the way the windows
// and documents are kept): that widget is no longer in it, the others are, in
// their order, and it is gone from the list after with nobody taking it out.
TEST(LiveList, AWidgetOnItsWayOutIsNoLongerInTheList)
{
    auto first = std::make_unique<QLabel>();
    auto *middle = new QLabel;
    auto last = std::make_unique<QLabel>();
    LiveList<QLabel> labels;
    EXPECT_TRUE(labels.isEmpty());
    labels.append(first.get());
    labels.append(middle);
    labels.append(nullptr);
    labels.append(last.get());
    EXPECT_EQ(labels.items(), (QList<QLabel *>{first.get(), middle, last.get()}));

    int heard = 0;
    QObject::connect(middle, &QObject::destroyed, [&](QObject *gone) {
        ++heard;
        EXPECT_FALSE(labels.contains(gone));
        EXPECT_TRUE(labels.contains(first.get()));
        EXPECT_EQ(labels.items(), (QList<QLabel *>{first.get(), last.get()}));
        EXPECT_FALSE(labels.remove(gone));
        int live = 0;
        for (const LivePointer<QLabel> &label : labels)
            live += label ? 1 : 0;
        EXPECT_EQ(live, 2);
    });
    delete middle;
    EXPECT_EQ(heard, 1);
    EXPECT_EQ(labels.items(), (QList<QLabel *>{first.get(), last.get()}));

    // Work on the list that ends some of its widgets as it goes finds each in
    // its turn, so one ended before its turn is skipped.
    QList<QLabel *> reached;
    for (const LivePointer<QLabel> &label : labels) {
        if (!label)
            continue;
        reached.append(label);
        last.reset();
    }
    EXPECT_EQ(reached, QList<QLabel *>{first.get()});

    EXPECT_TRUE(labels.remove(first.get()));
    EXPECT_FALSE(labels.contains(first.get()));
    EXPECT_TRUE(labels.isEmpty());
}

} // namespace
