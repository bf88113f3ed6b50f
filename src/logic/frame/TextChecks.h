#pragma once
// The program's own syntax rule for e-mail addresses.
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <QtGlobal>

// Result codes of CheckEMailAddress.
enum : qint16 {
    EMailValid = 0,
    EMailNotOneAt = -1,     // not exactly one "@"
    EMailBadCharacter = -2, // a character the local part or the domain may not hold
    EMailEmpty = -3,        // empty or only blanks
    EMailBadForm = -4,      // dots, domain labels, top-level domain or length break the rule
};

// The program's one address rule (the server's modules apply the same one):
// ASCII only; the local part a dot-atom of RFC 5322 atext (letters, digits
// and ! # $ % & ' * + - / = ? ^ _ ` { | } ~), no leading, trailing or
// doubled dot; a domain of at least two labels of letters, digits and inner
// hyphens, each at most 63 characters, the last of two or more letters or an
// "xn--" label; the whole address at most 254 characters. One pass over the
// address, nothing allocated: it runs for every address of a send.
qint16 checkEMailRule(QStringView address);
// The same rule over bytes that stand for one character each (Latin-1 or
// Windows-1252 text): a byte above 127 is a character the rule refuses.
qint16 checkEMailRule(QByteArrayView address);
inline bool isValidEMailAddress(QStringView address)
{
    return checkEMailRule(address) == EMailValid;
}
inline bool isValidEMailAddress(QByteArrayView address)
{
    return checkEMailRule(address) == EMailValid;
}

// The address rule with its message: with showMessage exactly 1 a refused
// address shows the language text "033" once.
qint16 CheckEMailAddress(const QString& address, qint16 showMessage);
