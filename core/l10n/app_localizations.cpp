#include "core/l10n/app_localizations.h"

#include "core/util/errors.h"

namespace bervasto {

QString AppLocalizationsAr::backup() const
{
    return QStringLiteral("النسخ الاحتياطي");
}

QString AppLocalizationsAr::minutes() const
{
    return QStringLiteral("المحاضر");
}

bool AppLocalizationsDelegate::isSupported(const QLocale& locale)
{
    return locale.language() == QLocale::Arabic;
}

std::unique_ptr<AppLocalizations> lookupAppLocalizations(const QLocale& locale)
{
    if (AppLocalizationsDelegate::isSupported(locale))
        return std::make_unique<AppLocalizationsAr>();
    throw InvalidArgumentException(
        QStringLiteral("AppLocalizations.delegate failed to load unsupported locale \"%1\".").arg(locale.name()));
}

} // namespace bervasto
