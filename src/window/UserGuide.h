#pragma once

#include <QString>

// The user guide shipped in the resources' example vault; it opens as a
// document of its own under a friendlier name than its file's.
namespace UserGuide {

inline const QString displayName = QStringLiteral("tallowPress User Guide");

// Empty when the resources lack the guide.
QString path();

} // namespace UserGuide
