/*
 * Answers the time from one optional fixed value, or from the system clock while none is set.
 */
#include "platform/Clock.h"

#include <optional>

namespace platform {
namespace {
std::optional<QDateTime> g_fake;
}

QDateTime now()
{
    return g_fake ? *g_fake : QDateTime::currentDateTime();
}

QDate today()
{
    return now().date();
}

void setFakeNow(const QDateTime& when)
{
    g_fake = when;
}

void advanceFakeNow(qint64 milliseconds)
{
    // Without a fixed time this does nothing.
    if (g_fake)
        g_fake = g_fake->addMSecs(milliseconds);
}

void clearFakeNow()
{
    g_fake.reset();
}

bool hasFakeNow()
{
    return g_fake.has_value();
}

} // namespace platform
