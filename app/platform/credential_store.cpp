#include "platform/credential_store.h"

#include "platform/keychain_credential_store.h"

std::shared_ptr<CredentialStore> CredentialStore::system()
{
    // qtkeychain picks the platform's own store (vault, keychain, secret service).
    static const auto store = std::make_shared<KeychainCredentialStore>();
    return store;
}
