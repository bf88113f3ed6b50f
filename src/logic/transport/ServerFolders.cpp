#include "transport/ServerFolders.h"

#include "platform/FileSystem.h"
#include "serverscripts/PerlScriptPackages0100.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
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

void ServerFolders::UploadJobFiles(const QString& localFolder)
{
    m_scriptRightsRefused = false;
    inScriptFolder(localFolder, [&]() {
        // The deny rule goes first, before any job file is there to serve;
        // a host that refuses it still runs the job (the names keep it).
        if (!StoreFolderGuards())
            return;
        const bool whole = storeEach(localFolder, [&](const QString& name) -> std::optional<FtpStoreResult> {
            const UploadSet set = m_names.setOf(name);
            if (set != UploadSet::StartScript && set != UploadSet::JobFile)
                return std::nullopt;
            const FtpStoreResult r = m_link.guarded(&KaSenderFTPShell::ShellStorAscii, name, localFolder);
            const bool stored = r == FtpStoreResult::Stored;
            if (stored && set == UploadSet::StartScript && !m_places.chmodValue.isEmpty())
                m_scriptRightsRefused = !m_link.SetRights(m_places.chmodValue, name);
            else if (stored && isPageFile(name))
                m_link.SetRights(QStringLiteral("644"), name);
            return r;
        });
        if (whole && !m_send.aborted())
            UploadScriptPackage();
    });
}

bool ServerFolders::StoreFolderGuards()
{
    // Both readable by the web server whatever umask the FTP server gives
    // uploads: a rule file it cannot read closes the whole folder.
    if (!m_link.guarded(&KaSenderFTPShell::ShellStorDirect, DenyRuleFileName(), DenyRuleText()))
        return m_link.linkUp();
    m_link.SetRights(QStringLiteral("644"), DenyRuleFileName());
    if (m_names.page() == EmptyIndexFileName() || m_send.aborted() || !m_link.linkUp())
        return m_link.linkUp();
    // A listing of the folder shows this empty page instead of the job's names.
    if (m_link.guarded(&KaSenderFTPShell::ShellStorDirect, EmptyIndexFileName(), EmptyIndexText()))
        m_link.SetRights(QStringLiteral("644"), EmptyIndexFileName());
    return m_link.linkUp();
}

bool ServerFolders::RemoveDenyRule()
{
    if (!FindScriptFolder() || m_send.aborted())
        return false;
    return m_link.guarded(&KaSenderFTPShell::ShellDele, DenyRuleFileName());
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

void ServerFolders::UploadScriptPackage()
{
    if (m_send.aborted())
        return;
    m_link.ReturnToHomeFolder();
    for (;;) {
        if (!backIn(m_scriptFolderPath))
            return;
        const QString question = QStringLiteral("Could not get directory listing") + kCrLf
            + QStringLiteral("from server. Tried 25 times.") + kCrLf + QStringLiteral("Keep on trying?");
        const Made listed = retried([&]() { return m_link.TryList(); }, question);
        if (listed == Made::LinkLost)
            continue;
        if (listed == Made::Failed || !QFile::exists(GuardedFtp::listingPath()))
            return;
        bool lost = false;
        for (const PerlScriptPackage& module : PerlScriptPackageTable()) {
            StoreModule(module.name(), module.text());
            if (m_send.aborted())
                return;
            if (!m_link.linkUp()) {
                lost = true;
                break;
            }
        }
        if (!lost)
            return;
    }
}

void ServerFolders::StoreModule(const QString& name, const QString& text)
{
    if (!m_link.linkUp() || m_send.aborted() || name.isEmpty())
        return;
    const QString question = m_link.retryQuestion(1, name, 10, QStringLiteral(" 5 "));
    m_link.retryWhileLinkUp([&]() { return m_link.guarded(&KaSenderFTPShell::ShellStorDirect, name, text); },
                            5, question);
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

QStringList ServerFolders::ListedFileNames(const QString& listing)
{
    // "drwxr-xr-x 2 u g 4096 Dec 17 23:00 name" or "12-17-26 11:00PM <DIR> name".
    static const QRegularExpression unixForm(QStringLiteral(
        "\\A([-dlbcps])\\S*\\s+\\S+\\s+\\S+\\s+\\S+\\s+\\S+\\s+\\S+\\s+\\S+\\s+\\S+\\s(.+)\\z"));
    static const QRegularExpression dosForm(
        QStringLiteral("\\A\\d\\d-\\d\\d-\\d\\d+\\s+\\S+\\s+(<DIR>|\\d+)\\s+(.+)\\z"));
    QStringList names;
    for (QString line : listing.split(QLatin1Char('\n'))) {
        line.remove(QLatin1Char('\r'));
        if (line.trimmed().isEmpty())
            continue;
        QRegularExpressionMatch m = unixForm.match(line);
        if (m.hasMatch()) {
            if (m.captured(1) == QLatin1String("d"))
                continue;
            QString name = m.captured(2).trimmed();
            if (m.captured(1) == QLatin1String("l"))
                name = name.section(QStringLiteral(" -> "), 0, 0);
            names << name;
            continue;
        }
        m = dosForm.match(line);
        if (m.hasMatch()) {
            if (m.captured(1) != QLatin1String("<DIR>"))
                names << m.captured(2).trimmed();
            continue;
        }
        // A bare list of names.
        names << line.trimmed();
    }
    return names;
}

bool ServerFolders::listFolder(QStringList& names)
{
    names.clear();
    QFile::remove(GuardedFtp::listingPath());
    if (m_send.aborted() || !m_link.linkUp() || !m_link.TryList())
        return false;
    QFile f(GuardedFtp::listingPath());
    // An empty folder gives an empty listing, which may leave no file.
    if (f.open(QIODevice::ReadOnly))
        names = ListedFileNames(QString::fromUtf8(f.readAll()));
    return true;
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
    QDir().mkpath(m_places.saveCopiesFolder);
    // The job's files: those the upload folder names, and those of the job
    // the folder holds (a job declined after the upload folder was filled
    // again, a batch the server split).
    QStringList names;
    for (const QString& name : filesOf(localFolder)) {
        const UploadSet set = m_names.setOf(name);
        if (set == UploadSet::StartScript || set == UploadSet::JobFile)
            names << name;
    }
    QStringList listed;
    if (listFolder(listed))
        for (const QString& name : listed)
            if (isThisJobsFile(name) && !names.contains(name))
                names << name;
    for (const QString& name : names) {
        if (m_send.aborted() || !m_link.linkUp())
            return false;
        // A file whose copy could not be kept stays on the server.
        if (m_names.isCopied(name)) {
            if (!m_link.guarded(&KaSenderFTPShell::ShellRetr, name, m_places.saveCopiesFolder))
                continue;
            keepCopyAs(m_places.saveCopiesFolder, name, m_names.copyName(name));
        }
        m_link.guarded(&KaSenderFTPShell::ShellDele, name);
    }
    for (const PerlScriptPackage& module : PerlScriptPackageTable()) {
        if (m_send.aborted() || !m_link.linkUp())
            return false;
        m_link.guarded(&KaSenderFTPShell::ShellDele, module.name());
    }
    // What the server scripts made beside the job (its lock and progress files).
    for (const QString& name : m_names.serverMadeFiles()) {
        if (m_send.aborted() || !m_link.linkUp())
            return false;
        m_link.guarded(&KaSenderFTPShell::ShellDele, name);
    }
    // What is left decides: the protection and the folder stay while any
    // job's file is there; without a listing nothing more is removed.
    if (!listFolder(listed))
        return false;
    const bool ownLeft = std::any_of(listed.begin(), listed.end(),
                                     [this](const QString& name) { return isThisJobsFile(name); });
    const bool anyLeft = std::any_of(listed.begin(), listed.end(), &ServerFolders::IsAnyJobFile);
    m_otherJobsLeft = anyLeft && !ownLeft;
    if (!anyLeft) {
        for (const QString& name : ProtectionFiles()) {
            if (m_send.aborted() || !m_link.linkUp())
                return false;
            m_link.guarded(&KaSenderFTPShell::ShellDele, name);
        }
        if (m_link.TryCwd(slashForm(m_link.cgiPath())))
            m_link.guarded(&KaSenderFTPShell::ShellRmd, m_places.scriptFolder);
    }
    m_jobRemoved = !ownLeft;
    return m_jobRemoved;
}

void ServerFolders::CleanUpServer(const QString& localFolder)
{
    inScriptFolder(localFolder, [&]() { fetchAndDeleteJobFiles(localFolder); });
}
