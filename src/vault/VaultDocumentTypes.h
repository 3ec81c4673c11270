#pragma once

#include <QString>
#include <QStringList>

// The extensions a vault file opens with as a document of this program; every
// other file goes to the desktop's default application. Shared by the sidebar
// and the links in AI answers.
namespace VaultDocumentTypes {
const QStringList &textDocumentExtensions();
bool opensAsDocument(const QString &ext);
} // namespace VaultDocumentTypes
