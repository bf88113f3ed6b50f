// E-mail check, splitting, replacing, colour conversion and the leading-number
// reader used for settings values.
#include "common/ScriptedPrompter.h"
#include "common/Seams.h"
#include "frame/Colors.h"
#include "frame/DivuDudezo.h"
#include "frame/TextBasics.h"
#include "frame/TextChecks.h"
#include "frame/TextConversions.h"

#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <ostream>
#include <random>
#include <vector>

namespace {

// Fixed tables check the text helpers, and one test sets the program's address rule against the
// Perl rule of the server modules on 30000 generated addresses. Address cases come from three
// places: the parameter table just below, a tab-separated file, and a seeded generator whose
// output goes to Perl as hex lines and comes back as one digit per address. The message box test
// also needs a language file and a scripted prompter; the string, colour and number tests work on
// plain values.
struct EMailCase {
    const char* address;
    qint16 expected;
};

// googletest finds this printer through the namespace of the parameter type, so it has to stay
// beside EMailCase. Line ends are written out as \r and \n, which keeps the row with the "Bcc:"
// line on one line of the test output.
void PrintTo(const EMailCase& c, std::ostream* os)
{
    *os << '"'
        << QString::fromUtf8(c.address)
               .replace(u'\r', QStringLiteral("\\r"))
               .replace(u'\n', QStringLiteral("\\n"))
               .toStdString()
        << '"';
}

class CheckEMailAddressTest : public ::testing::TestWithParam<EMailCase> { };

TEST_P(CheckEMailAddressTest, GivesTheCodeOfTheFirstFailingRule)
{
    const EMailCase& c = GetParam();
    // Flag 0 gives the code without a message box, so these cases need no prompter.
    EXPECT_EQ(CheckEMailAddress(QString::fromUtf8(c.address), 0), c.expected) << c.address;
}

INSTANTIATE_TEST_SUITE_P(
    Table, CheckEMailAddressTest,
    ::testing::Values(
        EMailCase{"anna+news@gmail.com", EMailValid}, EMailCase{"", EMailEmpty}, EMailCase{"   ", EMailEmpty},
        EMailCase{"anna.example.org", EMailNotOneAt}, EMailCase{"a@b@c", EMailNotOneAt},
        EMailCase{" anna@example.org", EMailBadCharacter}, EMailCase{"anna@exämple.org", EMailBadCharacter},
        EMailCase{"anna@ex_ample.org", EMailBadCharacter},
        EMailCase{"anna@example.org\r\nBcc: x@y.z", EMailNotOneAt},
        EMailCase{"anna..b@example.org", EMailBadForm}, EMailCase{"anna@example", EMailBadForm},
        EMailCase{"anna@example.c0m", EMailBadForm},
        // the "@" count is checked before the characters
        EMailCase{"an na", EMailNotOneAt},
        // only blanks count as empty; a tab is a bad character
        EMailCase{"\t", EMailNotOneAt}));

// The rule's shared table, which the server modules' test reads as well.
TEST(AddressRule, GivesTheSharedTablesVerdictForEveryRow)
{
    QFile file(QStringLiteral(QP_SOURCE_DIR "/tests/data/address_rule_cases.tsv"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    int rows = 0;
    while (!file.atEnd()) {
        // Cuts the line end, which leaves a blank row empty for the next check. The last row of
        // the table needs a line end too, or it would lose its last character.
        const QString line = QString::fromUtf8(file.readLine()).chopped(1);
        if (line.startsWith(u'#') || line.isEmpty())
            continue;
        // The cells are verdict, escaped address and reason. split() keeps empty cells, so a row
        // for the empty address still has three.
        const QStringList cells = line.split(u'\t');
        ASSERT_EQ(cells.size(), 3) << line.toStdString();
        QString address;
        for (qsizetype i = 0; i < cells[1].size(); ++i) {
            const QChar c = cells[1].at(i);
            // Undoes the table's escapes: \t, \r and \n become control characters, and any other
            // character after a backslash stands for itself, so a doubled backslash gives one. A
            // lone backslash at the end of the cell is kept as it is.
            if (c != u'\\' || i + 1 == cells[1].size()) {
                address += c;
                continue;
            }
            const QChar e = cells[1].at(++i);
            address += e == u't' ? QChar(u'\t') : e == u'r' ? QChar(u'\r') : e == u'n' ? QChar(u'\n') : e;
        }
        // A mistyped verdict has to stop the test here, since the comparison after it would take
        // anything but "ok" for "bad".
        ASSERT_TRUE(cells[0] == QLatin1String("ok") || cells[0] == QLatin1String("bad")) << line.toStdString();
        EXPECT_EQ(isValidEMailAddress(address), cells[0] == QLatin1String("ok"))
            << cells[2].toStdString() << ": " << address.toStdString();
        ++rows;
    }
    // A table holding nothing but comments would otherwise pass without a single check.
    EXPECT_GT(rows, 0);
}

namespace {

// Addresses near the rule's edges: local parts of atext, dots and the odd
// bad character; none, one or two "@"; domains of labels 0 to 64 long with
// hyphens, digits, "xn--" and capitals; lengths around 254; blanks, tabs,
// line ends and bytes above 127 put in here and there.
std::vector<QByteArray> generatedAddresses(int count)
{
    // The seed is fixed and the C++ standard lays down the sequence of this engine, so every run
    // draws the same numbers.
    std::mt19937 random(31);
    // Gives 0 to n - 1; n must be above 0.
    const auto pick = [&random](int n) { return int(random() % unsigned(n)); };
    const QByteArray localChars = "abcxyzXYZ0189!#$%&'*+-/=?^_`{|}~.";
    const QByteArray labelChars = "abnxNX09-";
    const QByteArray odd("  \t\r\n\"(),;<>[]\\@._\xe9\xff\x05\x00", 25);
    std::vector<QByteArray> out;
    while (int(out.size()) < count) {
        QByteArray address;
        // A quarter of the addresses draw a local part of 0 to 79 characters, the others one of 1
        // to 6.
        const int localLength = pick(4) == 0 ? pick(80) : 1 + pick(6);
        for (int i = 0; i < localLength; ++i)
            address += localChars[pick(localChars.size())];
        // One address in twelve draws 0, 1 or 2 signs, so about one in eighteen ends up with a
        // wrong count.
        const int ats = pick(12) == 0 ? pick(3) : 1;
        address += QByteArray(ats, '@');
        const int labels = pick(6);
        for (int l = 0; l < labels; ++l) {
            if (l > 0)
                address += '.';
            // The draw decides the label's shape: 0 puts the "xn--" prefix in front, 1 takes a
            // length from the edge list around the limit of 63, 2 uses letters alone, and 5 to 9
            // matter just for the last label.
            const int kind = pick(10);
            QByteArray label = kind == 0 ? QByteArray(pick(2) ? "xn--" : "XN--") : QByteArray();
            static const int lengths[] = {0, 1, 2, 3, 4, 5, 61, 62, 63, 64};
            const int length = kind == 1 ? lengths[pick(10)] : 1 + pick(5);
            for (int i = 0; i < length; ++i)
                label += kind == 2 ? char('a' + pick(26)) : labelChars[pick(labelChars.size())];
            // Half of the last labels become one letter repeated two to four times, such as "ccc".
            // Labels drawn from labelChars often hold digits, and the rule refuses an ending like
            // "c0m", so without this too few addresses would be valid for the count checked later.
            if (l == labels - 1 && kind >= 5)
                label = QByteArray(2 + pick(3), 'a' + char(pick(26)));
            address += label;
        }
        // Fills up with "b" in front to 250 to 257 characters: an address of 10 with a draw of 4
        // gets 244 and ends at 254. qMax keeps the count from going negative when the address is
        // already longer.
        if (pick(4) == 0) // to the length limit and past it
            address = QByteArray(qMax(0, 250 + pick(8) - int(address.size())), 'b') + address;
        for (int m = pick(3) == 0 ? 1 + pick(2) : 0; m > 0; --m) {
            // There is one more place than there are characters, so the byte can also land behind
            // the last one.
            const qsizetype at = address.isEmpty() ? 0 : pick(int(address.size()) + 1);
            address.insert(at, odd[pick(int(odd.size()))]);
        }
        // One address in forty is replaced by 0 to 3 blanks, to reach the verdict for empty input.
        if (pick(40) == 0)
            address = QByteArray(pick(4), ' ');
        out.push_back(address);
    }
    return out;
}

} // namespace

// The one-pass rule against the server modules' rule (real Perl) on many
// generated addresses: the same verdict for each; the bytes and the text of
// an address get the same code.
TEST(AddressRule, AgreesWithTheServerModulesOnGeneratedAddresses)
{
    const std::vector<QByteArray> addresses = generatedAddresses(30000);
    QByteArray input;
    // Hex keeps each address on one input line even when it holds line ends or zero bytes itself.
    for (const QByteArray& a : addresses)
        input += a.toHex() + '\n';
    QProcess perl;
    // Perl runs the expression once per input line and prints one digit without a separator, so
    // the digit at position i belongs to address i.
    perl.start(QStringLiteral("perl"),
               {QStringLiteral("-I" QP_SOURCE_DIR "/src/logic/serverscripts/perl"), QStringLiteral("-MZintelBasic"),
                QStringLiteral("-ne"),
                QStringLiteral("chomp; print ZintelBasic->check_emailaddr(pack('H*', $_)) ? 1 : 0")});
    ASSERT_TRUE(perl.waitForStarted());
    perl.write(input);
    // Perl's read loop ends at the end of its input. With the channel left open it would wait for
    // more, and the wait below would run into its two minutes.
    perl.closeWriteChannel();
    ASSERT_TRUE(perl.waitForFinished(120000));
    ASSERT_EQ(perl.exitCode(), 0) << perl.readAllStandardError().toStdString();
    const QByteArray verdicts = perl.readAllStandardOutput();
    // A lost or extra digit would shift all later verdicts, and the loop indexes this array by
    // address number.
    ASSERT_EQ(verdicts.size(), qsizetype(addresses.size()));
    int valid = 0;
    int differing = 0;
    for (size_t i = 0; i < addresses.size(); ++i) {
        const QByteArray& bytes = addresses[i];
        const qint16 code = checkEMailRule(QByteArrayView(bytes));
        // Latin-1 maps each byte to the character with the same number, so byte 0xE9 becomes
        // U+00E9 and both overloads see equal values.
        EXPECT_EQ(checkEMailRule(QString::fromLatin1(bytes)), code) << bytes.toHex().toStdString();
        const bool serverValid = verdicts[qsizetype(i)] == '1';
        // The counter goes up for each difference, but just the first ten are printed; the check
        // after the loop reports the total.
        if (serverValid != (code == EMailValid) && ++differing <= 10)
            ADD_FAILURE() << "server " << serverValid << ", program " << code << ": " << bytes.toHex().toStdString();
        valid += code == EMailValid;
    }
    EXPECT_EQ(differing, 0);
    // Both verdicts are well represented, or the comparison says little.
    EXPECT_GT(valid, 3000) << valid;
    // Both bounds lie a tenth of the 30000 addresses away from their end.
    EXPECT_LT(valid, 27000);
}

TEST(CheckEMailAddress, ShowsItsMessageOnceAndOnlyForFlagOne)
{
    // The text expected at the end is English, so the lookup is pointed at the English file.
    qptest::GlobalScope<QString> language{LanguageFile, QStringLiteral(QP_SOURCE_DIR "/data/english.lng")};
    {
        qptest::ScriptedPrompter prompter; // fails on any box
        EXPECT_EQ(CheckEMailAddress(QStringLiteral("a b"), 0), EMailNotOneAt);
        // One "@" passes the count, so the blank decides the code. Flag 2 stays as silent as flag
        // 0.
        EXPECT_EQ(CheckEMailAddress(QStringLiteral("a b@c"), 2), EMailBadCharacter);
        EXPECT_EQ(CheckEMailAddress(QStringLiteral("anna@example.org"), 1), EMailValid);
    }
    qptest::ScriptedPrompter prompter;
    prompter.answer(QStringLiteral("033"), platform::Answer::Ok);
    EXPECT_EQ(CheckEMailAddress(QStringLiteral("  "), 1), EMailEmpty);
    // Stops before messages()[0] is read from an empty list.
    ASSERT_EQ(prompter.messages().size(), 1);
    const platform::MessageRequest& box = prompter.messages()[0];
    EXPECT_EQ(box.buttons, platform::Buttons::Ok);
    EXPECT_EQ(box.icon, platform::Icon::None);
    EXPECT_TRUE(box.title.isEmpty()); // the application title
    EXPECT_TRUE(box.text.startsWith(QStringLiteral("This is not a valid e-mail address.\r\n\r\n")));
}

// The helper changes the text passed in: piece and delimiter go, the rest stays. An empty result
// can mean a leading delimiter or none at all, and just the change of the text tells the two
// apart.
TEST(StrCutToken, CutsThePieceBeforeTheFirstDelimiter)
{
    QString text = QStringLiteral("one, two, three");
    EXPECT_EQ(StrCutToken(text, QStringLiteral(", "), CompareExact), QStringLiteral("one"));
    EXPECT_EQ(text, QStringLiteral("two, three"));

    QString leading = QStringLiteral(";rest");
    EXPECT_EQ(StrCutToken(leading, QStringLiteral(";"), CompareExact), QString());
    EXPECT_EQ(leading, QStringLiteral("rest"));

    QString none = QStringLiteral("no delimiter");
    EXPECT_EQ(StrCutToken(none, QStringLiteral(";"), CompareExact), QString());
    EXPECT_EQ(none, QStringLiteral("no delimiter"));

    QString mixed = QStringLiteral("fooXbar");
    // The exact search fails and leaves the text whole, so the next call can cut the same string.
    EXPECT_EQ(StrCutToken(mixed, QStringLiteral("x"), CompareExact), QString());
    EXPECT_EQ(StrCutToken(mixed, QStringLiteral("x"), CompareText), QStringLiteral("foo"));
    EXPECT_EQ(mixed, QStringLiteral("bar"));
}

// The first piece is kept even when empty; a later empty piece is dropped and ends the cutting,
// and what is left becomes the last entry. "abc" has no delimiter, so its first cut is empty and
// the result is "" and "abc".
TEST(StrSplit, CutsUntilTheFirstEmptyPieceAndKeepsTheRest)
{
    const QString crlf = QStringLiteral("\r\n");
    struct Case {
        QString text;
        QString delimiter;
        // Pieces to cut before the rest, so 2 gives three entries; 0 acts like 1 and -1 sets no
        // limit.
        qint32 count;
        QStringList expected;
    } cases[] = {
        {"a,b,c", ",", -1, {"a", "b", "c"}},
        {"a,b,", ",", -1, {"a", "b", ""}},
        {"abc", ",", -1, {"", "abc"}},
        {",a,b", ",", -1, {"", "a", "b"}},
        {"a,,b,c,d", ",", -1, {"a", "b,c,d"}}, // an empty piece ends the cutting
        {"a,b,c,d", ",", 2, {"a", "b", "c,d"}},
        {"a,b,c", ",", 0, {"a", "b,c"}},
        {"a,b,c", ",", 1, {"a", "b,c"}},
        {"abc", "", -1, {"", "abc"}},
        {"230 OK\r\n150 Next\r\n", crlf, -1, {"230 OK", "150 Next", ""}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StrSplit(c.text, c.delimiter, c.count, CompareExact), c.expected) << c.text.toStdString();
}

TEST(StrReplace, HonoursStartCountAndCompareMode)
{
    EXPECT_EQ(StrReplace(QStringLiteral("\\a\\b\\c"), QStringLiteral("\\"), QStringLiteral("/"), 1, -1,
                         CompareExact),
              QStringLiteral("/a/b/c"));
    // The start counts from 1 and the text before it is kept: 3 skips the first "x" and reaches
    // those at 3 and 5.
    EXPECT_EQ(
        StrReplace(QStringLiteral("xaxbxc"), QStringLiteral("x"), QStringLiteral("-"), 3, -1, CompareExact),
        QStringLiteral("xa-b-c"));
    EXPECT_EQ(
        StrReplace(QStringLiteral("xxxx"), QStringLiteral("x"), QStringLiteral("y"), 1, 2, CompareExact),
        QStringLiteral("yyxx"));
    // A count of 0 still replaces one occurrence, the same as 1.
    EXPECT_EQ(
        StrReplace(QStringLiteral("xxxx"), QStringLiteral("x"), QStringLiteral("y"), 1, 0, CompareExact),
        QStringLiteral("yxxx"));
    EXPECT_EQ(
        StrReplace(QStringLiteral("aXa"), QStringLiteral("x"), QStringLiteral("-"), 1, -1, CompareExact),
        QStringLiteral("aXa"));
    EXPECT_EQ(StrReplace(QStringLiteral("aXa"), QStringLiteral("x"), QStringLiteral("-"), 1, -1, CompareText),
              QStringLiteral("a-a"));
    // An empty pattern leaves the text alone here, unlike in ReplaceFirst.
    EXPECT_EQ(StrReplace(QStringLiteral("abc"), QString(), QStringLiteral("-"), 1, -1, CompareExact),
              QStringLiteral("abc"));
    EXPECT_EQ(
        StrReplace(QStringLiteral("abc"), QStringLiteral("c"), QStringLiteral("-"), 9, -1, CompareExact),
        QStringLiteral("abc"));
}

// The replacement comes before the pattern in the arguments, the reverse of StrReplace and
// ReplaceFirst.
TEST(ReplaceAll, ReplacesPatternsThatReplacementsFormWithTheirNeighbours)
{
    // "aab": "ab" -> "b" leaves "ab", which is replaced again
    EXPECT_EQ(ReplaceAll(QStringLiteral("aab"), QStringLiteral("b"), QStringLiteral("ab")),
              QStringLiteral("b"));
    EXPECT_EQ(ReplaceAll(QStringLiteral("|%F1bgc%| and |%F1bgc%|"), QStringLiteral("FF0000"),
                         QStringLiteral("|%F1bgc%|")),
              QStringLiteral("FF0000 and FF0000"));
    EXPECT_EQ(ReplaceAll(QStringLiteral("abc"), QStringLiteral("x"), QString()), QStringLiteral("abc"));
}

TEST(ReplaceAll, EndsWhenTheReplacementHoldsThePattern)
{
    // Searching the result again would find "-" inside "--" without end, so each sign is doubled
    // just once.
    EXPECT_EQ(ReplaceAll(QStringLiteral("a-b-c"), QStringLiteral("--"), QStringLiteral("-")),
              QStringLiteral("a--b--c"));
    EXPECT_EQ(ReplaceAll(QStringLiteral("xx"), QStringLiteral("<x>"), QStringLiteral("x")),
              QStringLiteral("<x><x>"));
}

TEST(ReplaceAll, EndsWhenReplacementsKeepFormingThePattern)
{
    // Every "ba" -> "aabb" leaves a new "ba" behind; the text would grow for
    // ever if the loop had no end. It stops after 16 replacements per
    // character of the text (plus one) and 10000 more, each of which moved
    // the "ba" one step.
    const QString result = ReplaceAll(QStringLiteral("bba"), QStringLiteral("aabb"), QStringLiteral("ba"));
    // This is 10064, an even number, which the expected text needs: two replacements turn "bba"
    // into "baabb" and then "aabbabb", that is two "a" in front and two "b" behind. After an odd
    // number the middle would look different.
    const int limit = 16 * (3 + 1) + 10000;
    EXPECT_EQ(result.size(), 3 + 2 * limit);
    // Compared as a bool so that a failure prints the two ends and not 20131 characters twice.
    EXPECT_TRUE(result == QString(limit, QLatin1Char('a')) + QStringLiteral("bba") + QString(limit, QLatin1Char('b')))
        << "starts " << result.left(8).toStdString() << ", ends " << result.right(8).toStdString();
}

TEST(ReplaceFirst, ReplacesOnlyTheFirstOccurrence)
{
    EXPECT_EQ(
        ReplaceFirst(QStringLiteral("|BASEREF| |BASEREF|"), QStringLiteral("|BASEREF|"), QStringLiteral("B")),
        QStringLiteral("B |BASEREF|"));
    EXPECT_EQ(ReplaceFirst(QStringLiteral("abc"), QStringLiteral("x"), QStringLiteral("y")),
              QStringLiteral("abc"));
    // An empty pattern matches at the start, so the replacement is put in front.
    EXPECT_EQ(ReplaceFirst(QStringLiteral("abc"), QString(), QStringLiteral(">")), QStringLiteral(">abc"));
    EXPECT_EQ(ReplaceFirst(QStringLiteral("ABC"), QStringLiteral("b"), QStringLiteral("-")),
              QStringLiteral("ABC"));
}

// The value keeps red in its lowest byte while HTML writes red first: 720895 is 0x0AFFFF and gives
// FFFF0A. Negative values and those above 0xFFFFFF give black; masking would turn -1 into white.
TEST(ConvertColorToHTML, SwapsRedAndBlueAndPads)
{
    const struct {
        qint32 value;
        const char* html;
    } cases[] = {
        {0xFF, "FF0000"},      {0xFF00, "00FF00"},
        {0xFF0000, "0000FF"},  {0, "000000"},
        {5, "050000"},         {0x1FFFF, "FFFF01"},
        {720895, "FFFF0A"},    {0xFFFFFF, "FFFFFF"},
        {0x1000000, "000000"}, {qint32(0x80000005), "000000"},
        {-1, "000000"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ConvertColorToHTML(c.value), QLatin1String(c.html)) << c.value;
}

// Leading blanks and tabs are skipped, then a sign, digits and a fraction are read up to the first
// character that doesn't fit. "1e3" gives 1 because exponents are not read, and text without a
// number gives 0.
TEST(LeadingNumber, ReadsTheNumberAtTheStartOfAValue)
{
    const struct {
        const char* text;
        double number;
    } cases[] = {
        {"255", 255}, {"  12abc", 12}, {"-3", -3},  {"2.5", 2.5}, {"NoCol", 0},
        {"", 0},      {"-", 0},        {".5", 0.5}, {"1e3", 1},   {"+7", 7},
        {"\t-007x", -7}, {"123456789012345678901", 123456789012345678901.0}, {"1234567890123456.5", 1234567890123456.5},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(leadingNumber(QLatin1String(c.text)), c.number) << c.text;

    EXPECT_EQ(leadingInt16(QStringLiteral("2.5")), 2); // halves go to the even number
    EXPECT_EQ(leadingInt16(QStringLiteral("3.5")), 4);
    // Values outside the 16-bit range stop at its ends and do not wrap round.
    EXPECT_EQ(leadingInt16(QStringLiteral("99999")), 32767);
    EXPECT_EQ(leadingInt16(QStringLiteral("-99999")), -32768);
    EXPECT_EQ(leadingInt32(QStringLiteral("8388608")), 8388608);
}

} // namespace
