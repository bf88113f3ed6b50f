/*
 * Builds the names of a job's files from its job name and reads such names back: a file is sorted
 * into an upload set, known as a batch file or mapped to its copy name by comparison with what the
 * same object would build. With an empty job name the builders return the old fixed names, so a
 * default JobFileNames is the source of those names for copyName and NameJobFiles. The names must
 * therefore be built and read by the same rules. The deny rule and the empty page depend on no
 * job.
 */
#include "transport/JobFileNames.h"

#include "frame/SaveFiles.h"
#include "frame/WebPictureNames.h"
#include "transport/PerlFileAndIniFile0100.h"

#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>

namespace {

// Must stay within the 16 to 64 characters IsJobName accepts, or JobFileNames would drop new names
// and use the fixed ones.
constexpr int kNameLength = 20;

QString inFolder(const QString& folder, const QString& name)
{
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

} // namespace

QString NewJobName()
{
    // Small letters only: some hosts keep file names in one case.
    static const char alphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    QString name;
    auto* random = QRandomGenerator::system();
    // The array holds 36 characters and the closing zero, so sizeof is 37 and the index runs from
    // 0 to 35.
    while (name.size() < kNameLength)
        name += QLatin1Char(alphabet[random->bounded(int(sizeof alphabet - 1))]);
    return name;
}

bool IsJobName(const QString& name)
{
    // \A and \z tie the match to the very ends, where $ would also let a closing line break pass.
    // What passes holds no slash or dot.
    static const QRegularExpression form(QStringLiteral("\\A[a-z0-9]{16,64}\\z"));
    return form.match(name).hasMatch();
}

// A name of the wrong form is no error: it counts as none, just like the empty name of an old
// record.
JobFileNames::JobFileNames(const QString& jobName)
    : m_name(IsJobName(jobName) ? jobName : QString())
{
}

QString JobFileNames::settings() const
{
    return m_name.isEmpty() ? VexSendIniName() : m_name + QStringLiteral(".ini");
}

QString JobFileNames::page() const
{
    return m_name.isEmpty() ? QStringLiteral("index.html") : m_name + QStringLiteral(".html");
}

QString JobFileNames::batch(qint64 number) const
{
    // Number 12 gives 000012.pack. From 1000000 on the name has seven digits, which batchNumber no
    // longer reads back.
    const QString plain = QStringLiteral("%1.pack").arg(number, 6, 10, QLatin1Char('0'));
    return m_name.isEmpty() ? plain : m_name + QLatin1Char('-') + plain;
}

QString JobFileNames::lock() const
{
    return m_name.isEmpty() ? QStringLiteral("news.lck") : m_name + QStringLiteral(".lck");
}

QString JobFileNames::progress() const
{
    return m_name.isEmpty() ? QStringLiteral("news.progress") : m_name + QStringLiteral(".progress");
}

QStringList JobFileNames::serverMadeFiles() const
{
    return {progress(), lock()};
}

// 0 stands for "not a batch file of this job", also for 000000.pack, so callers test for more than
// 0.
qint64 JobFileNames::batchNumber(const QString& file) const
{
    const QString prefix = m_name.isEmpty() ? QString() : m_name + QLatin1Char('-');
    if (!file.startsWith(prefix))
        return 0;
    const QString rest = file.mid(prefix.size());
    static const QRegularExpression form(QStringLiteral("\\A[0-9]{6}\\.pack\\z"));
    if (!form.match(rest).hasMatch())
        return 0;
    return rest.left(6).toLongLong();
}

UploadSet JobFileNames::setOf(const QString& file) const
{
    if (file == VexSendPlName())
        return UploadSet::StartScript;
    if (file == settings() || file == page() || batchNumber(file) > 0)
        return UploadSet::JobFile;
    if (IsWebPictureName(file))
        return UploadSet::Picture;
    return UploadSet::None;
}

bool JobFileNames::isCopied(const QString& file) const
{
    // The progress file names who a stopped request mailed.
    return file == settings() || file == progress() || batchNumber(file) > 0;
}

QString JobFileNames::copyName(const QString& file) const
{
    if (file == settings())
        return VexSendIniName();
    if (file == progress())
        return JobFileNames().progress();
    // A file that is none of the job's settings, progress or batch files keeps its name.
    const qint64 n = batchNumber(file);
    return n > 0 ? JobFileNames().batch(n) : file;
}

QString DenyRuleFileName()
{
    return QStringLiteral(".htaccess");
}

QString DenyRuleText()
{
    // Both the current and the older access directives, each only where
    // its module is loaded; no Options line, which hosts often do not allow
    // in these files.
    QStringList extensions = WebPictureExtensionList().split(QStringLiteral(", "));
    // The pattern below brings its own dot, so a list like ".aa, .bb" has to become "aa|bb".
    for (QString& e : extensions)
        e.remove(QLatin1Char('.'));
    const QString pictures = extensions.join(QLatin1Char('|'));
    // The two lookaheads exempt the start script and the picture extensions, the latter in upper
    // or lower case. The script's name is written out here, apart from VexSendPlName().
    const QStringList lines = {
        QStringLiteral("# Written by the newsletter send; removed when the send is cleaned up."),
        QStringLiteral("# Only the start script may be requested; the job files are never served."),
        QStringLiteral("# Pictures stay visible, should the letter's picture folder lie below this one."),
        QStringLiteral("<FilesMatch \"^(?!vexsend\\.pl$)(?!.*\\.(?i:%1)$)\">").arg(pictures),
        QStringLiteral("  <IfModule mod_authz_core.c>"),
        QStringLiteral("    Require all denied"),
        QStringLiteral("  </IfModule>"),
        QStringLiteral("  <IfModule !mod_authz_core.c>"),
        QStringLiteral("    Order allow,deny"),
        QStringLiteral("    Deny from all"),
        QStringLiteral("  </IfModule>"),
        QStringLiteral("</FilesMatch>"),
    };
    return lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

QString EmptyIndexFileName()
{
    return QStringLiteral("index.html");
}

QString EmptyIndexText()
{
    return QStringLiteral("<!DOCTYPE html><html><head><title></title></head><body></body></html>\r\n");
}

QStringList FolderGuardFiles()
{
    return {DenyRuleFileName(), EmptyIndexFileName()};
}

bool NameJobFiles(const QString& folder, const QString& packIndexPath, const JobFileNames& names)
{
    if (names.jobName().isEmpty())
        return true;
    const JobFileNames plain;
    bool ok = true;
    const auto move = [&](const QString& from, const QString& to) {
        const QString source = inFolder(folder, from);
        if (!QFile::exists(source))
            return;
        const QString target = inFolder(folder, to);
        // QFile::rename does not replace an existing file, so a leftover target goes first. A
        // missing source counts as done.
        QFile::remove(target);
        if (!QFile::rename(source, target))
            ok = false;
    };
    move(plain.page(), names.page());
    const QString index = ReadTextFile(packIndexPath, QStringLiteral("readpackfile"));
    QStringList lines = index.split(QStringLiteral("\r\n"));
    for (QString& line : lines) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0)
            continue;
        // "x=000003.pack" gets the job's name before the number. A line renamed earlier no longer
        // reads as a fixed name and stays.
        const qint64 n = plain.batchNumber(line.mid(eq + 1));
        if (n <= 0)
            continue;
        move(plain.batch(n), names.batch(n));
        line = line.left(eq + 1) + names.batch(n);
    }
    if (SaveTextFile(lines.join(QStringLiteral("\r\n")), packIndexPath, QStringLiteral("PackIndx")) != 0)
        ok = false;
    return ok;
}
