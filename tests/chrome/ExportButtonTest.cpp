/*
 * Checks that an export button keeps its usual tooltip until exporting starts, shows the progress
 * message meanwhile, and gets the usual one back afterwards.
 */
#include "chrome/ToolbarButtons.h"

#include "platform/OutsideText.h"

#include <gtest/gtest.h>

TEST(ExportButtonTest, TooltipShowsTheProgressWhileExporting)
{
    ExportButton button([] {});
    const QString help = button.toolTip();
    button.setProgressMessage(QStringLiteral("Generating PDF..."));
    EXPECT_EQ(button.toolTip(), help) << "no export runs yet";
    button.setExporting(true);
    EXPECT_EQ(button.toolTip(), plainToolTip(QStringLiteral("Generating PDF...")));
    button.setExporting(false);
    EXPECT_EQ(button.toolTip(), help);
}
