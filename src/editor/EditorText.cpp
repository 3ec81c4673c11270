/*
 * Converts line ends between the document text and the editor's text, each function changing
 * characters in place so offsets stay the same.
 */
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

QString fromEditor(QString rawEditorText)
{
    QString result = std::move(rawEditorText);
    for (QChar &ch : result) {
        // Every character changed here is at or above U+2029; most text is below.
        if (ch.unicode() < QChar::ParagraphSeparator)
            continue;
        // Each character is tested once, so a U+2029 restored from its mark below isn't then taken
        // for a block separator and turned into a newline.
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
