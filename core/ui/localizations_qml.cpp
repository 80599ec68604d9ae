#include "core/ui/localizations_qml.h"

#include <QJSEngine>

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
    // The singleton stays the engine's: its table of singletons keeps it alive and deletes it
    // with the engine (C++ ownership would leave it behind).
    return this;
}

} // namespace bervasto

#include "moc_localizations_qml.cpp"
