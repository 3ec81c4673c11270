/*
 * Builds a combo box from the editor font choices and reports the user's picks as stored values,
 * not as labels or indexes.
 */
#include "settings/EditorFontCombo.h"

#include "editor/EditorFontChoices.h"
#include "settings/SettingsComboBox.h"

#include <QComboBox>

namespace EditorFontCombo {

QComboBox *make(const QString &selection, std::function<void(const QString &)> setSelection, QWidget *parent)
{
    auto *combo = new SettingsComboBox(parent);
    for (const EditorFontChoice &choice : EditorFontChoices::all()) {
        if (choice.isSeparator)
            combo->insertSeparator(combo->count());
        else
            combo->addItem(choice.label, choice.value);
    }
    // An unknown selection gives -1, which clears the entry Qt made current on the first insert.
    // activated fires only on user action, so this does not call setSelection.
    const int current = combo->findData(selection);
    combo->setCurrentIndex(current);
    QObject::connect(combo, &QComboBox::activated, combo, [combo, setSelection](int index) {
        if (setSelection)
            setSelection(combo->itemData(index).toString());
    });
    return combo;
}

} // namespace EditorFontCombo
