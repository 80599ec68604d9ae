#pragma once

#include "core/di/container.h"

#include <QAbstractListModel>
#include <QVariantMap>

#include <memory>

namespace bervasto::di {

// The rows behind a ProviderListModel, whatever their type (see qml_adaptors.h). The model shows
// the rows it last took ("current"); during sync it also holds the provider's new list
// ("incoming"), and an edit turns the current rows into a sequence that the model changes step by
// step until it equals the incoming list, which it then adopts.
class ListSource {
public:
    virtual ~ListSource() = default;
    virtual Subscription listen(std::function<void()> onChange) = 0;
    virtual detail::NodeStatus status() = 0;
    virtual void invalidate() = 0;
    virtual QHash<int, QByteArray> roleNames() const = 0;
    virtual QVariant data(int row, int role) const = 0;

    // Takes the provider's current list (through the filter, if any) as the incoming rows (none
    // while it has no value).
    virtual void takeIncoming() = 0;
    virtual void dropIncoming() = 0;
    // The filter's query, trimmed; an empty one lets every row through, unless blank queries
    // are set to match nothing (a search shows no results before anything is typed).
    virtual void setQuery(const QString& query) = 0;
    virtual void setBlankMatchesNothing(bool) { }
    virtual int currentCount() const = 0;
    virtual int incomingCount() const = 0;
    // The incoming rows are the very list shown (it was shared, so nothing in it changed).
    virtual bool incomingIsCurrent() const { return false; }
    // Rows are matched by key when the model has one, else by position.
    virtual bool keyed() const = 0;
    virtual QString currentKey(int row) const = 0;
    virtual QString incomingKey(int row) const = 0;
    virtual bool same(int current, int incoming) const = 0;

    virtual void beginEdit() = 0;
    virtual bool editing() const = 0;
    virtual void removeCurrent(int first, int count) = 0;
    virtual void insertIncoming(int at, int incoming, int count) = 0;
    // Moves `count` rows from `from` up to `to` (to < from).
    virtual void moveCurrentUp(int from, int count, int to) = 0;
    virtual void replaceCurrent(int row, int incoming) = 0;
    // The incoming list becomes the current one, as is; ends an edit.
    virtual void adoptIncoming() = 0;
};

// A list provider seen from QML as a model with named roles. Each new list is applied as row
// inserts, removals, moves and changes (matched by the row key), so views keep their delegates and
// scroll position; a list that shares little with the last one (or would take many steps) is
// applied place by place instead (each row takes the new row at its place, then the surplus goes
// or the rest comes in one step), so views keep their delegates then too (unless
// changesRowsInPlace() says otherwise). Keys are matched by hash and contiguous rows go in, out or up as one step, so a
// sync is linear in the rows. While the provider reloads the last list stays. Made with
// makeListModel() (core/di/qml/qml_adaptors.h).
class ProviderListModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(bool hasValue READ hasValue NOTIFY statusChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY statusChanged)
    Q_PROPERTY(bool hasError READ hasError NOTIFY statusChanged)
    Q_PROPERTY(QString error READ error NOTIFY statusChanged)
    // Rises whenever any row is added, removed, moved or changed: bindings that read rows through
    // get() depend on it.
    Q_PROPERTY(int revision READ revision NOTIFY revisionChanged)

public:
    explicit ProviderListModel(std::unique_ptr<ListSource> source, QObject* parent = nullptr);
    ~ProviderListModel() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return rowCount(); }
    bool hasValue() const { return hasValue_; }
    bool loading() const { return loading_; }
    bool hasError() const { return !error_.isEmpty(); }
    QString error() const { return error_; }
    int revision() const { return revision_; }

    // The roles of one row by name; empty outside the rows.
    Q_INVOKABLE QVariantMap get(int row) const;
    Q_INVOKABLE void invalidate();

protected:
    // A model that gets its source later (a QML element, once it finds the container).
    explicit ProviderListModel(QObject* parent = nullptr);
    // Takes the source and shows its rows; once, until detach().
    void attach(std::unique_ptr<ListSource> source);
    bool attached() const { return source_ != nullptr; }
    // Drops the source and its rows (the element's inputs changed: another source follows).
    void detach();
    // Shows `failure` as the model's error, without rows.
    void reportFailure(const std::exception_ptr& failure);

signals:
    void countChanged();
    void statusChanged();
    void revisionChanged();

protected:
    // Takes the provider's list again (after the source's filter changed).
    void update();
    // A model whose view picks each row's delegate by a role (a DelegateChooser) returns false: a
    // view does not pick again when a row's values change, so there a list that shares little with
    // the last resets the model.
    virtual bool changesRowsInPlace() const { return true; }
    ListSource& source() const { return *source_; }

private:
    void syncRows();
    void syncKeyed();
    void syncByPosition();
    // Rows [first, end) that differ take their incoming value, one dataChanged per run of them.
    void replaceChanged(int first, int end);

    std::unique_ptr<ListSource> source_;
    Subscription subscription_;
    QString error_;
    bool hasValue_ = false;
    bool loading_ = false;
    bool rowsTouched_ = false;
    int revision_ = 0;
};

// A ProviderListModel of the provider's rows that match `query` (trimmed; every row for a blank
// one), filtered in C++ as the query changes, so no list reaches QML per keystroke. Made with
// makeFilteredListModel() (core/di/qml/qml_adaptors.h).
class FilteredListModel : public bervasto::di::ProviderListModel {
    Q_OBJECT
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    // The trimmed query, as the rows were matched against it.
    Q_PROPERTY(QString trimmedQuery READ trimmedQuery NOTIFY queryChanged)

public:
    explicit FilteredListModel(std::unique_ptr<ListSource> source, QObject* parent = nullptr);
    // Without a source yet: attach() gives it, and the query set before then applies.
    explicit FilteredListModel(QObject* parent = nullptr);

    QString query() const { return query_; }
    QString trimmedQuery() const { return query_.trimmed(); }
    void setQuery(const QString& query);

signals:
    void queryChanged();

private:
    QString query_;
};

} // namespace bervasto::di
