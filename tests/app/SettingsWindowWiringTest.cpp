// The settings window reached from a real document window, by its key.
#include "ShownDocumentWindow.h"

#include "editor/HighlightingTextView.h"
#include "editor/LineNumberRuler.h"
#include "editor/MarkdownEditorCoordinator.h"
#include "settings/GeneralSettingsView.h"
#include "settings/SettingsView.h"
#include "settings/CustomThemeEditor.h"
#include "settings/ThemeCards.h"
#include "settings/ThemeSettingsView.h"
#include "document/CustomThemeManager.h"
#include "preview/DocumentViewModel.h"
#include "window/MainWindowView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QLabel>
#include <QTest>

namespace {

// Counts visible windows only, because a closed settings window is hidden and may still be among
// the top-level widgets. Each match adds 1 through the bool's conversion.
int settingsWindowCount()
{
    int count = 0;
    for (QWidget *top : QApplication::topLevelWidgets())
        count += qobject_cast<SettingsView *>(top) && top->isVisible();
    return count;
}

} // namespace

// Follows one settings window through its life: opened by key, reused on the second press, its
// controls changing the editor, its tab following the stored value, and finally closed.
TEST(SettingsWindowWiringTest, CtrlCommaOpensOneWindowWhoseGeneralPageDrivesTheEditor)
{
    ShownDocumentWindow shown;
    // A stored tab in other letter case shows General and stays as stored.
    UserDefaults::standard().setValue(QStringLiteral("settingsSelectedTab"), QStringLiteral("Themes"));

    QTest::keyClick(shown.window, Qt::Key_Comma, Qt::ControlModifier);
    ASSERT_TRUE(waitUntil([&] { return settingsWindowCount() == 1; }));
    SettingsView *settings = shown.delegate.settingsWindow();
    EXPECT_EQ(settings->currentTab(), SettingsTab::general);
    EXPECT_EQ(settings->size(), QSize(SettingsView::windowWidth, SettingsView::windowHeight));
    EXPECT_EQ(UserDefaults::standard().stringValue(QStringLiteral("settingsSelectedTab")), QStringLiteral("Themes"));

    // The document window must be active again, so that the second key press comes from it while
    // the settings window is already open. The same pointer and a count of 1 then show reuse.
    shown.window->activateWindow();
    ASSERT_TRUE(waitUntil([&] { return shown.window->isActiveWindow(); }));
    QTest::keyClick(shown.window, Qt::Key_Comma, Qt::ControlModifier);
    EXPECT_TRUE(waitUntil([&] { return settings->isActiveWindow(); }));
    EXPECT_EQ(settingsWindowCount(), 1);
    EXPECT_EQ(shown.delegate.settingsWindow(), settings);

    auto *page = qobject_cast<GeneralSettingsView *>(settings->currentPage());
    ASSERT_NE(page, nullptr);
    // The Auto-Save row: its badge is text, not a control.
    ASSERT_NE(page->autoSaveBadge(), nullptr);
    EXPECT_TRUE(page->autoSaveBadge()->isVisible());
    EXPECT_EQ(page->autoSaveBadge()->text(), QStringLiteral("ALWAYS ON"));
    EXPECT_EQ(page->autoSaveBadge()->focusPolicy(), Qt::NoFocus);
    HighlightingTextView *editor = shown.view->editorCoordinator()->textView();
    // The ruler has to start visible, otherwise the click below would turn it on and the wait for
    // it to vanish would prove nothing.
    ASSERT_TRUE(editor->lineNumberRuler()->isVisible());
    page->lineNumbersSwitch()->click();
    EXPECT_TRUE(waitUntil([&] { return !editor->lineNumberRuler()->isVisible(); }));

    // QFontInfo reports the font really in use, so the comparison shows that the new size reached
    // the editor. Only growth is checked here; the exact value, 15 after one click, is checked in
    // the store, where the fallback 0 makes a missing key fail.
    const qreal before = QFontInfo(editor->font()).pointSizeF();
    QTest::mouseClick(page->increaseFontButton(), Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&] { return QFontInfo(editor->font()).pointSizeF() > before; }));
    EXPECT_EQ(UserDefaults::standard().doubleValue(QStringLiteral("editorFontSize"), 0), 15);

    // Another part of the program picking the tab moves the open window.
    UserDefaults::standard().setValue(QStringLiteral("settingsSelectedTab"), QStringLiteral("themes"));
    // Checked without waiting: the window has to follow the store before setValue returns.
    EXPECT_EQ(settings->currentTab(), SettingsTab::themes);
    EXPECT_TRUE(settings->tabButton(SettingsTab::themes)->isChecked());

    // Closing hides the window and leaves the program running.
    settings->close();
    EXPECT_FALSE(settings->isVisible());
    // With this attribute off, Qt does not count the window when deciding whether the last one has
    // closed. The pointer is still used after close(), so closing must not delete the window.
    EXPECT_FALSE(settings->testAttribute(Qt::WA_QuitOnClose));
}

TEST(SettingsWindowWiringTest, EscapeClosesTheWindowOnceAnOpenPopupHasClosed)
{
    ShownDocumentWindow shown;
    // The stored tab decides which page opens, and the theme picker used below is on the General
    // page.
    UserDefaults::standard().setValue(QStringLiteral("settingsSelectedTab"), QStringLiteral("general"));
    QTest::keyClick(shown.window, Qt::Key_Comma, Qt::ControlModifier);
    SettingsView *settings = shown.delegate.settingsWindow();
    ASSERT_TRUE(waitUntil([&] { return settings && settings->isActiveWindow(); }));
    // keyClick delivers straight to the widget it is given, so the target is chosen as a real key
    // press would be routed: an open popup first, then the focused widget, then the active window.
    const auto pressEscape = [] {
        QWidget *target = QApplication::activePopupWidget();
        if (!target)
            target = QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
        QTest::keyClick(target, Qt::Key_Escape);
    };

    // An open list takes the first Escape for itself.
    auto *page = qobject_cast<GeneralSettingsView *>(settings->currentPage());
    ASSERT_NE(page, nullptr);
    // With the focus on the picker, the second Escape is sent to it once its list has closed, and
    // must still reach the window from there.
    page->editorThemePicker()->setFocus();
    page->editorThemePicker()->showPopup();
    ASSERT_TRUE(waitUntil([] { return QApplication::activePopupWidget() != nullptr; }));
    pressEscape();
    ASSERT_TRUE(waitUntil([] { return QApplication::activePopupWidget() == nullptr; }));
    EXPECT_TRUE(settings->isVisible());

    pressEscape();
    EXPECT_TRUE(waitUntil([&] { return !settings->isVisible(); }));
    EXPECT_TRUE(shown.window->isVisible());
}

// Makes pictures for a person to look at and asserts nothing, so it is skipped unless the
// environment variable names a folder. The folder must already exist, since saving an image does
// not create it.
TEST(SettingsWindowWiringTest, Screenshots)
{
    const QString folder = qEnvironmentVariable("TP_WINDOW_SCREENSHOTS");
    if (folder.isEmpty())
        GTEST_SKIP() << "set TP_WINDOW_SCREENSHOTS to a folder to look at the window";
    ShownDocumentWindow shown;
    shown.delegate.showSettings();
    SettingsView *settings = shown.delegate.settingsWindow();
    for (SettingsTab tab : {SettingsTab::general, SettingsTab::exportTab, SettingsTab::themes}) {
        settings->selectTab(tab);
        QTest::qWait(300);
        settings->grab().save(folder + QStringLiteral("/settings-") + toRaw(tab) + QStringLiteral(".png"));
    }
    // The Themes page with the editor open on a new theme.
    auto *themes = settings->currentPage();
    // The loop above ended on the Themes tab, so the current page is the one with this button.
    for (QAbstractButton *button : themes->findChildren<QAbstractButton *>())
        if (button->accessibleName() == QStringLiteral("New Custom Theme"))
            button->click();
    QTest::qWait(300);
    settings->resize(SettingsView::windowWidth, SettingsView::windowHeight);
    settings->grab().save(folder + QStringLiteral("/settings-theme-editor.png"));
}

// Follows a colour from the Themes page to the document's rendered HTML three times: by choosing a
// built-in theme, by saving a new one, and by editing the saved one through the shared manager.
TEST(SettingsWindowWiringTest, TheThemesPageDrivesTheDocumentsPreview)
{
    ShownDocumentWindow shown;
    UserDefaults::standard().setValue(QStringLiteral("settingsSelectedTab"), QStringLiteral("themes"));
    shown.delegate.showSettings();
    SettingsView *settings = shown.delegate.settingsWindow();
    auto *page = qobject_cast<ThemeSettingsView *>(settings->currentPage());
    ASSERT_NE(page, nullptr);
    DocumentViewModel *model = shown.view->viewModel();

    // Choosing "Night" changes the document's preview.
    ThemeSelectionCard *night = nullptr;
    for (ThemeSelectionCard *card : page->cards())
        if (card->theme().id == QStringLiteral("night"))
            night = card;
    ASSERT_NE(night, nullptr);
    // Taken from the card rather than written out, so the test holds if Night's colour changes.
    // HTML is searched without regard to case because hex digits may be written either way.
    const QString nightBackground = night->theme().backgroundColor;
    QTest::mouseClick(night, Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&] {
        return model->selectedTheme().id == QStringLiteral("night")
               && model->renderedHTML().contains(nightBackground, Qt::CaseInsensitive);
    }));

    // The new-theme card opens the editor with Night's values; a colour no
    // page may take says why and cannot be saved.
    QTest::mouseClick(page->newThemeCard(), Qt::LeftButton);
    CustomThemeEditor *editor = page->editor();
    ASSERT_NE(editor, nullptr);
    using Field = CustomThemeEditorModel::ColorField;
    EXPECT_EQ(editor->hexField(Field::background)->text(), nightBackground);
    QLineEdit *background = editor->hexField(Field::background);
    background->selectAll();
    // The ";" and "}" would end a CSS declaration and its block, so such text must never get into
    // a page's style.
    QTest::keyClicks(background, QStringLiteral("#12;}"));
    EXPECT_FALSE(editor->saveButton()->isEnabled());
    // isHidden() asks about the label's own state, whereas isVisible() would also be false if a
    // parent were not shown.
    EXPECT_FALSE(editor->colorErrorLabel(Field::background)->isHidden());
    background->selectAll();
    QTest::keyClicks(background, QStringLiteral("#123456"));
    QTest::mouseClick(editor->saveButton(), Qt::LeftButton);
    // Saving closes the editor, so the editor and background pointers must not be used after this.
    // The new theme is expected as the last card, already selected.
    ASSERT_TRUE(waitUntil([&] { return !page->editor() && page->cards().last()->isSelected(); }));
    EXPECT_TRUE(waitUntil([&] { return model->renderedHTML().contains(QStringLiteral("#123456"), Qt::CaseInsensitive); }));
    const QString customId = model->selectedTheme().id;
    EXPECT_TRUE(customId.startsWith(QStringLiteral("custom-")));

    // A saved edit of the theme in use reaches the preview too.
    QList<DocumentTheme> themes = CustomThemeManager::shared().themes;
    // The theme just made is the last in the list. The copy keeps its id, so saving it updates
    // that theme instead of adding another.
    DocumentTheme edited = themes.last();
    edited.backgroundColor = QStringLiteral("#234567");
    // An empty result means the save succeeded.
    ASSERT_TRUE(CustomThemeManager::shared().saveTheme(edited).isEmpty());
    // Nothing selects the theme again here: the document has to pick up the new colour from the
    // save alone.
    EXPECT_TRUE(waitUntil([&] { return model->selectedTheme().backgroundColor == QStringLiteral("#234567"); }));
    settings->close();
}
