#pragma once
// The line check of the address import: every line of the text, up to each
// CR LF, must be one address that CheckEMailAddress accepts.
#include <QString>
#include <QtGlobal>

namespace addressimport {

struct LineCheck {
    bool blank = false;      // the text is only blanks (nothing to add)
    qsizetype badStart = -1; // first character of the first failing line, or -1
    qsizetype badLength = 0; // its length through the CR that ends it
};

// Checks the text as the import dialog does; lines end at CR LF (a lone LF
// or CR from a widget counts as one).
LineCheck checkAddressLines(const QString& text);

} // namespace addressimport
