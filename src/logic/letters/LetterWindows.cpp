/*
 * Holds the single program-wide set of window openers, replaced whole and read by reference.
 */
#include "letters/LetterWindows.h"

namespace {
LetterWindows& store()
{
    static LetterWindows windows;
    return windows;
}
} // namespace

void setLetterWindows(const LetterWindows& windows)
{
    store() = windows;
}

const LetterWindows& letterWindows()
{
    return store();
}
