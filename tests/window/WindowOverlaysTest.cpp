/*
 * Checks, in a real exposed window, that the widget holding a bottom toast is resized and
 * repositioned after the toast's label gets longer text.
 */
#include "window/WindowOverlays.h"

#include "TestSupport.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

// A toast whose text grows (the recording capsule going from "0:04" to
// "Transcribing...") is shown whole, still centred at the bottom.
TEST(WindowOverlays, AToastThatGrowsIsPlacedAnew)
{
    QWidget window;
    window.resize(800, 600);
    WindowOverlays overlays(&window);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QCoreApplication::processEvents();

    auto *toast = new QWidget;
    auto *status = new QLabel(QStringLiteral("0:04"), toast);
    (new QHBoxLayout(toast))->addWidget(status);
    overlays.addBottomToast(toast);
    // Read only after the toast is added, as it was created without a parent.
    const QWidget *stack = toast->parentWidget();
    const int before = stack->width();

    status->setText(QStringLiteral("Transcribing the recording you just made..."));
    // Layouts react to a new size hint through posted events, so the width changes some time after
    // setText returns.
    ASSERT_TRUE(waitUntil([&] { return stack->width() > before; }));
    EXPECT_GE(status->width(), status->sizeHint().width());
    // QRect centres are whole pixels: 800 wide gives 399, so an odd-width stack may be one off.
    EXPECT_LE(std::abs(stack->geometry().center().x() - window.rect().center().x()), 1);
    EXPECT_EQ(stack->geometry().bottom(), window.rect().bottom());
}
