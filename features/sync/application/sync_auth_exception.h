#pragma once

#include "bervasto/base/errors.h"

namespace bervasto {

// The failure of the LAN link: a refused handshake or a broken frame. Its text never carries a
// secret, a code, a nonce or a proof.
class SyncAuthException : public AppException {
public:
    using AppException::AppException;
    QString toString() const { return QStringLiteral("SyncAuthException: ") + message(); }
};

} // namespace bervasto
