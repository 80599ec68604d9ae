#pragma once

// Provider definitions: global, named, constant objects that say how a value is built. They hold
// no state; the values live in a ProviderContainer (core/di/container.h). This header is light on
// purpose, so feature headers can declare their providers without pulling in the container:
//
//     extern const di::Provider<std::shared_ptr<CasesRepository>> casesRepositoryProvider;
//
// and define them in a .cpp that includes core/di/container.h. See docs/providers.md.

#include <type_traits>
#include <utility>

namespace QCoro {
template <typename T> class Task;
} // namespace QCoro

namespace bervasto {

template <typename T> class Stream;

namespace di {

class Ref;

// Definitions are identified by their address, so they are neither copied nor moved.
class ProviderDefinition {
public:
    constexpr explicit ProviderDefinition(const char* name) noexcept
        : name_(name)
    {
    }
    ProviderDefinition(const ProviderDefinition&) = delete;
    ProviderDefinition& operator=(const ProviderDefinition&) = delete;
    constexpr const char* name() const { return name_; }

private:
    const char* name_;
};

// A build is a lambda without captures (kept as a plain function pointer, so every definition is a
// constant, initialised before anything runs).
template <typename Build, typename F> constexpr Build asBuild(F build) noexcept
{
    static_assert(std::is_convertible_v<F, Build>,
        "a provider's build is a lambda without captures taking (di::Ref) (and the family's argument) "
        "and returning the provider's value");
    return build;
}

// A plain value, built synchronously. T may be void: a provider whose building only starts or
// keeps something running. A build that throws leaves the provider in its error state, and reads
// rethrow that error.
template <typename T> class Provider : public ProviderDefinition {
public:
    using Value = T;
    using Build = T (*)(Ref);
    template <typename F>
    constexpr Provider(const char* name, F build) noexcept
        : ProviderDefinition(name)
        , build_(asBuild<Build>(build))
    {
    }
    constexpr Build build() const { return build_; }

private:
    Build build_;
};

// An asynchronous value: watched as AsyncValue<T>, awaited with Ref::watchFuture.
template <typename T> class FutureProvider : public ProviderDefinition {
public:
    using Value = T;
    using Build = QCoro::Task<T> (*)(Ref);
    template <typename F>
    constexpr FutureProvider(const char* name, F build) noexcept
        : ProviderDefinition(name)
        , build_(asBuild<Build>(build))
    {
    }
    constexpr Build build() const { return build_; }

private:
    Build build_;
};

// The latest value of a stream, watched as AsyncValue<T>. The subscription starts at the first
// read and runs until the provider is rebuilt or the container ends, listened to or not.
template <typename T> class StreamProvider : public ProviderDefinition {
public:
    using Value = T;
    using Build = Stream<T> (*)(Ref);
    template <typename F>
    constexpr StreamProvider(const char* name, F build) noexcept
        : ProviderDefinition(name)
        , build_(asBuild<Build>(build))
    {
    }
    constexpr Build build() const { return build_; }

private:
    Build build_;
};

// A Notifier subclass N (state plus operations); watched as N::State. The notifier is made once,
// with N's default constructor, and kept across rebuilds.
template <typename N> class NotifierProvider : public ProviderDefinition {
public:
    using Notifier = N;
    using ProviderDefinition::ProviderDefinition;
};

// An AsyncNotifier subclass N; watched as AsyncValue<N::State>.
template <typename N> class AsyncNotifierProvider : public ProviderDefinition {
public:
    using Notifier = N;
    using ProviderDefinition::ProviderDefinition;
};

// One member of a family: the family and the argument. Made by calling the family.
template <typename Family> struct FamilyMember {
    const Family* family;
    typename Family::Arg arg;
};

// Families: one member per argument (compared with operator<), built at its first use and kept.
// Future families take the argument by value, so their coroutine builds can keep it across
// suspensions.
template <typename T, typename A> class ProviderFamily : public ProviderDefinition {
public:
    using Value = T;
    using Arg = A;
    using Build = T (*)(Ref, const A&);
    template <typename F>
    constexpr ProviderFamily(const char* name, F build) noexcept
        : ProviderDefinition(name)
        , build_(asBuild<Build>(build))
    {
    }
    constexpr Build build() const { return build_; }
    FamilyMember<ProviderFamily> operator()(A arg) const { return { this, std::move(arg) }; }

private:
    Build build_;
};

template <typename T, typename A> class FutureProviderFamily : public ProviderDefinition {
public:
    using Value = T;
    using Arg = A;
    using Build = QCoro::Task<T> (*)(Ref, A);
    template <typename F>
    constexpr FutureProviderFamily(const char* name, F build) noexcept
        : ProviderDefinition(name)
        , build_(asBuild<Build>(build))
    {
    }
    constexpr Build build() const { return build_; }
    FamilyMember<FutureProviderFamily> operator()(A arg) const { return { this, std::move(arg) }; }

private:
    Build build_;
};

template <typename T, typename A> class StreamProviderFamily : public ProviderDefinition {
public:
    using Value = T;
    using Arg = A;
    using Build = Stream<T> (*)(Ref, const A&);
    template <typename F>
    constexpr StreamProviderFamily(const char* name, F build) noexcept
        : ProviderDefinition(name)
        , build_(asBuild<Build>(build))
    {
    }
    constexpr Build build() const { return build_; }
    FamilyMember<StreamProviderFamily> operator()(A arg) const { return { this, std::move(arg) }; }

private:
    Build build_;
};

} // namespace di
} // namespace bervasto
