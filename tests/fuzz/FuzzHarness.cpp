/*
 * Runs the shared surroundings of a fuzz process and judges what each input did to them. The first
 * harness() call builds one Harness, which starts Qt, moves the environment into a sandbox, makes
 * the program folder and records which paths exist beside it. After that each input goes through
 * begin(), which clears the prompter's count, and end(), which compares the count and the
 * sandbox's tree with what is allowed. A broken property ends in fail(), which reports, clears the
 * sandbox and aborts.
 */
#include "FuzzHarness.h"

#include "platform/Codec1252.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace qpfuzz {

namespace {
// The sandbox's path, so that a broken property does not leave it behind.
QString sandboxPath;
} // namespace

AnsweringPrompter::AnsweringPrompter()
{
    // Which boxes appear depends on the input, so none can be scripted beforehand and an
    // unannounced one must not count as a failure.
    setFailOnUnexpected(false);
    setFailOnUnused(false);
}

platform::Answer AnsweringPrompter::message(const platform::MessageRequest& request)
{
    ++m_boxes;
    // Only the failure message in end() uses the keys, so 20 of at most 60 characters keep it
    // readable; m_boxes goes on counting past them. File and folder dialogs raise the count but
    // leave no key.
    if (m_keys.size() < 20)
        m_keys.append(request.key().left(60));
    switch (request.buttons) {
    case platform::Buttons::OkCancel:
    case platform::Buttons::YesNoCancel:
    case platform::Buttons::RetryCancel:
        return platform::Answer::Cancel;
    case platform::Buttons::YesNo:
        return platform::Answer::No;
    case platform::Buttons::AbortRetryIgnore:
        return platform::Answer::Abort;
    case platform::Buttons::Ok:
        break;
    }
    return platform::Answer::Ok;
}

QString AnsweringPrompter::file(const platform::FileRequest&)
{
    ++m_boxes;
    return QString();
}

QString AnsweringPrompter::folder(const platform::FolderRequest&)
{
    ++m_boxes;
    return QString();
}

namespace {

// Every path under `root`, without descending into `skip`.
void listTree(const QString& root, const QString& skip, QStringList& all)
{
    const QFileInfoList entries = QDir(root).entryInfoList(
        QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
    for (const QFileInfo& entry : entries) {
        const QString path = entry.absoluteFilePath();
        if (path == skip)
            continue;
        all.append(path);
        // A link is listed but not followed, so a link to a parent folder cannot make the
        // recursion endless or lead it out of the sandbox.
        if (entry.isDir() && !entry.isSymLink())
            listTree(path, skip, all);
    }
}

QStringList listTree(const QString& root, const QString& skip)
{
    QStringList all;
    listTree(root, skip, all);
    return all;
}

} // namespace

Harness::Harness()
{
    // Qt reads these while the application object is built, so they have to be set before it.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_LOGGING_RULES", "*.debug=false;*.warning=false");
    // QApplication keeps references to argc and argv for its whole life, so both are static. The
    // application itself is never deleted.
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);

    // Everything the program might write by mistake lands in the sandbox.
    // In memory where the machine has it: every save syncs its file, which
    // on a disk would make each input cost milliseconds.
    static QTemporaryDir sandbox(QFileInfo(QStringLiteral("/dev/shm")).isWritable()
                                     ? QStringLiteral("/dev/shm/quillpost-fuzz-XXXXXX")
                                     : QDir::tempPath() + QStringLiteral("/quillpost-fuzz-XXXXXX"));
    m_sandbox = sandbox.path();
    sandboxPath = m_sandbox;
    for (const char* sub : {"home", "config", "data", "cache", "tmp"})
        QDir().mkpath(m_sandbox + QLatin1Char('/') + QLatin1String(sub));
    // Set only after the sandbox exists: QDir::tempPath() above reads TMPDIR too and would
    // otherwise name a folder inside a sandbox not yet made.
    qputenv("HOME", QFile::encodeName(m_sandbox + QStringLiteral("/home")));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_sandbox + QStringLiteral("/config")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_sandbox + QStringLiteral("/data")));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(m_sandbox + QStringLiteral("/cache")));
    qputenv("TMPDIR", QFile::encodeName(m_sandbox + QStringLiteral("/tmp")));

    m_home = new qptest::TempProgramFolder(true);
    m_prompter = new AnsweringPrompter;
    // The reference list comes last, when the set-up has made all its own folders; anything
    // created beside the program folder from here on shows up as a difference in end().
    m_outside = listTree(m_sandbox, m_home->path());
}

void Harness::begin()
{
    m_prompter->resetBoxes();
}

void Harness::end(int maxBoxes)
{
    QP_FUZZ_CHECK(m_prompter->boxes() <= maxBoxes,
                  QStringLiteral("%1 boxes for one input: %2")
                      .arg(m_prompter->boxes())
                      .arg(m_prompter->keys().join(QStringLiteral(" | "))));
    // Both lists come from the same walk sorted by name, so plain equality is enough. It also
    // notices a path that has disappeared. The list is never renewed, so a stray file would fail
    // later inputs as well.
    QStringList outside = listTree(m_sandbox, m_home->path());
    // The one file that belongs outside: the user's key for the protected
    // FTP password, made by its first store.
    outside.removeAll(m_sandbox + QStringLiteral("/config/quillpost"));
    // Folder and file are taken out separately because the walk lists both; where neither exists
    // yet, removeAll changes nothing.
    outside.removeAll(m_sandbox + QStringLiteral("/config/quillpost/ftp.key"));
    QP_FUZZ_CHECK(outside == m_outside,
                  QStringLiteral("written outside the program folder: ") + outside.join(QLatin1Char(' ')));
}

Harness& harness()
{
    static Harness* h = new Harness; // lives as long as the process
    return *h;
}

QString text(const uint8_t* data, size_t size)
{
    return platform::fromCp1252(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
}

void splitInput(const uint8_t* data, size_t size, QByteArray& first, QByteArray& second)
{
    const QByteArray all(reinterpret_cast<const char*>(data), qsizetype(size));
    // Only the first zero byte cuts: "ab", 0, "cd", 0, "e" gives "ab" and then "cd", 0, "e".
    // Without a zero the whole input is the first part and the second is empty.
    const qsizetype cut = all.indexOf('\0');
    first = cut < 0 ? all : all.left(cut);
    second = cut < 0 ? QByteArray() : all.mid(cut + 1);
}

void fail(const char* what, const char* file, int line, const QString& detail)
{
    std::fprintf(stderr, "\nPROPERTY BROKEN at %s:%d: %s\n  %s\n", file, line, what,
                 detail.toLocal8Bit().constData());
    // abort() runs no destructors, so the static QTemporaryDir would not remove its folder; that
    // is done by hand, after the message is out.
    if (!sandboxPath.isEmpty())
        QDir(sandboxPath).removeRecursively();
    std::abort();
}

} // namespace qpfuzz
