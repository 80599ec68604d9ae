#pragma once

#include "core/di/provider.h"

#include <QDate>
#include <QDateTime>

namespace bervasto {

// How long to wait from `now` before looking at the local day again: until the first moment of
// the next day (QDate::startOfDay, so a day whose midnight does not exist starts when it does),
// and never longer than a minute, so a wall clock set anew or a machine woken from sleep is seen
// soon.
int msecsToNextDayCheck(const QDateTime& now);

// Today's local date by clockProvider; it moves on by itself at the next day's first moment, so
// what shows a window of time (the agenda, the alerts, the office report) moves with it even when
// nothing else changes.
extern const di::Provider<QDate> localDayProvider;

} // namespace bervasto
