#pragma once

#include "features/powers_of_attorney/domain/power_of_attorney.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace bervasto {

class ArabicDateFormatter;

// "توكيل ١٢٣ (خاص)"; without a number "توكيل (عام)".
QString poaTitle(const PowerOfAttorney& poa);
// The date and the notary office, those present, joined by " • "; "" for neither.
QString poaSubtitle(const PowerOfAttorney& poa, const ArabicDateFormatter& dates);

// What the sheet holds: three texts as typed, the type (a stored PoaType as its whole number) and
// the date, which only a picked day changes.
struct PoaForm {
    Q_GADGET
    QML_VALUE_TYPE(poaForm)
    Q_PROPERTY(QString number MEMBER number)
    Q_PROPERTY(QString notaryOffice MEMBER notaryOffice)
    Q_PROPERTY(QString notes MEMBER notes)
    Q_PROPERTY(int type MEMBER type)

public:
    QString number;
    QString notaryOffice;
    QString notes;
    int type = int(PoaType::general);
    std::optional<QDateTime> date;

    bool operator==(const PoaForm&) const = default;
};

PoaForm poaFormOf(const PowerOfAttorney& poa);
// The base (the edited record, or a new one of the client) with the form's values: texts trimmed,
// blank ones absent. The id, client, case and star stay the base's.
PowerOfAttorney poaToStore(const PowerOfAttorney& base, const PoaForm& form);

} // namespace bervasto
