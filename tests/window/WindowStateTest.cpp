/*
 * Checks how a window's settings are read, clamped, stored and announced. Text and numbers from
 * the store or from JSON pass through WindowSettings into a WindowState, whose setters emit change
 * signals and whose settings() gives the values back; SharedWindowSettings reads the same kind of
 * store but follows it live. Tests that need a store build their own on a temporary ini file, so
 * no stored value passes from one to the next. The last test turns to WindowActions, whose
 * dispatch needs a bundle registered with the KeyWindowActions singleton.
 */
#include "platform/UserDefaults.h"
#include "window/SharedWindowSettings.h"
#include "window/WindowActions.h"
#include "window/WindowSettings.h"
#include "window/WindowState.h"

#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The member order matters: the folder must exist before the ini path is built from it, and it is
// destroyed last, after the UserDefaults that uses it.
struct Store
{
    QTemporaryDir dir;
    std::unique_ptr<UserDefaults> defaults = std::make_unique<UserDefaults>(dir.filePath(QStringLiteral("s.ini")));
};

} // namespace

TEST(ViewModeTest, StoredTextReadsAsItsModeElseSplit)
{
    // Matching is exact, so a capital letter or a leading space is enough to fall back to split.
    const std::pair<const char16_t *, ViewMode> cases[] = {
        {u"editor", ViewMode::editorOnly}, {u"preview", ViewMode::previewOnly}, {u"split", ViewMode::split},
        {u"", ViewMode::split},            {u"Editor", ViewMode::split},        {u" preview", ViewMode::split},
        {u"bogus", ViewMode::split},
    };
    for (const auto &[text, mode] : cases)
        EXPECT_EQ(ViewModes::fromStored(text), mode) << QString::fromUtf16(text).toStdString();
    EXPECT_EQ(toRaw(ViewMode::editorOnly), QStringLiteral("editor"));
    // fromRaw reports unknown text as nullopt; the fallback to split belongs to fromStored alone.
    EXPECT_EQ(fromRaw<ViewMode>(u"Split"), std::nullopt);
}

TEST(WindowSettingsTest, DefaultsFromAnEmptyStoreAndTheLastSidebarTab)
{
    Store store;
    const WindowSettings empty = WindowSettings::defaults(*store.defaults);
    EXPECT_EQ(empty.viewModeRawValue, QStringLiteral("split"));
    EXPECT_FALSE(empty.showPDFPreview);
    EXPECT_FALSE(empty.showOutlineSidebar);
    EXPECT_EQ(empty.previewZoomLevel, 1.0);
    EXPECT_EQ(empty.splitRatio, 0.5);
    EXPECT_EQ(empty.sidebarWidth, 340);
    EXPECT_EQ(empty.activeSidebarTabRaw, QStringLiteral("ai"));
    EXPECT_FALSE(empty.showSidebar);

    // Once this key is set, defaults() takes the tab from it instead of "ai".
    store.defaults->setValue(QStringLiteral("lastActiveSidebarTab"), QStringLiteral("files"));
    EXPECT_EQ(WindowSettings::defaults(*store.defaults).activeSidebarTabRaw, QStringLiteral("files"));
}

TEST(WindowSettingsTest, StoredPerFileAndReadBackKeyByKey)
{
    Store store;
    WindowSettings settings;
    // These three values differ from the defaults, so the comparison after loading fails if one of
    // them is lost on the way.
    settings.viewModeRawValue = QStringLiteral("preview");
    settings.splitRatio = 0.7;
    settings.showSidebar = true;
    WindowSettingsStore::save(*store.defaults, QStringLiteral("/tmp/a.md"), settings);
    EXPECT_EQ(WindowSettingsStore::load(*store.defaults, QStringLiteral("/tmp/a.md")), settings);
    // A file without an entry gives nullopt, not defaults, so the caller can tell the two apart.
    EXPECT_EQ(WindowSettingsStore::load(*store.defaults, QStringLiteral("/tmp/b.md")), std::nullopt);

    // Wrong types and unknown view-mode text: the key keeps its default, the
    // text stays as stored (it reads as split).
    const QJsonObject broken{{QStringLiteral("splitRatio"), QStringLiteral("wide")},
                             {QStringLiteral("viewMode"), QStringLiteral("sideways")},
                             {QStringLiteral("showVaultSidebar"), 1}};
    const WindowSettings read = WindowSettings::fromJSON(broken, WindowSettings{});
    EXPECT_EQ(read.splitRatio, 0.5);
    // The number 1 under showVaultSidebar is not converted to true.
    EXPECT_FALSE(read.showSidebar);
    WindowState state(read);
    EXPECT_EQ(state.viewMode(), ViewMode::split);

    // A broken blob in the store reads as nothing stored.
    store.defaults->setValue(QStringLiteral("documentWindowSettings"), QStringLiteral("{not json"));
    // The path saved above is asked for again, so the empty result comes from the overwritten blob
    // and not from an unknown file.
    EXPECT_EQ(WindowSettingsStore::load(*store.defaults, QStringLiteral("/tmp/a.md")), std::nullopt);
}

// Hand-edited numbers outside what their controls allow are read as the
// nearest allowed value; the stored text stays until the user changes it.
TEST(WindowStateTest, OutOfRangeStoredNumbersAreClamped)
{
    Store store;
    // The allowed range is 8 to 32. Infinity has a nearest bound and becomes 32, while "nan" and
    // "large" have none and give the default 14.
    const struct
    {
        const char *stored;
        double fontSize;
    } fonts[] = {
        {"2147483647", 32}, {"400", 32}, {"33", 32}, {"32", 32}, {"14.5", 14.5}, {"8", 8},
        {"0", 8},           {"-3", 8},   {"nan", 14}, {"inf", 32}, {"large", 14},
    };
    for (const auto &row : fonts) {
        store.defaults->setValue(QStringLiteral("editorFontSize"), QString::fromLatin1(row.stored));
        // Built anew for each row, after the store is written, so the value under test is the one
        // read at construction.
        SharedWindowSettings shared(*store.defaults);
        EXPECT_EQ(shared.editor().fontSize, row.fontSize) << row.stored;
        EXPECT_EQ(store.defaults->stringValue(QStringLiteral("editorFontSize")), QString::fromLatin1(row.stored));
    }

    // Zoom is held to 0.25 to 4, the split ratio to 0 to 1 and the sidebar width to 260 to 500;
    // for example, a stored width of 1e12 reads as 500 and -40 as 260.
    const struct
    {
        const char16_t *key;
        double stored;
        double read;
    } numbers[] = {
        {u"previewZoomLevel", -5, 0.25}, {u"previewZoomLevel", 0, 0.25}, {u"previewZoomLevel", 1.5, 1.5},
        {u"previewZoomLevel", 1e9, 4},   {u"splitRatio", -1, 0},          {u"splitRatio", 7, 1},
        {u"splitRatio", 0.3, 0.3},       {u"sidebarWidth", 1e12, 500},    {u"sidebarWidth", -40, 260},
    };
    for (const auto &row : numbers) {
        const QString key = QString::fromUtf16(row.key);
        const WindowSettings read = WindowSettings::fromJSON({{key, row.stored}}, WindowSettings{});
        // Going back through toJSON lets the table address each field by its key, and shows that a
        // later save would write the clamped number.
        EXPECT_EQ(read.toJSON().value(key).toDouble(), row.read) << key.toStdString() << " " << row.stored;
    }
}

TEST(WindowStateTest, NotifiesOnChangeOnlyAndViewModeClearsMaximise)
{
    WindowState state;
    QSignalSpy spy(&state, &WindowState::splitRatioChanged);
    // 0.5 is already the default ratio, so this call changes nothing and must stay silent.
    state.setSplitRatio(0.5);
    EXPECT_EQ(spy.count(), 0);
    state.setSplitRatio(0.6);
    EXPECT_EQ(spy.count(), 1);

    state.setIsEditorMaximized(true);
    state.setViewMode(ViewMode::previewOnly);
    EXPECT_FALSE(state.isEditorMaximized());
    EXPECT_EQ(state.viewModeRawValue(), QStringLiteral("preview"));
    EXPECT_EQ(state.settings().viewModeRawValue, QStringLiteral("preview"));
}

// A mode chosen while a pane fills the row shows, also the mode the row was
// in before the pane was maximised.
TEST(WindowStateTest, ChoosingAViewModeEndsAMaximisedPaneAlsoForTheSameMode)
{
    // The 18 combinations include those where the chosen mode equals the current one. A setter
    // that returned early on an unchanged mode would leave the pane maximised there.
    for (const ViewMode before : {ViewMode::split, ViewMode::editorOnly, ViewMode::previewOnly}) {
        for (const ViewMode chosen : {ViewMode::split, ViewMode::editorOnly, ViewMode::previewOnly}) {
            for (const bool editorMaximised : {true, false}) {
                WindowState state;
                state.setViewMode(before);
                state.setIsEditorMaximized(editorMaximised);
                // Exactly one of the two panes is maximised in each round.
                state.setIsPreviewMaximized(!editorMaximised);
                state.setViewMode(chosen);
                const std::string row = toRaw(before).toStdString() + " then " + toRaw(chosen).toStdString()
                                        + (editorMaximised ? ", editor maximised" : ", preview maximised");
                EXPECT_EQ(state.viewMode(), chosen) << row;
                EXPECT_FALSE(state.isEditorMaximized()) << row;
                EXPECT_FALSE(state.isPreviewMaximized()) << row;
            }
        }
    }
}

TEST(SharedWindowSettingsTest, FollowsTheStoreLive)
{
    Store store;
    SharedWindowSettings shared(*store.defaults);
    EXPECT_TRUE(shared.aiPanelOnLeft());
    EXPECT_EQ(shared.sidebarScale(), 1.0);
    EXPECT_EQ(shared.editor().fontSize, 14);
    // The spies start after the first reads, so they count just the two changes below.
    QSignalSpy side(&shared, &SharedWindowSettings::aiPanelOnLeftChanged);
    QSignalSpy editor(&shared, &SharedWindowSettings::editorChanged);
    // This change goes straight to the store, behind the shared object's back; the font size goes
    // through its setter. Either way exactly one signal is expected, so a setter that also
    // announced the store's echo would fail.
    store.defaults->setValue(QStringLiteral("aiPanelSide"), false);
    shared.setEditorFontSize(18);
    EXPECT_FALSE(shared.aiPanelOnLeft());
    EXPECT_EQ(shared.editor().fontSize, 18);
    EXPECT_EQ(side.count(), 1);
    EXPECT_EQ(editor.count(), 1);
}

TEST(WindowActionsTest, EveryClosureIsPresentAndDispatchNeedsAKeyBundle)
{
    int calls = 0;
    // With no key bundle the closure is dropped, not kept for later.
    WindowActions::dispatch([&](WindowActions &) { ++calls; });
    EXPECT_EQ(calls, 0);
    {
        WindowActions actions;
        // Never-set closures do nothing rather than throw.
        actions.exportDocument();
        actions.insertMarkdown(MarkdownInsertItem::bold);
        actions.setViewMode(ViewMode::split);
        actions.captureSidebarState();
        KeyWindowActions::instance().setCurrent(&actions);
        // Adds 1 only when the bundle handed over is the registered one, so a count of 1 proves
        // both the call and its target.
        WindowActions::dispatch([&](WindowActions &bundle) { calls += &bundle == &actions; });
        EXPECT_EQ(calls, 1);
    }
    // A destroyed bundle is no longer key.
    EXPECT_EQ(KeyWindowActions::instance().current(), nullptr);
}
