/*
 * Implements the editor base: its constructors, the lookup of the QML scope's container, and the
 * coroutine that awaits a started write and reports it as done or failed.
 */
#include "features/common/presentation/sheet_editor.h"

#include "core/di/async_value.h"
#include "core/di/qml/qml_scope.h"

#include <QPointer>

namespace bervasto {

SheetEditor::SheetEditor(QObject* parent)
    : QObject(parent)
{
}

SheetEditor::SheetEditor(di::ProviderContainer& container, QObject* parent)
    : QObject(parent)
    , container_(&container)
{
}

void SheetEditor::componentComplete()
{
    // A container passed to the constructor wins over the scope's.
    if (!container_)
        container_ = di::qmlContainerOf(this);
}

QCoro::Task<void> SheetEditor::follow(QCoro::Task<void> task)
{
    QPointer<SheetEditor> guard(this);
    QString error;
    bool ok = true;
    try {
        co_await std::move(task);
    } catch (...) {
        ok = false;
        error = di::errorText(std::current_exception());
    }
    // The editor may be destroyed while the write runs; then nothing is reset or emitted.
    if (!guard)
        co_return;
    setSaving(false);
    if (ok)
        emit done();
    else
        emit failed(error);
}

void SheetEditor::setSaving(bool saving)
{
    // Only a real change emits savingChanged.
    if (saving_ == saving)
        return;
    saving_ = saving;
    emit savingChanged();
}

} // namespace bervasto

#include "moc_sheet_editor.cpp"
