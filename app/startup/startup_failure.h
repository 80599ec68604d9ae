#pragma once

#include <QString>

#include <exception>

class QQmlEngine;
class QQuickView;

namespace bervasto {

// What the start-up failure window says: why, and what the user can do about it.
struct StartupFailure {
    QString reason;
    QString advice;

    friend bool operator==(const StartupFailure&, const StartupFailure&) = default;
};

// The texts for a failure of start-up's keys and database; any other failure gets the general one.
StartupFailure describeStartupFailure(std::exception_ptr error);
// When another run of this profile holds it but does not answer.
StartupFailure instanceUnreachableFailure();
StartupFailure generalStartupFailure();

// A small window with the failure; closing it ends the program with 1. Null when there is no
// screen anyone could see it on (the offscreen platform): the caller ends the program at once.
QQuickView* showStartupFailure(QQmlEngine& engine, const StartupFailure& failure);

} // namespace bervasto
