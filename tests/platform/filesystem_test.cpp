/*
 * Exercises the file helpers on real temporary folders: wildcard matching, listing, replacing
 * copies, guarded deletes and the check for bare names. The plain tests build what they need with
 * touch, while the delete tests share a fixture that lays out a root folder, a folder beside it
 * and links leading from one to the other. Those deletes are judged twice, by their return value
 * and by whether the file outside the root is still there.
 */
#include "platform/FileSystem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace platform;

namespace {

// Creates the missing parent folders first, so a test can name a deep path directly. A failed
// ASSERT here leaves only this helper; the calling test goes on.
void touch(const QString& path, const QByteArray& bytes = "x")
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

TEST(FileSystem, WildcardsMatchLikeWindows)
{
    // Two patterns go beyond plain globbing: "*.*" also accepts a name with no dot, and "*."
    // accepts only such names. A question mark takes exactly one character here, so "user?.wav"
    // fits user1.wav but not user12.wav.
    const struct {
        const char* pattern;
        const char* name;
        bool match;
    } cases[] = {
        {"*.*", "noextension", true},        {"*.*", "a.b.c", true},        {"*", "anything", true},
        {"*.drft", "Plain.DRFT", true}, // case ignored
        {"*.drft", "plain.drft.bak", false}, {"*.mlst", "list.mls", false}, {"user?.wav", "user1.wav", true},
        {"user?.wav", "user12.wav", false},  {"*.", "nodot", true},         {"*.", "has.dot", false},
        {"readme.*", "readme", true}, // "name.*" also matches a bare name
        {"a*b*c", "aXXbYYc", true},          {"a*b*c", "aXXbYY", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(wildcardMatch(QString::fromLatin1(c.pattern), QString::fromLatin1(c.name)), c.match)
            << c.pattern << " ~ " << c.name;
}

TEST(FileSystem, ListsFilesSortedWithoutRegardToCase)
{
    QTemporaryDir dir;
    // A.mlst and a.mlst are two files only where the file system tells case apart; the expected
    // list relies on that.
    for (const char* name : {"b.mlst", "A.mlst", "c.txt", "a.mlst", ".hidden.mlst"})
        touch(dir.filePath(QString::fromLatin1(name)));
    // The folder's name fits the pattern too, so the listing must tell files from folders by kind
    // and not by name.
    QDir(dir.path()).mkdir(QStringLiteral("folder.mlst"));
    EXPECT_EQ(listFiles(dir.path(), QStringLiteral("*.mlst")),
              (QStringList{".hidden.mlst", "A.mlst", "a.mlst", "b.mlst"}));
    EXPECT_EQ(listFolders(dir.path()), QStringList{QStringLiteral("folder.mlst")});
    EXPECT_TRUE(listFiles(dir.filePath(QStringLiteral("missing"))).isEmpty());
}

TEST(FileSystem, CopyReplacesTheTarget)
{
    QTemporaryDir dir;
    touch(dir.filePath(QStringLiteral("from")), "new");
    // The old content is longer than the new, so a copy that failed to truncate would leave a tail
    // and fail the comparison below.
    touch(dir.filePath(QStringLiteral("to")), "old and longer");
    ASSERT_TRUE(copyFileReplacing(dir.filePath(QStringLiteral("from")), dir.filePath(QStringLiteral("to"))));
    QFile f(dir.filePath(QStringLiteral("to")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("new"));
    QString error;
    EXPECT_FALSE(
        copyFileReplacing(dir.filePath(QStringLiteral("none")), dir.filePath(QStringLiteral("to")), &error));
    EXPECT_FALSE(error.isEmpty());
}

class DeleteGuardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Both folders lie side by side under base, which removes them when the fixture is
        // destroyed.
        root = base.filePath(QStringLiteral("root"));
        outside = base.filePath(QStringLiteral("outside"));
        touch(outside + QStringLiteral("/precious"));
        touch(root + QStringLiteral("/letter/indx.i"));
        touch(root + QStringLiteral("/letter/img/pic.jpg"));
        // QFile::link takes the target first and the link's own path second. The touch calls come
        // before it because a link can only be made in a folder that exists.
        QFile::link(outside, root + QStringLiteral("/letter/img/escape"));
        QFile::link(outside + QStringLiteral("/precious"), root + QStringLiteral("/letter/filelink"));
        QFile::link(outside, root + QStringLiteral("/dirlink"));
    }
    bool preciousThere() const { return QFileInfo::exists(outside + QStringLiteral("/precious")); }

    QTemporaryDir base;
    QString root;
    QString outside;
};

TEST_F(DeleteGuardTest, TreeDeleteRemovesLinksButNeverWhatTheyPointAt)
{
    ASSERT_TRUE(removeTreeInside(root + QStringLiteral("/letter"), root));
    EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("/letter")));
    EXPECT_TRUE(preciousThere());
    // A link to a folder is itself removed as a link.
    ASSERT_TRUE(removeTreeInside(root + QStringLiteral("/dirlink"), root));
    // Asks about the link itself: exists() follows links, and would therefore describe the target
    // folder.
    EXPECT_FALSE(QFileInfo(root + QStringLiteral("/dirlink")).isSymLink());
    EXPECT_TRUE(preciousThere());
}

TEST_F(DeleteGuardTest, DeletesOutsideTheRootAreRefused)
{
    // Several of these begin with the root's own text, so comparing prefixes is not enough:
    // "/../outside/precious" climbs out, and "/letter/.." comes back to the root itself.
    const QStringList refused = {
        outside + QStringLiteral("/precious"),
        root + QStringLiteral("/../outside/precious"),
        root + QStringLiteral("/dirlink/precious"), // through a link out of the root
        root,                                       // the root itself
        root + QStringLiteral("/letter/.."),
        QString(),
    };
    for (const QString& path : refused) {
        EXPECT_FALSE(removeFileInside(path, root)) << path.toStdString();
        EXPECT_FALSE(removeTreeInside(path, root)) << path.toStdString();
    }
    EXPECT_TRUE(preciousThere());
    EXPECT_TRUE(QFileInfo::exists(root + QStringLiteral("/letter/indx.i")));

    // Allowed although the target lies outside: the link's own place is inside the root, and only
    // the link goes. In dirlink/precious above, the link is a parent folder, so the file itself
    // lies outside.
    EXPECT_TRUE(removeFileInside(root + QStringLiteral("/letter/filelink"), root));
    EXPECT_TRUE(preciousThere());
    EXPECT_FALSE(removeFileInside(root + QStringLiteral("/letter"), root)); // a folder needs the tree delete
    EXPECT_TRUE(removeFileInside(root + QStringLiteral("\\letter\\indx.i"), root)); // stored separators
    EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("/letter/indx.i")));
}

TEST(FileSystem, BareNames)
{
    // A new name is held to stricter rules than an existing one: leading or trailing spaces and
    // dots are accepted for files already there but not for fresh ones. Separators, empty names
    // and the two dot folders fail both ways.
    const struct {
        const char* name;
        bool existing;
        bool fresh;
    } cases[] = {
        {"Summer 2026", true, true}, {"", false, false},     {".", false, false},    {"..", false, false},
        {"a/b", false, false},       {"a\\b", false, false}, {" lead", true, false}, {"trail ", true, false},
        {".hidden", true, false},    {"dot.", true, false},  {"x.drft", true, true},
    };
    for (const auto& c : cases) {
        const QString name = QString::fromLatin1(c.name);
        EXPECT_EQ(isBareName(name, NameUse::Existing), c.existing) << c.name;
        EXPECT_EQ(isBareName(name, NameUse::New), c.fresh) << c.name;
    }
    // Kept out of the table because fromLatin1 on a C string stops at the first null, which would
    // have tested just "a".
    EXPECT_FALSE(isBareName(QStringLiteral("a") + QChar(0) + QStringLiteral("b")));
}

} // namespace
