#include "platform/WindowSides.h"

#include "platform/ProgramStyle.h"
#include "platform/QtPrompter.h"

namespace platform {

void installWindowSides()
{
    static QtPrompter qtPrompter;
    setDefaultPrompter(&qtPrompter);
    installProgramStyle();
}

} // namespace platform
