/*
 * Checks how Qt's own icons, dialogs and windows are adapted to the program. Icons come through a
 * style, message boxes are widened by an event filter on the application, and file dialogs and
 * secondary windows are fitted by direct calls. Sizes depend on the fonts and the screen at hand,
 * so most checks are bounds and not exact numbers.
 */
#include "platform/Compositing.h"
#include "style/DialogFitting.h"
#include "style/ProgramStyle.h"
#include "style/WindowPlacement.h"

#include <QFileDialog>
#include <QHeaderView>
#include <QMessageBox>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

TEST(WindowLookTest, StandardIconsComeFromTheIconSet)
{
    ProgramStyle style;
    const QStyle::StandardPixmap replaced[] = {QStyle::SP_TabCloseButton, QStyle::SP_MessageBoxWarning,
                                               QStyle::SP_MessageBoxCritical, QStyle::SP_MessageBoxInformation,
                                               QStyle::SP_MessageBoxQuestion};
    for (const QStyle::StandardPixmap pixmap : replaced) {
        EXPECT_FALSE(ProgramStyle::symbolFor(pixmap).name.isEmpty()) << pixmap;
        // A name alone proves little: the symbol must also render to a pixmap.
        EXPECT_FALSE(style.standardIcon(pixmap).pixmap(32).isNull()) << pixmap;
    }
    // A close button brightens under the pointer.
    const QIcon close = style.standardIcon(QStyle::SP_TabCloseButton);
    EXPECT_NE(close.pixmap(16, QIcon::Normal).toImage(), close.pixmap(16, QIcon::Active).toImage());
    // An empty name means that the set has no symbol for this icon.
    EXPECT_TRUE(ProgramStyle::symbolFor(QStyle::SP_DirHomeIcon).name.isEmpty());
}

TEST(WindowLookTest, MessageBoxIsAsWideAsItsTitle)
{
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Restore Example Vault"), QStringLiteral("Restore?"),
                    QMessageBox::Ok);
    DialogFitting fitting;
    // Installed on the application before show(), so that the filter sees the box's events from
    // the start.
    qApp->installEventFilter(&fitting);
    box.show();
    box.show(); // a second show widens nothing more
    EXPECT_GE(box.width(), DialogFitting::widthForTitle(box.windowTitle()));
    // The slack of 200 leaves room for the box's own contents, while a width that has nothing to
    // do with the title still fails.
    EXPECT_LT(box.width(), DialogFitting::widthForTitle(box.windowTitle()) + 200);
    qApp->removeEventFilter(&fitting);
}

TEST(WindowLookTest, FileDialogColumnsShowTheirHeadings)
{
    QFileDialog dialog(nullptr, QStringLiteral("Open"), QDir::tempPath());
    // A native dialog would have no Qt child widgets to look into.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setViewMode(QFileDialog::Detail);
    DialogFitting::fitFileDialog(dialog);
    // Found by the object name Qt gives the view inside its dialog, hence the check for null.
    auto *details = dialog.findChild<QTreeView *>(QStringLiteral("treeView"));
    ASSERT_NE(details, nullptr);
    const QFontMetrics metrics(details->font());
    // Column 0, the file name, is left out.
    for (int column = 1; column < 4; ++column) {
        const QString heading = details->model()->headerData(column, Qt::Horizontal).toString();
        EXPECT_GT(details->header()->sectionSize(column), metrics.horizontalAdvance(heading)) << column;
    }
    EXPECT_GE(dialog.width(), 800);
}

TEST(WindowLookTest, SecondaryWindowsOpenCentredOnTheirParent)
{
    QWidget parent;
    parent.setGeometry(100, 80, 800, 600);
    parent.show();
    // The frame's size is reliable only once the window system has shown the parent.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
    QWidget window(nullptr, Qt::Window);
    window.resize(300, 200);
    WindowPlacement::centreOn(window, &parent);
    // The tolerance covers whole-pixel rounding, summed over both axes. Without borders the
    // parent's centre is (499, 379), which a 300 x 200 window at (350, 280) shares.
    EXPECT_LE((window.frameGeometry().center() - parent.frameGeometry().center()).manhattanLength(), 2);

    // Never off the screen, however large.
    QWidget huge(nullptr, Qt::Window);
    huge.resize(20000, 20000);
    // Centring alone would put the left edge near x = -9500. No position fits the whole window, so
    // its top-left corner is what must stay on the screen.
    WindowPlacement::centreOn(huge, &parent);
    EXPECT_GE(huge.x(), parent.screen()->availableGeometry().left());
    EXPECT_GE(huge.y(), parent.screen()->availableGeometry().top());
}

TEST(WindowLookTest, NoCompositorOffscreen)
{
    // The offscreen platform draws nothing behind a window: shaped windows go square.
    EXPECT_FALSE(Compositing::isActive());
}
