#include "core/di/qml/provider_list_model.h"

#include <QSet>

namespace bervasto::di {

ProviderListModel::ProviderListModel(std::unique_ptr<detail::ListSource> source, QObject* parent)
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
}

void ProviderListModel::attach(std::unique_ptr<detail::ListSource> source)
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

void ProviderListModel::reportFailure(std::exception_ptr failure)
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
        syncRows();
    } catch (...) {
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
    source_->dropIncoming();
}

void ProviderListModel::syncByPosition()
{
    const int incoming = source_->incomingCount();
    const int common = std::min(incoming, source_->currentCount());
    for (int row = 0; row < common; ++row) {
        if (!source_->same(row, row)) {
            source_->replaceCurrent(row, row);
            emit dataChanged(index(row), index(row));
        }
    }
    if (source_->currentCount() > incoming) {
        beginRemoveRows({}, incoming, source_->currentCount() - 1);
        while (source_->currentCount() > incoming)
            source_->removeCurrent(source_->currentCount() - 1);
        endRemoveRows();
    }
    if (incoming > common) {
        beginInsertRows({}, common, incoming - 1);
        for (int row = common; row < incoming; ++row)
            source_->insertIncoming(row, row);
        endInsertRows();
    }
}

void ProviderListModel::syncKeyed()
{
    const int incoming = source_->incomingCount();
    QHash<QString, int> wanted; // key -> how many incoming rows have it
    for (int row = 0; row < incoming; ++row)
        ++wanted[source_->incomingKey(row)];

    // 1. Rows whose key is gone (or that are surplus duplicates), from the end.
    QHash<QString, int> kept;
    std::vector<bool> keep(static_cast<size_t>(source_->currentCount()));
    for (int row = 0; row < source_->currentCount(); ++row) {
        const QString key = source_->currentKey(row);
        keep[static_cast<size_t>(row)] = kept[key] < wanted.value(key);
        if (keep[static_cast<size_t>(row)])
            ++kept[key];
    }
    for (int row = source_->currentCount() - 1; row >= 0; --row) {
        if (keep[static_cast<size_t>(row)])
            continue;
        int first = row;
        while (first > 0 && !keep[static_cast<size_t>(first - 1)])
            --first;
        beginRemoveRows({}, first, row);
        for (int r = row; r >= first; --r)
            source_->removeCurrent(r);
        endRemoveRows();
        row = first;
    }

    // 2. Walk the incoming list: keep, move up, or insert each row in place.
    for (int at = 0; at < incoming; ++at) {
        const QString key = source_->incomingKey(at);
        int found = -1;
        for (int row = at; row < source_->currentCount(); ++row) {
            if (source_->currentKey(row) == key) {
                found = row;
                break;
            }
        }
        if (found < 0) {
            beginInsertRows({}, at, at);
            source_->insertIncoming(at, at);
            endInsertRows();
            continue;
        }
        if (found != at) {
            beginMoveRows({}, found, found, {}, at);
            source_->moveCurrent(found, at);
            endMoveRows();
        }
        if (!source_->same(at, at)) {
            source_->replaceCurrent(at, at);
            emit dataChanged(index(at), index(at));
        }
    }
}

} // namespace bervasto::di
