#include "editor/EditorFont.h"

#include "platform/CodeFont.h"

#include <QFontDatabase>
#include <QStringList>

QFont editorFont(const QString &family, qreal pointSize, QFont::Weight weight)
{
    if (family.isEmpty())
        return codeFont(pointSize, weight);
    if (QFontDatabase::hasFamily(family)) {
        QFont font(family);
        font.setPointSizeF(pointSize);
        return font;
    }
    // A family name written differently from the installed one (case, or a
    // member such as "Family Bold"): take the first installed family it starts with.
    const QStringList families = QFontDatabase::families();
    for (const QString &installed : families) {
        if (family.startsWith(installed, Qt::CaseInsensitive) && !installed.isEmpty()) {
            QFont font(installed);
            font.setPointSizeF(pointSize);
            return font;
        }
    }
    return codeFont(pointSize, weight);
}
