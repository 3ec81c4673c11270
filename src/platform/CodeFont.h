#pragma once

#include <QFont>

// The program's code font: the system's monospaced family at the size and
// weight, asked for as fixed pitch with the typewriter hint. The request says
// "monospaced" itself, so text laid out in it (and anything that reads the
// format back) treats it as code even where the installed face does not
// carry the fixed-pitch flag, as some monospaced fonts do not.
QFont codeFont(qreal pointSize, QFont::Weight weight = QFont::Normal);
