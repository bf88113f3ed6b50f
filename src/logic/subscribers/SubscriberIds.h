#pragma once
// Subscriber IDs and the used-ID file data/d.id: one line holding, for every
// ID ever given, Chr(5) ID Chr(5). No ID is given twice: a candidate is taken
// when d.id holds it, when a row of the register has it, or when it was
// given earlier in this run.
#include <QString>

#include <functional>

// The path of d.id in the program's data folder.
QString SubscriberIdFile();

// Draws a free subscriber ID starting from `candidate` (the first candidate,
// MakeFileIDUnchecked mode 0), tests at most 100 candidates, and appends the
// chosen one to d.id before returning it. `rowHasId` tells whether a row of
// the register has an ID. On return `candidate` holds the chosen ID or the
// last candidate drawn.
// "Cancel" when no ID can be given: all 100 candidates taken (after the
// message "010"), an existing d.id that cannot be read, or the chosen ID
// that cannot be written (the "Disk Error" box answered Cancel); d.id is then
// left as it was.
QString MakeSureIDFreeAndSaveInIDFile(QString& candidate,
                                      const std::function<bool(const QString&)>& rowHasId);

namespace subscriberids {
// Forgets the IDs given in this run (tests start afresh).
void resetRunState();
} // namespace subscriberids
