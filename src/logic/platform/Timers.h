#pragma once
// Timers and waits with one time scale for the whole program, so that tests
// can run a 30-second countdown in milliseconds. Every interval the program
// gives in milliseconds of program time goes through scaledMs().
#include <QString>
#include <functional>

class QObject;
class QTimer;

namespace platform {

// 1.0 in the program; tests set e.g. 0.001. Must be > 0.
double timeScale();
void setTimeScale(double scale);

// Program milliseconds to real milliseconds: rounded, and at least 1 for any
// positive interval (0 stays 0).
int scaledMs(int programMs);

// A new timer (owned by parent) with the scaled interval.
QTimer* createTimer(QObject* parent, int programMs, bool singleShot = false);

// Sets a timer's interval to the scaled value (and starts it when `start`).
void setTimerInterval(QTimer* timer, int programMs, bool start = false);

// Runs `action` once after the scaled delay, in the thread of `context`; not
// run when `context` is gone by then.
void singleShot(int programMs, QObject* context, std::function<void()> action);

// Handles pending events once (the window event loop runs once).
void serveEventsOnce();

// Serves events until `done` gives true or the time-out (program ms, scaled)
// has passed; a running timer bounds the wait. Returns the last value of
// done(). The wait never spins without serving events.
bool waitUntil(const std::function<bool()>& done, int timeoutProgramMs);

} // namespace platform
