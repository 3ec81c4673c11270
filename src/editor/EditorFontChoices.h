#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The choices of the editor font picker: five presets, a separator, then every
// installed font family. The empty value means the system's monospaced font.
struct EditorFontChoice
{
    QString value;
    QString label;
    bool isSeparator = false;

    bool isChecked(const QString &selection) const { return !isSeparator && value == selection; }
};

namespace EditorFontChoices {

// The installed families, read once per process and sorted by plain code-unit
// order (upper case before lower case); fonts installed later show after a restart.
const QStringList &installedFamilies();

QList<EditorFontChoice> build(const QStringList &families);
// build(installedFamilies()).
const QList<EditorFontChoice> &all();

// "Editor font: System Mono" for the empty selection, else the stored name.
QString compactHelp(const QString &selection);

} // namespace EditorFontChoices
