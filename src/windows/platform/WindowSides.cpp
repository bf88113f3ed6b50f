/*
 * Installs the default prompter, style and font; the prompter is static, so its address stays
 * valid.
 */
#include "platform/WindowSides.h"

#include "platform/ProgramStyle.h"
#include "platform/QtPrompter.h"
#include "platform/WindowFont.h"

namespace platform {

void installWindowSides()
{
    static QtPrompter qtPrompter;
    setDefaultPrompter(&qtPrompter);
    installProgramStyle();
    installWindowFont();
}

} // namespace platform
