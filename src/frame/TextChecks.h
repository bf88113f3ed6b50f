#pragma once
// The program's own syntax rule for e-mail addresses.
#include <QString>
#include <QtGlobal>

// Result codes of CheckEMailAddress.
enum : qint16 {
    EMailValid = 0,
    EMailNotOneAt = -1,     // not exactly one "@"
    EMailBadCharacter = -2, // a character outside A-Z a-z 0-9 @ - . _
    EMailEmpty = -3,        // empty or only blanks
};

// The program's own syntax check of an e-mail address. With showMessage
// exactly 1 a refused address shows the language text "033" once.
qint16 CheckEMailAddress(const QString& address, qint16 showMessage);
