// Every bar of a shown window at the widths users give it: the toolbar's "»"
// opens what it folded, and no bar draws a control over another or past its
// edge.

#include "ShownDocumentWindow.h"

#include "chrome/EditorToolbar.h"
#include "chrome/PreviewToolbar.h"
#include "chrome/StatusBarView.h"
#include "chrome/ToolbarView.h"
#include "window/FindPanel.h"

#include <QAbstractScrollArea>
#include <QMenu>
#include <QApplication>
#include <QLineEdit>
#include <QTimer>
#include <QToolButton>

namespace {

const QList<int> widths{1600, 1200, 960, 640, 480, 340};

// Every visible control of `bar`, each against its siblings: one drawn over
// another, or reaching past the bar's edge, is a fault. What scrolls inside a
// scroll area is the area's business.
QStringList faults(QWidget *bar)
{
    QStringList found;
    if (!bar || !bar->isVisible())
        return found;
    const QRect area = bar->rect();
    const auto name = [](const QWidget *w) {
        return QString::fromLatin1(w->metaObject()->className()) + QLatin1Char('"') + w->objectName()
            + QLatin1Char('"') + QLatin1Char(' ') + w->toolTip().left(30);
    };
    std::function<void(QWidget *)> visit = [&](QWidget *parent) {
        QList<std::pair<QRect, QWidget *>> placed;
        for (QWidget *child : parent->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            if (child->isWindow() || !child->isVisibleTo(bar))
                continue;
            const QRect at(child->mapTo(bar, QPoint(0, 0)), child->size());
            if (at.isEmpty())
                continue;
            if (!area.contains(at))
                found << QStringLiteral("%1 at %2,%3 %4x%5 is cut by the bar's %6 px")
                             .arg(name(child))
                             .arg(at.x())
                             .arg(at.y())
                             .arg(at.width())
                             .arg(at.height())
                             .arg(area.width());
            for (const auto &[other, who] : placed) {
                if (other.intersects(at))
                    found << QStringLiteral("%1 (%2-%3) lies over %4 (%5-%6)")
                                 .arg(name(child))
                                 .arg(at.left())
                                 .arg(at.right())
                                 .arg(name(who))
                                 .arg(other.left())
                                 .arg(other.right());
            }
            placed.append({at, child});
            if (!qobject_cast<QAbstractScrollArea *>(child))
                visit(child);
        }
    };
    visit(bar);
    return found;
}

void resizeTo(ShownDocumentWindow &w, int width)
{
    w.window->resize(width, 800);
    // The window manager may keep a window wider than asked: the window's
    // own minimum holds.
    const int expected = qMax(width, w.window->minimumWidth());
    ASSERT_TRUE(waitUntil([&] { return w.window->width() == expected; })) << w.window->width();
}

// The find bar's row is the find panel's first child row.
QWidget *findRow(MainWindowView *view)
{
    auto *panel = view->findChild<FindPanel *>();
    return panel ? panel->searchField()->parentWidget() : nullptr;
}

} // namespace

TEST(NarrowWindowBarsWiringTest, NoBarDrawsOneControlOverAnotherOrPastItsEdge)
{
    ShownDocumentWindow w;
    QWidget *editor = w.view->editorCoordinator()->textView();
    editor->setFocus();
    QTest::keyClicks(editor, QStringLiteral("# Notes"));
    QTest::keyClick(editor, Qt::Key_Return);
    QTest::keyClick(editor, Qt::Key_Return);
    QTest::keyClicks(editor, QStringLiteral("Some words to count and read."));
    // The find bar, open with matches, and the status bar's figures.
    QTest::keyClick(editor, Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(waitUntil([&] { return findRow(w.view) && findRow(w.view)->isVisible(); }));
    QTest::keyClicks(w.view->findChild<FindPanel *>()->searchField(), QStringLiteral("o"));
    auto *status = w.view->findChild<StatusBarView *>();
    ASSERT_TRUE(status);
    ASSERT_TRUE(waitUntil([&] { return !status->figureTexts().isEmpty(); }));

    for (int width : widths) {
        SCOPED_TRACE(width);
        resizeTo(w, width);
        QList<std::pair<const char *, QWidget *>> bars{
            {"toolbar", w.view->findChild<ToolbarView *>()},
            {"editor pane bar", w.view->findChild<EditorToolbar *>()},
            {"find bar", findRow(w.view)},
            {"status bar", status},
        };
        for (const auto &[label, bar] : bars) {
            SCOPED_TRACE(label);
            ASSERT_TRUE(bar);
            EXPECT_TRUE(bar->isVisible());
            EXPECT_TRUE(waitUntil([&] { return faults(bar).isEmpty(); })) << faults(bar).join('\n').toStdString();
        }
        // The status bar keeps the words at least.
        EXPECT_TRUE(status->figureTexts().value(0).endsWith(QStringLiteral("words")));

        // The preview's bar, in the preview alone (at every width).
        QTest::keyClick(w.window, Qt::Key_3, Qt::ControlModifier);
        auto *previewBar = w.view->findChild<PreviewToolbar *>();
        ASSERT_TRUE(previewBar);
        ASSERT_TRUE(waitUntil([&] { return previewBar->isVisible(); }));
        EXPECT_TRUE(waitUntil([&] { return faults(previewBar).isEmpty(); }))
            << faults(previewBar).join('\n').toStdString();
        QTest::keyClick(w.window, Qt::Key_2, Qt::ControlModifier);
        ASSERT_TRUE(waitUntil([&] { return w.view->state()->viewMode() == ViewMode::split; }));
    }
}

// The replace row at every width: its field reads its whole placeholder
// (a short one where the row is narrow), and no control of the row lies
// over another or past its edge.
TEST(NarrowWindowBarsWiringTest, TheReplaceFieldReadsItsPlaceholder)
{
    ShownDocumentWindow w;
    QWidget *editor = w.view->editorCoordinator()->textView();
    editor->setFocus();
    QTest::keyClick(editor, Qt::Key_F, Qt::ControlModifier | Qt::AltModifier);
    auto *panel = w.view->findChild<FindPanel *>();
    ASSERT_TRUE(panel);
    QLineEdit *field = panel->replaceField();
    ASSERT_TRUE(waitUntil([&] { return field->isVisible(); }));
    for (int width : widths) {
        SCOPED_TRACE(width);
        resizeTo(w, width);
        const auto whole = [&] {
            const QMargins margins = field->textMargins();
            // The field keeps 2 px on each side of its text.
            const int room = field->width() - 4 - margins.left() - margins.right();
            return field->fontMetrics().horizontalAdvance(field->placeholderText()) <= room;
        };
        EXPECT_TRUE(waitUntil(whole)) << field->placeholderText().toStdString() << " in " << field->width();
        EXPECT_TRUE(field->placeholderText().startsWith(QStringLiteral("Replace")));
        QWidget *row = field->parentWidget();
        EXPECT_TRUE(waitUntil([&] { return faults(row).isEmpty(); })) << faults(row).join('\n').toStdString();
    }
}

TEST(NarrowWindowBarsWiringTest, TheToolbarsMoreButtonOpensWhatItFolded)
{
    ShownDocumentWindow w;
    auto *toolbar = w.view->findChild<ToolbarView *>();
    ASSERT_TRUE(toolbar);
    QToolButton *more = toolbar->foldedItemsButton();
    ASSERT_TRUE(more);

    for (int width : {480, 340}) {
        SCOPED_TRACE(width);
        resizeTo(w, width);
        ASSERT_TRUE(waitUntil([&] { return more->isVisible(); }));

        // A click on "»" opens its menu of what was folded; an entry taken
        // from it does what the folded button does.
        QTest::mouseClick(more, Qt::LeftButton);
        QMenu *menu = toolbar->foldedItemsMenu();
        ASSERT_TRUE(waitUntil([&] { return menu->isVisible(); }));
        QStringList entries;
        QAction *help = nullptr;
        for (QAction *entry : menu->actions()) {
            entries << entry->text();
            if (entry->text().startsWith(QStringLiteral("Keyboard shortcuts")))
                help = entry;
        }
        const QString all = entries.join(QStringLiteral(" | "));
        for (const char *expected : {"Preview Theme", "Export", "Keyboard shortcuts", "Focus Mode", "New Tab"})
            EXPECT_TRUE(all.contains(QLatin1String(expected))) << expected << " in " << all.toStdString();
        ASSERT_TRUE(help) << all.toStdString();
        // A switch reads as the feature it switches, checked while it is on,
        // never as what a click would do.
        if (width == 340) {
            QHash<QString, bool> checked;
            for (QAction *entry : menu->actions())
                checked[entry->text()] = entry->isCheckable() && entry->isChecked();
            EXPECT_FALSE(all.contains(QLatin1String("Disable")) || all.contains(QLatin1String("Enable")))
                << all.toStdString();
            EXPECT_TRUE(checked.value(QStringLiteral("Scroll sync"))) << all.toStdString();
            EXPECT_TRUE(checked.value(QStringLiteral("Syntax highlighting\tCtrl+Shift+H"))) << all.toStdString();
        }
        // The folded theme picker's entry opens the list of themes.
        for (QAction *entry : menu->actions()) {
            if (entry->text() != QStringLiteral("Preview Theme"))
                continue;
            EXPECT_TRUE(entry->isEnabled());
            ASSERT_TRUE(entry->menu());
            EXPECT_TRUE(entry->menu()->isEnabled());
            int themes = 0;
            for (QAction *theme : entry->menu()->actions())
                themes += theme->isEnabled() && !theme->isSeparator() && !theme->text().isEmpty();
            EXPECT_GE(themes, 5);
        }
        // The entry taken (the offscreen menu takes no pointer or keys of
        // its own) does what the folded button does, and the menu closes.
        EXPECT_TRUE(help->isEnabled());
        help->trigger();
        menu->close();
        EXPECT_TRUE(waitUntil([&] { return w.view->state()->showKeyboardShortcuts(); }));
        w.view->state()->setShowKeyboardShortcuts(false);
        ASSERT_TRUE(waitUntil([&] { return !menu->isVisible(); }));
        // The sheet goes before the next round opens it again.
        ASSERT_TRUE(waitUntil([&] {
            for (QWidget *layer : w.window->findChildren<QWidget *>(QStringLiteral("sheetLayer")))
                if (layer->isVisible())
                    return false;
            return true;
        }));
    }

    // Wide again, nothing is folded and "»" goes.
    resizeTo(w, 1600);
    EXPECT_TRUE(waitUntil([&] { return !more->isVisible(); }));
}

// A tab opened while the window is narrow, by Ctrl+T, Ctrl+N or the "»" menu's
// New Tab, has a "»" of its own that opens what its toolbar folded.
TEST(NarrowWindowBarsWiringTest, ATabOpenedInANarrowWindowHasAWorkingMoreButton)
{
    ShownDocumentWindow w;
    resizeTo(w, 480);
    const auto moreOf = [](MainWindowView *view) -> QToolButton * {
        auto *toolbar = view->findChild<ToolbarView *>();
        return toolbar ? toolbar->foldedItemsButton() : nullptr;
    };
    const auto opensItsMenu = [](MainWindowView *view, QToolButton *more) {
        QMenu *menu = view->findChild<ToolbarView *>()->foldedItemsMenu();
        QTest::mouseClick(more, Qt::LeftButton);
        const bool opened = waitUntil([&] { return menu->isVisible() && !menu->actions().isEmpty(); });
        menu->close();
        EXPECT_TRUE(waitUntil([&] { return !menu->isVisible(); }));
        return opened;
    };
    const struct
    {
        const char *how;
        std::function<void(MainWindowView *)> open;
    } ways[] = {
        {"Ctrl+T", [&](MainWindowView *) { QTest::keyClick(w.window->windowHandle(), Qt::Key_T, Qt::ControlModifier); }},
        {"Ctrl+N", [&](MainWindowView *) { QTest::keyClick(w.window->windowHandle(), Qt::Key_N, Qt::ControlModifier); }},
        {"New Tab in the menu of \u00bb",
         [&](MainWindowView *from) {
             QToolButton *more = moreOf(from);
             QMenu *menu = from->findChild<ToolbarView *>()->foldedItemsMenu();
             QTest::mouseClick(more, Qt::LeftButton);
             ASSERT_TRUE(waitUntil([&] { return menu->isVisible(); }));
             QAction *newTab = nullptr;
             for (QAction *entry : menu->actions())
                 if (entry->text().startsWith(QStringLiteral("New Tab")))
                     newTab = entry;
             ASSERT_TRUE(newTab);
             newTab->trigger();
             menu->close();
         }},
    };
    for (const auto &way : ways) {
        SCOPED_TRACE(way.how);
        MainWindowView *from = w.window->currentView();
        w.window->activateWindow();
        ASSERT_TRUE(waitUntil([&] { return w.window->isActiveWindow() && !QApplication::activePopupWidget(); }));
        from->focusEditor();
        const int tabs = w.window->tabCount();
        way.open(from);
        ASSERT_TRUE(waitUntil([&] { return w.window->tabCount() == tabs + 1; }));
        MainWindowView *made = w.window->currentView();
        ASSERT_NE(made, from);
        QToolButton *more = moreOf(made);
        ASSERT_TRUE(more);
        ASSERT_TRUE(waitUntil([&] { return more->isVisible(); }));
        EXPECT_TRUE(more->isEnabled());
        EXPECT_TRUE(opensItsMenu(made, more));
        // Nothing of the toolbar's own extension shows beside it.
        for (QToolButton *button : made->findChild<ToolbarView *>()->findChildren<QToolButton *>())
            if (button != more && button->objectName() == QStringLiteral("qt_toolbar_ext_button"))
                EXPECT_FALSE(button->isVisible());
    }
}
