#include "platform/FileIo.h"
#include "platform/ProgramFolder.h"

#include "common/TempProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using namespace platform;

namespace {

void put(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// A program folder (QUILLPOST_HOME) and a folder outside it, both fresh.
class ProgramFolderScope : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_root.isValid());
        QDir().mkpath(home());
        QDir().mkpath(outside());
        useHome(home());
    }
    void useHome(const QString& path)
    {
        qputenv("QUILLPOST_HOME", QFile::encodeName(path));
        resetProgramFolder();
    }
    QString home() const { return m_root.path() + QStringLiteral("/home"); }
    QString outside() const { return m_root.path() + QStringLiteral("/outside"); }
    QString root() const { return m_root.path(); }

private:
    QTemporaryDir m_root;
    // Puts QUILLPOST_HOME and the program folder back at the end.
    qptest::TempProgramFolder m_restore;
};

using SaveThroughLinks = ProgramFolderScope;

// A received letter may hold links: a save through one whose target lies
// outside the program folder replaces the link and leaves the target alone;
// every other link is written through as before.
TEST_F(SaveThroughLinks, StayInTheProgramFolder)
{
    put(outside() + QStringLiteral("/private.txt"), "private");
    put(home() + QStringLiteral("/data/shared.txt"), "shared");

    const QString out = home() + QStringLiteral("/ltrs/L1/A1.news");
    QDir().mkpath(QFileInfo(out).absolutePath());
    ASSERT_TRUE(QFile::link(outside() + QStringLiteral("/private.txt"), out));
    ASSERT_TRUE(writeFileAtomically(out, "edited"));
    EXPECT_EQ(bytesOf(outside() + QStringLiteral("/private.txt")), "private") << "the outside file was written";
    EXPECT_FALSE(QFileInfo(out).isSymLink());
    EXPECT_EQ(bytesOf(out), "edited");

    // A relative link that climbs out is the same.
    const QString climbing = home() + QStringLiteral("/ltrs/L1/A2.news");
    ASSERT_TRUE(QFile::link(QStringLiteral("../../../outside/private.txt"), climbing));
    ASSERT_TRUE(writeFileAtomically(climbing, "edited 2"));
    EXPECT_EQ(bytesOf(outside() + QStringLiteral("/private.txt")), "private");
    EXPECT_FALSE(QFileInfo(climbing).isSymLink());

    // A link inside the program folder to a file inside it is written through.
    const QString in = home() + QStringLiteral("/ltrs/L1/A3.news");
    ASSERT_TRUE(QFile::link(home() + QStringLiteral("/data/shared.txt"), in));
    ASSERT_TRUE(writeFileAtomically(in, "through"));
    EXPECT_TRUE(QFileInfo(in).isSymLink());
    EXPECT_EQ(bytesOf(home() + QStringLiteral("/data/shared.txt")), "through");

    // A link outside the program folder (a file the user chose) is followed.
    const QString chosen = outside() + QStringLiteral("/chosen.txt");
    ASSERT_TRUE(QFile::link(outside() + QStringLiteral("/private.txt"), chosen));
    ASSERT_TRUE(writeFileAtomically(chosen, "chosen"));
    EXPECT_TRUE(QFileInfo(chosen).isSymLink());
    EXPECT_EQ(bytesOf(outside() + QStringLiteral("/private.txt")), "chosen");
}

TEST_F(SaveThroughLinks, ProgramFolderBehindALinkWorksAsBefore)
{
    const QString behind = root() + QStringLiteral("/behind");
    ASSERT_TRUE(QFile::link(home(), behind));
    useHome(behind);
    put(home() + QStringLiteral("/data/shared.txt"), "shared");

    // The link names the file by the real path and is reached through the
    // linked program folder: both lie in the program folder.
    const QString in = behind + QStringLiteral("/ltrs/A1.news");
    QDir().mkpath(QFileInfo(in).absolutePath());
    ASSERT_TRUE(QFile::link(home() + QStringLiteral("/data/shared.txt"), in));
    ASSERT_TRUE(writeFileAtomically(in, "through"));
    EXPECT_TRUE(QFileInfo(in).isSymLink());
    EXPECT_EQ(bytesOf(home() + QStringLiteral("/data/shared.txt")), "through");

    // A plain file saved through the linked folder.
    ASSERT_TRUE(writeFileAtomically(behind + QStringLiteral("/data/plain.txt"), "plain"));
    EXPECT_EQ(bytesOf(home() + QStringLiteral("/data/plain.txt")), "plain");
}

using Leftovers = ProgramFolderScope;

// A killed save leaves ".~qp-" and six characters. The next write into the
// folder removes it; one that a live save holds (flock) stays, and so do
// names of other forms.
TEST_F(Leftovers, NextWriteOfTheFolderRemovesThem)
{
    const QString folder = home() + QStringLiteral("/ltrs/L1");
    put(folder + QStringLiteral("/.~qp-a1B2c3"), "half");
    put(folder + QStringLiteral("/.~qp-held00"), "live");
    put(folder + QStringLiteral("/.~qp-toolong1"), "not ours");
    put(home() + QStringLiteral("/ltrs/L2/.~qp-zzzzzz"), "other folder");
    const int held = ::open(QFile::encodeName(folder + QStringLiteral("/.~qp-held00")).constData(), O_RDONLY);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);

    ASSERT_TRUE(writeFileAtomically(folder + QStringLiteral("/A1.news"), "saved"));
    ::close(held);

    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/.~qp-a1B2c3")));
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/.~qp-held00"))) << "a live save's file was removed";
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/.~qp-toolong1")));
    EXPECT_TRUE(QFile::exists(home() + QStringLiteral("/ltrs/L2/.~qp-zzzzzz"))) << "only the written folder";
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 3) << "the save left a file of its own";
}

TEST_F(Leftovers, StartRemovesThemBelowTheProgramFolderWithoutFollowingLinks)
{
    put(home() + QStringLiteral("/.~qp-top000"), "x");
    put(home() + QStringLiteral("/ltrs/L1/.~qp-deep00"), "x");
    put(outside() + QStringLiteral("/.~qp-out000"), "x");
    ASSERT_TRUE(QFile::link(outside(), home() + QStringLiteral("/ltrs/linked")));
    ASSERT_TRUE(QFile::link(outside() + QStringLiteral("/.~qp-out000"), home() + QStringLiteral("/.~qp-link00")));

    removeLeftoverTemporariesBelow(home());

    EXPECT_FALSE(QFile::exists(home() + QStringLiteral("/.~qp-top000")));
    EXPECT_FALSE(QFile::exists(home() + QStringLiteral("/ltrs/L1/.~qp-deep00")));
    EXPECT_TRUE(QFile::exists(outside() + QStringLiteral("/.~qp-out000"))) << "went through a link";
    EXPECT_TRUE(QFileInfo(home() + QStringLiteral("/.~qp-link00")).isSymLink()) << "a link is not a leftover";
}

} // namespace
