// The stored form of the FTP password: round trip with the user's key, the
// key file's place and rights, values of another key or without a key, and
// the shifted form of older settings files.
#include "ConfigHomeScope.h"
#include "platform/Codec1252.h"
#include "sending/Crypt.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {
std::string s(const QString& text)
{
    return text.toStdString();
}
} // namespace

TEST(CryptTest, RoundTripMakesAPrivateKeyOutsideTheProgramFolder)
{
    ConfigHomeScope home;
    const QString keyPath = home.path() + QStringLiteral("/quillpost/ftp.key");
    EXPECT_EQ(s(cryptKeyPath()), s(keyPath));
    EXPECT_FALSE(QFile::exists(keyPath));

    const QString password = QStringLiteral("s3cr\u00e9t pass=word");
    bool ok = false;
    const QString stored = CryptEncode(password, &ok);
    ASSERT_TRUE(ok);
    EXPECT_TRUE(stored.startsWith(QStringLiteral("{QP1}")));
    EXPECT_FALSE(stored.contains(QStringLiteral("s3cr")));
    EXPECT_EQ(s(CryptDecode(stored)), s(password));
    // A fresh nonce every time: the same password never gives the same text.
    EXPECT_NE(s(CryptEncode(password)), s(stored));

    const QFileInfo key(keyPath);
    ASSERT_TRUE(key.exists());
    EXPECT_EQ(key.size(), 32);
    EXPECT_EQ(key.permissions() & 0x0FFF
                  & ~(QFile::ReadUser | QFile::WriteUser | QFile::ReadOwner | QFile::WriteOwner),
              0);
    const QFileInfo folder(home.path() + QStringLiteral("/quillpost"));
    EXPECT_FALSE(folder.permissions()
                 & (QFile::ReadGroup | QFile::ReadOther | QFile::ExeOther | QFile::WriteGroup));

    EXPECT_TRUE(CryptEncode(QString()).isEmpty());
    EXPECT_TRUE(CryptDecode(QString()).isEmpty());
}

TEST(CryptTest, AnotherKeyNoKeyOrADamagedValueReadAsEmptyAndMakeNoKey)
{
    QString stored;
    {
        ConfigHomeScope first;
        stored = CryptEncode(QStringLiteral("hunter2"));
        ASSERT_EQ(s(CryptDecode(stored)), "hunter2");
        // Damaged: a changed letter, a cut text, no Base64 at all.
        QString changed = stored;
        changed[8] = changed[8] == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');
        EXPECT_TRUE(CryptDecode(changed).isEmpty());
        EXPECT_TRUE(CryptDecode(stored.left(20)).isEmpty());
        EXPECT_TRUE(CryptDecode(QStringLiteral("{QP1}%%%")).isEmpty());
    }
    ConfigHomeScope second;
    EXPECT_TRUE(CryptDecode(stored).isEmpty());
    EXPECT_FALSE(QFile::exists(cryptKeyPath())) << "reading made a key";
    CryptEncode(QStringLiteral("other"));
    ASSERT_TRUE(QFile::exists(cryptKeyPath()));
    EXPECT_TRUE(CryptDecode(stored).isEmpty());
}

TEST(CryptTest, ShiftedFormOfOlderFilesIsRead)
{
    ConfigHomeScope home;
    const QString password = QStringLiteral("Pa\u00df w\u00f6rd~1");
    QByteArray bytes = platform::toCp1252(password);
    for (char& c : bytes)
        c = static_cast<char>(static_cast<unsigned char>(c) ^ 0x80);
    const QString shifted = platform::fromCp1252(bytes);
    ASSERT_FALSE(shifted.startsWith(QStringLiteral("{QP1}")));
    EXPECT_EQ(s(CryptDecode(shifted)), s(password));
    EXPECT_FALSE(QFile::exists(cryptKeyPath()));
}
