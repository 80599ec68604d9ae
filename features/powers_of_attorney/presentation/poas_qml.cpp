/*
 * Builds a client's powers of attorney list model and runs the sheet editor. open() looks the
 * record up in the client's live list, then sets editing_, form_ and created_; the form property,
 * setDate() and the date texts work on form_. save() and remove() hand a write to the controller
 * provider through the base's write().
 */
#include "features/powers_of_attorney/presentation/poas_qml.h"

#include "core/di/qml/qml_adaptors.h"
#include "core/navigation/screen_registry.h"
#include "core/ui/keep_qml_module.h"
#include "core/util/formats.h"
#include "features/common/presentation/record_editor.h"
#include "features/powers_of_attorney/application/powers_of_attorney_controller.h"
#include "features/powers_of_attorney/application/powers_of_attorney_providers.h"

#include <QQmlEngine>

BERVASTO_KEEP_QML_MODULE(Bervasto_PowersOfAttorney);

namespace bervasto {

std::unique_ptr<di::ListSource> ClientPoasListModel::makeSource(di::ProviderContainer& container)
{
    return di::makeListSource(container, poasByClientProvider(clientId()),
        { { "poaId", &PowerOfAttorney::id }, { "title", [](const PowerOfAttorney& p) { return poaTitle(p); } },
            { "subtitle",
                [](const PowerOfAttorney& p) {
                    // A function-local static, so one formatter serves every row and every rebuild
                    // of the source.
                    static const ArabicDateFormatter dates;
                    return poaSubtitle(p, dates);
                } } },
        &PowerOfAttorney::id);
}

PoaEditor::PoaEditor(QObject* parent)
    : SheetEditorForm(parent)
{
}

PoaEditor::PoaEditor(di::ProviderContainer& container, QObject* parent)
    : SheetEditorForm(container, parent)
{
}

void PoaEditor::open(const QString& clientId, const QString& poaId)
{
    clientId_ = clientId;
    // Everything from an earlier open is reset first, so a sheet reused for another client or
    // record keeps nothing of the last one.
    editing_.reset();
    form_ = PoaForm {};
    if (!poaId.isEmpty() && container()) {
        try {
            // valueOr({}) falls back to an empty list; an id that is not found leaves editing_
            // empty, so a new record is started.
            const auto listed = container()->read(poasByClientProvider(clientId)).valueOr({});
            for (const PowerOfAttorney& poa : listed)
                if (poa.id == poaId)
                    editing_ = poa;
        } catch (...) {
            // A failing list offers nothing to edit: the sheet starts a new one.
        }
    }
    if (editing_)
        form_ = poaFormOf(*editing_);
    // created_ is made once, only for a new record, so saving the same sheet twice writes the same
    // id rather than two records.
    created_ = editing_ ? std::nullopt : std::optional<PowerOfAttorney>(PowerOfAttorney::create(clientId));
    emit formChanged();
}

PowerOfAttorney PoaEditor::recordToStore() const
{
    if (editing_)
        return poaToStore(*editing_, form_);
    // A fresh record is used only when created_ is empty, as before any open(); each such call
    // makes a new id.
    return poaToStore(created_ ? *created_ : PowerOfAttorney::create(clientId_), form_);
}

void PoaEditor::save()
{
    const PowerOfAttorney record = recordToStore();
    write([record](di::ProviderContainer& c) { return c.read(powersOfAttorneyControllerProvider)->add(record); });
}

void PoaEditor::remove()
{
    if (!editing_)
        return;
    const QString id = editing_->id;
    write([id](di::ProviderContainer& c) { return c.read(powersOfAttorneyControllerProvider)->remove(id); });
}

void PoaEditor::setDate(const QDateTime& date)
{
    const std::optional<QDateTime> day = pickedDay(date);
    if (!day)
        return;
    // keptDay compares with the stored date, so picking the stored record's own day keeps its
    // stored moment.
    form_.date = keptDay(editing_ ? editing_->date : std::nullopt, day);
    emit formChanged();
}

QString PoaEditor::dateText() const
{
    static const ArabicDateFormatter dates;
    return form_.date ? QStringLiteral("التاريخ: ") + dates.mediumDate(*form_.date) : QStringLiteral("تحديد التاريخ");
}

QString PoaEditor::title() const
{
    return editing_ ? QStringLiteral("تعديل التوكيل") : QStringLiteral("توكيل جديد");
}

PoaForm PoaEditor::accepted(PoaForm next) const
{
    next.type = namedOr<PoaType>(next.type, form_.type);
    // The date is taken back from form_, so a form written from QML cannot change it; only
    // setDate() can.
    next.date = form_.date;
    return next;
}

QVariantList PoaEditor::typeOptions() const
{
    return enumOptions<PoaType>();
}

void setUpPowersOfAttorneyFeature(QQmlEngine& engine)
{
    registerModuleScreens(engine, QStringLiteral("Bervasto.PowersOfAttorney"), {});
}

} // namespace bervasto

#include "moc_poas_qml.cpp"
