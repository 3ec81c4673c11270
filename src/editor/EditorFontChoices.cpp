/*
 * Makes the font picker's list once, on first use, from the sorted installed families, and hands
 * out references to that one list afterwards.
 */
#include "editor/EditorFontChoices.h"

#include <QFontDatabase>

#include <algorithm>

namespace EditorFontChoices {

const QStringList &installedFamilies()
{
    static const QStringList families = [] {
        QStringList list = QFontDatabase::families();
        std::sort(list.begin(), list.end(),
                  [](const QString &a, const QString &b) { return QString::compare(a, b, Qt::CaseSensitive) < 0; });
        return list;
    }();
    return families;
}

QList<EditorFontChoice> build(const QStringList &families)
{
    // The presets are listed whether installed or not, and the families below are not compared
    // with them: build({"Fira Code"}) gives seven entries, two with that value. The separator's
    // value is empty like System Mono's, so only isSeparator tells them apart.
    QList<EditorFontChoice> choices{
        {QString(), QStringLiteral("System Mono")},
        {QStringLiteral("JetBrains Mono"), QStringLiteral("JetBrains Mono")},
        {QStringLiteral("Fira Code"), QStringLiteral("Fira Code")},
        {QStringLiteral("Cascadia Code"), QStringLiteral("Cascadia Code")},
        {QStringLiteral("Space Grotesk"), QStringLiteral("Space Grotesk")},
        {QString(), QString(), true},
    };
    for (const QString &family : families)
        choices.append({family, family});
    return choices;
}

const QList<EditorFontChoice> &all()
{
    static const QList<EditorFontChoice> choices = build(installedFamilies());
    return choices;
}

QString compactHelp(const QString &selection)
{
    // The parentheses are needed, as + binds tighter than the conditional.
    return QStringLiteral("Editor font: ") + (selection.isEmpty() ? QStringLiteral("System Mono") : selection);
}

} // namespace EditorFontChoices
