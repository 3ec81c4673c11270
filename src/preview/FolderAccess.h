#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <optional>

class UserDefaults;

// Access to the folders beside documents. A grant is stored per folder in the
// user's settings under "folderBookmark_" + the URL-safe Base64 of the folder
// path; its value is the path of the folder the user chose (which may be a
// parent). On this platform a folder is accessible when it exists and can be
// read, so the grant only records the user's choice.
namespace FolderAccess {

// "folderBookmark_" + Base64 of the UTF-8 path with "/" as "_" and "+" as "-",
// padding kept. A trailing slash is not part of the path.
QString bookmarkKey(const QString &folderPath);

// The folder of a document file; empty without a file.
QString documentFolder(const QUrl &documentFileURL);

// The grant stored for the folder, if any.
std::optional<QByteArray> storedBookmark(UserDefaults &store, const QString &folderPath);

// Stores the grant of `grantedFolder` under its own key and, when given,
// under the key of the document's folder as well.
void storeBookmark(UserDefaults &store, const QString &grantedFolder, const QString &documentFolder);

// Texts of the folder chooser that asks for the grant.
QString panelTitle();   // "Grant Folder Access for Images"
QString panelMessage();
QString panelPrompt();  // "Grant Access"

// The folder exists and its entries can be read.
bool isAccessible(const QString &folderPath);

} // namespace FolderAccess
