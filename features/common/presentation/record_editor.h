#pragma once

// The flow every record editor shares: open (at once for a new record, after a read for an id),
// the dirty flag, one save at a time, and failures that leave the form as it was instead of
// reaching the event loop. A QObject editor derives from it (CRTP) and supplies:
//     QCoro::Task<std::optional<Record>> readRecord(QString id);   // the record to edit, if any
//     Form formOf(const Record&);                                  // the form of a loaded record
//     Record recordToStore();                                      // from loaded_ and form_
//     QCoro::Task<void> writeRecord(Record record);                // the store itself
//     void afterStore(bool wasNew, const Record& stored);          // lookups, `saved` signal
// and the signals formChanged(), stateChanged() and saveFailed(QString).

#include "core/di/async_value.h"
#include "core/di/container.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>

namespace bervasto {

// readRecord for an editor whose feature has a repository with byId.
template <typename Record, typename Repository>
QCoro::Task<std::optional<Record>> readForEditing(
    di::ProviderContainer& container, const di::Provider<std::shared_ptr<Repository>>& repository, QString id)
{
    const auto source = container.read(repository);
    auto read = source->byId(id);
    std::optional<Record> found = co_await std::move(read);
    co_return found;
}

// writeRecord for an editor whose feature has a controller with add and a byId lookup family: the
// lookup is dropped after the write so the next screen that opens reads the stored record.
template <typename Record, typename Controller, typename ByIdFamily>
QCoro::Task<void> storeFromEditor(di::ProviderContainer& container,
    const di::Provider<std::shared_ptr<Controller>>& controller, const ByIdFamily& byId, Record record)
{
    // Only the container and globals after the write: the editor may be gone by then.
    const auto target = container.read(controller);
    auto write = target->add(record);
    co_await std::move(write);
    try {
        container.invalidate(byId(record.id));
    } catch (...) {
        // The detail screen then shows the old values until it reads again.
    }
}

template <typename Derived, typename Record, typename Form> class RecordEditorFlow {
public:
    bool loaded() const { return isLoaded_; }
    bool isNew() const { return !loaded_.has_value(); }
    bool dirty() const { return dirty_; }
    bool saving() const { return saving_; }
    QString loadError() const { return loadError_; }
    const Form& form() const { return form_; }

protected:
    void openRecord(const QString& id)
    {
        if (id.isEmpty()) {
            isLoaded_ = true;
            emit self().stateChanged();
            return;
        }
        loading_.emplace(load(id));
    }

    // Whether a save may start now: the form is loaded and no other save runs.
    bool canSave() const { return !saving_ && isLoaded_; }

    void startStore()
    {
        saving_ = true;
        emit self().stateChanged();
        storing_.emplace(store());
    }

    template <typename T> void change(T& field, T value)
    {
        if (field == value)
            return;
        field = std::move(value);
        const bool wasDirty = dirty_;
        dirty_ = true;
        emit self().formChanged();
        if (!wasDirty)
            emit self().stateChanged();
    }

    Form form_;
    std::optional<Record> loaded_;

private:
    Derived& self() { return static_cast<Derived&>(*this); }

    QCoro::Task<void> load(QString id)
    {
        QPointer<Derived> guard(&self());
        std::optional<Record> found;
        try {
            auto read = self().readRecord(id);
            found = co_await std::move(read);
        } catch (...) {
            if (guard) {
                loadError_ = di::errorText(std::current_exception());
                emit self().stateChanged();
            }
            co_return;
        }
        if (!guard)
            co_return;
        if (found) {
            loaded_ = found;
            form_ = self().formOf(*found);
            emit self().formChanged();
        }
        isLoaded_ = true;
        emit self().stateChanged();
    }

    QCoro::Task<void> store()
    {
        QPointer<Derived> guard(&self());
        const Record record = self().recordToStore();
        const bool wasNew = !loaded_;
        try {
            auto write = self().writeRecord(record);
            co_await std::move(write);
        } catch (...) {
            const QString error = di::errorText(std::current_exception());
            if (guard) {
                saving_ = false;
                emit self().stateChanged();
                emit self().saveFailed(error);
            }
            co_return;
        }
        if (!guard)
            co_return;
        saving_ = false;
        self().afterStore(wasNew, record);
    }

    bool isLoaded_ = false;
    bool dirty_ = false;
    bool saving_ = false;
    QString loadError_;
    std::optional<QCoro::Task<void>> loading_;
    std::optional<QCoro::Task<void>> storing_;
};

} // namespace bervasto
