#include "editor/EditorText.h"

namespace EditorText {

QString toEditor(const QString &documentText)
{
    QString result = documentText;
    for (QChar &ch : result) {
        if (ch == QLatin1Char('\r'))
            ch = carriageReturnMark;
        else if (ch == QChar::ParagraphSeparator)
            ch = paragraphSeparatorMark;
    }
    return result;
}

QString fromEditor(const QString &rawEditorText)
{
    QString result = rawEditorText;
    for (QChar &ch : result) {
        if (ch == QChar::ParagraphSeparator)
            ch = QLatin1Char('\n');
        else if (ch == carriageReturnMark)
            ch = QLatin1Char('\r');
        else if (ch == paragraphSeparatorMark)
            ch = QChar::ParagraphSeparator;
    }
    return result;
}

} // namespace EditorText
