#include "core/ui/localizations_qml.h"

#include <QJSEngine>
#include <QQmlEngine>

namespace bervasto {

UiLocalizations::UiLocalizations(QObject* parent)
    : QObject(parent)
    , texts_(lookupAppLocalizations(QLocale(QLocale::Arabic)))
{
}

UiLocalizations* UiLocalizations::of(QObject* context)
{
    if (!context) {
        if (QJSEngine* engine = qjsEngine(this))
            engine->throwError(QStringLiteral("No AppLocalizations found for a missing item."));
        return nullptr;
    }
    QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);
    return this;
}

} // namespace bervasto
