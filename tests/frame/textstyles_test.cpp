// Font tables and the bold/italic flags read from a letter's index.
#include "common/Seams.h"
#include "frame/DivuDudezo.h"
#include "frame/RecordFiles.h"
#include "frame/TextStyles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(FontSizeFromIndex, FollowsTheSizeTableWithAPerPartDefault)
{
    const qint16 expected[4][8] = {
        // index 0..5, then index 6 and -1 give the part's default
        {14, 16, 18, 20, 22, 24, 20, 20},
        {10, 12, 14, 16, 18, 20, 12, 12},
        {8, 9, 10, 11, 12, 14, 11, 11},
        {8, 9, 10, 11, 12, 14, 11, 11},
    };
    for (qint16 part = 0; part < 4; ++part) {
        for (int index = 0; index < 6; ++index)
            EXPECT_EQ(FontSizeFromIndex(part, index), expected[part][index]) << part << "/" << index;
        EXPECT_EQ(FontSizeFromIndex(part, 6), expected[part][6]) << part;
        EXPECT_EQ(FontSizeFromIndex(part, -1), expected[part][7]) << part;
    }
    EXPECT_EQ(FontSizeFromIndex(1, 9), 12);
    EXPECT_EQ(FontSizeFromIndex(4, 0), 0);
    EXPECT_EQ(FontSizeFromIndex(-1, 2), 0);
}

TEST(FontNameFromIndex, KnowsTwoFamilies)
{
    EXPECT_EQ(FontNameFromIndex(0), QStringLiteral("Times New Roman"));
    EXPECT_EQ(FontNameFromIndex(1), QStringLiteral("Arial"));
    EXPECT_EQ(FontNameFromIndex(2), QString());
    EXPECT_EQ(FontNameFromIndex(-1), QString());
    EXPECT_EQ(HtmlFontFamilyFromIndex(0), QStringLiteral("Times, Times New Roman"));
    EXPECT_EQ(HtmlFontFamilyFromIndex(1), QStringLiteral("Helvetica, Arial, Verdana"));
    EXPECT_EQ(HtmlFontFamilyFromIndex(2), QString());
}

TEST(FontCorrectionFromIndex, PrintsNPointsSmallerForIndexOneToFive)
{
    const qint16 expected[] = {0, -1, -2, -3, -4, -5, 0};
    for (qint16 index = 0; index <= 6; ++index)
        EXPECT_EQ(FontCorrectionFromIndex(index), expected[index]) << index;
    EXPECT_EQ(FontCorrectionFromIndex(-1), 0);
}

class FontFlagsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(QDir().mkpath(LettersDir + QStringLiteral("/L1")));
    }

    QTemporaryDir m_dir;
    qptest::GlobalScope<QString> m_lettersDir{LettersDir, m_dir.path() + QStringLiteral("/ltrs")};
};

TEST_F(FontFlagsTest, ReadOneAndZeroAndFallBackPerPartForOtherNumbers)
{
    const char* const index[][2] = {
        {"B0", "2"}, {"B1", "0"}, {"B2", "1"}, {"B3", "2"}, {"I0", "-1"}, {"I1", "2"}, {"I2", "7"}, // no I3
    };
    QString text;
    for (const auto& record : index)
        text += records::entry(QLatin1String(record[0]), QLatin1String(record[1]));
    QFile file(records::letterIndexPath(QStringLiteral("L1")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text.toLatin1() + "\r\n");
    file.close();

    const QString letter = QStringLiteral("L1");
    EXPECT_TRUE(LoadFontBold(letter, 0)); // 2: fallback on for the caption
    EXPECT_FALSE(LoadFontBold(letter, 1));
    EXPECT_TRUE(LoadFontBold(letter, 2));
    EXPECT_FALSE(LoadFontBold(letter, 3));   // 2: fallback off for the picture caption
    EXPECT_TRUE(LoadFontItalic(letter, 0));  // negative: fallback on for the caption
    EXPECT_TRUE(LoadFontItalic(letter, 1));  // 2: fallback on for the preamble
    EXPECT_FALSE(LoadFontItalic(letter, 2)); // 7: fallback off for the body text
    EXPECT_FALSE(LoadFontItalic(letter, 3)); // missing key reads as 0

    // A missing key is 0, not the fallback: off also for the caption and the
    // preamble, whose fallback would be on.
    ASSERT_TRUE(QDir().mkpath(LettersDir + QStringLiteral("/L2")));
    QFile bare(records::letterIndexPath(QStringLiteral("L2")));
    ASSERT_TRUE(bare.open(QIODevice::WriteOnly));
    bare.write(records::entry(QStringLiteral("ID"), QStringLiteral("L2")).toLatin1() + "\r\n");
    bare.close();
    for (qint16 part = 0; part < 2; ++part) {
        EXPECT_FALSE(LoadFontBold(QStringLiteral("L2"), part)) << part;
        EXPECT_FALSE(LoadFontItalic(QStringLiteral("L2"), part)) << part;
    }
}

} // namespace
