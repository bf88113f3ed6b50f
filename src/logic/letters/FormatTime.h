#pragma once
// The date picker's request and answer. A caller sets DateMode (and
// DateInput), shows KaDate modally and reads DateResult ("yyyy-mm-dd" or
// "Cancel") and, in mode 1, TimeResult ("hh:nn"). The values outlive the
// dialog.
#include <QString>
#include <QtGlobal>

extern qint16 DateMode;    // 0 date, 1 date and time, 2 date with a Close button
extern QString DateInput;  // "yyyy-mm-dd hh:nn" to show first; blank: now (then stored here)
extern QString DateResult; // "yyyy-mm-dd" after OK, "Cancel" otherwise
extern QString TimeResult; // "hh:nn" after OK in mode 1
