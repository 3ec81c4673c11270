#pragma once

#include <QString>

#include <optional>

class UserTemplateManager;
class VaultManager;

// Save to Vault and Save as Template of a document window: each returns the
// message the window shows in its vault toast.
namespace VaultSaving {

// A message, and whether it names a failure (which the window keeps shown
// until dismissed).
struct Notice
{
    QString message;
    bool failed = false;
    bool operator==(const Notice &) const = default;
};

// Copies the window's current text (unsaved edits included) into the open
// vault under its file's name, never replacing a file there. "No vault open",
// "Save this document first" (untitled), "Already in vault", "Saved to vault"
// or "Copy failed".
Notice saveToVault(VaultManager &vault, const QString &filePath, const QString &text);

// Stores the text as a user template: "Saved template: " and its name, or
// "Could not save template"; none (nothing saved) for a blank text.
std::optional<Notice> saveAsTemplate(const UserTemplateManager &templates, const QString &text);

} // namespace VaultSaving
