#include "window/VaultSaving.h"

#include "document/templates/UserTemplateManager.h"
#include "platform/AtomicFileWrite.h"
#include "vault/VaultManager.h"

#include <QObject>
#include <QUrl>

namespace VaultSaving {

Notice saveToVault(VaultManager &vault, const QString &filePath, const QString &text)
{
    if (!vault.isVaultOpen())
        return {QObject::tr("No vault open")};
    if (filePath.isEmpty())
        return {QObject::tr("Save this document first")};
    // The copy carries what the window shows, not the last saved state.
    const VaultWriter::CopyResult result = vault.copyIntoVault(QUrl::fromLocalFile(filePath), text.toUtf8());
    switch (result.status) {
    case VaultWriter::CopyResult::copied:
        return {QObject::tr("Saved to vault")};
    case VaultWriter::CopyResult::alreadyInVault:
        return {QObject::tr("Already in vault")};
    case VaultWriter::CopyResult::noVault:
        return {QObject::tr("No vault open")};
    case VaultWriter::CopyResult::failed:
        break;
    }
    // A full disk, a read-only vault or denied access is named as such.
    if (result.errorNumber != 0
        && AtomicFileWrite::causeOf(result.errorNumber) != AtomicFileWrite::FailureCause::other)
        return {QObject::tr("Copy failed: %1").arg(AtomicFileWrite::failureText(result.errorNumber, result.fileName)),
                true};
    return {QObject::tr("Copy failed"), true};
}

std::optional<Notice> saveAsTemplate(const UserTemplateManager &templates, const QString &text)
{
    if (text.trimmed().isEmpty())
        return std::nullopt;
    // A template that could not be written is reported as such, not as saved.
    const UserTemplateManager::SaveResult saved = templates.writeTemplate(text);
    if (!saved.name)
        return Notice{QObject::tr("Could not save template: %1")
                          .arg(AtomicFileWrite::failureText(saved.errorNumber, saved.fileName)),
                      true};
    return Notice{QObject::tr("Saved template: ") + *saved.name};
}

} // namespace VaultSaving
