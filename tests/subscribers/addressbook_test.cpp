// The address book file: its bytes, its reader, and the send window's merge.
#include "common/ScriptedPrompter.h"
#include "common/TempProgramFolder.h"
#include "frame/DivuDudezo.h"
#include "subscribers/AddressBookFile.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace addressbook;

namespace {
// Converts to UTF-8 std::string, so a failed comparison prints the text itself.
std::string s(const QString& text)
{
    return text.toStdString();
}

// The path globals are set before each test body, so readBook and writeBook work on data/addrbook
// inside the temporary folder.
class AddressBookFileTest : public ::testing::Test {
protected:
    AddressBookFileTest() { folder.setPathGlobals(); }
    qptest::TempProgramFolder folder{true};
    qptest::ScriptedPrompter prompter;
};
} // namespace

TEST(AddressBookCodec, ExampleBytesAndReaderOfDamagedBooks)
{
    // Each entry carries its own \x05 on both sides, so two of them stand between neighbours. The
    // literals are split because in "\x05A" the A would be read as one more hex digit.
    EXPECT_EQ(s(bookText({QStringLiteral("A"), QStringLiteral("B")})),
              "\x05"
              "A\x05\x05"
              "B\x05");
    struct Case {
        const char* what;
        QString text;
        QStringList entries;
    };
    // The reader accepts a missing closing \x05 and drops an open entry with nothing in it, but a
    // closed empty pair counts as an entry.
    const QList<Case> cases = {
        {"two entries",
         QStringLiteral("\x05"
                        "a@x\x05\x05"
                        "b@x\x05\r\n"),
         {"a@x", "b@x"}},
        {"empty pair",
         QStringLiteral("\x05\x05\x05"
                        "b@x\x05"),
         {"", "b@x"}},
        {"last entry open",
         QStringLiteral("\x05"
                        "a@x\x05\x05"
                        "b@x\r\n"),
         {"a@x", "b@x"}},
        {"open and empty",
         QStringLiteral("\x05"
                        "a@x\x05\x05\r\n"),
         {"a@x"}},
        {"no entry", QStringLiteral("\r\n"), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(entriesOf(c.text), c.entries);
    }
    EXPECT_TRUE(bookHolds(bookText({QStringLiteral("a@x")}), QStringLiteral("a@x")));
    // Entries are compared case-sensitively.
    EXPECT_FALSE(bookHolds(bookText({QStringLiteral("a@x")}), QStringLiteral("A@x")));
}

TEST_F(AddressBookFileTest, EmptyBookHasNoFileAndTheMergeAddsOnlyWhatIsMissing)
{
    EXPECT_TRUE(readBook(QStringLiteral("SaToABOp")).isEmpty());
    EXPECT_FALSE(folder.exists(QStringLiteral("data/addrbook")));
    ASSERT_EQ(writeBook({QStringLiteral("a@x"), QStringLiteral("b@x")}, QStringLiteral("SavLLstAB")), 0);
    EXPECT_EQ(folder.read(QStringLiteral("data/addrbook")),
              QByteArray("\x05"
                         "a@x\x05\x05"
                         "b@x\x05\r\n"));

    // Of the four addresses b@x is already there and the second c@x repeats the first, so two are
    // added, at the end and in the given order. B@x counts as new because case matters.
    EXPECT_EQ(addToBook({QStringLiteral("b@x"), QStringLiteral("B@x"), QStringLiteral("c@x"),
                         QStringLiteral("c@x")},
                        QStringLiteral("SavLLstAB")),
              0);
    EXPECT_EQ(readBook(QStringLiteral("SaToABOp")), (QStringList{"a@x", "b@x", "B@x", "c@x"}));

    // Writing an empty list removes the file instead of leaving an empty one.
    ASSERT_EQ(writeBook({}, QStringLiteral("SavLLstAB")), 0);
    EXPECT_FALSE(folder.exists(QStringLiteral("data/addrbook")));
    KillAddrBook(); // a missing file is no error
}

TEST_F(AddressBookFileTest, ABigBookReadsWhole)
{
    QStringList many;
    for (int i = 0; i < 100000; ++i)
        many.append(QStringLiteral("p%1@example.org").arg(i));
    ASSERT_EQ(writeBook(many, QStringLiteral("SavLLstAB")), 0);
    EXPECT_EQ(readBook(QStringLiteral("SaToABOp")), many);
}
