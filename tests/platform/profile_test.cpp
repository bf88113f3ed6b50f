#include "platform/Profile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace platform;

namespace {

class ProfileTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("p.ini"));

    void put(const QByteArray& bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    QByteArray bytes() const
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
};

TEST_F(ProfileTest, ReadReportsWhetherTheKeyWasThere)
{
    put("[S]\r\nk=\r\n");
    EXPECT_EQ(readProfileString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("d"), path).status,
              ProfileStatus::Ok);
    const ProfileResult absent
        = readProfileString(QStringLiteral("S"), QStringLiteral("x"), QStringLiteral("d"), path);
    EXPECT_EQ(absent.status, ProfileStatus::NotFound);
    EXPECT_EQ(absent.value, QStringLiteral("d"));
}

TEST_F(ProfileTest, ReadsOfOneFileSeeEveryChangeOnDisk)
{
    // Rewritten in place with the same size, at once (the same time stamp on
    // most file systems), by a write of one key, and then removed.
    const auto k = [this] {
        return readProfileString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("gone"), path).value;
    };
    put("[S]\r\nk=a\r\n");
    EXPECT_EQ(k(), QStringLiteral("a"));
    put("[S]\r\nk=b\r\n");
    EXPECT_EQ(k(), QStringLiteral("b"));
    ASSERT_EQ(writeProfileString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("c"), path).status,
              ProfileStatus::Ok);
    EXPECT_EQ(k(), QStringLiteral("c"));
    // Another file with the same bytes answers from its own text.
    const QString other = dir.filePath(QStringLiteral("q.ini"));
    ASSERT_TRUE(QFile::copy(path, other));
    EXPECT_EQ(readProfileString(QStringLiteral("S"), QStringLiteral("k"), QString(), other).value,
              QStringLiteral("c"));
    ASSERT_TRUE(QFile::remove(path));
    EXPECT_EQ(k(), QStringLiteral("gone"));
}

TEST_F(ProfileTest, WriteKeepsEverythingElseByteForByte)
{
    // Comments, odd spacing, a lone-LF line, bytes above 127 and a last line
    // without a line break all survive a write elsewhere in the file.
    put("; comment\r\n[A]\r\n  key = spaced \r\nx=\xE5\xE4\xF6\x82\n\r\n[B]\r\ny=1");
    ASSERT_EQ(writeProfileString(QStringLiteral("b"), QStringLiteral("z"), QStringLiteral("2"), path).status,
              ProfileStatus::Ok);
    EXPECT_EQ(
        bytes(),
        QByteArray("; comment\r\n[A]\r\n  key = spaced \r\nx=\xE5\xE4\xF6\x82\n\r\n[B]\r\ny=1\r\nz=2\r\n"));

    // The replaced line keeps the key's spelling from the file.
    ASSERT_EQ(
        writeProfileString(QStringLiteral("A"), QStringLiteral("KEY"), QStringLiteral("new"), path).status,
        ProfileStatus::Ok);
    EXPECT_EQ(bytes(),
              QByteArray("; comment\r\n[A]\r\nkey=new\r\nx=\xE5\xE4\xF6\x82\n\r\n[B]\r\ny=1\r\nz=2\r\n"));
}

TEST_F(ProfileTest, NewKeyGoesToTheFirstSectionOfThatName)
{
    put("[A]\r\na=1\r\n\r\n[B]\r\nb=1\r\n[A]\r\nc=1\r\n");
    writeProfileString(QStringLiteral("A"), QStringLiteral("c"), QStringLiteral("2"), path);
    EXPECT_EQ(bytes(), QByteArray("[A]\r\na=1\r\nc=2\r\n\r\n[B]\r\nb=1\r\n[A]\r\nc=1\r\n"));
    EXPECT_EQ(readProfileString(QStringLiteral("A"), QStringLiteral("c"), QString(), path).value,
              QStringLiteral("2"));
}

TEST_F(ProfileTest, WritingIntoAMissingFolderFailsWithItsReason)
{
    const ProfileResult r = writeProfileString(QStringLiteral("A"), QStringLiteral("a"), QStringLiteral("1"),
                                               dir.filePath(QStringLiteral("none/p.ini")));
    EXPECT_EQ(r.status, ProfileStatus::WriteFailed);
    EXPECT_EQ(r.errorCode, ENOENT);
}

TEST_F(ProfileTest, WriteLeavesNoTemporaryFilesBehind)
{
    writeProfileString(QStringLiteral("A"), QStringLiteral("a"), QStringLiteral("1"), path);
    writeProfileString(QStringLiteral("A"), QStringLiteral("a"), QStringLiteral("2"), path);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("p.ini")});
}

} // namespace

TEST_F(ProfileTest, AFileReadOnceAnswersAsItWasRead)
{
    // Many keys of one file from one read: the same answers as reading each
    // key, including the first-section rule, quotes, cuts and defaults.
    put("[Header]\r\nImages=2\r\n1img = \"a b.jpg\" "
        "\r\n1left=\r\n[header]\nImages=9\n2img=late.jpg\r[Other]\r\nx="
        + QByteArray(200, 'y') + "\r\n");
    const ProfileText once(path);
    const char* keys[][2]
        = {{"Header", "Images"}, {"HEADER", "1IMG"}, {"Header", "1left"},  {"Header", "2img"},
           {"Other", "x"},       {"Other", "none"},  {"Missing", "Images"}};
    for (const auto& k : keys) {
        const ProfileResult each
            = readProfileString(QLatin1String(k[0]), QLatin1String(k[1]), QStringLiteral("d"), path);
        const ProfileResult read = once.read(QLatin1String(k[0]), QLatin1String(k[1]), QStringLiteral("d"));
        EXPECT_EQ(read.status, each.status) << k[0] << "/" << k[1];
        EXPECT_EQ(read.value, each.value) << k[0] << "/" << k[1];
    }
    // A later change of the file is not seen; a missing file gives defaults.
    put("[Header]\r\nImages=5\r\n");
    EXPECT_EQ(once.read(QStringLiteral("Header"), QStringLiteral("Images"), QString()).value,
              QStringLiteral("2"));
    const ProfileText missing(dir.filePath(QStringLiteral("none.ini")));
    const ProfileResult r
        = missing.read(QStringLiteral("Header"), QStringLiteral("Images"), QStringLiteral("d"));
    EXPECT_EQ(r.status, ProfileStatus::NotFound);
    EXPECT_EQ(r.value, QStringLiteral("d"));
}

TEST_F(ProfileTest, KeysReadInFileOrderAnswerAsEachKeyReadAlone)
{
    // A reader that walks a section's keys in order is answered from the line
    // after the last key found: a key there twice, a comment or blank line in
    // between, the next section's line, a key in another case (also above
    // ASCII: \xC5/\xE5 and \x8A/\x9A) and any line break still read as one
    // key read alone.
    const QByteArray files[] = {
        "[S]\r\na=1\r\nb=2\r\na=3\r\nc=4\r\n[T]\r\nd=5\r\n",
        "[S]\na=1\n; note=x\n\nb=\"2\"\rc = 3 \n[T]\nc=9\n[s]\nd=4\n",
        "[S]\r\n\xC5r=1\r\n\x8A" "a=2\r\nA=3\r\n\xE5R=4\r\nb=5",
    };
    const char* keys[] = {"a", "b", "a", "c", "d", "; note", "\xE5R", "\x9A" "A", "A", "B", "b"};
    for (const QByteArray& file : files) {
        put(file);
        const ProfileText once(path);
        ProfileText::Cursor at = once.section(u"s");
        for (const char* key : keys) {
            const QString k = QString::fromLatin1(key).replace(QChar(0x9A), QChar(0x0161));
            const ProfileResult each = readProfileString(QStringLiteral("S"), k, QString(), path);
            QStringView value;
            const bool found = once.value(at, k, value);
            EXPECT_EQ(found, each.status == ProfileStatus::Ok) << file.constData() << " / " << key;
            EXPECT_EQ(value.toString(), each.value) << file.constData() << " / " << key;
        }
    }
}
