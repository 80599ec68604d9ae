#include "core/di/qml/provider_list_model.h"

#include <QHash>

#include <algorithm>
#include <vector>

namespace bervasto::di {

ProviderListModel::ProviderListModel(std::unique_ptr<ListSource> source, QObject* parent)
    : ProviderListModel(parent)
{
    attach(std::move(source));
}

ProviderListModel::ProviderListModel(QObject* parent)
    : QAbstractListModel(parent)
{
    const auto touched = [this] { rowsTouched_ = true; };
    connect(this, &QAbstractItemModel::rowsInserted, this, touched);
    connect(this, &QAbstractItemModel::rowsRemoved, this, touched);
    connect(this, &QAbstractItemModel::rowsMoved, this, touched);
    connect(this, &QAbstractItemModel::dataChanged, this, touched);
    connect(this, &QAbstractItemModel::modelReset, this, touched);
}

void ProviderListModel::attach(std::unique_ptr<ListSource> source)
{
    if (source_ || !source)
        return;
    // The roles are the source's: views that read them before see them anew.
    beginResetModel();
    source_ = std::move(source);
    endResetModel();
    subscription_ = source_->listen([this] { update(); });
    update();
}

void ProviderListModel::detach()
{
    if (!source_)
        return;
    const bool hadRows = source_->currentCount() > 0;
    subscription_ = {};
    beginResetModel();
    source_.reset();
    endResetModel();
    const bool statusChanged = hasValue_ || loading_ || !error_.isEmpty();
    hasValue_ = false;
    loading_ = false;
    error_.clear();
    if (hadRows)
        emit countChanged();
    if (statusChanged)
        emit this->statusChanged();
    ++revision_;
    emit revisionChanged();
}

void ProviderListModel::reportFailure(const std::exception_ptr& failure)
{
    const QString error = errorText(failure);
    if (error_ == error && !hasValue_)
        return;
    error_ = error;
    hasValue_ = false;
    loading_ = false;
    emit statusChanged();
}

ProviderListModel::~ProviderListModel() = default;

int ProviderListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() || !source_ ? 0 : source_->currentCount();
}

QVariant ProviderListModel::data(const QModelIndex& index, int role) const
{
    if (!source_ || !checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    return source_->data(index.row(), role);
}

QHash<int, QByteArray> ProviderListModel::roleNames() const
{
    return source_ ? source_->roleNames() : QHash<int, QByteArray>();
}

QVariantMap ProviderListModel::get(int row) const
{
    QVariantMap out;
    if (!source_ || row < 0 || row >= source_->currentCount())
        return out;
    const auto names = source_->roleNames();
    for (auto it = names.cbegin(); it != names.cend(); ++it)
        out.insert(QString::fromUtf8(it.value()), source_->data(row, it.key()));
    return out;
}

void ProviderListModel::invalidate()
{
    try {
        if (source_)
            source_->invalidate();
    } catch (...) {
        // The container has ended: nothing to rebuild.
    }
}

void ProviderListModel::update()
{
    detail::NodeStatus status;
    try {
        status = source_->status();
    } catch (...) {
        status = { false, false, std::current_exception() };
    }
    const int before = source_->currentCount();
    rowsTouched_ = false;
    // A reload or a failure after a list keeps that list (the provider keeps its last value);
    // without a value the model is empty.
    try {
        source_->takeIncoming();
        // The same list again (a filter's query changed while its rows are still to come, a
        // status change): stepping through it would find nothing, at a cost linear in its rows.
        if (source_->incomingIsCurrent())
            source_->adoptIncoming();
        else
            syncRows();
    } catch (...) {
        if (source_->editing()) {
            // Stopped halfway: show the new list whole rather than a mix.
            beginResetModel();
            source_->adoptIncoming();
            endResetModel();
        }
        source_->dropIncoming();
    }
    const QString error = errorText(status.error);
    const bool statusChanged = hasValue_ != status.hasValue || loading_ != status.loading || error_ != error;
    hasValue_ = status.hasValue;
    loading_ = status.loading;
    error_ = error;
    if (before != source_->currentCount())
        emit countChanged();
    if (statusChanged)
        emit this->statusChanged();
    if (rowsTouched_) {
        rowsTouched_ = false;
        ++revision_;
        emit revisionChanged();
    }
}

void ProviderListModel::syncRows()
{
    if (source_->keyed())
        syncKeyed();
    else
        syncByPosition();
}

void ProviderListModel::replaceChanged(int first, int end)
{
    int changedFrom = -1;
    for (int row = first; row <= end; ++row) {
        if (row < end && !source_->same(row, row)) {
            source_->replaceCurrent(row, row);
            if (changedFrom < 0)
                changedFrom = row;
        } else if (changedFrom >= 0) {
            emit dataChanged(index(changedFrom), index(row - 1));
            changedFrom = -1;
        }
    }
}

void ProviderListModel::syncByPosition()
{
    const int incoming = source_->incomingCount();
    const int current = source_->currentCount();
    const int common = std::min(incoming, current);
    source_->beginEdit();
    replaceChanged(0, common);
    if (current > incoming) {
        beginRemoveRows({}, incoming, current - 1);
        source_->removeCurrent(incoming, current - incoming);
        endRemoveRows();
    }
    if (incoming > common) {
        beginInsertRows({}, common, incoming - 1);
        source_->insertIncoming(common, common, incoming - common);
        endInsertRows();
    }
    source_->adoptIncoming();
}

namespace {

// Above this many inserts, removals and moves, changing the rows in place costs views less than
// the steps.
constexpr int kMostSteps = 48;

// How many of a set of positions are still in place, with the count of those before one.
class PositionCounter {
public:
    explicit PositionCounter(int size)
        : tree_(size_t(size) + 1, 0)
    {
        for (int i = 1; i <= size; ++i) {
            tree_[size_t(i)] += 1;
            const int parent = i + (i & -i);
            if (parent <= size)
                tree_[size_t(parent)] += tree_[size_t(i)];
        }
    }
    int before(int position) const
    {
        int sum = 0;
        for (int i = position; i > 0; i -= i & -i)
            sum += tree_[size_t(i)];
        return sum;
    }
    void take(int position)
    {
        for (int i = position + 1; i < int(tree_.size()); i += i & -i)
            tree_[size_t(i)] -= 1;
    }

private:
    std::vector<int> tree_;
};

} // namespace

void ProviderListModel::syncKeyed()
{
    const int incoming = source_->incomingCount();
    const int current = source_->currentCount();
    if (current == 0 || incoming == 0) {
        if (current > 0)
            beginRemoveRows({}, 0, current - 1);
        else if (incoming > 0)
            beginInsertRows({}, 0, incoming - 1);
        source_->adoptIncoming();
        if (current > 0)
            endRemoveRows();
        else if (incoming > 0)
            endInsertRows();
        return;
    }

    // Each current row takes the first incoming row of its key not taken yet (duplicates pair up
    // in order).
    QHash<QString, int> firstOfKey;
    firstOfKey.reserve(incoming);
    std::vector<int> nextOfKey(size_t(incoming), -1);
    for (int row = incoming - 1; row >= 0; --row) {
        const QString key = source_->incomingKey(row);
        const auto it = firstOfKey.find(key);
        if (it == firstOfKey.end()) {
            firstOfKey.insert(key, row);
        } else {
            nextOfKey[size_t(row)] = *it;
            *it = row;
        }
    }
    std::vector<int> target(size_t(current), -1); // per current row: its incoming row, or -1
    std::vector<int> kept(size_t(incoming), -1); // per incoming row: its current row after removals
    int matched = 0;
    int removalRuns = 0;
    for (int row = 0; row < current; ++row) {
        const auto it = firstOfKey.find(source_->currentKey(row));
        if (it == firstOfKey.end() || *it < 0) {
            if (row == 0 || target[size_t(row - 1)] >= 0)
                ++removalRuns;
            continue;
        }
        target[size_t(row)] = *it;
        kept[size_t(*it)] = matched++;
        *it = nextOfKey[size_t(*it)];
    }
    int steps = removalRuns;
    for (int at = 0, previous = -1; at < incoming && steps <= kMostSteps; ++at) {
        const int row = kept[size_t(at)];
        if (row < 0) {
            if (at == 0 || kept[size_t(at - 1)] >= 0)
                ++steps;
            continue;
        }
        if (row != previous + 1)
            ++steps;
        previous = row;
    }
    if (steps > kMostSteps || matched * 2 < std::max(incoming, current)) {
        // Place by place rather than a reset: the views keep the delegates they show and only
        // rebind them, which costs them far less than making each one again.
        if (changesRowsInPlace()) {
            syncByPosition();
        } else {
            beginResetModel();
            source_->adoptIncoming();
            endResetModel();
        }
        return;
    }

    source_->beginEdit();
    // 1. Rows whose key is gone (or surplus duplicates), run by run from the end.
    for (int row = current - 1; row >= 0; --row) {
        if (target[size_t(row)] >= 0)
            continue;
        int first = row;
        while (first > 0 && target[size_t(first - 1)] < 0)
            --first;
        beginRemoveRows({}, first, row);
        source_->removeCurrent(first, row - first + 1);
        endRemoveRows();
        row = first;
    }

    // 2. Walk the incoming list. The rows before `at` are in place; the others still stand in
    // their old order behind them, so a kept row's place is `at` plus the kept rows not yet
    // placed that stood before it.
    PositionCounter waiting(matched);
    int at = 0;
    while (at < incoming) {
        const int row = kept[size_t(at)];
        int end = at + 1;
        if (row < 0) {
            while (end < incoming && kept[size_t(end)] < 0)
                ++end;
            beginInsertRows({}, at, end - 1);
            source_->insertIncoming(at, at, end - at);
            endInsertRows();
            at = end;
            continue;
        }
        while (end < incoming && kept[size_t(end)] == row + (end - at))
            ++end;
        const int from = at + waiting.before(row);
        if (from != at) {
            beginMoveRows({}, from, from + (end - at) - 1, {}, at);
            source_->moveCurrentUp(from, end - at, at);
            endMoveRows();
        }
        for (int i = row; i < row + (end - at); ++i)
            waiting.take(i);
        replaceChanged(at, end);
        at = end;
    }
    // The rows now equal the incoming list, row by row.
    source_->adoptIncoming();
}

FilteredListModel::FilteredListModel(std::unique_ptr<ListSource> source, QObject* parent)
    : ProviderListModel(std::move(source), parent)
{
}

FilteredListModel::FilteredListModel(QObject* parent)
    : ProviderListModel(parent)
{
}

void FilteredListModel::setQuery(const QString& query)
{
    if (query == query_)
        return;
    const bool sameFilter = query.trimmed() == query_.trimmed();
    query_ = query;
    emit queryChanged();
    if (sameFilter || !attached())
        return;
    source().setQuery(query_.trimmed());
    update();
}

} // namespace bervasto::di

#include "moc_provider_list_model.cpp"
