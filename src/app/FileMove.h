#pragma once

#include <QString>

// Moves a file to another name or folder: a rename on the same file system,
// otherwise a copy that is removed only once it is complete. An existing
// target (the user agreed to replace it) is replaced only when the move
// succeeds. Returns the reason on failure; the source is then untouched.
QString moveFile(const QString &from, const QString &to);
