#pragma once
// The program's clock. Tests fix it with setFakeNow so that dates in file IDs,
// logs and letters are known in advance.
#include <QDate>
#include <QDateTime>

namespace platform {

// Local date and time: the fake one when set, else the system clock.
QDateTime now();
QDate today();

// Fixes the clock at the given time until clearFakeNow(); advanceFakeNow()
// moves a fixed clock on.
void setFakeNow(const QDateTime& when);
void advanceFakeNow(qint64 milliseconds);
void clearFakeNow();
bool hasFakeNow();

} // namespace platform
