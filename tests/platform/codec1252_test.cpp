/*
 * Checks the Windows-1252 conversions both ways: fromCp1252 turns bytes into text, toCp1252 turns
 * text back into bytes with a question mark for what has no byte, and canEncodeCp1252 tells
 * beforehand whether a text fits.
 */
#include "platform/Codec1252.h"

#include <gtest/gtest.h>

using namespace platform;

TEST(Codec1252, EveryByteSurvivesARoundTrip)
{
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(static_cast<char>(b));
    // Windows-1252 leaves a few bytes such as 0x81 undefined, so this holds only if those too
    // decode to distinct characters that encode back.
    EXPECT_EQ(toCp1252(fromCp1252(all)), all);
}

TEST(Codec1252, MapsTheWindowsRangeToUnicode)
{
    const struct {
        unsigned char byte;
        char16_t unicode;
    } cases[] = {
        {0x80, 0x20AC}, {0x82, 0x201A}, {0x9F, 0x0178}, {0xE5, 0x00E5}, {0xF6, 0x00F6}, {0x41, 'A'},
    };
    for (const auto& c : cases) {
        const QString s = fromCp1252(QByteArray(1, static_cast<char>(c.byte)));
        ASSERT_EQ(s.size(), 1);
        EXPECT_EQ(s[0].unicode(), c.unicode) << int(c.byte);
    }
}

TEST(Codec1252, RefusesCharactersItCannotStore)
{
    EXPECT_TRUE(canEncodeCp1252(QStringLiteral("Grüße – “quoted” €")));
    EXPECT_FALSE(canEncodeCp1252(QStringLiteral("日本")));
    EXPECT_EQ(toCp1252(QStringLiteral("a日b")), QByteArray("a?b"));
}
