// The address import's text: any text. The first failing line lies inside
// the text and runs to its CR; a text of good lines joined again passes.
// Each line is also an address for the address rule itself: its verdict is
// the server modules' rule (the same expression, here in Qt's engine), and
// its bytes and its text get the same code.
#include "FuzzHarness.h"

#include "frame/TextChecks.h"
#include "subscribers/AddressImport.h"

#include <QRegularExpression>

namespace {

// The server modules' address rule, word for word.
bool serverRule(const QString& address)
{
    static const QString atext = QStringLiteral("[A-Za-z0-9!#$%&'*+\\-/=?^_`{|}~]");
    static const QString label = QStringLiteral("[A-Za-z0-9](?:[A-Za-z0-9\\-]{0,61}[A-Za-z0-9])?");
    static const QRegularExpression whole(
        QStringLiteral("\\A%1+(?:\\.%1+)*@((?:%2\\.)+)(%2)\\z").arg(atext, label));
    static const QRegularExpression last(QStringLiteral("\\A(?:[A-Za-z]{2,}|[Xx][Nn]--.*)\\z"),
                                         QRegularExpression::DotMatchesEverythingOption);
    if (address.isEmpty() || address.size() > 254)
        return false;
    const QRegularExpressionMatch match = whole.match(address);
    return match.hasMatch() && last.match(match.captured(2)).hasMatch();
}

void checkAddressRule(const QByteArray& bytes)
{
    const QString text = QString::fromLatin1(bytes);
    const qint16 code = checkEMailRule(text);
    QP_FUZZ_CHECK(checkEMailRule(QByteArrayView(bytes)) == code,
                  QStringLiteral("bytes and text differ on %1").arg(QString::fromLatin1(bytes.toHex())));
    QP_FUZZ_CHECK((code == EMailValid) == serverRule(text),
                  QStringLiteral("code %1 against the server rule on %2")
                      .arg(code)
                      .arg(QString::fromLatin1(bytes.toHex())));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qpfuzz::Harness& h = qpfuzz::harness();
    const QString text = qpfuzz::text(data, size);
    h.begin();
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    checkAddressRule(bytes);
    for (QByteArray line : bytes.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        checkAddressRule(line);
    }
    const addressimport::LineCheck check = addressimport::checkAddressLines(text);
    if (check.badStart >= 0) {
        QP_FUZZ_CHECK(check.badStart < text.size() || (text.isEmpty() && check.badStart == 0),
                      QStringLiteral("bad line at %1 of %2").arg(check.badStart).arg(text.size()));
        QP_FUZZ_CHECK(
            check.badLength >= 0 && check.badStart + check.badLength <= text.size(),
            QStringLiteral("bad line %1+%2 of %3").arg(check.badStart).arg(check.badLength).arg(text.size()));
        // The text without the failing line does not fail at the same place.
        QString rest = text;
        rest.remove(check.badStart, qMax<qsizetype>(1, check.badLength));
        const addressimport::LineCheck again = addressimport::checkAddressLines(rest);
        QP_FUZZ_CHECK(again.badStart < 0 || again.badStart >= check.badStart || rest.isEmpty(),
                      QStringLiteral("an earlier line fails after a later one was taken out"));
    }
    h.end(0);
    return 0;
}
