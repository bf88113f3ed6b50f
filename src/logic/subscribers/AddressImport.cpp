/*
 * Checks a text line by line and stops at the first line that CheckEMailAddress rejects, giving
 * its place in the text.
 */
#include "subscribers/AddressImport.h"

#include "frame/TextChecks.h"

namespace addressimport {

LineCheck checkAddressLines(const QString& text)
{
    LineCheck result;
    if (text.trimmed().isEmpty()) {
        result.blank = true;
        return result;
    }
    const qsizetype n = text.size();
    qsizetype start = 0;
    // A line break at the very end opens no further line, but an empty line between others is
    // checked too.
    while (start < n) {
        qsizetype end = start;
        while (end < n && text.at(end) != u'\r' && text.at(end) != u'\n')
            ++end;
        const QString line = text.mid(start, end - start);
        qsizetype next = end;
        qsizetype breakLength = 0;
        if (end < n) {
            breakLength = (text.at(end) == u'\r' && end + 1 < n && text.at(end + 1) == u'\n') ? 2 : 1;
            next = end + breakLength;
        }
        if (CheckEMailAddress(line, 0) != EMailValid) {
            // If "x" in "x\r\ny" fails, badStart is 0 and badLength 2.
            result.badStart = start;
            // Through the carriage return that ends the line.
            result.badLength = line.size() + (breakLength > 0 ? 1 : 0);
            return result;
        }
        start = next;
    }
    return result;
}

} // namespace addressimport
