#pragma once

#include "features/powers_of_attorney/domain/power_of_attorney.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace bervasto {

class ArabicDateFormatter;

// "توكيل ١٢٣ (خاص)"; without a number "توكيل (عام)".
QString poaTitle(const PowerOfAttorney& poa);
// The date and the notary office, those present, joined by " • "; "" for neither.
QString poaSubtitle(const PowerOfAttorney& poa, const ArabicDateFormatter& dates);

// What the sheet holds: three texts as typed, the type and the date.
struct PoaForm {
    QString number;
    QString notaryOffice;
    QString notes;
    PoaType type = PoaType::general;
    std::optional<QDateTime> date;
};

PoaForm poaFormOf(const PowerOfAttorney& poa);
// The base (the edited record, or a new one of the client) with the form's values: texts trimmed,
// blank ones absent. The id, client, case and star stay the base's.
PowerOfAttorney poaToStore(const PowerOfAttorney& base, const PoaForm& form);

} // namespace bervasto
