#pragma once

#include "vault/VaultManager.h"

// Closes the process's shared vault when the test ends, however it ends, so
// the next test of the process starts with none open.
struct SharedVaultClosedAtEnd
{
    ~SharedVaultClosedAtEnd() { VaultManager::shared().closeVault(); }
};
