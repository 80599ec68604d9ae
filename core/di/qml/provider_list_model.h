#pragma once

#include "core/di/container.h"

#include <QAbstractListModel>
#include <QVariantMap>

#include <memory>

namespace bervasto::di {

namespace detail {

// The rows behind a ProviderListModel, whatever their type (see qml_adaptors.h). The model keeps
// the rows it shows ("current") and, during sync, the provider's new list ("incoming").
class ListSource {
public:
    virtual ~ListSource() = default;
    virtual Subscription listen(std::function<void()> onChange) = 0;
    virtual NodeStatus status() = 0;
    virtual void invalidate() = 0;
    virtual QHash<int, QByteArray> roleNames() const = 0;
    virtual QVariant data(int row, int role) const = 0;

    // Takes the provider's current list as the incoming rows (none while it has no value).
    virtual void takeIncoming() = 0;
    virtual void dropIncoming() = 0;
    virtual int currentCount() const = 0;
    virtual int incomingCount() const = 0;
    // Rows are matched by key when the model has one, else by position.
    virtual bool keyed() const = 0;
    virtual QString currentKey(int row) const = 0;
    virtual QString incomingKey(int row) const = 0;
    virtual bool same(int current, int incoming) const = 0;
    virtual void removeCurrent(int row) = 0;
    virtual void insertIncoming(int at, int incoming) = 0;
    virtual void moveCurrent(int from, int to) = 0;
    virtual void replaceCurrent(int row, int incoming) = 0;
};

} // namespace detail

// A list provider seen from QML as a model with named roles. Each new list is applied as row
// inserts, removals, moves and changes (matched by the row key), so views keep their delegates and
// scroll position. While the provider reloads the last list stays. Made with makeListModel()
// (core/di/qml/qml_adaptors.h).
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
    explicit ProviderListModel(std::unique_ptr<detail::ListSource> source, QObject* parent = nullptr);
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
    // Takes the source and shows its rows; once only.
    void attach(std::unique_ptr<detail::ListSource> source);
    bool attached() const { return source_ != nullptr; }
    // Shows `failure` as the model's error, without rows.
    void reportFailure(std::exception_ptr failure);

signals:
    void countChanged();
    void statusChanged();
    void revisionChanged();

private:
    void update();
    void syncRows();
    void syncKeyed();
    void syncByPosition();

    std::unique_ptr<detail::ListSource> source_;
    Subscription subscription_;
    QString error_;
    bool hasValue_ = false;
    bool loading_ = false;
    bool rowsTouched_ = false;
    int revision_ = 0;
};

} // namespace bervasto::di
