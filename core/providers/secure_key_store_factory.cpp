#include "core/providers/core_providers.h"
#include "core/security/secure_key_store.h"

namespace bervasto {

std::shared_ptr<KeyStore> makeSecureKeyStore()
{
    return std::make_shared<SecureKeyStore>();
}

} // namespace bervasto
