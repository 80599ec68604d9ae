/*
 * Implements the date helpers the record sheets share, the one-shot deletion undo and
 * RecordEditor's guarded entry points. The container comes from the constructor or, for a QML
 * element, from the engine's scope at componentComplete(); the editor then opens once. open, save
 * and remove check the state flags before handing off to startOpen, startStore and startRemove.
 */
#include "features/common/presentation/record_editor.h"

#include "core/di/errors.h"
#include "core/di/qml/qml_scope.h"
#include "core/util/formats.h"

#include <QJSEngine>

namespace bervasto {

namespace {

// Fire and forget: nothing waits for an undo, and its failure goes nowhere.
QCoro::Task<void> runQuietly(std::function<QCoro::Task<void>()> restore)
{
    // A throw from restore() itself, before any task exists, is swallowed too.
    try {
        auto write = restore();
        co_await std::move(write);
    } catch (...) {
    }
}

} // namespace

std::optional<QDateTime> pickedDay(const QDateTime& picked)
{
    if (!picked.isValid())
        return std::nullopt;
    // The first moment of the day: a day a clock change starts has no 00:00.
    return picked.toLocalTime().date().startOfDay();
}

std::optional<QDateTime> keptDay(const std::optional<QDateTime>& stored, const std::optional<QDateTime>& day)
{
    // A stored 14:30 on the day the form still shows keeps its 14:30; another day, or no stored
    // value, takes the form's day.
    if (stored && day && stored->isValid() && stored->toLocalTime().date() == day->toLocalTime().date())
        return stored;
    return day;
}

QDateTime pickerStartDay(const std::optional<QDateTime>& date)
{
    return date ? *date : QDate::currentDate().startOfDay();
}

QString dateButtonText(const std::optional<QDateTime>& date, const QString& unset, const QString& prefix)
{
    if (!date)
        return unset;
    return prefix + ArabicDateFormatter().mediumDate(*date);
}

RecordUndo::RecordUndo(std::function<QCoro::Task<void>()> restore, QObject* parent)
    : QObject(parent)
    , restore_(std::move(restore))
{
    // QML keeps it while the note's action holds it and frees it afterwards.
    if (!parent)
        QJSEngine::setObjectOwnership(this, QJSEngine::JavaScriptOwnership);
}

void RecordUndo::run()
{
    if (!restore_)
        return;
    // Clearing restore_ explicitly, since a moved-from function need not be empty, makes a second
    // run() return early, so the record is restored at most once.
    auto restore = std::move(restore_);
    restore_ = nullptr;
    // The task runs on by itself once dropped.
    auto detached = runQuietly(std::move(restore));
    (void)detached;
}

RecordEditor::RecordEditor(QObject* parent)
    : EditorState(parent)
{
}

RecordEditor::RecordEditor(di::ProviderContainer& container, QObject* parent)
    : EditorState(parent)
    , container_(&container)
{
}

void RecordEditor::setRecordId(const QString& id)
{
    // Setters only notify: open() reads the inputs once, so later changes do not reopen the
    // editor.
    if (recordId_ == id)
        return;
    recordId_ = id;
    emit inputChanged();
}

void RecordEditor::setPresetType(const QString& preset)
{
    if (presetType_ == preset)
        return;
    presetType_ = preset;
    emit inputChanged();
}

void RecordEditor::componentComplete()
{
    if (!container_)
        container_ = di::qmlContainerOf(this);
    // Opens even without a container, so a missing scope shows as loadError, not a throw.
    open(recordId_, presetType_);
}

void RecordEditor::open(const QString& id, const QString& presetType)
{
    // Set before any check, so a failed open is never retried by later calls.
    if (opened_)
        return;
    opened_ = true;
    recordId_ = id;
    presetType_ = presetType;
    if (!container_) {
        loadError_ = QStringLiteral("No provider container for this editor");
        emit stateChanged();
        return;
    }
    startOpen(id, presetType);
}

void RecordEditor::save()
{
    if (saving_ || !isLoaded_)
        return;
    if (!validate())
        return;
    startStore();
}

void RecordEditor::remove()
{
    if (saving_ || !isLoaded_ || !hasRecord_)
        return;
    try {
        startRemove();
    } catch (...) {
        emit removeFailed(di::errorText(std::current_exception()));
    }
}

di::ProviderContainer& RecordEditor::container() const
{
    if (!container_)
        throw di::ProviderException(QStringLiteral("No provider container for this editor"));
    return *container_;
}

} // namespace bervasto

#include "moc_record_editor.cpp"
