#include "transport/ServerFolders.h"

#include "platform/Codec1252.h"
#include "platform/FileSystem.h"
#include "serverscripts/PerlScriptPackages0100.h"
#include "transport/PerlFileAndIniFile0100.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// Regular files of the folder in name order (the transfer window's file list).
QStringList filesOf(const QString& folder)
{
    QStringList names;
    for (const QString& name : platform::listFiles(folder, QStringLiteral("*.*"))) {
        const QFileInfo info(folder + QLatin1Char('/') + name);
        if (info.isFile() && !info.isSymLink() && !name.startsWith(QLatin1Char('.')))
            names << name;
    }
    return names;
}

// The copy fetched into sav under the job's name is kept under its fixed
// name, replacing an earlier job's copy.
void keepCopyAs(const QString& folder, const QString& fetched, const QString& kept)
{
    if (fetched == kept)
        return;
    const QString target = folder + QLatin1Char('/') + kept;
    QFile::remove(target);
    QFile::rename(folder + QLatin1Char('/') + fetched, target);
}

QString slashForm(QString path)
{
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return path;
}

// The letter's page files, which the web server reads.
bool isPageFile(const QString& name)
{
    const QString lower = name.toLower();
    return lower.endsWith(QLatin1String(".html")) || lower.endsWith(QLatin1String(".htm"));
}

} // namespace

ServerFolders::ServerFolders(SendContext& send, GuardedFtp& link, const ServerPlaces& places,
                             const JobFileNames& names)
    : m_send(send)
    , m_link(link)
    , m_places(places)
    , m_names(names)
{
}

void ServerFolders::forget()
{
    m_newsFolderPath.clear();
    m_pictureFolderPath.clear();
    m_scriptFolderPath.clear();
}

bool ServerFolders::FolderHasEntries(const QString& path)
{
    if (path.isEmpty())
        return false;
    QDir dir(path);
    return dir.exists()
        && !dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System).isEmpty();
}

void ServerFolders::PrepareServerFolders()
{
    if (m_send.aborted())
        return;
    PreparePictureFolder();
    if (!m_send.aborted())
        PrepareScriptFolder();
}

void ServerFolders::PreparePictureFolder()
{
    if (m_send.aborted() || m_places.pictureRoot.isEmpty() || m_link.ftpRootPath().isEmpty())
        return;
    m_link.ReturnToFtpRoot();
    for (;;) {
        if (!backAtRootIfLost())
            return;
        if (m_newsFolderPath.isEmpty()) {
            const Made made = makeAndRead(m_places.pictureRoot, m_newsFolderPath);
            if (made == Made::LinkLost)
                continue;
            if (made == Made::Failed)
                return;
        } else {
            m_link.GoToPath(m_newsFolderPath);
        }
        if (m_send.aborted() || m_places.letterFolder.isEmpty() || m_newsFolderPath.isEmpty())
            return;
        // The letter's picture folder, with a bounded number of tries.
        const QString question = m_link.retryQuestion(6, m_places.letterFolder, 11, QStringLiteral(" 25 "));
        const bool entered
            = m_link.retryWhileLinkUp([&]() { return m_link.CwdOrMkd(m_places.letterFolder); }, 5, question);
        if (m_send.aborted())
            return;
        if (!entered)
            continue; // the link was lost: start again from the FTP root
        m_link.pwdWhileLinkUp(m_pictureFolderPath);
        if (!m_link.linkUp() && !m_send.aborted())
            continue;
        return;
    }
}

void ServerFolders::PrepareScriptFolder()
{
    if (m_send.aborted() || m_link.ftpRootPath().isEmpty())
        return;
    m_link.ReturnToFtpRoot();
    for (;;) {
        if (!backAtRootIfLost())
            return;
        if (m_link.cgiPath().isEmpty() || !m_link.cgiFound() || m_places.scriptFolder.isEmpty())
            return;
        const QString cgi = cgiForCwd();
        const Made inCgi = retried([&]() { return m_link.TryCwd(cgi); },
                                   m_link.retryQuestion(0, m_link.cgiPath(), 11, QStringLiteral(" 25 ")));
        if (inCgi == Made::LinkLost)
            continue;
        if (inCgi == Made::Failed)
            return;
        if (makeAndRead(m_places.scriptFolder, m_scriptFolderPath) == Made::LinkLost)
            continue;
        return;
    }
}

bool ServerFolders::FindScriptFolder()
{
    if (m_send.aborted() || m_link.ftpRootPath().isEmpty())
        return false;
    m_link.ReturnToFtpRoot();
    if (!backAtRootIfLost() || m_link.cgiPath().isEmpty() || !m_link.cgiFound()
        || m_places.scriptFolder.isEmpty())
        return false;
    if (!m_link.TryCwd(cgiForCwd()))
        return false;
    const bool walked = m_link.WalkPath(slashForm(m_places.scriptFolder));
    if (walked)
        m_link.pwdWhileLinkUp(m_scriptFolderPath);
    return walked;
}

void ServerFolders::UploadPictures(const QString& localFolder)
{
    if (m_send.aborted() || m_newsFolderPath.isEmpty() || m_link.ftpRootPath().isEmpty()
        || m_places.letterFolder.isEmpty() || !FolderHasEntries(localFolder))
        return;
    m_link.ReturnToHomeFolder();
    for (;;) {
        if (!backIn(m_newsFolderPath))
            return;
        const Made inFolder
            = retried([&]() { return m_link.TryCwd(m_pictureFolderPath); },
                      m_link.retryQuestion(0, m_places.letterFolder, 11, QStringLiteral(" 25 ")));
        if (inFolder == Made::LinkLost)
            continue;
        if (inFolder == Made::Failed)
            return;
        const bool whole = storeEach(localFolder, [&](const QString& name) -> std::optional<FtpStoreResult> {
            if (m_names.setOf(name) != UploadSet::Picture)
                return std::nullopt;
            const FtpStoreResult r = m_link.guarded(&KaSenderFTPShell::ShellStorBinary, name, localFolder);
            if (r == FtpStoreResult::Stored)
                m_link.SetRights(QStringLiteral("644"), name);
            return r;
        });
        if (whole || m_send.aborted())
            return;
    }
}

ServerFolders::Made ServerFolders::makeAndRead(const QString& path, QString& found)
{
    if (!m_link.MakePath(slashForm(path)))
        return m_link.linkUp() ? Made::Failed : Made::LinkLost;
    m_link.pwdWhileLinkUp(found);
    return m_link.linkUp() ? Made::Done : Made::LinkLost;
}

ServerFolders::Made ServerFolders::retried(const std::function<bool()>& attempt, const QString& question)
{
    const bool done = m_link.retryWhileLinkUp(attempt, 5, question);
    if (m_send.aborted())
        return Made::Failed;
    if (!m_link.linkUp())
        return Made::LinkLost;
    return done ? Made::Done : Made::Failed;
}

QString ServerFolders::cgiForCwd() const
{
    QString cgi = slashForm(m_link.cgiPath());
    if (cgi.endsWith(QLatin1Char('/')) && cgi.size() > 1)
        cgi.chop(1);
    return cgi;
}

bool ServerFolders::backIn(const QString& path)
{
    if (m_send.aborted())
        return false;
    m_link.Reconnect();
    m_link.GoToPath(path);
    return !m_send.aborted();
}

bool ServerFolders::backAtRootIfLost()
{
    if (m_send.aborted())
        return false;
    if (m_link.ReconnectIfLost())
        m_link.GoToPath(m_link.ftpRootPath());
    return !m_send.aborted();
}

bool ServerFolders::storeEach(const QString& localFolder,
                              const std::function<std::optional<FtpStoreResult>(const QString&)>& store)
{
    for (const QString& name : filesOf(localFolder)) {
        const QString question = m_link.retryQuestion(1, name, 10, QStringLiteral(" 5 "));
        bool skipped = false;
        // A stopped send ends the tries before the question; a local file
        // that is missing is not tried again.
        m_link.retryWhileLinkUp(
            [&]() {
                const std::optional<FtpStoreResult> r = store(name);
                skipped = !r;
                return !r || *r != FtpStoreResult::Failed || m_send.aborted();
            },
            5, question);
        if (skipped)
            continue;
        if (m_send.aborted() || !m_link.linkUp())
            return false;
    }
    return true;
}

void ServerFolders::UploadSharedFiles(const QString& localFolder)
{
    m_scriptRightsRefused = false;
    inScriptFolder(localFolder, [&]() { PutBackSharedFiles(localFolder); });
}

void ServerFolders::UploadJobFiles(const QString& localFolder)
{
    inScriptFolder(localFolder, [&]() {
        storeEach(localFolder, [&](const QString& name) -> std::optional<FtpStoreResult> {
            if (m_names.setOf(name) != UploadSet::JobFile)
                return std::nullopt;
            const FtpStoreResult r = m_link.guarded(&KaSenderFTPShell::ShellStorAscii, name, localFolder);
            if (r == FtpStoreResult::Stored && isPageFile(name))
                m_link.SetRights(QStringLiteral("644"), name);
            return r;
        });
    });
}

bool ServerFolders::PutBackSharedFiles(const QString& localFolder)
{
    if (m_send.aborted() || !m_link.linkUp())
        return false;
    Listing listing;
    if (!listFolder(listing))
        listing.certain = false;
    if (m_send.aborted() || !m_link.linkUp())
        return false;
    QTemporaryDir scratch;
    const QString scratchPath = scratch.isValid() ? scratch.path() : QString();
    struct Shared {
        QString name;
        QByteArray bytes;
        bool fromLocalFile;
        QString rights;
    };
    QList<Shared> files;
    // The deny rule first, then the index page, before the start script: a
    // host never holds a runnable script in an unprotected folder. The rule
    // and the page with rights the web server can read whatever umask the
    // FTP server gives uploads: a rule file it cannot read closes the folder.
    files.append({DenyRuleFileName(), platform::toCp1252(DenyRuleText()), false, QStringLiteral("644")});
    if (m_names.page() != EmptyIndexFileName())
        files.append(
            {EmptyIndexFileName(), platform::toCp1252(EmptyIndexText()), false, QStringLiteral("644")});
    QFile script(platform::fileInFolder(localFolder, VexSendPlName()));
    if (script.open(QIODevice::ReadOnly))
        files.append({VexSendPlName(), script.readAll(), true, m_places.chmodValue});
    for (const PerlScriptPackage& module : PerlScriptPackageTable())
        files.append({module.name(), platform::toCp1252(module.text()), false, QString()});
    for (const Shared& file : files) {
        if (m_send.aborted() || !m_link.linkUp())
            return false;
        if (differs(listing, file.name, file.bytes, scratchPath)) {
            const QString question = m_link.retryQuestion(1, file.name, 10, QStringLiteral(" 5 "));
            const bool stored = m_link.retryWhileLinkUp(
                [&]() {
                    if (file.fromLocalFile)
                        return m_link.guarded(&KaSenderFTPShell::ShellStorAscii, file.name, localFolder)
                            != FtpStoreResult::Failed
                            || m_send.aborted();
                    return m_link.guarded(&KaSenderFTPShell::ShellStorDirect, file.name,
                                          platform::fromCp1252(file.bytes))
                        || m_send.aborted();
                },
                5, question);
            if (!stored || m_send.aborted())
                return false;
        }
        // The rights also where the file was there: another job's upload
        // may have had others.
        if (file.rights.isEmpty())
            continue;
        const bool set = m_link.SetRights(file.rights, file.name);
        if (file.name == VexSendPlName())
            m_scriptRightsRefused = !set;
    }
    return !m_send.aborted() && m_link.linkUp();
}

bool ServerFolders::differs(const Listing& listing, const QString& name, const QByteArray& text,
                            const QString& scratch)
{
    if (!listing.certain || scratch.isEmpty())
        return true;
    const qint64 size = listing.sizeOf(name);
    if (size < 0)
        return true;
    // An FTP server may store text uploads with LF line ends.
    QByteArray plain = text;
    plain.replace("\r\n", "\n");
    if (size != text.size() && size != plain.size())
        return true;
    if (!m_link.guarded(&KaSenderFTPShell::ShellRetr, name, scratch))
        return true;
    QFile fetched(platform::fileInFolder(scratch, name));
    if (!fetched.open(QIODevice::ReadOnly))
        return true;
    QByteArray there = fetched.read(qint64(text.size()) + 1);
    fetched.close();
    fetched.remove();
    there.replace("\r\n", "\n");
    return there != plain;
}

bool ServerFolders::RemoveDenyRule()
{
    if (!FindScriptFolder() || m_send.aborted())
        return false;
    return m_link.guarded(&KaSenderFTPShell::ShellDele, DenyRuleFileName());
}

bool ServerFolders::PutBackDenyRule()
{
    if (!FindScriptFolder() || m_send.aborted())
        return false;
    if (!m_link.guarded(&KaSenderFTPShell::ShellStorDirect, DenyRuleFileName(), DenyRuleText()))
        return false;
    m_link.SetRights(QStringLiteral("644"), DenyRuleFileName());
    return true;
}

void ServerFolders::inScriptFolder(const QString& localFolder, const std::function<void()>& pass)
{
    if (m_send.aborted() || m_link.ftpRootPath().isEmpty() || m_scriptFolderPath.isEmpty())
        return;
    m_link.ReturnToHomeFolder();
    for (;;) {
        if (!backIn(m_scriptFolderPath) || !FolderHasEntries(localFolder))
            return;
        pass();
        if (m_send.aborted() || m_link.linkUp())
            return;
    }
}

QStringList ServerFolders::ProtectionFiles()
{
    return FolderGuardFiles();
}

bool ServerFolders::IsAnyJobFile(const QString& name)
{
    // Named jobs: <name>.ini, .html, .lck, .progress, <name>-NNNNNN.pack;
    // jobs without a name: vexsend.ini, NNNNNN.pack, news.lck, news.progress
    // (their page index.html is one of the protection files now). A file the
    // scripts were replacing carries ".tmp" and a process number after it.
    static const QRegularExpression form(
        QStringLiteral("\\A(?:[a-z0-9]{16,64}(?:\\.ini|\\.html|\\.lck|\\.progress|-[0-9]{6}\\.pack)"
                       "|vexsend\\.ini|[0-9]{6}\\.pack|news\\.lck|news\\.progress)(?:\\.tmp[0-9]+)?\\z"));
    return form.match(name).hasMatch();
}

QStringList ServerFolders::SharedFiles()
{
    QStringList names = ProtectionFiles();
    names << VexSendPlName();
    for (const PerlScriptPackage& module : PerlScriptPackageTable())
        names << module.name();
    return names;
}

qint64 ServerFolders::Listing::sizeOf(const QString& name) const
{
    const qsizetype at = names.indexOf(name);
    return at < 0 ? -1 : sizes.value(at, -1);
}

ServerFolders::Listing ServerFolders::ReadListing(const QString& text)
{
    // "-rw-r--r-- 1 owner group 120 Dec 17 23:00 name" (nine columns, each
    // of its form) or "12-17-26 11:00PM <DIR>|size name". Anything else is
    // a form this program does not know, and the listing is uncertain.
    static const QRegularExpression unixForm(
        QStringLiteral("\\A([-dlbcps])[-rwxsStTl+.@]{9}[+.@]?\\s+\\d+\\s+\\S+\\s+\\S+\\s+(\\d+)\\s+"
                       "(?:Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec)\\s+\\d{1,2}\\s+(?:\\d{1,2}:"
                       "\\d\\d|\\d{4})\\s(.+)\\z"));
    static const QRegularExpression dosForm(
        QStringLiteral("\\A\\d\\d-\\d\\d-\\d\\d+\\s+\\d\\d?:\\d\\d(?:AM|PM)?\\s+(<DIR>|\\d+)\\s+(.+)\\z"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression total(QStringLiteral("\\Atotal\\s+\\d+\\z"));
    Listing listing;
    listing.raw = text;
    for (QString line : text.split(QLatin1Char('\n'))) {
        line.remove(QLatin1Char('\r'));
        if (line.trimmed().isEmpty() || total.match(line).hasMatch())
            continue;
        QString name;
        qint64 size = -1;
        bool folder = false;
        QRegularExpressionMatch m = unixForm.match(line);
        if (m.hasMatch()) {
            folder = m.captured(1) == QLatin1String("d");
            size = m.captured(2).toLongLong();
            name = m.captured(3);
            if (m.captured(1) == QLatin1String("l"))
                name = name.section(QStringLiteral(" -> "), 0, 0);
        } else if ((m = dosForm.match(line)).hasMatch()) {
            folder = m.captured(1).compare(QLatin1String("<DIR>"), Qt::CaseInsensitive) == 0;
            size = folder ? -1 : m.captured(1).toLongLong();
            name = m.captured(2).trimmed();
        } else {
            listing.certain = false;
            continue;
        }
        // A name with a path, or a job file's name in capitals, is not a
        // name this program can match against its own.
        if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\'))
            || (name != name.toLower() && IsAnyJobFile(name.toLower())))
            listing.certain = false;
        if (folder)
            continue;
        listing.names << name;
        listing.sizes << size;
    }
    return listing;
}

bool ServerFolders::listFolder(Listing& listing)
{
    listing = Listing();
    m_lastListing = Listing();
    m_lastListing.certain = false;
    QFile::remove(GuardedFtp::listingPath());
    if (m_send.aborted() || !m_link.linkUp() || !m_link.TryList())
        return false;
    QFile f(GuardedFtp::listingPath());
    // An empty folder gives an empty listing, which may leave no file.
    if (f.open(QIODevice::ReadOnly))
        listing = ReadListing(QString::fromUtf8(f.readAll()));
    m_lastListing = listing;
    return true;
}

qint64 ServerFolders::listedSize(const QString& name) const
{
    return m_lastListing.certain ? m_lastListing.sizeOf(name) : -1;
}

bool ServerFolders::ownFileMayBeLeft(const Listing& listing) const
{
    if (listing.certain)
        return std::any_of(listing.names.begin(), listing.names.end(),
                           [this](const QString& name) { return isThisJobsFile(name); });
    // A listing of another form: the job's name anywhere in it, in any case,
    // may be a file of the job; a job with the fixed names may be anywhere.
    return m_names.jobName().isEmpty() || listing.raw.contains(m_names.jobName(), Qt::CaseInsensitive);
}

bool ServerFolders::isThisJobsFile(const QString& name) const
{
    QString base = name;
    static const QRegularExpression temporary(QStringLiteral("\\.tmp[0-9]+\\z"));
    base.remove(temporary);
    if (base == ProtectionFiles().value(1))
        return false; // the page of a job without a name is also the index page
    return m_names.setOf(base) == UploadSet::JobFile || m_names.serverMadeFiles().contains(base);
}

bool ServerFolders::fetchAndDeleteJobFiles(const QString& localFolder)
{
    m_jobRemoved = false;
    m_otherJobsLeft = false;
    m_sharedKeptUnread = false;
    QDir().mkpath(m_places.saveCopiesFolder);
    // The job's files: those the upload folder names, and those of the job
    // the folder holds (a job declined after the upload folder was filled
    // again, a batch the server split).
    QStringList names;
    for (const QString& name : filesOf(localFolder))
        if (m_names.setOf(name) == UploadSet::JobFile)
            names << name;
    Listing listing;
    const bool listed = listFolder(listing);
    if (listed)
        for (const QString& name : listing.names)
            if (isThisJobsFile(name) && !names.contains(name))
                names << name;
    // The progress file holds who was mailed by a request that was stopped:
    // fetched first, like every copy before anything is removed.
    if (!listed || !listing.certain || listing.names.contains(m_names.progress()))
        names.prepend(m_names.progress());
    names.removeDuplicates();
    QStringList deletable;
    for (const QString& name : names) {
        if (m_send.aborted() || !m_link.linkUp())
            return false;
        if (!m_names.isCopied(name)) {
            deletable << name;
            continue;
        }
        // A file whose copy could not be kept stays on the server; a progress
        // file that is not there has nothing to keep.
        if (m_link.guarded(&KaSenderFTPShell::ShellRetr, name, m_places.saveCopiesFolder)) {
            keepCopyAs(m_places.saveCopiesFolder, name, m_names.copyName(name));
            deletable << name;
        }
    }
    for (const QString& name : deletable) {
        if (m_send.aborted() || !m_link.linkUp())
            return false;
        m_link.guarded(&KaSenderFTPShell::ShellDele, name);
    }
    // The lock the server scripts made beside the job.
    if (m_send.aborted() || !m_link.linkUp())
        return false;
    m_link.guarded(&KaSenderFTPShell::ShellDele, m_names.lock());
    if (!RemoveSharedFilesIfUnused(&listing))
        return false;
    const bool ownLeft = ownFileMayBeLeft(listing);
    m_otherJobsLeft = m_otherJobsLeft && !ownLeft;
    m_jobRemoved = !ownLeft;
    return m_jobRemoved;
}

bool ServerFolders::DeleteUnmailedJobFiles(const QString& localFolder)
{
    Listing listing;
    if (!listFolder(listing))
        return false;
    QStringList names;
    for (const QString& name : listing.names)
        if (isThisJobsFile(name))
            names << name;
    // A listing of another form: each name the job's files would have.
    if (!listing.certain)
        for (const QString& name : filesOf(localFolder))
            if (m_names.setOf(name) == UploadSet::JobFile && !names.contains(name))
                names << name;
    for (const QString& name : std::as_const(names)) {
        if (m_send.aborted() || !m_link.linkUp())
            return false;
        m_link.guarded(&KaSenderFTPShell::ShellDele, name);
    }
    if (!RemoveSharedFilesIfUnused(&listing))
        return false;
    return !ownFileMayBeLeft(listing);
}

bool ServerFolders::RemoveSharedFilesIfUnused(Listing* seen)
{
    // What is left decides: the shared files and the folder stay while any
    // job's file is there, and when the listing cannot be read with certainty.
    Listing listing;
    if (!listFolder(listing))
        return false;
    const bool anyLeft
        = std::any_of(listing.names.begin(), listing.names.end(), &ServerFolders::IsAnyJobFile);
    m_otherJobsLeft = listing.certain && anyLeft;
    m_sharedKeptUnread = !listing.certain;
    if (seen)
        *seen = listing;
    if (!listing.certain || anyLeft)
        return true;
    // Many FTP servers (vsftpd by default) list no name that starts with a
    // dot: where the listing shows none, the deny rule goes unseen.
    const bool dotFilesHidden = std::none_of(listing.names.begin(), listing.names.end(),
                                             [](const QString& n) { return n.startsWith(QLatin1Char('.')); });
    for (const QString& name : SharedFiles()) {
        if (m_send.aborted() || !m_link.linkUp())
            return false;
        if (listing.names.contains(name) || (dotFilesHidden && name.startsWith(QLatin1Char('.'))))
            m_link.guarded(&KaSenderFTPShell::ShellDele, name);
    }
    if (m_link.TryCwd(slashForm(m_link.cgiPath())))
        m_link.guarded(&KaSenderFTPShell::ShellRmd, m_places.scriptFolder);
    return true;
}

void ServerFolders::CleanUpServer(const QString& localFolder)
{
    inScriptFolder(localFolder, [&]() { fetchAndDeleteJobFiles(localFolder); });
}
