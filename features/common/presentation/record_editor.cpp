#include "features/common/presentation/record_editor.h"

#include "core/di/errors.h"
#include "core/di/qml/qml_scope.h"

namespace bervasto {

RecordEditor::RecordEditor(QObject* parent)
    : QObject(parent)
{
}

RecordEditor::RecordEditor(di::ProviderContainer& container, QObject* parent)
    : QObject(parent)
    , container_(&container)
{
}

void RecordEditor::setRecordId(const QString& id)
{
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
    open(recordId_, presetType_);
}

void RecordEditor::open(const QString& id, const QString& presetType)
{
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
