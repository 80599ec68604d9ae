/*
 * Turns a power of attorney into its list title and subtitle, and copies it to and from the
 * sheet's form.
 */
#include "features/powers_of_attorney/presentation/poa_view.h"

#include "core/util/formats.h"

#include <QStringList>

namespace bervasto {

QString poaTitle(const PowerOfAttorney& poa)
{
    QString title = QStringLiteral("توكيل");
    // An empty number is treated like an absent one, so the title gets no stray space.
    if (poa.number && !poa.number->isEmpty())
        title += u' ' + toArabicDigits(*poa.number);
    return title + QStringLiteral(" (") + label(poa.type) + u')';
}

QString poaSubtitle(const PowerOfAttorney& poa, const ArabicDateFormatter& dates)
{
    QStringList parts;
    // Each part is added only when present, so a single part is joined with no separator at all.
    if (poa.date)
        parts.append(dates.mediumDate(*poa.date));
    if (poa.notaryOffice && !poa.notaryOffice->isEmpty())
        parts.append(*poa.notaryOffice);
    return parts.join(QStringLiteral(" • "));
}

PoaForm poaFormOf(const PowerOfAttorney& poa)
{
    return PoaForm { poa.number.value_or(QString()), poa.notaryOffice.value_or(QString()),
        poa.notes.value_or(QString()), int(poa.type), poa.date };
}

PowerOfAttorney poaToStore(const PowerOfAttorney& base, const PoaForm& form)
{
    PowerOfAttorney out = base;
    out.number = trimmedOrAbsent(form.number);
    out.notaryOffice = trimmedOrAbsent(form.notaryOffice);
    out.notes = trimmedOrAbsent(form.notes);
    out.type = PoaType(form.type);
    // The date is copied as it stands, neither trimmed nor kept: the editor's setDate() has
    // already fitted it to the stored day.
    out.date = form.date;
    return out;
}

} // namespace bervasto

#include "moc_poa_view.cpp"
