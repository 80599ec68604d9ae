#pragma once

// The editor every record form shares. RecordEditor holds the state QML reads (loaded, isNew,
// dirty, saving, loadError: the EditorState an editor page reads), the signals and the guarded
// save; RecordEditorFlow adds the flow over one record type: open (at once for a new record, after
// a read for an id), one save at a time, and failures that leave the form as it was instead of
// reaching the event loop. A QObject editor derives from RecordEditorFlow (CRTP) and supplies:
//     QCoro::Task<std::optional<Record>> readRecord(QString id);   // the record to edit, if any
//     Form formOf(const Record&);                                  // the form of a loaded record
//     Record recordToStore();                                      // from loaded_ and form_
//     QCoro::Task<void> writeRecord(Record record);                // the store itself
//     QString idOf(const Record&);                                 // for `saved`
// and may override presetForm(preset) and validate(). An editor that deletes (a sheet with "حذف"
// and an undo note) also supplies
//     QCoro::Task<void> deleteRecord(Record record);               // the soft delete
//     static QCoro::Task<void> restoreRecord(di::ProviderContainer&, Record); // its undo
// and calls startRemove() from an invokable remove().
//
// In QML an editor is an element with the input properties `recordId` and `presetType`; it finds
// the provider container through the engine's scope and opens when complete.

#include "core/db/enums.h"
#include "core/di/async_value.h"
#include "core/di/container.h"
#include "core/navigation/choice.h"
#include "core/navigation/editor_state.h"
#include "core/util/formats.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

namespace bervasto {

// A picked day as the sheets store it: the first moment of its local day (its midnight, or later
// on a day a clock change starts); absent for an invalid date.
std::optional<QDateTime> pickedDay(const QDateTime& picked);

// What a save stores for a date field: the stored date-time as it was (time of day included) while
// the form's day is still its day, else the form's value.
std::optional<QDateTime> keptDay(const std::optional<QDateTime>& stored, const std::optional<QDateTime>& day);

// Where a sheet's date picker starts: the date set, else today by the system clock.
QDateTime pickerStartDay(const std::optional<QDateTime>& date);

// A date button's text: `unset` while there is no date, else `prefix` and the medium date.
QString dateButtonText(const std::optional<QDateTime>& date, const QString& unset, const QString& prefix);

// The undo of one deletion, handed to QML with the note: run() stores the record again as it was
// before, once; it needs nothing of the editor, which may be gone by then. A failing restore is
// not reported.
class RecordUndo : public QObject {
    Q_OBJECT

public:
    explicit RecordUndo(std::function<QCoro::Task<void>()> restore, QObject* parent = nullptr);

    Q_INVOKABLE void run();

private:
    std::function<QCoro::Task<void>()> restore_;
};

// The value of a stored enum that QML passed as a whole number; nothing when it names none.
template <typename E> std::optional<E> enumFromInt(int value)
{
    for (E candidate : enumValues<E>())
        if (int(candidate) == value)
            return candidate;
    return std::nullopt;
}

// The choices of a drop-down or chip row, in the given order.
template <typename E> QVariantList enumOptions(const QList<E>& values)
{
    QVariantList out;
    for (E value : values)
        out.append(QVariant::fromValue(Choice { double(int(value)), label(value) }));
    return out;
}

template <typename E> QVariantList enumOptions()
{
    QList<E> values;
    for (E value : enumValues<E>())
        values.append(value);
    return enumOptions(values);
}

class RecordEditor : public bervasto::EditorState, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    // The record to edit; "" for a new one. Read when the element is complete.
    Q_PROPERTY(QString recordId READ recordId WRITE setRecordId NOTIFY inputChanged)
    // A preset for a new record ("company" for a new company client).
    Q_PROPERTY(QString presetType READ presetType WRITE setPresetType NOTIFY inputChanged)
    Q_PROPERTY(bool removing READ removing NOTIFY stateChanged)

public:
    // For QML: the container comes from the engine when the element is complete.
    explicit RecordEditor(QObject* parent = nullptr);
    // Over `container`; nothing opens until open().
    explicit RecordEditor(di::ProviderContainer& container, QObject* parent = nullptr);

    QString recordId() const { return recordId_; }
    void setRecordId(const QString& id);
    QString presetType() const { return presetType_; }
    void setPresetType(const QString& preset);

    bool loaded() const override { return isLoaded_; }
    bool isNew() const override { return !hasRecord_; }
    bool dirty() const override { return dirty_; }
    bool saving() const override { return saving_; }
    QString loadError() const override { return loadError_; }
    bool removing() const { return removing_; }

    void classBegin() override { }
    void componentComplete() override;

    // Starts the editor: at once for a new record, after the read for an id.
    Q_INVOKABLE void open(const QString& id, const QString& presetType = {});
    // Stores the form when it is loaded, valid and no other save runs; `saved` or `saveFailed`
    // follows.
    void save() override;
    // Deletes the loaded record when no save or delete runs; `removed` or `removeFailed` follows.
    // Editors without a delete ignore it.
    Q_INVOKABLE void remove();

signals:
    void inputChanged();
    void formChanged();
    // After a deletion, with its undo (owned by whoever keeps it; JavaScript in QML), or null for
    // a deletion without one.
    void removed(bervasto::RecordUndo* undo);
    void removeFailed(const QString& error);

protected:
    virtual void startOpen(const QString& id, const QString& presetType) = 0;
    virtual void startStore() = 0;
    virtual void startRemove() { }
    // Whether the form may be stored; may set the fields' error texts.
    virtual bool validate() { return true; }

    // Throws when the editor has none (made by QML outside a scope).
    di::ProviderContainer& container() const;

    bool isLoaded_ = false;
    bool hasRecord_ = false;
    bool dirty_ = false;
    bool saving_ = false;
    bool removing_ = false;
    QString loadError_;

private:
    di::ProviderContainer* container_ = nullptr;
    QString recordId_;
    QString presetType_;
    bool opened_ = false;
};

// An editor's base as moc sees it: moc names a base class as written, and the QML tools look that
// name up among the classes with a meta-object, which the template is not; its meta-object is
// RecordEditor's. `class ClientEditor : public BERVASTO_RECORD_EDITOR(ClientEditor, Client, ClientForm)`.
#ifdef Q_MOC_RUN
#define BERVASTO_RECORD_EDITOR(...) bervasto::RecordEditor
#else
#define BERVASTO_RECORD_EDITOR(...) RecordEditorFlow<__VA_ARGS__>
#endif

template <typename Derived, typename Record, typename Form> class RecordEditorFlow : public RecordEditor {
public:
    using RecordEditor::RecordEditor;

    const Form& form() const { return form_; }

protected:
    // The form of a new record for a preset; the default form by default.
    void presetForm(const QString&) { }

    void startOpen(const QString& id, const QString& presetType) override
    {
        if (id.isEmpty()) {
            self().presetForm(presetType);
            isLoaded_ = true;
            emit formChanged();
            emit stateChanged();
            return;
        }
        loading_.emplace(load(id));
    }

    void startStore() override
    {
        saving_ = true;
        emit stateChanged();
        storing_.emplace(store());
    }

    // Deletes the loaded record once no save or other deletion runs; `removed` with the undo
    // or `removeFailed` follows, and the form stays as it was on a failure. For an editor with
    // deleteRecord and restoreRecord.
    void startRemoveWithUndo()
    {
        if (!loaded_ || saving_ || removing_)
            return;
        removing_ = true;
        emit stateChanged();
        removingTask_.emplace(removeWithUndo(*loaded_));
    }

    // For an editor with a delete and no undo: its startRemove() calls this with the soft delete
    // of an id.
    template <typename Delete> void startRemoval(Delete deleteRecord)
    {
        if (!loaded_ || saving_ || removing_)
            return;
        removing_ = true;
        emit stateChanged();
        removingTask_.emplace(removal(std::move(deleteRecord), self().idOf(*loaded_)));
    }

    template <typename T> void change(T& field, T value)
    {
        if (field == value)
            return;
        field = std::move(value);
        const bool wasDirty = dirty_;
        dirty_ = true;
        emit formChanged();
        if (!wasDirty)
            emit stateChanged();
    }

    // For a whole number from QML: ignored unless it names a value of E.
    template <typename E> void changeEnum(E& field, int value)
    {
        if (const std::optional<E> checked = enumFromInt<E>(value))
            change(field, *checked);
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
                emit stateChanged();
            }
            co_return;
        }
        if (!guard)
            co_return;
        if (found) {
            loaded_ = found;
            hasRecord_ = true;
            form_ = self().formOf(*found);
            emit formChanged();
        }
        isLoaded_ = true;
        emit stateChanged();
    }

    QCoro::Task<void> store()
    {
        QPointer<Derived> guard(&self());
        std::optional<Record> record;
        try {
            record = self().recordToStore();
            // A new record keeps the id of its first save: a failed save may still have reached
            // the disk, and saving again must store that same record, not a second one.
            if (!loaded_) {
                if (newId_)
                    record->id = *newId_;
                else
                    newId_ = record->id;
            }
            auto write = self().writeRecord(*record);
            co_await std::move(write);
        } catch (...) {
            const QString error = di::errorText(std::current_exception());
            if (guard) {
                saving_ = false;
                emit stateChanged();
                emit saveFailed(error);
            }
            co_return;
        }
        if (!guard)
            co_return;
        const bool wasNew = !loaded_;
        saving_ = false;
        emit stateChanged();
        emit saved(wasNew, self().idOf(*record));
    }

    QCoro::Task<void> removeWithUndo(Record record)
    {
        di::ProviderContainer* target = &container();
        // The record as it was when the editor opened, not with the edits made since.
        return runRemoval([this, record] { return self().deleteRecord(record); },
            [target, record] {
                return new RecordUndo([target, record] { return Derived::restoreRecord(*target, record); });
            });
    }

    template <typename Delete> QCoro::Task<void> removal(Delete deleteRecord, QString id)
    {
        return runRemoval([deleteRecord = std::move(deleteRecord), id] { return deleteRecord(id); },
            [] { return static_cast<RecordUndo*>(nullptr); }); // no undo
    }

    // Runs the deletion `start` begins; `removed` with undo() or `removeFailed` follows, unless
    // the editor is gone by then.
    template <typename Start, typename MakeUndo> QCoro::Task<void> runRemoval(Start start, MakeUndo undo)
    {
        QPointer<Derived> guard(&self());
        try {
            auto write = start();
            co_await std::move(write);
        } catch (...) {
            const QString error = di::errorText(std::current_exception());
            if (guard) {
                removing_ = false;
                emit stateChanged();
                emit removeFailed(error);
            }
            co_return;
        }
        if (!guard)
            co_return;
        removing_ = false;
        emit stateChanged();
        emit removed(undo());
    }

    std::optional<QString> newId_;
    std::optional<QCoro::Task<void>> loading_;
    std::optional<QCoro::Task<void>> storing_;
    std::optional<QCoro::Task<void>> removingTask_;
};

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

// writeRecord for an editor whose feature has a controller with add.
template <typename Record, typename Controller>
QCoro::Task<void> addFromEditor(
    di::ProviderContainer& container, const di::Provider<std::shared_ptr<Controller>>& controller, Record record)
{
    const auto target = container.read(controller);
    co_await target->add(record);
}

// What startRemoval() takes for a feature whose controller has remove: the controller is held by
// the removal, not read through the editor, which may be gone before the delete ends.
template <typename Controller>
auto removalThrough(di::ProviderContainer& container, const di::Provider<std::shared_ptr<Controller>>& controller)
{
    return [target = container.read(controller)](const QString& id) { return target->remove(id); };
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

} // namespace bervasto
