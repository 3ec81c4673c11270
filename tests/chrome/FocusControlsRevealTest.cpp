/*
 * Tests when focus controls show and hide, and how widgets are found by an anchor id. Pointer
 * entry shows the controls and starts a single-shot timer, whose end hides them again. The anchors
 * follow the lifetime of the widgets registered with them.
 */
#include "chrome/FocusControlsReveal.h"
#include "chrome/SpotlightAnchors.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

TEST(FocusControlsRevealTest, ShownOnEntryUntilTheDelayAfterTheLastEntry)
{
    FocusControlsReveal reveal;
    QSignalSpy changes(&reveal, &FocusControlsReveal::showControlsChanged);
    EXPECT_FALSE(reveal.showControls());
    EXPECT_FALSE(reveal.hideTimer().isActive());

    reveal.pointerEntered();
    EXPECT_TRUE(reveal.showControls());
    EXPECT_TRUE(reveal.hideTimer().isActive());
    EXPECT_EQ(reveal.hideTimer().interval(), 2000);
    EXPECT_TRUE(reveal.hideTimer().isSingleShot());

    // Entering again while shown only restarts the delay.
    reveal.pointerEntered();
    EXPECT_EQ(changes.count(), 1);
    EXPECT_TRUE(reveal.hideTimer().isActive());

    // Called directly, so the test need not wait out the 2000 ms.
    reveal.hideTimerFired();
    EXPECT_FALSE(reveal.showControls());
    EXPECT_EQ(changes.count(), 2);

    reveal.pointerEntered();
    reveal.reset();
    EXPECT_FALSE(reveal.showControls());
    EXPECT_FALSE(reveal.hideTimer().isActive());
}

TEST(SpotlightAnchorsTest, LiveWidgetsByAnchorId)
{
    SpotlightAnchors anchors;
    auto *first = new QWidget;
    anchors.registerAnchor("toolbar.ai", first);
    QWidget second;
    anchors.registerAnchor("toolbar.vault", &second);
    EXPECT_EQ(anchors.ids(), (QStringList{"toolbar.ai", "toolbar.vault"}));
    EXPECT_EQ(anchors.widget("toolbar.ai"), first);

    // Deleting the widget is enough to drop its id, with no unregister call; a later lookup gives
    // nullptr instead of a dangling pointer.
    delete first;
    EXPECT_EQ(anchors.ids(), (QStringList{"toolbar.vault"}));
    EXPECT_EQ(anchors.widget("toolbar.ai"), nullptr);
    EXPECT_TRUE(anchors.frameOnScreen("toolbar.ai").isEmpty());

    QWidget rebuilt;
    anchors.registerAnchor("toolbar.ai", &rebuilt);
    EXPECT_EQ(anchors.widget("toolbar.ai"), &rebuilt);
}
