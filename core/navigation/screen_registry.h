#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QUrl>

#include <QtQml/qqmlregistration.h>
#include <initializer_list>

class QQmlEngine;
class QJSEngine;

namespace bervasto {

// Which file shows each screen type the router names, as the features registered them for one
// engine. The shell asks it by type name and knows no feature's files.
class ScreenRegistry : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    // Not default-constructible, so QML takes the engine's registry through create().
    explicit ScreenRegistry(QObject* parent)
        : QObject(parent)
    {
    }

    // The registry of `engine`, made on first use; it ends with the engine.
    static ScreenRegistry& of(QQmlEngine& engine);
    static ScreenRegistry* create(QQmlEngine* qmlEngine, QJSEngine* jsEngine);

    void add(const QString& screenType, const QUrl& url) { urls_.insert(screenType, url); }
    // The screen's file; empty for a type no feature registered.
    Q_INVOKABLE QUrl urlOf(const QString& screenType) const { return urls_.value(screenType); }

private:
    QHash<QString, QUrl> urls_;
};

// A feature's screen, by the type name the route table gives it.
inline void registerScreen(QQmlEngine& engine, const QString& screenType, const QUrl& url)
{
    ScreenRegistry::of(engine).add(screenType, url);
}

// Screens whose files are named after their types, in the QML module `uri` ("Bervasto.Cases":
// "qrc:/Bervasto/Cases/CasesListScreen.qml"). Also adds the import path the modules use.
void registerModuleScreens(QQmlEngine& engine, const QString& uri, std::initializer_list<QString> screenTypes);

} // namespace bervasto
