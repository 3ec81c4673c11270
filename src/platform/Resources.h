#pragma once

#include <QString>
#include <QStringList>

// Finds the files pages and the UI load at run time: our own resources and the
// pinned npm assets staged beside them by the build or installed with the program.
namespace Resources {

// The folders searched, in order: $TALLOWPRESS_RESOURCES, then "resources"
// beside and above the executable, then share/tallowpress/resources of the prefix.
QStringList searchRoots();

// The resource root in use (the first search root that exists), or empty.
QString root();

// Path of name.extension in subfolder; also accepted at the resource root.
// Empty when not found.
QString path(const QString &name, const QString &extension, const QString &subfolder = {});

// Path of a folder in the resources, or empty.
QString directory(const QString &relativePath);

// The whole file as bytes (empty when missing).
QByteArray read(const QString &name, const QString &extension, const QString &subfolder = {});

// Overrides the search (tests).
void setRootOverride(const QString &root);

} // namespace Resources
