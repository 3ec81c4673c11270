#pragma once

#include <QString>

#include <functional>

class QComboBox;
class QWidget;

// The settings window's editor font picker: a combo box over the editor font
// choices (the presets, then every installed family), the stored one current.
namespace EditorFontCombo {

QComboBox *make(const QString &selection, std::function<void(const QString &)> setSelection,
                QWidget *parent = nullptr);

} // namespace EditorFontCombo
