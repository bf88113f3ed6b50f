#include "frame/TextChecks.h"

#include "frame/Lang.h"
#include "platform/Prompter.h"

#include <array>
#include <type_traits>

namespace {

// What each ASCII character may be in an address.
enum : unsigned char {
    Atext = 1,     // RFC 5322 atext: a local part's character besides its dots
    LabelChar = 2, // a domain label's character: letter, digit or hyphen
    Letter = 4,    // a letter (what a top-level label is made of)
};

constexpr std::array<unsigned char, 128> characterClasses()
{
    std::array<unsigned char, 128> classes{};
    for (int c = 'A'; c <= 'Z'; ++c) {
        classes[size_t(c)] = Atext | LabelChar | Letter;
        classes[size_t(c - 'A' + 'a')] = Atext | LabelChar | Letter;
    }
    for (int c = '0'; c <= '9'; ++c)
        classes[size_t(c)] = Atext | LabelChar;
    for (const char c : "!#$%&'*+-/=?^_`{|}~")
        if (c)
            classes[size_t(c)] |= Atext;
    classes[size_t('-')] |= LabelChar;
    return classes;
}

constexpr std::array<unsigned char, 128> kClasses = characterClasses();

// The rule in one pass over the address's units (char16_t of a QString, or
// bytes standing for one character each), without allocating. It notes each
// rule the address breaks and gives the first of them in the rules' order:
// empty, not one "@", a bad character, a bad form.
template <typename Unit> qint16 addressRule(const Unit* text, const qsizetype size)
{
    bool blank = true;         // nothing but blanks so far
    bool badCharacter = false; // a character outside its part's set
    bool badForm = size > 254; // dots, labels or length break the rule
    bool inDomain = false;     // past the "@"
    bool afterDot = true;      // local part: at its start or after a dot
    qsizetype labels = 0;      // domain labels ended by a dot
    qsizetype labelLength = 0; // the current label's length so far
    bool labelLetters = true;  // the current label is letters only
    bool labelXn = false;      // the current label starts with "xn--"
    unsigned labelFirst = 0;   // the current label's first and last units
    unsigned labelLast = 0;
    for (qsizetype i = 0; i < size; ++i) {
        const unsigned u = static_cast<std::make_unsigned_t<Unit>>(text[i]);
        const unsigned char classes = u < 128 ? kClasses[u] : 0;
        if (u != ' ')
            blank = false;
        if (u == '@') {
            if (inDomain)
                return EMailNotOneAt; // a second "@" (not blank either)
            inDomain = true;
            if (afterDot) // an empty local part or a dot before the "@"
                badForm = true;
            continue;
        }
        if (!inDomain) {
            if (u == '.') {
                if (afterDot) // a leading or doubled dot
                    badForm = true;
                afterDot = true;
            } else {
                if (!(classes & Atext))
                    badCharacter = true;
                afterDot = false;
            }
            continue;
        }
        if (u == '.') {
            if (labelLength == 0 || labelLength > 63 || labelFirst == '-' || labelLast == '-')
                badForm = true;
            ++labels;
            labelLength = 0;
            labelLetters = true;
            labelXn = false;
            continue;
        }
        if (!(classes & LabelChar))
            badCharacter = true;
        if (!(classes & Letter))
            labelLetters = false;
        if (labelLength == 0)
            labelFirst = u;
        else if (labelLength == 3)
            labelXn = (labelFirst | 0x20) == 'x'
                && (static_cast<std::make_unsigned_t<Unit>>(text[i - 2]) | 0x20) == 'n' && text[i - 1] == '-'
                && u == '-';
        labelLast = u;
        ++labelLength;
    }
    if (blank)
        return EMailEmpty;
    if (!inDomain)
        return EMailNotOneAt;
    if (badCharacter)
        return EMailBadCharacter;
    // The last label: like every label, and a top-level one (an "xn--" label
    // or two or more letters) after at least one other.
    if (labelLength == 0 || labelLength > 63 || labelFirst == '-' || labelLast == '-' || labels == 0)
        return EMailBadForm;
    if (!(labelLength >= 4 && labelXn) && !(labelLength >= 2 && labelLetters))
        return EMailBadForm;
    return badForm ? EMailBadForm : EMailValid;
}

} // namespace

qint16 checkEMailRule(QStringView address)
{
    return addressRule(address.utf16(), address.size());
}

qint16 checkEMailRule(QByteArrayView address)
{
    return addressRule(address.data(), address.size());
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
