#pragma once

// The editor every record form shares. RecordEditor holds the state QML reads (loaded, isNew,
// dirty, saving, loadError: the EditorState an editor page reads), the signals and the guarded
// save; RecordEditorFlow adds the flow over one record type: open (at once for a new record, after
// a read for an id), one save at a time, and failures that leave the form as it was instead of
// reaching the event loop.
//
// A form is a gadget whose fields are MEMBER properties; the editor shows it as one property,
//     Q_PROPERTY(bervasto::CaseForm form READ form WRITE setForm NOTIFY formChanged)
// and QML edits a field with `editor.form.caseNumber = text` (the whole form is written back, and
// only a changed one makes the editor dirty). A QObject editor derives from RecordEditorFlow (CRTP)
// and supplies its data side once, as a private
//     static const RecordEditing<Record, Form> editing;
// It may hide accepted(form) (what an edit may change), presetForm(preset), recordToStore() (for a
// record that needs more than the form) and override validate(). An editor that deletes (a sheet
// with "حذف") names the delete, and the undo its note offers, in the same table.
//
// In QML an editor is an element with the input properties `recordId` and `presetType`; it finds
// the provider container through the engine's scope and opens when complete.

#include "core/db/enums.h"
#include "core/di/async_value.h"
#include "core/di/container.h"
#include "core/navigation/editor_state.h"
#include "core/ui/choice.h"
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

// For a form's whole-number field of a stored enum: `next` unless it names no value of E, then
// `previous`.
template <typename E> int namedOr(int next, int previous)
{
    return enumFromInt<E>(next) ? next : previous;
}

// The same for a field where -1 is none: any negative number is none.
template <typename E> int namedOrNone(int next, int previous)
{
    return next < 0 ? -1 : namedOr<E>(next, previous);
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

// An editor's data side: how its record is read and stored, and how a form and a record map onto
// each other.
template <typename Record, typename Form> struct RecordEditing {
    // The record to edit, if any.
    std::function<QCoro::Task<std::optional<Record>>(di::ProviderContainer&, QString)> read {};
    std::function<QCoro::Task<void>(di::ProviderContainer&, Record)> write {};
    Form (*formOf)(const Record&) = nullptr;
    // The record a save stores from the loaded one (if any) and the form; unset for an editor that
    // supplies recordToStore().
    Record (*toStore)(const std::optional<Record>&, const Form&) = nullptr;
    // The soft delete of an id; unset for an editor without "حذف".
    std::function<QCoro::Task<void>(di::ProviderContainer&, QString)> remove {};
    // Stores a deleted record again, for a delete whose note offers an undo.
    std::function<QCoro::Task<void>(di::ProviderContainer&, Record)> restore {};
};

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
    // The form as QML writes it back after a field changed; what accepted() keeps is taken, and
    // only a change makes the editor dirty.
    void setForm(const Form& next) { change(form_, self().accepted(next)); }
    // One field, as `editor.form.field = value` sets it from QML.
    template <typename T, typename V> void setField(T Form::*field, V&& value)
    {
        Form next = form_;
        next.*field = std::forward<V>(value);
        self().setForm(next);
    }

protected:
    // The form of a new record for a preset; the default form by default.
    void presetForm(const QString&) { }
    // What an edit from QML may change: all of it by default.
    Form accepted(const Form& next) const { return next; }
    Record recordToStore() const { return Derived::editing.toStore(loaded_, form_); }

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

    // Deletes the loaded record once no save or other deletion runs; `removed` (with the undo
    // when the editor has one) or `removeFailed` follows, and the form stays as it was on a failure.
    void startRemove() override
    {
        if (!Derived::editing.remove || !loaded_ || saving_ || removing_)
            return;
        di::ProviderContainer* target = &container();
        removing_ = true;
        emit stateChanged();
        removingTask_.emplace(removal(target, *loaded_));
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

    Form form_;
    std::optional<Record> loaded_;

private:
    Derived& self() { return static_cast<Derived&>(*this); }
    const Derived& self() const { return static_cast<const Derived&>(*this); }
    static QString idOf(const Record& record) { return record.id; }

    QCoro::Task<void> load(QString id)
    {
        QPointer<Derived> guard(&self());
        std::optional<Record> found;
        try {
            auto read = Derived::editing.read(container(), id);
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
            form_ = Derived::editing.formOf(*found);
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
            auto write = Derived::editing.write(container(), *record);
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
        emit saved(wasNew, idOf(*record));
    }

    // The record as it was when the editor opened, not with the edits made since; the undo needs
    // only the container.
    QCoro::Task<void> removal(di::ProviderContainer* target, Record record)
    {
        return runRemoval([target, id = record.id] { return Derived::editing.remove(*target, id); },
            [target, record]() -> RecordUndo* {
                if (!Derived::editing.restore)
                    return nullptr;
                return new RecordUndo([target, record] { return Derived::editing.restore(*target, record); });
            });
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

// RecordEditing::read for an editor whose feature has a repository with byId.
template <typename Record, typename Repository>
QCoro::Task<std::optional<Record>> readForEditing(
    di::ProviderContainer& container, const di::Provider<std::shared_ptr<Repository>>& repository, QString id)
{
    const auto source = container.read(repository);
    auto read = source->byId(id);
    std::optional<Record> found = co_await std::move(read);
    co_return found;
}

// RecordEditing::write for an editor whose feature has a controller with add.
template <typename Record, typename Controller>
QCoro::Task<void> addFromEditor(
    di::ProviderContainer& container, const di::Provider<std::shared_ptr<Controller>>& controller, Record record)
{
    const auto target = container.read(controller);
    co_await target->add(record);
}

// RecordEditing::read through a feature's repository with byId.
template <typename Record, typename Repository>
auto readingThrough(const di::Provider<std::shared_ptr<Repository>>& repository)
{
    return [&repository](di::ProviderContainer& container, QString id) {
        return readForEditing<Record>(container, repository, std::move(id));
    };
}

// RecordEditing::write through a feature's controller with add.
template <typename Controller> auto addingThrough(const di::Provider<std::shared_ptr<Controller>>& controller)
{
    return [&controller](di::ProviderContainer& container, auto record) {
        return addFromEditor(container, controller, std::move(record));
    };
}

template <typename Controller> QCoro::Task<void> removeHeld(std::shared_ptr<Controller> target, QString id)
{
    auto write = target->remove(id);
    co_await std::move(write);
}

template <typename Record, typename Controller>
QCoro::Task<void> restoreHeld(std::shared_ptr<Controller> target, Record record)
{
    auto write = target->restore(record);
    co_await std::move(write);
}

// RecordEditing::remove through a feature's controller: the controller is held by the deletion,
// not read through the editor, which may be gone before the delete ends.
template <typename Controller> auto removingThrough(const di::Provider<std::shared_ptr<Controller>>& controller)
{
    return [&controller](di::ProviderContainer& container, QString id) {
        return removeHeld(container.read(controller), std::move(id));
    };
}

// RecordEditing::restore through a feature's controller.
template <typename Controller> auto restoringThrough(const di::Provider<std::shared_ptr<Controller>>& controller)
{
    return [&controller](di::ProviderContainer& container, auto record) {
        return restoreHeld(container.read(controller), std::move(record));
    };
}

// RecordEditing::write for an editor whose feature has a controller with add and a byId lookup family: the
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

// RecordEditing::write through storeFromEditor: the byId lookup is dropped after the write.
template <typename Controller, typename ByIdFamily>
auto storingThrough(const di::Provider<std::shared_ptr<Controller>>& controller, const ByIdFamily& byId)
{
    return [&controller, &byId](di::ProviderContainer& container, auto record) {
        return storeFromEditor(container, controller, byId, std::move(record));
    };
}

} // namespace bervasto
