/*
 * Checks that the combo shows the family it was given, offers every font choice, and reports its
 * first entry as an empty family.
 */
#include "editor/EditorFontChoices.h"
#include "settings/EditorFontCombo.h"

#include <QComboBox>

#include <gtest/gtest.h>

#include <memory>

TEST(EditorFontComboTest, IsAComboOverTheEditorFontChoices)
{
    // Starts non-empty, so the empty string at the end proves the callback ran.
    QString chosen = QStringLiteral("unchanged");
    std::unique_ptr<QComboBox> combo(
        EditorFontCombo::make(QStringLiteral("Fira Code"), [&](const QString &family) { chosen = family; }));
    ASSERT_TRUE(combo);
    EXPECT_EQ(combo->currentText(), QStringLiteral("Fira Code"));
    EXPECT_EQ(combo->itemText(0), QStringLiteral("System Mono"));
    EXPECT_EQ(combo->count(), EditorFontChoices::all().size());
    Q_EMIT combo->activated(0);
    EXPECT_EQ(chosen, QString());
}
