#pragma once

#include <QLocale>
#include <QString>

#include <memory>

namespace bervasto {

// The program's localised texts. Arabic is the only language.
class AppLocalizations {
public:
    virtual ~AppLocalizations() = default;
    virtual QString localeName() const = 0;
    virtual QString backup() const = 0;
    virtual QString minutes() const = 0;
};

class AppLocalizationsAr final : public AppLocalizations {
public:
    QString localeName() const override { return QStringLiteral("ar"); }
    QString backup() const override;
    QString minutes() const override;
};

// The localisation of a locale: Arabic for the language "ar"; any other language throws
// InvalidArgumentException naming the locale.
std::unique_ptr<AppLocalizations> lookupAppLocalizations(const QLocale& locale);

// What the UI layer asks of a localisation source.
class AppLocalizationsDelegate {
public:
    // True exactly for the language "ar" (deprecated codes are normalised by QLocale).
    static bool isSupported(const QLocale& locale);
    static std::unique_ptr<AppLocalizations> load(const QLocale& locale) { return lookupAppLocalizations(locale); }
    static bool shouldReload(const AppLocalizationsDelegate&) { return false; }
};

// Installs Qt's own Arabic texts (file dialogs, context menus, the controls' standard texts) from
// the installed Qt translations, whatever the system's language. False when they are not installed:
// those texts then stay in English.
bool installToolkitTranslations();

} // namespace bervasto
