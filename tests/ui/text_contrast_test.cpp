// Every colour role that the program's QML draws text in, read from the QML sources, measured
// against each surface that role's text sits on, in the light and the dark theme of the seed and
// of a few accent colours: body text needs 4.5:1.
#include "core/ui/theme/scheme_from_seed.h"
#include "core/ui/theme_object.h"

#include <QColor>
#include <QDirIterator>
#include <QFile>
#include <QMetaProperty>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace bervasto {
namespace {

double luminance(const QColor& c)
{
    auto channel = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

double contrast(const QColor& a, const QColor& b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The page, card, sheet and field colours that ordinary text lies on.
const std::vector<std::string> kPageSurfaces = { "surface", "background", "cardColor", "surfaceContainerLow",
    "surfaceContainer", "surfaceContainerHigh", "surfaceContainerHighest" };

// For each role text may be drawn in, the surfaces it is drawn on. A role used for text that is
// not here fails the test until its surfaces are named.
const std::map<std::string, std::vector<std::string>>& textRoles()
{
    static const std::map<std::string, std::vector<std::string>> roles = {
        { "onSurface", kPageSurfaces },
        { "onSurfaceVariant", kPageSurfaces },
        { "primary", kPageSurfaces },
        { "error", kPageSurfaces },
        { "tertiary", kPageSurfaces },
        { "outline", kPageSurfaces },
        { "onBackground", { "background" } },
        { "onPrimary", { "primary" } },
        { "onPrimaryContainer", { "primaryContainer" } },
        { "onSecondary", { "secondary" } },
        { "onSecondaryContainer", { "secondaryContainer" } },
        { "onTertiary", { "tertiary" } },
        { "onTertiaryContainer", { "tertiaryContainer" } },
        { "onError", { "error" } },
        { "onErrorContainer", { "errorContainer" } },
        { "onInverseSurface", { "inverseSurface" } },
        { "inversePrimary", { "inverseSurface" } },
    };
    return roles;
}

// The theme roles named in the colour of every text element (Text, AppText, Label, the text
// inputs) and in the text colour properties of the kit's components. Disabled text (a role with an
// alpha) is exempt, as it is in the guidelines.
std::map<std::string, std::set<std::string>> textColourRolesIn(const QString& root)
{
    static const QRegularExpression token(QStringLiteral(R"(([A-Z][\w.]*)\s*\{|\{|\})"));
    static const QRegularExpression colourLine(QStringLiteral(R"(^\s*(color|\w*TextColor)\s*:\s*(.*)$)"));
    static const QRegularExpression role(QStringLiteral(R"(Theme\.(\w+))"));
    static const std::set<QString> textElements
        = { "Text", "AppText", "Label", "T.Label", "TextInput", "TextEdit", "T.TextField", "T.TextArea" };
    std::map<std::string, std::set<std::string>> used;
    QDirIterator files(root, { QStringLiteral("*.qml") }, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        if (path.contains(QLatin1String("/build")) || path.contains(QLatin1String("/tests/")))
            continue;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        std::vector<QString> stack;
        int number = 0;
        for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
            ++number;
            const auto match = colourLine.match(line);
            const QString element = stack.empty() ? QString() : stack.back();
            if (match.hasMatch() && !match.captured(2).contains(QLatin1String("withAlpha"))
                && (match.captured(1) != QLatin1String("color") || textElements.count(element) > 0)
                && match.captured(1) != QLatin1String("selectedTextColor")) {
                auto roles = role.globalMatch(match.captured(2));
                while (roles.hasNext())
                    used[roles.next().captured(1).toStdString()].insert(
                        QStringLiteral("%1:%2").arg(path.mid(root.size() + 1)).arg(number).toStdString());
            }
            auto tokens = token.globalMatch(line);
            while (tokens.hasNext()) {
                const auto t = tokens.next();
                if (t.captured(0) == QLatin1String("}")) {
                    if (!stack.empty())
                        stack.pop_back();
                } else {
                    // A JavaScript block keeps the element it is in.
                    stack.push_back(t.captured(1).isEmpty() ? element : t.captured(1));
                }
            }
        }
    }
    return used;
}

QColor roleColour(const UiTheme& theme, const std::string& name)
{
    const QMetaObject& meta = UiTheme::staticMetaObject;
    const int index = meta.indexOfProperty(name.c_str());
    return index < 0 ? QColor() : meta.property(index).read(&theme).value<QColor>();
}

TEST(TextContrastTest, EveryTextRoleReadsOnItsSurfaces)
{
    const auto used = textColourRolesIn(QStringLiteral(BERVASTO_SOURCE_DIR));
    // The scan itself must find the roles the kit is known to draw text in.
    ASSERT_TRUE(used.count("onSurface") && used.count("onSurfaceVariant"))
        << "no text colours found under " << BERVASTO_SOURCE_DIR;

    struct Scheme {
        const char* name;
        std::optional<QRgb> accent;
    };
    const Scheme schemes[] = { { "seed", std::nullopt }, { "accent red", 0xFFC62828 }, { "accent green", 0xFF2E7D32 },
        { "accent yellow", 0xFFF9A825 } };
    for (const Scheme& scheme : schemes) {
        UiTheme theme;
        if (scheme.accent)
            theme.setThemes(
                themeFrom(schemeFromSeed(*scheme.accent, false)), themeFrom(schemeFromSeed(*scheme.accent, true)));
        for (const bool dark : { false, true }) {
            theme.setDark(dark);
            for (const auto& [name, places] : used) {
                const auto surfaces = textRoles().find(name);
                if (surfaces == textRoles().end()) {
                    ADD_FAILURE() << "Theme." << name << " is used for text with no surfaces listed here, at "
                                  << *places.begin();
                    continue;
                }
                const QColor text = roleColour(theme, name);
                for (const std::string& surface : surfaces->second) {
                    const double ratio = contrast(text, roleColour(theme, surface));
                    EXPECT_GE(ratio, 4.5) << scheme.name << (dark ? " dark" : " light") << ": Theme." << name
                                          << " on Theme." << surface << " is " << ratio << ":1, used at "
                                          << *places.begin() << " and " << places.size() - 1 << " more";
                }
            }
        }
    }
}

} // namespace
} // namespace bervasto
