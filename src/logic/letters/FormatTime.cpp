/*
 * Holds the date picker's shared variables; DateMode starts as plain date.
 */
#include "letters/FormatTime.h"

qint16 DateMode = 0;
QString DateInput;
QString DateResult;
QString TimeResult;
