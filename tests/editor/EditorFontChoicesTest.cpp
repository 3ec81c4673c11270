/*
 * Checks the list of editor fonts: fixed presets, a separator, then the installed families, along
 * with the check marks and the help text for a selection.
 */
#include "editor/EditorFontChoices.h"

#include <gtest/gtest.h>

TEST(EditorFontChoicesTest, PresetsThenFamiliesWithCheckMarks)
{
    const auto choices = EditorFontChoices::build({"Cascadia Code", "JetBrains Mono", "Noto Sans"});
    QStringList labels;
    for (const auto &choice : choices)
        labels << (choice.isSeparator ? QStringLiteral("-") : choice.label);
    EXPECT_EQ(labels, (QStringList{"System Mono", "JetBrains Mono", "Fira Code", "Cascadia Code", "Space Grotesk",
                                   "-", "Cascadia Code", "JetBrains Mono", "Noto Sans"}));

    const auto checkedLabels = [&](const QString &selection) {
        QList<int> rows;
        // Rows 0 to 4 are presets, 5 is the separator and 6 to 8 are the families passed in.
        // JetBrains Mono is therefore checked at 1 and 7.
        for (int i = 0; i < choices.size(); ++i) {
            if (choices[i].isChecked(selection))
                rows << i;
        }
        return rows;
    };
    // An empty selection means System Mono and must not check the separator.
    EXPECT_EQ(checkedLabels(QString()), (QList<int>{0}));
    EXPECT_EQ(checkedLabels("JetBrains Mono"), (QList<int>{1, 7})); // the preset and the installed family
    EXPECT_EQ(checkedLabels("Noto Sans"), (QList<int>{8}));
    EXPECT_TRUE(checkedLabels("No Such Font").isEmpty());

    EXPECT_EQ(EditorFontChoices::compactHelp(QString()), QStringLiteral("Editor font: System Mono"));
    EXPECT_EQ(EditorFontChoices::compactHelp("No Such Font"), QStringLiteral("Editor font: No Such Font"));
}

TEST(EditorFontChoicesTest, InstalledFamiliesAreSortedByCodeUnits)
{
    const QStringList &families = EditorFontChoices::installedFamilies();
    // Strictly less, so a family listed twice fails as well.
    for (int i = 1; i < families.size(); ++i)
        EXPECT_LT(QString::compare(families[i - 1], families[i], Qt::CaseSensitive), 0);
    EXPECT_EQ(&families, &EditorFontChoices::installedFamilies()); // built once
    // Five presets and the separator make the six.
    EXPECT_EQ(EditorFontChoices::all().size(), families.size() + 6);
}
