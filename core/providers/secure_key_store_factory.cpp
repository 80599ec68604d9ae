#include "core/di/errors.h"
#include "core/providers/core_providers.h"
#include "core/security/key_store.h"

namespace bervasto {

// TODO: return std::make_shared<SecureKeyStore>() (default options) once the secure-storage
// channel client is part of the build.
std::shared_ptr<KeyStore> makeSecureKeyStore()
{
    throw di::UnimplementedException(QStringLiteral("The secure key store is not part of this build"));
}

} // namespace bervasto
