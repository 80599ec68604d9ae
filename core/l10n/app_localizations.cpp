#include "core/l10n/app_localizations.h"

#include "bervasto/base/errors.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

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

bool installToolkitTranslations()
{
    // "qt_ar" gathers the catalogues of Qt's modules (qtbase, qtdeclarative, ...).
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(QStringLiteral("qt_ar"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))
        || !QCoreApplication::installTranslator(translator)) {
        delete translator;
        return false;
    }
    return true;
}

} // namespace bervasto
