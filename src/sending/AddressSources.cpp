/*
 * Holds the program-wide AddressSources pointer, null until one is set.
 */
#include "sending/AddressSources.h"

namespace {
AddressSources* current = nullptr;
}

AddressSources* addressSources()
{
    return current;
}

void setAddressSources(AddressSources* sources)
{
    current = sources;
}
