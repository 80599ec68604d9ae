#include "bervasto/base/errors.h"
#include "core/l10n/app_localizations.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLocale>

#include <algorithm>

namespace bervasto {
namespace {

TEST(AppLocalizationsTest, ArabicTexts)
{
    const auto texts = lookupAppLocalizations(QLocale(QStringLiteral("ar")));
    EXPECT_EQ(texts->localeName(), QStringLiteral("ar"));
    EXPECT_EQ(texts->backup(), QString::fromUtf8("النسخ الاحتياطي"));
    EXPECT_EQ(texts->minutes(), QString::fromUtf8("المحاضر"));
}

TEST(AppLocalizationsTest, SupportsExactlyArabic)
{
    const std::pair<const char*, bool> cases[] = {
        { "ar", true },
        { "ar_EG", true },
        { "ar_SA", true },
        { "en", false },
        { "en_US", false },
        { "fr", false },
        { "C", false },
    };
    for (const auto& [name, supported] : cases) {
        const QLocale locale(QString::fromLatin1(name));
        EXPECT_EQ(AppLocalizationsDelegate::isSupported(locale), supported) << name;
        if (supported) {
            EXPECT_NE(AppLocalizationsDelegate::load(locale), nullptr) << name;
        }
    }
    EXPECT_FALSE(AppLocalizationsDelegate::shouldReload(AppLocalizationsDelegate {}));
}

TEST(AppLocalizationsTest, OtherLanguagesFailNamingTheLocale)
{
    try {
        lookupAppLocalizations(QLocale(QStringLiteral("en_US")));
        FAIL() << "no error";
    } catch (const InvalidArgumentException& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("en_US"))) << e.what();
    }
}

TEST(ToolkitTranslationsTest, QtsOwnTextsComeInArabic)
{
    // Texts of Qt's standard dialogs and of Qt Quick's controls.
    const std::pair<const char*, const char*> texts[] = { { "QPlatformTheme", "Cancel" }, { "QFileDialog", "Open" } };
    for (const auto& [context, text] : texts)
        EXPECT_EQ(QCoreApplication::translate(context, text), QString::fromLatin1(text));
    ASSERT_TRUE(installToolkitTranslations());
    for (const auto& [context, text] : texts) {
        const QString translated = QCoreApplication::translate(context, text);
        EXPECT_NE(translated, QString::fromLatin1(text)) << context;
        EXPECT_TRUE(std::any_of(
            translated.begin(), translated.end(), [](QChar c) { return c.script() == QChar::Script_Arabic; }))
            << context << ": " << translated.toStdString();
    }
}

} // namespace
} // namespace bervasto
