#pragma once

#include "document/CssWriter.h"
#include "document/DocumentTheme.h"

// The rules the screen sheet of a theme and the print sheet share. Each writes
// its rules followed by one empty line; the print forms add the declarations
// that keep blocks whole across pages.
namespace ThemeSheetRules {

enum class Sheet { screen, print };

// h1 to h6 as one-line rules on consecutive lines; h6 also takes the quote colour.
void headingSizes(CssWriter &w, const DocumentTheme &theme);
void code(CssWriter &w, const DocumentTheme &theme, const QString &codeBackground);
// pre and pre code.
void preformatted(CssWriter &w, const DocumentTheme &theme, const QString &codeBackground, Sheet sheet);
// blockquote and its last paragraph.
void blockquote(CssWriter &w, const DocumentTheme &theme, const QString &codeBackground);
// ul, ol and li.
void lists(CssWriter &w, const DocumentTheme &theme);
void rule(CssWriter &w, const DocumentTheme &theme);
// table, th and td, th.
void tables(CssWriter &w, const DocumentTheme &theme, Sheet sheet);
void image(CssWriter &w, Sheet sheet);
// The task-list item and its check box.
void taskList(CssWriter &w);

} // namespace ThemeSheetRules
