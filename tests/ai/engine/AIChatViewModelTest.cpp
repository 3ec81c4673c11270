#include "ai/engine/AIChatViewModel.h"

#include "platform/UserDefaults.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(AIChatViewModelTest, FlagsStartFromTheStoreAndEveryWriteStoresThem)
{
    QTemporaryDir dir;
    UserDefaults store(dir.filePath(QStringLiteral("s.ini")));
    {
        AIChatViewModel fresh(store);
        EXPECT_FALSE(fresh.isPanelVisible());
        EXPECT_TRUE(fresh.streamIntoEditor()); // absent key: true
        EXPECT_FALSE(store.contains(AIChatViewModel::panelVisibleKey));
    }
    AIChatViewModel first(store);
    QSignalSpy panelChanged(&first, &AIChatViewModel::isPanelVisibleChanged);
    first.togglePanel();
    EXPECT_TRUE(store.boolValue(AIChatViewModel::panelVisibleKey, false));
    first.setStreamIntoEditor(false);
    EXPECT_FALSE(store.boolValue(AIChatViewModel::streamIntoEditorKey, true));
    EXPECT_EQ(panelChanged.count(), 1);

    // An unchanged write still stores (another window may have written meanwhile)
    // but does not notify.
    store.setValue(AIChatViewModel::panelVisibleKey, false);
    first.setIsPanelVisible(true);
    EXPECT_TRUE(store.boolValue(AIChatViewModel::panelVisibleKey, false));
    EXPECT_EQ(panelChanged.count(), 1);

    // A new window starts from the last write.
    AIChatViewModel second(store);
    EXPECT_TRUE(second.isPanelVisible());
    EXPECT_FALSE(second.streamIntoEditor());
}

TEST(AIChatViewModelTest, HintAndDocumentNameNotifyOnlyOnChange)
{
    QTemporaryDir dir;
    UserDefaults store(dir.filePath(QStringLiteral("s.ini")));
    AIChatViewModel chat(store);
    QSignalSpy hint(&chat, &AIChatViewModel::previewThemeHintChanged);
    chat.setPreviewThemeHint(QStringLiteral("dark background"));
    chat.setPreviewThemeHint(QStringLiteral("dark background"));
    EXPECT_EQ(hint.count(), 1);
    EXPECT_FALSE(chat.documentName().has_value());
    chat.updateDocumentName(QStringLiteral("notes"));
    EXPECT_EQ(chat.documentName(), QStringLiteral("notes"));
    chat.updateDocumentName(std::nullopt);
    EXPECT_FALSE(chat.documentName().has_value());
}
