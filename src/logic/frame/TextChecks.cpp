#include "frame/TextChecks.h"

#include "frame/Lang.h"
#include "frame/TextBasics.h"
#include "platform/Prompter.h"

namespace {

bool isLetter(char16_t u)
{
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z');
}

bool isLetterOrDigit(char16_t u)
{
    return isLetter(u) || (u >= '0' && u <= '9');
}

// RFC 5322 atext: what a dot-atom may hold besides its dots.
bool isAtext(char16_t u)
{
    static constexpr char16_t signs[] = u"!#$%&'*+-/=?^_`{|}~";
    if (isLetterOrDigit(u))
        return true;
    for (const char16_t s : signs)
        if (s && s == u)
            return true;
    return false;
}

bool isDotAtom(QStringView text)
{
    if (text.isEmpty() || text.startsWith(u'.') || text.endsWith(u'.') || text.contains(u".."))
        return false;
    return true;
}

bool isTopLevelLabel(QStringView label)
{
    if (label.startsWith(u"xn--", Qt::CaseInsensitive))
        return true; // an internationalised one; its other rules are those of every label
    if (label.size() < 2)
        return false;
    for (const QChar c : label)
        if (!isLetter(c.unicode()))
            return false;
    return true;
}

} // namespace

qint16 checkEMailRule(QStringView address)
{
    if (trimBlanks(address.toString()).isEmpty())
        return EMailEmpty;
    if (address.count(u'@') != 1)
        return EMailNotOneAt;
    const qsizetype at = address.indexOf(u'@');
    const QStringView local = address.left(at);
    const QStringView domain = address.mid(at + 1);
    for (const QChar c : local)
        if (c.unicode() != u'.' && !isAtext(c.unicode()))
            return EMailBadCharacter;
    for (const QChar c : domain)
        if (c.unicode() != u'.' && c.unicode() != u'-' && !isLetterOrDigit(c.unicode()))
            return EMailBadCharacter;
    if (address.size() > 254 || !isDotAtom(local) || !isDotAtom(domain))
        return EMailBadForm;
    const QList<QStringView> labels = domain.split(u'.');
    if (labels.size() < 2 || !isTopLevelLabel(labels.last()))
        return EMailBadForm;
    for (const QStringView label : labels)
        if (label.size() > 63 || label.startsWith(u'-') || label.endsWith(u'-'))
            return EMailBadForm;
    return EMailValid;
}

qint16 CheckEMailAddress(const QString& address, qint16 showMessage)
{
    const qint16 result = checkEMailRule(address);
    if (result != EMailValid && showMessage == 1) {
        platform::messageBox(LangLong(QStringLiteral("033")), platform::Buttons::Ok, platform::Icon::None,
                             QString(), QStringLiteral("033"));
    }
    return result;
}
