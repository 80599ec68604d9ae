#pragma once

// The QML elements of Bervasto.PowersOfAttorney: a client's powers of attorney and the sheet's
// editor. Each finds the provider container through the engine's scope.

#include "core/di/qml/qml_elements.h"
#include "features/common/presentation/case_rows_model.h"
#include "features/common/presentation/sheet_editor.h"
#include "features/powers_of_attorney/domain/power_of_attorney.h"
#include "features/powers_of_attorney/presentation/poa_view.h"

#include <QDateTime>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

class QQmlEngine;

namespace bervasto {

// One client's live powers of attorney, latest first: rows poaId, title, subtitle.
class ClientPoasListModel : public bervasto::ClientRowsModel {
    Q_OBJECT
    QML_NAMED_ELEMENT(ClientPoasList)

protected:
    std::unique_ptr<di::ListSource> makeSource(di::ProviderContainer& container) override;
};

// The power of attorney sheet: open(clientId, poaId) ("" for a new one), the form, then save()
// or remove(). Nothing is written before them; `done` closes the sheet.
class PoaEditor : public BERVASTO_SHEET_EDITOR(PoaEditor, PoaForm) {
    Q_OBJECT
    QML_ELEMENT
    // A type that names no PoaType leaves the type as it was; the date changes through setDate().
    Q_PROPERTY(bervasto::PoaForm form READ form WRITE setForm NOTIFY formChanged)
    Q_PROPERTY(QVariantList typeOptions READ typeOptions CONSTANT)
    Q_PROPERTY(bool hasDate READ hasDate NOTIFY formChanged)
    Q_PROPERTY(QDateTime date READ date NOTIFY formChanged)
    // "تحديد التاريخ", or "التاريخ: " and the date.
    Q_PROPERTY(QString dateText READ dateText NOTIFY formChanged)
    Q_PROPERTY(QString title READ title NOTIFY formChanged)

public:
    explicit PoaEditor(QObject* parent = nullptr);
    explicit PoaEditor(di::ProviderContainer& container, QObject* parent = nullptr);

    // Starts the sheet over a client's power of attorney, as the client's list shows it, or a new
    // one when `poaId` is "" or no longer listed.
    Q_INVOKABLE void open(const QString& clientId, const QString& poaId);
    Q_INVOKABLE void save();
    Q_INVOKABLE void remove();
    // A picked day (the first moment of its local day; the stored moment while it is the stored day).
    Q_INVOKABLE void setDate(const QDateTime& date);

    bool isNew() const override { return !editing_.has_value(); }
    bool hasDate() const { return form_.date.has_value(); }
    QDateTime date() const { return form_.date.value_or(QDateTime()); }
    QString dateText() const;
    QString title() const;
    QVariantList typeOptions() const;

    // The record a save stores.
    PowerOfAttorney recordToStore() const;

private:
    friend class SheetEditorForm<PoaEditor, PoaForm>;
    PoaForm accepted(PoaForm next) const;

    QString clientId_;
    std::optional<PowerOfAttorney> editing_;
    // A new one, made once when the sheet opens: every save of the sheet stores this same record.
    std::optional<PowerOfAttorney> created_;
};

// Makes Bervasto.PowersOfAttorney known to the engine.
void setUpPowersOfAttorneyFeature(QQmlEngine& engine);

} // namespace bervasto
