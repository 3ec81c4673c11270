#pragma once

#include <QString>

// The user guide shipped in the resources' example vault; it opens as a
// read-only document of its own under a friendlier name than its file's, and
// stays out of the recent documents.
namespace UserGuide {

inline const QString displayName = QStringLiteral("tallowPress User Guide");

// Empty when the resources lack the guide.
QString path();
// Whether `path` names the installed guide's file (by its canonical path).
bool isUserGuide(const QString &path);
// Whether a document at `path` shown under `shownName` is the guide opened as
// help: the installed file, or a vault's copy the welcome page opened under
// the guide's name.
bool isShownAsUserGuide(const QString &path, const QString &shownName);

} // namespace UserGuide
