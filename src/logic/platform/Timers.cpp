#include "platform/Timers.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>

#include <cmath>

namespace platform {
namespace {
double g_scale = 1.0;
}

double timeScale()
{
    return g_scale;
}

void setTimeScale(double scale)
{
    if (scale > 0)
        g_scale = scale;
}

int scaledMs(int programMs)
{
    if (programMs <= 0)
        return 0;
    const double real = std::round(programMs * g_scale);
    if (real < 1)
        return 1;
    if (real > 2147483647.0)
        return 2147483647;
    return int(real);
}

QTimer* createTimer(QObject* parent, int programMs, bool singleShot)
{
    auto* timer = new QTimer(parent);
    timer->setSingleShot(singleShot);
    timer->setInterval(scaledMs(programMs));
    return timer;
}

void setTimerInterval(QTimer* timer, int programMs, bool start)
{
    if (!timer)
        return;
    timer->setInterval(scaledMs(programMs));
    if (start)
        timer->start();
}

void singleShot(int programMs, QObject* context, std::function<void()> action)
{
    QTimer::singleShot(scaledMs(programMs), context, std::move(action));
}

void serveEventsOnce()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

bool waitUntil(const std::function<bool()>& done, int timeoutProgramMs)
{
    if (done())
        return true;
    // Waiting for more events blocks until something happens; the ticking
    // timer makes sure that something happens at least every 10 ms, so the
    // flag and the deadline are tested often and the wait always ends.
    QDeadlineTimer deadline(scaledMs(qMax(0, timeoutProgramMs)));
    QTimer tick;
    tick.setInterval(qBound(1, int(deadline.remainingTime()), 10));
    QObject::connect(&tick, &QTimer::timeout, &tick, []() {});
    tick.start();
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    return done();
}

} // namespace platform
