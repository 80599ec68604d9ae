#pragma once

#include "bervasto/base/errors.h"

namespace bervasto::di {

// A feature that has no implementation in this scope, such as a provider that start-up must
// override.
class UnimplementedException : public AppException {
public:
    using AppException::AppException;
};

// A provider used against the container's rules: a dependency cycle, an override after the first
// read, a Ref used after its build was replaced, a container that has ended.
class ProviderException : public AppException {
public:
    using AppException::AppException;
};

} // namespace bervasto::di
