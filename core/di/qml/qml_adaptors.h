/*
 * Bridges provider nodes to the QML models and handles. Values go out as QVariants through
 * toQmlVariant, and QML arguments come back through fromQmlVariant, which throws
 * InvalidArgumentException on a mismatch. NodeHandleSource and NodeListSource put a container node
 * behind the HandleSource and ListSource interfaces; they hold the node only weakly and throw
 * ProviderException once it is gone or disposed. Calls from QML reach a notifier's operations by
 * name through its static operations() table, and every result, plain or a task, becomes a
 * QCoro::Task<QVariant>. During a list sync NodeListSource keeps the shown list, the incoming list
 * and a vector of row pointers that the model edits until it adopts the incoming list.
 */
#pragma once

// Typed front of the QML side: makeHandle() and makeListModel() turn a provider into a
// ProviderHandle or a ProviderListModel, so QML binds to providers without glue code:
//
//     auto* cases = di::makeListModel(container, allCasesProvider,
//                                     {{"id", &LegalCase::id}, {"title", &LegalCase::displayTitle}},
//                                     &LegalCase::id, this);
//     auto* themeMode = di::makeHandle(container, themeModeProvider, this);
//
// Values reach QML through toQmlVariant(); a feature can add an overload for its own types next
// to them (found by argument-dependent lookup).

#include "bervasto/base/errors.h"
#include "core/di/container.h"
#include "core/di/qml/provider_handle.h"
#include "core/di/qml/provider_list_model.h"

#include <QObject>
#include <QVariant>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <tuple>
#include <type_traits>
#include <vector>

namespace bervasto::di {

namespace detail {

// Type tests that pick a branch of toQmlVariant and resultAsVariant; IsTask also gives the type a
// task yields.
template <typename T> struct IsOptional : std::false_type {
};
template <typename T> struct IsOptional<std::optional<T>> : std::true_type {
};
template <typename T> struct IsSharedQObject : std::false_type {
};
// Only a shared_ptr to a QObject type counts here; any other shared_ptr falls through to
// QVariant::fromValue.
template <typename T> struct IsSharedQObject<std::shared_ptr<T>> : std::is_base_of<QObject, std::remove_cv_t<T>> {
};
template <typename T> struct IsTask : std::false_type {
};
template <typename T> struct IsTask<QCoro::Task<T>> : std::true_type {
    using Value = T;
};

} // namespace detail

// A value as QML sees it: enums as numbers, an empty optional as undefined, a shared QObject as
// the object, anything else through QVariant::fromValue.
template <typename T> QVariant toQmlVariant(const T& value)
{
    // A QVariant passes through as is, so it is never wrapped inside another one.
    if constexpr (std::is_same_v<T, QVariant>) {
        return value;
    } else if constexpr (std::is_same_v<T, std::monostate>) {
        // std::monostate stands for an operation that returned nothing, and QML sees undefined.
        return {};
    } else if constexpr (std::is_enum_v<T>) {
        // An enumerator whose value is 2 reaches QML as the number 2.
        return QVariant(static_cast<int>(value));
    } else if constexpr (detail::IsOptional<T>::value) {
        // Unwrapped recursively, so an optional enum still arrives as a number.
        return value ? toQmlVariant(*value) : QVariant();
    } else if constexpr (detail::IsSharedQObject<T>::value) {
        using Object = std::remove_cv_t<typename T::element_type>;
        // The variant holds a bare QObject pointer, not the shared_ptr, so the object stays alive
        // only through its other owners; const_cast lets a shared_ptr to a const object through.
        return QVariant::fromValue(static_cast<QObject*>(const_cast<Object*>(value.get())));
    } else {
        return QVariant::fromValue(value);
    }
}

// An argument from QML as the type an operation takes; InvalidArgumentException when it does not
// convert.
template <typename T> T fromQmlVariant(const QVariant& value, const QString& operation, int position)
{
    if constexpr (std::is_same_v<T, QVariant>) {
        return value;
    } else if constexpr (std::is_enum_v<T>) {
        // Enums come back from the numbers toQmlVariant gave them; position counts from zero, so
        // the first argument is reported as argument 1.
        bool ok = false;
        const int number = value.toInt(&ok);
        if (!ok)
            throw InvalidArgumentException(
                QStringLiteral("%1: argument %2 is not a number").arg(operation).arg(position + 1));
        return static_cast<T>(number);
    } else {
        // QVariant::convert changes the variant in place, hence the copy of the const argument.
        QVariant converted = value;
        if (!converted.convert(QMetaType::fromType<T>()))
            throw InvalidArgumentException(
                QStringLiteral("%1: argument %2 has the wrong type").arg(operation).arg(position + 1));
        return converted.template value<T>();
    }
}

namespace detail {

// Turns a plain result or a task into one awaitable result; a task's exception surfaces when the
// returned task is awaited.
template <typename R> QCoro::Task<QVariant> resultAsVariant(R result)
{
    if constexpr (IsTask<R>::value) {
        if constexpr (std::is_void_v<typename IsTask<R>::Value>) {
            // A task that yields nothing is still awaited, so the call finishes and its errors
            // propagate, before undefined is returned.
            co_await std::move(result);
            co_return QVariant();
        } else {
            co_return toQmlVariant(co_await std::move(result));
        }
    } else {
        co_return toQmlVariant(result);
    }
}

template <typename N, typename C, typename R, typename... A, std::size_t... I>
QCoro::Task<QVariant> invokeWith(N& notifier, R (C::*function)(A...), const QVariantList& arguments,
    const QString& operation, std::index_sequence<I...>)
{
    // An operation with two parameters that is called with three arguments fails with the message
    // that it takes 2 arguments, not 3.
    if (arguments.size() != static_cast<qsizetype>(sizeof...(A)))
        throw InvalidArgumentException(
            QStringLiteral("%1 takes %2 arguments, not %3").arg(operation).arg(sizeof...(A)).arg(arguments.size()));
    // Converted first, so a wrong argument fails before the operation runs.
    std::tuple<std::decay_t<A>...> converted { fromQmlVariant<std::decay_t<A>>(arguments[I], operation, int(I))... };
    // The notifier binds to the member function's class, so N must be C or derived from it.
    C& target = notifier;
    if constexpr (std::is_void_v<R>) {
        (target.*function)(std::get<I>(std::move(converted))...);
        // The void call has already run by now; the returned task only carries undefined.
        return resultAsVariant<std::monostate>({});
    } else {
        // invokeWith is not itself a coroutine, so a wrong argument or an exception from a plain
        // operation is thrown straight to the caller rather than through the task.
        return resultAsVariant<R>((target.*function)(std::get<I>(std::move(converted))...));
    }
}

// Only non-const member functions match this signature.
template <typename N, typename C, typename R, typename... A>
QCoro::Task<QVariant> invokeOperation(
    N& notifier, R (C::*function)(A...), const QVariantList& arguments, const QString& operation)
{
    return invokeWith(notifier, function, arguments, operation, std::index_sequence_for<A...> {});
}

template <typename N>
QCoro::Task<QVariant> callByName(
    N& notifier, const QString& operation, const QVariantList& arguments, const char* provider)
{
    // A notifier without a static operations() table has no operations, so every name ends at the
    // throw below.
    if constexpr (requires { N::operations(); }) {
        std::optional<QCoro::Task<QVariant>> task;
        // Folds over the table entries in order; the !task test makes the first entry with a
        // matching name win and skips any later entries with the same name.
        std::apply(
            [&](const auto&... ops) {
                ((!task && operation == QLatin1String(ops.name)
                         ? (void)task.emplace(invokeOperation(notifier, ops.function, arguments, operation))
                         : (void)0),
                    ...);
            },
            N::operations());
        if (task)
            return std::move(*task);
    }
    // Reached when no entry matched, or when the notifier has no table at all.
    throw InvalidArgumentException(
        QStringLiteral("%1 has no operation \"%2\"").arg(QLatin1String(provider), operation));
}

// Maps AsyncValue<T> to T and every other type to void, which is how the code tells an
// asynchronous node value from a plain one.
template <typename T> struct AsyncValueOf {
    using Value = void;
};
template <typename T> struct AsyncValueOf<AsyncValue<T>> {
    using Value = T;
};

// A handle source over one container node; because the node is held weakly, the source never keeps
// it alive past its container.
template <typename Node> class NodeHandleSource final : public HandleSource {
public:
    explicit NodeHandleSource(std::shared_ptr<Node> node)
        : node_(node)
    {
    }

    Subscription listen(std::function<void()> onChange) override { return lock().addListener(std::move(onChange)); }
    NodeStatus status() override
    {
        Node& node = lock();
        node.refresh();
        return node.status();
    }
    QVariant value() override
    {
        Node& node = lock();
        const auto& v = node.get(); // rethrows a plain provider's error
        // An asynchronous value whose value member is empty reaches QML as undefined.
        if constexpr (!std::is_void_v<typename AsyncValueOf<std::decay_t<decltype(v)>>::Value>)
            return v.value ? toQmlVariant(*v.value) : QVariant();
        else
            return toQmlVariant(v);
    }
    void invalidate() override { lock().invalidate(); }
    QCoro::Task<QVariant> call(QString operation, QVariantList arguments) override
    {
        Node& node = lock();
        // Only nodes that expose a notifier take calls, and the node is refreshed before the
        // operation is looked up.
        if constexpr (requires(Node & n) { n.notifier(); }) {
            node.refresh();
            return callByName(node.notifier(), operation, arguments, node.name());
        } else {
            throw InvalidArgumentException(
                QStringLiteral("%1 has no operation \"%2\"").arg(QLatin1String(node.name()), operation));
        }
    }

private:
    // Every access goes through here, so an expired or disposed node throws ProviderException
    // rather than leaving a dangling reference.
    Node& lock()
    {
        const auto node = node_.lock();
        if (!node || node->disposed())
            throw ProviderException(QStringLiteral("The provider container has ended"));
        return *node;
    }
    std::weak_ptr<Node> node_;
};

} // namespace detail

// What a handle on a provider (or a family member) follows.
template <typename P> std::shared_ptr<HandleSource> makeHandleSource(ProviderContainer& container, const P& provider)
{
    using Node = typename detail::Kind<P>::Node;
    // The node is fetched from the container now; the source keeps only a weak reference to it.
    return std::make_shared<detail::NodeHandleSource<Node>>(container.node(provider));
}

// A QML handle on a provider (or a family member), owned by `parent`.
template <typename P>
ProviderHandle* makeHandle(ProviderContainer& container, const P& provider, QObject* parent = nullptr)
{
    // The ProviderHandle takes the source; `parent`, if given, deletes the handle through Qt's
    // object tree.
    return new ProviderHandle(makeHandleSource(container, provider), parent);
}

namespace detail {

// The list type a provider gives, whether it is plain or asynchronous.
template <typename P>
using ListOf = typename std::conditional_t<std::is_void_v<typename AsyncValueOf<typename Kind<P>::Public>::Value>,
    std::type_identity<typename Kind<P>::Public>,
    std::type_identity<typename AsyncValueOf<typename Kind<P>::Public>::Value>>::type;

} // namespace detail

// One named role of a list model: a member, a member function or a callable of the row.
template <typename Row> struct Role {
    // std::invoke accepts a data member pointer, a member function pointer or any callable, so
    // {"id", &LegalCase::id} reads row.id; `get` is copied into the lambda.
    template <typename F>
    Role(const char* roleName, F get)
        : name(roleName)
        , value([get](const Row& row) { return toQmlVariant(std::invoke(get, row)); })
    {
    }
    QByteArray name;
    // Called on every data() request; nothing is cached.
    std::function<QVariant(const Row&)> value;
};

namespace detail {

// The rows are the provider's list itself (a QList is shared, not copied); while the model steps
// towards a new list, `edit_` points at the rows it shows.
template <typename Node, typename List> class NodeListSource final : public ListSource {
public:
    using Row = typename List::value_type;
    using Match = std::function<bool(const Row&, const QString&)>;

    // An empty `key` makes keyed() false, so rows are matched by position; an empty `match` lets
    // every row through whatever the query.
    NodeListSource(std::shared_ptr<Node> node, std::vector<Role<Row>> roles, std::function<QString(const Row&)> key,
        Match match = {})
        : node_(node)
        , roles_(std::move(roles))
        , key_(std::move(key))
        , match_(std::move(match))
    {
    }

    Subscription listen(std::function<void()> onChange) override { return lock().addListener(std::move(onChange)); }
    NodeStatus status() override
    {
        Node& node = lock();
        node.refresh();
        return node.status();
    }
    void invalidate() override { lock().invalidate(); }
    // Roles are numbered in the order given, starting at Qt::UserRole, so the third role gets
    // Qt::UserRole + 2; data() reverses this mapping.
    QHash<int, QByteArray> roleNames() const override
    {
        QHash<int, QByteArray> names;
        for (size_t i = 0; i < roles_.size(); ++i)
            names.insert(Qt::UserRole + int(i), roles_[i].name);
        return names;
    }
    QVariant data(int row, int role) const override
    {
        const auto index = static_cast<size_t>(role - Qt::UserRole);
        // role < Qt::UserRole is tested first, so a negative offset that wrapped to a huge size_t
        // is never used.
        if (role < Qt::UserRole || index >= roles_.size() || row < 0 || row >= currentCount())
            return {};
        return roles_[index].value(currentRow(row));
    }

    // Stored as given, since the QML element trims it; it affects only the next takeIncoming().
    void setQuery(const QString& query) override { query_ = query; }
    void setBlankMatchesNothing(bool nothing) override { blankMatchesNothing_ = nothing; }

    void takeIncoming() override
    {
        // Cleared first, so a node without a value leaves zero incoming rows.
        incoming_ = List();
        Node& node = lock();
        if (!node.status().hasValue)
            return;
        const auto& v = node.get();
        // Dereferencing the asynchronous value relies on the hasValue check above.
        if constexpr (!std::is_void_v<typename AsyncValueOf<std::decay_t<decltype(v)>>::Value>)
            takeFrom(*v.value);
        else
            takeFrom(v);
    }
    void dropIncoming() override
    {
        // The shown list stays; afterwards currentRow() reads shown_ again, as it did before
        // beginEdit().
        incoming_ = List();
        edit_.clear();
        editing_ = false;
    }
    // During an edit the current rows are the edit_ pointers, not shown_.
    int currentCount() const override { return int(editing_ ? edit_.size() : std::size(shown_)); }
    int incomingCount() const override { return int(std::size(incoming_)); }
    bool incomingIsCurrent() const override
    {
        // This applies only to list types that have isSharedWith, such as QList; an empty shown
        // list or a running edit never counts as shared.
        if constexpr (requires { incoming_.isSharedWith(shown_); })
            return !editing_ && !std::empty(shown_) && incoming_.isSharedWith(shown_);
        else
            return false;
    }
    bool keyed() const override { return static_cast<bool>(key_); }
    QString currentKey(int row) const override { return key_(currentRow(row)); }
    QString incomingKey(int row) const override { return key_(incomingRow(row)); }
    bool same(int current, int incoming) const override
    {
        const Row& a = currentRow(current);
        const Row& b = incomingRow(incoming);
        // Rows put in by insertIncoming or replaceCurrent point into incoming_, so the address
        // test matches them without comparing values.
        return &a == &b || sameValue(a, b);
    }
    void beginEdit() override
    {
        // edit_ points into shown_ and later into incoming_, so neither list may be reassigned
        // until adoptIncoming() or dropIncoming() clears the pointers.
        edit_.clear();
        edit_.reserve(std::size(shown_));
        for (const Row& row : std::as_const(shown_))
            edit_.push_back(&row);
        editing_ = true;
    }
    bool editing() const override { return editing_; }
    void removeCurrent(int first, int count) override
    {
        // Precondition: [first, first + count) lies within the current rows.
        edit_.erase(edit_.begin() + first, edit_.begin() + first + count);
    }
    void insertIncoming(int at, int incoming, int count) override
    {
        std::vector<const Row*> rows;
        rows.reserve(size_t(count));
        for (int i = 0; i < count; ++i)
            rows.push_back(&incomingRow(incoming + i));
        // Inserts pointers to the incoming rows from `incoming` to `incoming` + count - 1, placed
        // before position `at`.
        edit_.insert(edit_.begin() + at, rows.begin(), rows.end());
    }
    void moveCurrentUp(int from, int count, int to) override
    {
        // With rows [a,b,c,d,e], from 3, count 2 and to 1, the rotation gives [a,d,e,b,c].
        std::rotate(edit_.begin() + to, edit_.begin() + from, edit_.begin() + from + count);
    }
    void replaceCurrent(int row, int incoming) override { edit_[size_t(row)] = &incomingRow(incoming); }
    void adoptIncoming() override
    {
        // shown_ becomes the new list, incoming_ is reset and the pointer vector is released, so
        // nothing points into the old list.
        shown_ = std::move(incoming_);
        incoming_ = List();
        edit_ = {};
        editing_ = false;
    }

private:
    Node& lock() const
    {
        const auto node = node_.lock();
        if (!node || node->disposed())
            throw ProviderException(QStringLiteral("The provider container has ended"));
        return *node;
    }
    // Either follows a pointer from edit_ or offsets an iterator into shown_, so shown_ must be a
    // random-access list.
    const Row& currentRow(int row) const { return editing_ ? *edit_[size_t(row)] : *(std::cbegin(shown_) + row); }
    const Row& incomingRow(int row) const { return *(std::cbegin(incoming_) + row); }
    void takeFrom(const List& list)
    {
        // With no filter, or a blank query that lets everything through, the whole list is
        // assigned; for a QList that shares it, which is what lets incomingIsCurrent() detect an
        // unchanged list.
        if (!match_ || (query_.isEmpty() && !blankMatchesNothing_)) {
            incoming_ = list;
            return;
        }
        // A blank query with blankMatchesNothing_ set leaves zero rows.
        if (query_.isEmpty())
            return;
        if constexpr (requires { std::cbegin(list).shared(); }) {
            // Rows held by reference: the matches share them.
            for (auto it = std::cbegin(list); it != std::cend(list); ++it)
                if (match_(*it, query_))
                    incoming_.push_back(it.shared());
        } else {
            // Otherwise each matching row is copied into incoming_.
            for (const Row& row : list)
                if (match_(row, query_))
                    incoming_.push_back(row);
        }
    }

    std::weak_ptr<Node> node_;
    std::vector<Role<Row>> roles_;
    std::function<QString(const Row&)> key_;
    Match match_;
    QString query_;
    bool blankMatchesNothing_ = false;
    // The rows the model shows outside an edit.
    List shown_;
    // The latest list taken, already filtered; it is emptied by adoptIncoming() and
    // dropIncoming().
    List incoming_;
    std::vector<const Row*> edit_;
    bool editing_ = false;
};

} // namespace detail

// The rows of a list model over a provider whose value is a list (plain, future, stream or
// notifier). `key` names a row across lists (its id); without one, rows are matched by position.
// With `match`, only the rows for which match(row, trimmedQuery) holds (a FilteredListModel's).
template <typename P, typename Row = typename detail::ListOf<P>::value_type>
std::unique_ptr<ListSource> makeListSource(ProviderContainer& container, const P& provider,
    std::vector<Role<std::type_identity_t<Row>>> roles,
    std::function<QString(const std::type_identity_t<Row>&)> key = {},
    std::function<bool(const std::type_identity_t<Row>&, const QString&)> match = {})
{
    using Node = typename detail::Kind<P>::Node;
    using Source = detail::NodeListSource<Node, detail::ListOf<P>>;
    // type_identity_t keeps Row from being deduced from the arguments, so brace-initialised roles
    // and lambdas convert to the provider's row type.
    return std::make_unique<Source>(container.node(provider), std::move(roles), std::move(key), std::move(match));
}

// A QML list model over such a provider, owned by `parent`.
template <typename P, typename Row = typename detail::ListOf<P>::value_type>
ProviderListModel* makeListModel(ProviderContainer& container, const P& provider,
    std::vector<Role<std::type_identity_t<Row>>> roles,
    std::function<QString(const std::type_identity_t<Row>&)> key = {}, QObject* parent = nullptr)
{
    // No match function is given here, so every row passes.
    return new ProviderListModel(makeListSource<P, Row>(container, provider, std::move(roles), std::move(key)), parent);
}

// The same, as a FilteredListModel: the rows for which match(row, trimmedQuery) holds.
template <typename P, typename Row = typename detail::ListOf<P>::value_type>
FilteredListModel* makeFilteredListModel(ProviderContainer& container, const P& provider,
    std::vector<Role<std::type_identity_t<Row>>> roles, std::function<QString(const std::type_identity_t<Row>&)> key,
    std::function<bool(const std::type_identity_t<Row>&, const QString&)> match, QObject* parent = nullptr)
{
    // Passes `match` on, so the source filters its rows by the query it is given.
    return new FilteredListModel(
        makeListSource<P, Row>(container, provider, std::move(roles), std::move(key), std::move(match)), parent);
}

} // namespace bervasto::di
