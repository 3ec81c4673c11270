// The Themes page's models: the card colour rule, the editor's saved theme,
// new ids, the page's actions over a store of their own, and the colour panel.
#include "settings/CustomThemeEditor.h"
#include "settings/CustomThemeEditorModel.h"
#include "settings/ThemeCards.h"
#include "settings/ThemeSettingsModel.h"
#include "settings/ThemeSettingsView.h"

#include "document/CustomThemeManager.h"
#include "document/ThemeManager.h"
#include "platform/UserDefaults.h"

#include <QColorDialog>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

using ColorField = CustomThemeEditorModel::ColorField;

// Returns a copy that a test may change without touching the shared manager. The lookup is
// dereferenced unchecked, so `id` must name a theme the manager has.
DocumentTheme builtIn(const QString &id)
{
    return *ThemeManager::shared().theme(id);
}

// A store of its own and suffixes drawn from a list, so ids are known.
struct Page
{
    // Declaration order is construction order, and each member below leans on earlier ones:
    // `defaults` on the directory, `store` on `defaults`, and `model` on all of them.
    QTemporaryDir dir;
    UserDefaults defaults{dir.filePath(QStringLiteral("s.ini"))};
    CustomThemeManager store{defaults};
    QStringList suffixes;
    // Each call takes the next suffix from the front of the list, and "ZZZZ" once it is empty. The
    // lambda holds `this`, so a Page must stay where it was built.
    ThemeSettingsModel model{defaults, store, [this] {
                                 return suffixes.isEmpty() ? QStringLiteral("ZZZZ") : suffixes.takeFirst();
                             }};
};

} // namespace

TEST(ThemeCardsTest, ColourRuleAndDarkCaption)
{
    // Surrounding white space is ignored. Of eight digits the last six make the colour, so
    // "#11223344" gives 22, 33, 44 and the leading pair is dropped. Fewer digits are read as one
    // number: "#12345" is 0x012345, hence 01, 23, 45. Empty text gives black.
    const struct
    {
        const char *text;
        QColor colour;
    } rows[] = {
        {"#7f7f7f", QColor(127, 127, 127)}, {"  #ABCDEF\n", QColor(0xab, 0xcd, 0xef)},
        {"#11223344", QColor(0x22, 0x33, 0x44)}, {"", QColor(0, 0, 0)}, {"#12345", QColor(1, 0x23, 0x45)},
    };
    for (const auto &row : rows)
        EXPECT_EQ(themeCardColor(QString::fromUtf8(row.text)).rgb(), row.colour.rgb()) << row.text;

    // The edge between dark and light lies between 127 and 128 for a grey: #7f7f7f is dark and
    // #808080 is not. An empty background counts as black and so as dark.
    DocumentTheme theme = builtIn(QStringLiteral("modern"));
    theme.backgroundColor = QStringLiteral("#7f7f7f");
    EXPECT_TRUE(theme.isDark());
    theme.backgroundColor = QStringLiteral("#808080");
    EXPECT_FALSE(theme.isDark());
    theme.backgroundColor = QString();
    EXPECT_TRUE(theme.isDark());
}

TEST(CustomThemeEditorModelTest, SavedThemeKeepsWhatTheFormDoesNotShow)
{
    DocumentTheme theme = builtIn(QStringLiteral("night"));
    // Values set here so that a form which rebuilt the theme from its controls alone would visibly
    // lose them.
    theme.paragraphSpacing = 16;
    theme.headingSpacing = 24;
    theme.tableBorderColor = QStringLiteral("#010203");
    CustomThemeEditorModel editor(theme);
    DocumentTheme untouched = editor.updatedTheme();
    // Saving derives these two from other fields, the link colour and the code background, so they
    // may differ from the source theme even when nothing was edited. They are put back first,
    // which lets one comparison cover all the remaining fields.
    untouched.linkHoverColor = theme.linkHoverColor;
    untouched.tableHeaderBackground = theme.tableHeaderBackground;
    EXPECT_EQ(untouched, theme) << "fields without a control are saved as they were";

    editor.setColor(ColorField::links, QStringLiteral("#00ff00"));
    editor.setColor(ColorField::codeBackground, QStringLiteral("#111111"));
    // The spaces around the name are saved as typed; only a name that is blank throughout, as
    // tried further down, blocks saving. The id does not follow the name, so a renamed theme
    // remains the same theme.
    editor.setThemeName(QStringLiteral(" Notes "));
    const DocumentTheme saved = editor.updatedTheme();
    EXPECT_EQ(saved.headingSpacing, 24);
    EXPECT_EQ(saved.tableBorderColor, QStringLiteral("#010203"));
    EXPECT_EQ(saved.linkHoverColor, QStringLiteral("#00ff00"));
    EXPECT_EQ(saved.tableHeaderBackground, QStringLiteral("#111111"));
    EXPECT_EQ(saved.displayName, QStringLiteral(" Notes "));
    EXPECT_EQ(saved.id, theme.id);
    EXPECT_TRUE(editor.canSave());

    editor.setThemeName(QStringLiteral("  "));
    EXPECT_FALSE(editor.canSave());
    editor.setThemeName(QStringLiteral("Notes"));
    // A colour need not be hex, since a CSS name such as "rebeccapurple" passes, but text with ";"
    // or "}" is refused. The bad value is held with an error for its field and blocks saving until
    // a valid one replaces it.
    editor.setColor(ColorField::background, QStringLiteral("#12;}"));
    EXPECT_FALSE(editor.colorError(ColorField::background).isEmpty());
    EXPECT_FALSE(editor.canSave());
    editor.setColor(ColorField::background, QStringLiteral("rebeccapurple"));
    EXPECT_TRUE(editor.canSave());

    // Sizes are clamped to 8 through 24 instead of being refused: 30 becomes 24 and 2 becomes 8.
    editor.setBaseFontSize(30);
    EXPECT_EQ(editor.baseFontSize(), 24);
    editor.setBaseFontSize(2);
    EXPECT_EQ(editor.baseFontSize(), 8);
}

TEST(CustomThemeEditorModelTest, FontOptions)
{
    // Seven fixed options come first, then the given families in alphabetical order. Georgia is
    // already among the fixed ones and is not repeated. Names holding a semicolon, quote, brace,
    // backslash or "<" are left out, because a family name is placed between single quotes in a
    // CSS font stack.
    const auto options = CustomThemeEditorModel::fontOptions(
        {QStringLiteral("Georgia"), QStringLiteral("Zapf"), QStringLiteral("Avenir Next"), QStringLiteral("Bad;Font"),
         QStringLiteral("It's"), QStringLiteral("a{b}"), QStringLiteral("back\\slash"), QStringLiteral("lt<")});
    QStringList labels;
    for (const auto &option : options)
        labels.append(option.label);
    EXPECT_EQ(labels, (QStringList{"System (Default)", "Space Grotesk", "Georgia", "Palatino", "Helvetica Neue",
                                   "SF Mono", "Menlo", "Avenir Next", "Zapf"}));
    // Index 7 is the first option after the fixed ones at 0 to 6.
    EXPECT_EQ(options.at(7).value, QStringLiteral("'Avenir Next', sans-serif"));

    // A theme's stack shows as its own option, else as the option of its first family.
    const struct
    {
        // The Palatino stack also lists Georgia, yet gives 3, because later families do not count.
        // The "zapf" row shows that neither the kind of quotes nor the case matters. A first
        // family without an option, or an empty stack, gives -1.
        const char *stack;
        int index;
    } shown[] = {
        {"Georgia, 'Times New Roman', serif", 2},
        {"Palatino, 'Palatino Linotype', Georgia, serif", 3},
        {"'Avenir Next', Helvetica, sans-serif", 7},
        {"\"zapf\", serif", 8},
        {"Optima, serif", -1},
        {"", -1},
    };
    for (const auto &row : shown)
        EXPECT_EQ(CustomThemeEditorModel::fontOptionIndex(options, QString::fromUtf8(row.stack)), row.index)
            << row.stack;
}

// Every built-in theme starts the editor with both font boxes showing a font,
// and the theme's own stack is what is kept until another is picked.
TEST(CustomThemeEditorTest, FontBoxesShowTheStartingThemesFonts)
{
    for (const DocumentTheme &theme : ThemeManager::builtInThemes()) {
        CustomThemeEditor editor(theme, {}, {});
        EXPECT_FALSE(editor.bodyFontPicker()->currentText().isEmpty()) << theme.id.toStdString();
        EXPECT_FALSE(editor.headingFontPicker()->currentText().isEmpty()) << theme.id.toStdString();
        // Filling the font box must not write its choice back into the model, or opening the
        // editor would already change the theme.
        EXPECT_EQ(editor.model().bodyFont(), theme.bodyFontFamily);
    }
    DocumentTheme odd = builtIn(QStringLiteral("sepia"));
    EXPECT_EQ(CustomThemeEditor(odd, {}, {}).bodyFontPicker()->currentText(), QStringLiteral("Palatino"));
    // A family that no option offers is still shown by its bare name, without quotes or fallbacks,
    // while the model keeps the full stack.
    odd.bodyFontFamily = QStringLiteral("'Nowhere Sans', serif");
    CustomThemeEditor editor(odd, {}, {});
    EXPECT_EQ(editor.bodyFontPicker()->currentText(), QStringLiteral("Nowhere Sans"));
    EXPECT_EQ(editor.model().bodyFont(), odd.bodyFontFamily);
}

TEST(CustomThemeEditorModelTest, PanelColourWritesOnlyTheRowClickedLast)
{
    // Channels are cut down, not rounded: 0.5 of 255 is 127.5 and gives 7F, 0.25 is 63.75 and
    // gives 3F. The digits are upper case.
    EXPECT_EQ(CustomThemeEditorModel::panelText(QColor::fromRgbF(0.5f, 0.25f, 1.0f)), QStringLiteral("#7F3FFF"));

    const DocumentTheme theme = builtIn(QStringLiteral("night"));
    CustomThemeEditor editor(theme, {}, {});
    // Both swatches open the same panel. The second click has to detach the background row, or the
    // colour chosen next would land in both.
    QTest::mouseClick(editor.swatchButton(ColorField::background), Qt::LeftButton);
    QTest::mouseClick(editor.swatchButton(ColorField::text), Qt::LeftButton);
    CustomThemeEditor::colorPanel().setCurrentColor(QColor(0x12, 0xab, 0x0c));
    EXPECT_EQ(editor.model().color(ColorField::text), QStringLiteral("#12AB0C"));
    EXPECT_EQ(editor.model().color(ColorField::background), theme.backgroundColor);
    EXPECT_EQ(editor.hexField(ColorField::text)->text(), QStringLiteral("#12AB0C"));
    // The panel is reached through a static function and is not tied to this editor, so it is
    // hidden here to keep it off the screen for later tests.
    CustomThemeEditor::colorPanel().hide();
}

TEST(ThemeSettingsModelTest, IdsFromNamesAndSuffixes)
{
    // The slug lowers the case and turns each space into its own hyphen, so two spaces give two.
    // Accented letters, dots and other punctuation stay.
    EXPECT_EQ(ThemeSettingsModel::slug(QStringLiteral("A  B")), QStringLiteral("a--b"));
    EXPECT_EQ(ThemeSettingsModel::slug(QStringLiteral("Ünïcode 2.0!")), QStringLiteral("ünïcode-2.0!"));

    Page page;
    // The first two copies take AAAA and BBBB. The third draws AAAA, finds that id in use and
    // draws CCCC. The list is then empty, so the fourth copy at the end gets ZZZZ.
    page.suffixes = {QStringLiteral("AAAA"), QStringLiteral("BBBB"), QStringLiteral("AAAA"), QStringLiteral("CCCC")};
    const DocumentTheme source = builtIn(QStringLiteral("synthetic-editorial"));
    page.model.duplicateAsCustom(source);
    page.model.duplicateAsCustom(source);
    // Fatal on failure, since the at() calls below need both entries.
    ASSERT_EQ(page.store.themes.size(), 2);
    EXPECT_EQ(page.store.themes.at(0).id, QStringLiteral("custom-synthetic-editorial-copy-AAAA"));
    EXPECT_EQ(page.store.themes.at(1).id, QStringLiteral("custom-synthetic-editorial-copy-BBBB"));
    EXPECT_EQ(page.store.themes.at(1).displayName, page.store.themes.at(0).displayName);
    // A suffix already taken is drawn again rather than replacing that theme.
    page.model.duplicateAsCustom(source);
    ASSERT_EQ(page.store.themes.size(), 3);
    EXPECT_EQ(page.store.themes.at(2).id, QStringLiteral("custom-synthetic-editorial-copy-CCCC"));
    EXPECT_EQ(page.model.selectedThemeId(), page.store.themes.at(2).id);
    // The name is built from the display name of the theme being copied, so a copy of a copy gains
    // a second "Copy".
    page.model.duplicateAsCustom(page.store.themes.at(2));
    EXPECT_EQ(page.store.themes.last().displayName, QStringLiteral("Synthetic Editorial Copy Copy"));
}

TEST(ThemeSettingsModelTest, CreateSaveCancelAndDelete)
{
    Page page;
    page.model.selectTheme(QStringLiteral("night"));
    // Creating only opens the editor on a draft that takes its colours from the selected theme.
    // Until the draft is saved, neither the store nor the selection changes, which is why
    // cancelling has nothing to undo.
    page.model.createCustomTheme();
    ASSERT_TRUE(page.model.showCustomEditor());
    DocumentTheme fresh = *page.model.editingTheme();
    EXPECT_EQ(fresh.displayName, QStringLiteral("My Theme"));
    EXPECT_EQ(fresh.backgroundColor, builtIn(QStringLiteral("night")).backgroundColor);
    EXPECT_TRUE(fresh.id.startsWith(QStringLiteral("custom-my-theme-")));
    page.model.cancelThemeEditing();
    EXPECT_TRUE(page.store.themes.isEmpty());
    EXPECT_EQ(page.model.selectedThemeId(), QStringLiteral("night"));

    page.model.createCustomTheme();
    fresh = *page.model.editingTheme();
    fresh.backgroundColor = QStringLiteral("#123456");
    // The result is the reason for a refusal, and empty on success. A successful save also closes
    // the editor, adds the theme at the end of the grid and selects it.
    EXPECT_TRUE(page.model.saveEditedTheme(fresh).isEmpty());
    EXPECT_FALSE(page.model.showCustomEditor());
    ASSERT_EQ(page.store.themes.size(), 1);
    EXPECT_EQ(page.model.gridThemes().last(), fresh);
    EXPECT_EQ(page.model.selectedThemeId(), fresh.id);

    // The store refuses a theme a page must not receive; nothing changes.
    DocumentTheme unsafe = fresh;
    unsafe.backgroundColor = QStringLiteral("#12;}");
    // The draft carries the id of the theme just saved, so an accepted save would have overwritten
    // it. After the refusal the editor stays open with the draft, and the stored background is
    // still #123456.
    page.model.openThemeEditor(unsafe);
    EXPECT_FALSE(page.model.saveEditedTheme(unsafe).isEmpty());
    EXPECT_TRUE(page.model.showCustomEditor());
    EXPECT_EQ(page.store.themes.first().backgroundColor, QStringLiteral("#123456"));

    // The deleted theme was the selected one, so the selection falls back to the default theme.
    // The editor is still open from the refused save above.
    page.model.deleteCustomTheme(fresh.id);
    EXPECT_TRUE(page.store.themes.isEmpty());
    EXPECT_EQ(page.model.selectedThemeId(), QStringLiteral("synthetic-editorial"));
    EXPECT_TRUE(page.model.showCustomEditor()) << "deleting leaves the editor as it was";

    // A stale selected id: nothing selected, new themes start from "modern".
    page.model.cancelThemeEditing();
    // The id is not checked when it is selected, so code that reads selectedTheme() has to cope
    // with getting none.
    page.model.selectTheme(QStringLiteral("gone"));
    EXPECT_FALSE(page.model.selectedTheme());
    page.model.createCustomTheme();
    EXPECT_EQ(page.model.editingTheme()->backgroundColor, builtIn(QStringLiteral("modern")).backgroundColor);
}

TEST(ThemeSettingsModelTest, AStoreThatIsNoListIsKeptAsideBeforeTheFirstWrite)
{
    Page page;
    // A list cut off in the middle. It is written to the defaults directly, behind the store's
    // back, so loadThemes() has to be called for the store to read it.
    page.defaults.setValue(page.store.key, QStringLiteral("[{\"id\": \"custom-cut"));
    page.store.loadThemes();
    // Adding a theme saves the list and would overwrite the cut text, so that text must first be
    // copied to the key ending in ".unreadable". The new list starts empty and holds just this one
    // theme.
    page.model.duplicateAsCustom(builtIn(QStringLiteral("modern")));
    EXPECT_EQ(page.defaults.stringValue(page.store.key + QStringLiteral(".unreadable")),
              QStringLiteral("[{\"id\": \"custom-cut"));
    EXPECT_EQ(page.store.themes.size(), 1);
}

TEST(ThemeSettingsViewTest, CardsMenusAndTheEditorsReasons)
{
    Page page;
    ThemeSettingsView view(page.model, page.defaults);
    ASSERT_EQ(view.cards().size(), 5);
    EXPECT_TRUE(view.cards().last()->isSelected()) << "synthetic-editorial is the default";
    // A built-in theme can only be duplicated; the custom theme at the end of this test also
    // offers editing and deleting.
    EXPECT_EQ(view.contextMenuTitles(view.cards().first()), QStringList{"Duplicate as Custom..."});

    QTest::mouseClick(view.cards().at(3), Qt::LeftButton);
    EXPECT_EQ(page.model.selectedThemeId(), QStringLiteral("night"));
    // The cards are fetched anew on each poll instead of being held across the change of
    // selection, so the wait does not depend on the old card objects surviving it.
    ASSERT_TRUE(waitUntil([&] { return view.cards().size() == 5 && view.cards().at(3)->isSelected(); }));

    QTest::mouseClick(view.newThemeCard(), Qt::LeftButton);
    ASSERT_NE(view.editor(), nullptr);
    // Good only until the save below, after which the view is expected to have no editor.
    CustomThemeEditor *editor = view.editor();
    QLineEdit *background = editor->hexField(ColorField::background);
    // Selecting everything first makes the typed keys replace the old colour instead of adding to
    // it.
    background->selectAll();
    QTest::keyClicks(background, QStringLiteral("#12;}"));
    EXPECT_FALSE(editor->saveButton()->isEnabled());
    // Asks for isHidden() because the view is never shown in this test: isVisible() would be false
    // for the label whether or not it had an error to show.
    EXPECT_FALSE(editor->colorErrorLabel(ColorField::background)->isHidden());
    background->selectAll();
    QTest::keyClicks(background, QStringLiteral("#123456"));
    ASSERT_TRUE(editor->saveButton()->isEnabled());
    QTest::mouseClick(editor->saveButton(), Qt::LeftButton);
    // Saving brings the sixth card and closes the editor; both are awaited together, since the
    // checks below rely on the finished state.
    ASSERT_TRUE(waitUntil([&] { return view.cards().size() == 6 && !view.editor(); }));
    EXPECT_TRUE(view.cards().last()->isSelected());
    EXPECT_EQ(view.contextMenuTitles(view.cards().last()), (QStringList{"Edit...", "Duplicate", "", "Delete"}));
    ASSERT_NE(view.livePreview(), nullptr);
    EXPECT_EQ(view.livePreview()->theme().backgroundColor, QStringLiteral("#123456"));
}
