// The address-list file: the bytes a list is written as, and the readers the
// pane and the send window share.
#include "common/TempProgramFolder.h"
#include "frame/DivuDudezo.h"
#include "frame/Lang.h"
#include "subscribers/MailListFile.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace maillists;

namespace {
// Checks the text form of an address list from both sides: listText and newListText build it, and
// addressesOf, nameOf and countOf each pick their own part out of the same text. In that text
// character 5 closes an address, a pair of characters 3 encloses the name, and a pair of
// characters 4 encloses the count. The folder test writes raw list files and reads them through
// readMailLists.
std::string s(const QString& text)
{
    return text.toStdString();
}
const QString k3(QChar(3));
const QString k4(QChar(4));
const QString k5(QChar(5));
} // namespace

TEST(AddressListFile, WritesTheExampleBytesAndReadsThemBack)
{
    const QString text = listText({QStringLiteral("a@x.se"), QStringLiteral("b@x.se")}, QStringLiteral("N"));
    EXPECT_EQ(s(text), s(QStringLiteral("a@x.se") + k5 + "b@x.se" + k5 + k3 + "N" + k3 + k4 + "C=2" + k4));
    EXPECT_EQ(addressesOf(text), (QStringList{"a@x.se", "b@x.se"}));
    EXPECT_EQ(s(nameOf(text)), "N");
    EXPECT_EQ(countOf(text), 2);
    EXPECT_EQ(s(listText({}, QStringLiteral("Empty"))), s(k3 + "Empty" + k3 + k4 + "C=0" + k4));
    // A new list gets the name part alone, without a count, and the blanks around the name stay.
    EXPECT_EQ(s(newListText(QStringLiteral(" Club "))), s(k3 + " Club " + k3));
}

TEST(AddressListFile, ReadersOfOddFiles)
{
    struct Case {
        const char* what;
        QString text;
        QStringList addresses;
        QString name;
        // An empty name and a missing one both read as empty text; this flag is what tells them
        // apart.
        bool hasName;
        // The count is the written one, not a tally: "no count" holds two addresses and still
        // gives 0, as do a bad number and a missing closing character 4.
        qint64 count;
    };
    const QList<Case> cases = {
        {"new list", k3 + "N" + k3 + "\r\n", {}, "N", true, 0},
        {"no name", "a@x" + k5 + k4 + "C=1" + k4, {"a@x"}, "", false, 1},
        {"empty name", "a@x" + k5 + k3 + k3 + k4 + "C=1" + k4, {"a@x"}, "", true, 1},
        {"no count", "a@x" + k5 + k5 + "b@x" + k5 + k3 + "N" + k3, {"a@x", "b@x"}, "N", true, 0},
        {"wrong count", "a@x" + k5 + k3 + "N" + k3 + k4 + "C=x7" + k4, {"a@x"}, "N", true, 0},
        {"count without end", "a@x" + k5 + k3 + "N" + k3 + k4 + "C=3", {"a@x"}, "N", true, 0},
        {"address without closing byte", "a@x" + k5 + "b@x", {"a@x"}, "", false, 0},
        {"empty", "", {}, "", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bool found = false;
        EXPECT_EQ(addressesOf(c.text), c.addresses);
        EXPECT_EQ(s(nameOf(c.text, &found)), s(c.name));
        EXPECT_EQ(found, c.hasName);
        EXPECT_EQ(countOf(c.text), c.count);
    }
}

TEST(AddressListFile, ANameNeverBreaksItsFile)
{
    const QString name = QStringLiteral("A") + k3 + "B" + k4 + "C" + k5 + "D\r\nE";
    const QString text = listText({QStringLiteral("a@x")}, name);
    // The three separators and the line break are dropped, not replaced, so the five letters close
    // up.
    EXPECT_EQ(s(nameOf(text)), "ABCDE");
    EXPECT_EQ(addressesOf(text), QStringList{"a@x"});
    EXPECT_EQ(countOf(text), 1);
    EXPECT_EQ(s(nameOf(newListText(name))), "ABCDE");
}

TEST(AddressListFile, HundredThousandAddressesRoundTrip)
{
    QStringList many;
    for (int i = 0; i < 100000; ++i)
        many.append(QStringLiteral("p%1@example.org").arg(i));
    const QString text = listText(many, QStringLiteral("Big"));
    EXPECT_EQ(countOf(text), 100000);
    EXPECT_EQ(addressesOf(text), many);
}

TEST(AddressListFolder, ListsInFolderOrderWithTheNamelessTextAndOnlyListFiles)
{
    qptest::TempProgramFolder folder(true);
    folder.setPathGlobals();
    QDir().mkpath(MailListDir);
    folder.write(QStringLiteral("mlst/B00002.mlst"), "\x03Second\x03\r\n");
    // The literal is split because C is a hex digit: "\x04C" would be read as one escape.
    folder.write(QStringLiteral("mlst/a00001.mlst"),
                 "x@y\x05\x03\x03\x04"
                 "C=1\x04\r\n");
    folder.write(QStringLiteral("mlst/C00003.mlst"), "x@y\x05\r\n");
    folder.write(QStringLiteral("mlst/D00004.txt"), "\x03Not a list\x03\r\n");
    const auto lists = readMailLists(MailListDir, QStringLiteral("LML"));
    ASSERT_EQ(lists.size(), 3);
    // B00002 was written first, yet a00001 leads: the order ignores case, since plain character
    // order puts B before a.
    EXPECT_EQ(s(lists[0].fileName), "a00001.mlst");
    EXPECT_EQ(lists[0].name, LangLong(QStringLiteral("011")));
    // Without this, two empty texts would pass the comparison above.
    EXPECT_FALSE(lists[0].name.isEmpty());
    EXPECT_EQ(s(lists[1].name), "Second");
    EXPECT_EQ(lists[2].name, LangLong(QStringLiteral("011")));
}
