#include "platform/WindowSides.h"

#include "platform/QtPrompter.h"

namespace platform {

void installWindowSides()
{
    static QtPrompter qtPrompter;
    setDefaultPrompter(&qtPrompter);
}

} // namespace platform
