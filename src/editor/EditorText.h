#pragma once

#include <QChar>
#include <QString>

// The document text and the text kept in the editor's QTextDocument differ only
// in how line ends are stored, one code unit for one, so UTF-16 offsets are the
// same in both. QTextDocument turns "\r\n", a lone "\r" and U+2029 into block
// separators; to give the file back byte for byte, a carriage return is kept as
// an invisible placeholder before the separator and a paragraph separator of the
// file as another. U+2028 stays a line break inside a block.
namespace EditorText {

// Zero-width default-ignorable code points that no Markdown text contains.
inline constexpr QChar carriageReturnMark{0xFFF0};
inline constexpr QChar paragraphSeparatorMark{0xFFF1};

QString toEditor(const QString &documentText);
// From QTextDocument::toRawText() (U+2029 between blocks) back to the document text.
QString fromEditor(QString rawEditorText);

} // namespace EditorText
