#pragma once

// Plain pages (tests/support/qml/standins) for the screens of features a test engine leaves out,
// so the navigator still shows a page for their locations. The test target defines
// BERVASTO_STAND_INS_DIR as that folder.

#include "core/navigation/screen_registry.h"

#include <QQmlEngine>
#include <QString>
#include <QUrl>

#include <initializer_list>

namespace bervasto::test {

inline void registerStandInScreens(QQmlEngine& engine, std::initializer_list<QString> screenTypes)
{
    for (const QString& type : screenTypes)
        registerScreen(engine, type,
            QUrl::fromLocalFile(QStringLiteral(BERVASTO_STAND_INS_DIR "/") + type + QStringLiteral(".qml")));
}

} // namespace bervasto::test
