#pragma once

#include <QList>
#include <QStringList>

struct VaultFile;

namespace VaultNoteOrder {

// The vault's Markdown notes ("md" or "markdown") by relative path, compared
// by code points in composed form: the order the chat's vault outline lists
// them in. A scan works it out on its worker once per file list.
QStringList markdownPathsInCodePointOrder(const QList<VaultFile> &files);

} // namespace VaultNoteOrder
