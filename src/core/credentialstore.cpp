/*
 * Holds one process-wide store pointer, null until set; replacing it deletes nothing.
 */
#include "core/credentialstore.h"

namespace {
ICredentialStore *currentStore = nullptr;
}

ICredentialStore::~ICredentialStore() = default;

ICredentialStore *credentialStore()
{
    return currentStore;
}

void setCredentialStore(ICredentialStore *store)
{
    currentStore = store;
}
