#pragma once

#include <QList>

#include <algorithm>
#include <atomic>
#include <compare>
#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace bervasto {

// What a watched list's run kept of the run before it: runs of rows taken over as they were, each
// `count` rows from position `from` of the list before to position `at`. Every other row of the
// list is new; every other row of the list before is gone.
struct RowSpan {
    qsizetype at;
    qsizetype from;
    qsizetype count;
};
struct RowChanges {
    quint64 base; // the version of the list before
    std::vector<RowSpan> kept; // by `at`
};

namespace detail {
inline quint64 nextRowListVersion()
{
    static std::atomic<quint64> versions { 0 };
    return ++versions;
}
} // namespace detail

// A list of rows held by reference: each row is one immutable object, which every list that holds
// it shares, so a copy of the list (or of a part of it) copies pointers, never values. The list
// itself is shared on copy and copied on its first change, so a reader's list never changes under
// it. Reads look like a QList's: the elements are the rows.
//
// A watched list also carries its version and, when it knows them, its changes from the list
// before (see forEachRowChange), so that what is derived from it can follow only those.
template <typename T> class RowList {
public:
    using value_type = T;
    using Row = std::shared_ptr<const T>;
    using size_type = qsizetype;
    using difference_type = qsizetype;
    using reference = const T&;
    using const_reference = const T&;

    class const_iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = T;
        using difference_type = qsizetype;
        using pointer = const T*;
        using reference = const T&;

        const_iterator() = default;
        explicit const_iterator(typename QList<Row>::const_iterator it)
            : it_(it)
        {
        }
        reference operator*() const { return **it_; }
        pointer operator->() const { return it_->get(); }
        reference operator[](difference_type n) const { return *it_[n]; }
        const Row& shared() const { return *it_; }
        const_iterator& operator++()
        {
            ++it_;
            return *this;
        }
        const_iterator operator++(int) { return const_iterator(it_++); }
        const_iterator& operator--()
        {
            --it_;
            return *this;
        }
        const_iterator operator--(int) { return const_iterator(it_--); }
        const_iterator& operator+=(difference_type n)
        {
            it_ += n;
            return *this;
        }
        const_iterator& operator-=(difference_type n)
        {
            it_ -= n;
            return *this;
        }
        friend const_iterator operator+(const_iterator a, difference_type n) { return a += n; }
        friend const_iterator operator+(difference_type n, const_iterator a) { return a += n; }
        friend const_iterator operator-(const_iterator a, difference_type n) { return a -= n; }
        friend difference_type operator-(const const_iterator& a, const const_iterator& b) { return a.it_ - b.it_; }
        friend bool operator==(const const_iterator& a, const const_iterator& b) { return a.it_ == b.it_; }
        friend auto operator<=>(const const_iterator& a, const const_iterator& b) { return (a.it_ - b.it_) <=> 0; }

    private:
        typename QList<Row>::const_iterator it_;
    };
    using iterator = const_iterator;

    RowList() = default;
    // Each row copied into an object of its own (tests, and lists made outside a watch).
    RowList(const QList<T>& rows) // implicit: a QList of records stands for one
    {
        rows_.reserve(rows.size());
        for (const T& row : rows)
            rows_.append(std::make_shared<const T>(row));
    }
    RowList(std::initializer_list<T> rows)
    {
        rows_.reserve(qsizetype(rows.size()));
        for (const T& row : rows)
            rows_.append(std::make_shared<const T>(row));
    }

    qsizetype size() const { return rows_.size(); }
    qsizetype count() const { return rows_.size(); }
    qsizetype length() const { return rows_.size(); }
    bool isEmpty() const { return rows_.isEmpty(); }
    bool empty() const { return rows_.isEmpty(); }
    const T& at(qsizetype i) const { return *rows_.at(i); }
    const T& operator[](qsizetype i) const { return *rows_.at(i); }
    const T& first() const { return *rows_.first(); }
    const T& last() const { return *rows_.last(); }
    const T& front() const { return first(); }
    const T& back() const { return last(); }
    const T& constFirst() const { return first(); }
    const T& constLast() const { return last(); }
    const Row& sharedAt(qsizetype i) const { return rows_.at(i); }

    const_iterator begin() const { return const_iterator(rows_.cbegin()); }
    const_iterator end() const { return const_iterator(rows_.cend()); }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }
    const_iterator constBegin() const { return begin(); }
    const_iterator constEnd() const { return end(); }

    void reserve(qsizetype n) { rows_.reserve(n); }
    void append(Row row)
    {
        forget();
        rows_.append(std::move(row));
    }
    void append(const T& row) { append(std::make_shared<const T>(row)); }
    void append(T&& row) { append(std::make_shared<const T>(std::move(row))); }
    void push_back(Row row) { append(std::move(row)); }
    void push_back(const T& row) { append(row); }
    void push_back(T&& row) { append(std::move(row)); }
    void clear()
    {
        forget();
        rows_.clear();
    }
    void swap(RowList& other) noexcept
    {
        rows_.swap(other.rows_);
        std::swap(version_, other.version_);
        changes_.swap(other.changes_);
    }
    // Nobody else holds this list's memory.
    bool isDetached() const { return rows_.isDetached(); }
    bool isSharedWith(const RowList& other) const { return rows_.isSharedWith(other.rows_); }

    // The values, copied.
    QList<T> toList() const
    {
        QList<T> out;
        out.reserve(rows_.size());
        for (const Row& row : rows_)
            out.append(*row);
        return out;
    }

    // Non-zero for a watched list's run; lists with one version hold the same rows.
    quint64 version() const { return version_; }
    // The rows this list kept from the one before (null when not known).
    const RowChanges* changes() const { return changes_.get(); }
    // Marks a finished list as a new version, kept from the list before as `changes` say.
    void setVersion(quint64 version, std::shared_ptr<const RowChanges> changes)
    {
        version_ = version;
        changes_ = std::move(changes);
    }

    friend bool operator==(const RowList& a, const RowList& b)
    {
        if (a.rows_.size() != b.rows_.size())
            return false;
        if (a.isSharedWith(b) || (a.version_ != 0 && a.version_ == b.version_))
            return true;
        return std::equal(a.rows_.cbegin(), a.rows_.cend(), b.rows_.cbegin(),
            [](const Row& x, const Row& y) { return x == y || *x == *y; });
    }
    friend bool operator==(const RowList& a, const QList<T>& b)
    {
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.cbegin());
    }

private:
    // A list changed by hand is no watched run's.
    void forget()
    {
        version_ = 0;
        changes_.reset();
    }

    QList<Row> rows_;
    quint64 version_ = 0;
    std::shared_ptr<const RowChanges> changes_;
};

// The rows for which keep(row) holds, shared, in their order.
template <typename T, typename Keep> RowList<T> filterRows(const RowList<T>& rows, Keep keep)
{
    RowList<T> out;
    for (auto it = rows.begin(); it != rows.end(); ++it)
        if (keep(*it))
            out.append(it.shared());
    return out;
}

// The runs of rows that `sources` (per row of a new list: its place in the list before, or < 0 for
// a new row) takes over as they were; nullopt when there are more than `most` of them (too
// scattered to be worth following: a whole computation is as quick).
inline std::optional<std::vector<RowSpan>> keptSpans(const std::vector<qsizetype>& sources, size_t most = 4096)
{
    std::vector<RowSpan> spans;
    for (size_t i = 0; i < sources.size(); ++i) {
        const qsizetype from = sources[i];
        if (from < 0)
            continue;
        if (!spans.empty() && spans.back().at + spans.back().count == qsizetype(i)
            && spans.back().from + spans.back().count == from) {
            ++spans.back().count;
            continue;
        }
        if (spans.size() == most)
            return std::nullopt;
        spans.push_back({ qsizetype(i), from, 1 });
    }
    return spans;
}

// The changes `after` knows from `before`: null when they are not known (a list in between was
// skipped, or the list was read whole).
template <typename T> const RowChanges* changesFrom(const RowList<T>& before, const RowList<T>& after)
{
    const RowChanges* changes = after.changes();
    return changes && before.version() != 0 && changes->base == before.version() ? changes : nullptr;
}

// Follows a watched list from `before` to `after` when `after` says how it was made from it: calls
// gone(row) for every row of `before` that `after` does not hold, then came(row) for every row
// that `after` holds anew (a changed row is one of each), and returns true. Returns false, calling
// nothing, when the changes are not known from `before`: compute from `after` whole then.
template <typename T, typename Gone, typename Came>
bool forEachRowChange(const RowList<T>& before, const RowList<T>& after, Gone gone, Came came)
{
    if (before.version() != 0 && after.version() == before.version())
        return true;
    const RowChanges* changes = changesFrom(before, after);
    if (!changes)
        return false;
    std::vector<RowSpan> byFrom = changes->kept;
    std::sort(byFrom.begin(), byFrom.end(), [](const RowSpan& a, const RowSpan& b) { return a.from < b.from; });
    qsizetype next = 0;
    for (const RowSpan& span : byFrom) {
        for (qsizetype i = next; i < span.from; ++i)
            gone(before.at(i));
        next = span.from + span.count;
    }
    for (qsizetype i = next; i < before.size(); ++i)
        gone(before.at(i));
    next = 0;
    for (const RowSpan& span : changes->kept) {
        for (qsizetype i = next; i < span.at; ++i)
            came(after.at(i));
        next = span.at + span.count;
    }
    for (qsizetype i = next; i < after.size(); ++i)
        came(after.at(i));
    return true;
}

// A list made row by row from `after` (make(sharedRow) gives the made row, shared), which takes
// the made row of `madeBefore` (made the same way from `before`, row for row) for every row that
// `after` kept from `before` as long as reuse(madeRow) holds. nullopt when the changes are not known
// from `before`.
template <typename T, typename U, typename Make, typename Reuse>
std::optional<RowList<U>> remadeAlong(
    const RowList<T>& before, const RowList<U>& madeBefore, const RowList<T>& after, Make make, Reuse reuse)
{
    const RowChanges* changes = changesFrom(before, after);
    if (!changes || madeBefore.size() != before.size())
        return std::nullopt;
    RowList<U> out;
    out.reserve(after.size());
    qsizetype next = 0;
    const auto makeUpTo = [&](qsizetype end) {
        for (; next < end; ++next)
            out.append(make(after.sharedAt(next)));
    };
    for (const RowSpan& span : changes->kept) {
        makeUpTo(span.at);
        for (qsizetype k = 0; k < span.count; ++k) {
            const auto& made = madeBefore.sharedAt(span.from + k);
            out.append(reuse(*made) ? made : make(after.sharedAt(span.at + k)));
        }
        next = span.at + span.count;
    }
    makeUpTo(after.size());
    return out;
}

} // namespace bervasto
