#pragma once

#include <QFont>
#include <QString>

// The editor's font rule: an empty family gives the code font (the system
// monospaced family) of the size and weight; otherwise the installed family at
// that size (the weight is not applied there); a family that is not installed
// falls back to the code font.
QFont editorFont(const QString &family, qreal pointSize, QFont::Weight weight = QFont::Normal);
