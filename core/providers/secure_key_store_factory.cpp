#include "core/platform/secure_key_store.h"
#include "core/providers/core_providers.h"

namespace bervasto {

std::shared_ptr<KeyStore> makeSecureKeyStore()
{
    return std::make_shared<SecureKeyStore>();
}

} // namespace bervasto
