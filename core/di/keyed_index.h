#pragma once

#include <QHash>
#include <QMetaType>
#include <QString>
#include <QVariant>

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>

namespace bervasto::di {

// Values by key that QML reads one key at a time (a handle's valueAt(key)).
class KeyedValues {
public:
    virtual ~KeyedValues() = default;
    // The value under `key`; invalid when there is none.
    virtual QVariant valueAt(const QString& key) const = 0;
};

// A provider's value that is such a set of values: equal only to itself, so comparing two costs
// nothing however many values they hold.
struct KeyedLookup {
    std::shared_ptr<const KeyedValues> values;

    QVariant valueAt(const QString& key) const { return values ? values->valueAt(key) : QVariant(); }
    friend bool operator==(const KeyedLookup&, const KeyedLookup&) = default;
};

// An immutable index of values by key, changed by making a new one: the new index shares the
// old one's bulk and holds only the changes of its own, so a change costs what the changes since
// the bulk was last made do, not what the whole index does. Readers keep the index they have.
template <typename V> class KeyedIndex final : public KeyedValues {
public:
    using Changes = QHash<QString, std::optional<V>>; // nullopt: the key goes

    static std::shared_ptr<const KeyedIndex> of(QHash<QString, V> values)
    {
        auto index = std::make_shared<KeyedIndex>();
        index->bulk_ = std::make_shared<const QHash<QString, V>>(std::move(values));
        return index;
    }

    const V* find(const QString& key) const
    {
        if (const auto changed = changes_.constFind(key); changed != changes_.cend())
            return changed->has_value() ? &**changed : nullptr;
        if (!bulk_)
            return nullptr;
        const auto found = bulk_->constFind(key);
        return found != bulk_->cend() ? &*found : nullptr;
    }
    V value(const QString& key, V fallback = V()) const
    {
        const V* found = find(key);
        return found ? *found : std::move(fallback);
    }
    QVariant valueAt(const QString& key) const override
    {
        const V* found = find(key);
        return found ? QVariant::fromValue(*found) : QVariant();
    }

    // This index with `changes` made. Once the changes held outgrow a small part of the bulk, they
    // are folded into a new bulk.
    std::shared_ptr<const KeyedIndex> with(const Changes& changes) const
    {
        auto next = std::make_shared<KeyedIndex>();
        next->bulk_ = bulk_;
        next->changes_ = changes_;
        for (auto it = changes.cbegin(); it != changes.cend(); ++it)
            next->changes_.insert(it.key(), it.value());
        const qsizetype bulkSize = bulk_ ? bulk_->size() : 0;
        if (next->changes_.size() > std::max<qsizetype>(64, bulkSize / 16)) {
            QHash<QString, V> folded = bulk_ ? *bulk_ : QHash<QString, V>();
            for (auto it = next->changes_.cbegin(); it != next->changes_.cend(); ++it) {
                if (it.value())
                    folded.insert(it.key(), *it.value());
                else
                    folded.remove(it.key());
            }
            next->bulk_ = std::make_shared<const QHash<QString, V>>(std::move(folded));
            next->changes_.clear();
        }
        return next;
    }

private:
    std::shared_ptr<const QHash<QString, V>> bulk_;
    Changes changes_;
};

// A KeyedIndex over a watched list (a RowList), kept from one list to the next: a list that says
// how it follows the last one changes only what its changed rows do.
template <typename List, typename V> class KeyedIndexKeeper {
public:
    using Index = KeyedIndex<V>;

    // The index of `rows`. whole(rows) gives all the values anew; gone(changes, index, row) and
    // came(changes, index, row) note in `changes` what a row that went or came does to `index`.
    // The very index of the last call when no value changed.
    template <typename Whole, typename Gone, typename Came>
    std::shared_ptr<const Index> update(const List& rows, Whole whole, Gone gone, Came came)
    {
        if (index_) {
            typename Index::Changes changes;
            const Index& index = *index_;
            if (forEachRowChange(
                    rows_, rows, [&](const auto& row) { gone(changes, index, row); },
                    [&](const auto& row) { came(changes, index, row); })) {
                rows_ = rows;
                // A row that changed in what the index does not hold leaves its value as it was.
                for (auto it = changes.begin(); it != changes.end();) {
                    const V* now = index.find(it.key());
                    const bool same = now ? it.value() == *now : !it.value();
                    it = same ? changes.erase(it) : std::next(it);
                }
                if (!changes.isEmpty())
                    index_ = index.with(changes);
                return index_;
            }
        }
        rows_ = rows;
        index_ = Index::of(whole(rows));
        return index_;
    }

private:
    List rows_;
    std::shared_ptr<const Index> index_;
};

} // namespace bervasto::di

Q_DECLARE_METATYPE(bervasto::di::KeyedLookup)
