// The folder and file work of the send engine's FTP phases: the picture and
// script folders on the server, the pictures, the job files, the start
// script's access rights, the nine server modules, and the clean-up that
// fetches copies into sav and removes the job from the server.
#include "frame/DivuDudezo.h"
#include "platform/FileSystem.h"
#include "serverscripts/PerlScriptPackages0100.h"
#include "transport/KaSender.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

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

QString KaSender::listingPath() const
{
    return ProgramDir.isEmpty() ? QStringLiteral("dirlist.ftp") : ProgramDir + QStringLiteral("/dirlist.ftp");
}

void KaSender::PrepareServerFolders()
{
    if (aborted())
        return;
    PreparePictureFolder();
    if (!aborted())
        PrepareScriptFolder();
}

void KaSender::PreparePictureFolder()
{
    if (aborted() || m_rizeduzaruFolder.isEmpty() || m_ftpRootPath.isEmpty())
        return;
    ReturnToFtpRoot();
    const QString pwdAsk = pwdQuestion();
    for (;;) {
        if (aborted())
            return;
        if (ReconnectIfLost() == 1)
            GoToPath(m_ftpRootPath);
        if (aborted())
            return;
        if (m_newsFolderPath.isEmpty()) {
            if (MakePath(slashForm(m_rizeduzaruFolder)) != 1) {
                if (m_ftpLinkUp == 0)
                    continue;
                return;
            }
            RetryCount retry;
            while (m_newsFolderPath.isEmpty() && m_ftpLinkUp == -1 && !aborted()) {
                m_newsFolderPath = GuardedPwd();
                if (m_newsFolderPath.isEmpty())
                    CountRetry(retry, 10, pwdAsk);
            }
            if (m_ftpLinkUp == 0)
                continue;
        } else {
            GoToPath(m_newsFolderPath);
        }
        if (aborted() || m_letterFolder.isEmpty() || m_newsFolderPath.isEmpty())
            return;
        // The letter's picture folder, with a bounded number of tries.
        RetryCount retry;
        const QString question = retryQuestion(6, m_letterFolder, 11, QStringLiteral(" 25 "));
        bool entered = false;
        while (!entered && m_ftpLinkUp == -1 && !aborted()) {
            entered = CwdOrMkd(m_letterFolder) == 1;
            if (!entered && m_ftpLinkUp == -1)
                CountRetry(retry, 5, question);
        }
        if (aborted())
            return;
        if (!entered)
            continue; // the link was lost: start again from the FTP root
        RetryCount pwdRetry;
        while (m_pictureFolderPath.isEmpty() && m_ftpLinkUp == -1 && !aborted()) {
            m_pictureFolderPath = GuardedPwd();
            if (m_pictureFolderPath.isEmpty())
                CountRetry(pwdRetry, 10, pwdAsk);
        }
        if (m_ftpLinkUp == 0 && !aborted())
            continue;
        return;
    }
}

void KaSender::PrepareScriptFolder()
{
    if (aborted() || m_ftpRootPath.isEmpty())
        return;
    ReturnToFtpRoot();
    for (;;) {
        if (aborted())
            return;
        if (ReconnectIfLost() == 1)
            GoToPath(m_ftpRootPath);
        if (aborted())
            return;
        if (m_cgiPath.isEmpty() || m_cgiFound != -1 || m_scriptFolder.isEmpty())
            return;
        QString cgi = slashForm(m_cgiPath);
        if (cgi.endsWith(QLatin1Char('/')) && cgi.size() > 1)
            cgi.chop(1);
        RetryCount retry;
        const QString question = retryQuestion(0, m_cgiPath, 11, QStringLiteral(" 25 "));
        qint16 inCgi = 0;
        while (m_ftpLinkUp == -1 && !aborted()) {
            inCgi = TryCwd(cgi);
            if (inCgi != 0 || m_ftpLinkUp == 0)
                break;
            CountRetry(retry, 5, question);
        }
        if (aborted())
            return;
        if (m_ftpLinkUp == 0)
            continue;
        if (inCgi != 1)
            return;
        if (MakePath(slashForm(m_scriptFolder)) != 1) {
            if (m_ftpLinkUp == 0)
                continue;
            return;
        }
        RetryCount pwdRetry;
        while (m_scriptFolderPath.isEmpty() && m_ftpLinkUp == -1 && !aborted()) {
            m_scriptFolderPath = GuardedPwd();
            if (m_scriptFolderPath.isEmpty())
                CountRetry(pwdRetry, 10, pwdQuestion());
        }
        if (m_ftpLinkUp == 0 && !aborted())
            continue;
        return;
    }
}

qint16 KaSender::FindScriptFolder()
{
    if (aborted() || m_ftpRootPath.isEmpty())
        return 0;
    ReturnToFtpRoot();
    if (ReconnectIfLost() == 1)
        GoToPath(m_ftpRootPath);
    if (aborted() || m_cgiPath.isEmpty() || m_cgiFound != -1 || m_scriptFolder.isEmpty())
        return 0;
    QString cgi = slashForm(m_cgiPath);
    if (cgi.endsWith(QLatin1Char('/')) && cgi.size() > 1)
        cgi.chop(1);
    if (TryCwd(cgi) != 1)
        return 0;
    const qint16 walked = WalkPath(slashForm(m_scriptFolder));
    if (walked == 1) {
        RetryCount retry;
        while (m_scriptFolderPath.isEmpty() && m_ftpLinkUp == -1 && !aborted()) {
            m_scriptFolderPath = GuardedPwd();
            if (m_scriptFolderPath.isEmpty())
                CountRetry(retry, 10, pwdQuestion());
        }
    }
    return walked;
}

void KaSender::UploadPictures(const QString& localFolder)
{
    if (aborted() || m_newsFolderPath.isEmpty() || m_ftpRootPath.isEmpty() || m_letterFolder.isEmpty()
        || !FolderHasEntries(localFolder))
        return;
    ReturnToHomeFolder();
    for (;;) {
        if (aborted())
            return;
        Reconnect();
        GoToPath(m_newsFolderPath);
        if (aborted())
            return;
        RetryCount retry;
        const QString question = retryQuestion(0, m_letterFolder, 11, QStringLiteral(" 25 "));
        qint16 inFolder = 0;
        while (m_ftpLinkUp == -1 && !aborted()) {
            inFolder = TryCwd(m_pictureFolderPath);
            if (inFolder != 0 || m_ftpLinkUp == 0)
                break;
            CountRetry(retry, 5, question);
        }
        if (aborted())
            return;
        if (m_ftpLinkUp == 0)
            continue;
        if (inFolder != 1)
            return;
        bool lost = false;
        for (const QString& name : filesOf(localFolder)) {
            if (m_names.setOf(name) != UploadSet::Picture)
                continue;
            RetryCount fileRetry;
            const QString fileQuestion = retryQuestion(1, name, 10, QStringLiteral(" 5 "));
            for (;;) {
                const qint16 r = GuardedStorBinary(name, localFolder);
                if (r == 1)
                    SetRights(QStringLiteral("644"), name);
                if (r != 0 || aborted() || m_ftpLinkUp == 0)
                    break;
                CountRetry(fileRetry, 5, fileQuestion);
                if (m_ftpLinkUp == 0)
                    break;
            }
            if (aborted())
                return;
            if (m_ftpLinkUp == 0) {
                lost = true;
                break;
            }
        }
        if (!lost)
            return;
    }
}

void KaSender::UploadJobFiles(const QString& localFolder)
{
    if (aborted() || m_ftpRootPath.isEmpty() || m_scriptFolderPath.isEmpty())
        return;
    ReturnToHomeFolder();
    for (;;) {
        if (aborted())
            return;
        Reconnect();
        GoToPath(m_scriptFolderPath);
        if (aborted())
            return;
        if (!FolderHasEntries(localFolder))
            return;
        // The deny rule goes first, before any job file is there to serve;
        // a host that refuses it still runs the job (the names keep it).
        if (GuardedStorDirect(DenyRuleFileName(), DenyRuleText()) == 0 && m_ftpLinkUp == 0)
            continue;
        bool lost = false;
        for (const QString& name : filesOf(localFolder)) {
            const UploadSet set = m_names.setOf(name);
            if (set != UploadSet::StartScript && set != UploadSet::JobFile)
                continue;
            RetryCount fileRetry;
            const QString fileQuestion = retryQuestion(1, name, 10, QStringLiteral(" 5 "));
            for (;;) {
                const qint16 r = GuardedStorAscii(name, localFolder);
                if (r == 1 && set == UploadSet::StartScript && !m_chmodValue.isEmpty())
                    GuardedChmod(m_chmodValue, name);
                else if (r == 1 && isPageFile(name))
                    SetRights(QStringLiteral("644"), name);
                if (r != 0 || aborted() || m_ftpLinkUp == 0)
                    break;
                CountRetry(fileRetry, 5, fileQuestion);
                if (m_ftpLinkUp == 0)
                    break;
            }
            if (aborted())
                return;
            if (m_ftpLinkUp == 0) {
                lost = true;
                break;
            }
        }
        if (lost)
            continue;
        UploadScriptPackage();
        if (aborted() || m_ftpLinkUp == -1)
            return;
    }
}

void KaSender::UploadScriptPackage()
{
    if (aborted())
        return;
    ReturnToHomeFolder();
    for (;;) {
        if (aborted())
            return;
        Reconnect();
        GoToPath(m_scriptFolderPath);
        if (aborted())
            return;
        RetryCount retry;
        const QString question = QStringLiteral("Could not get directory listing") + kCrLf
            + QStringLiteral("from server. Tried 25 times.") + kCrLf + QStringLiteral("Keep on trying?");
        qint16 listed = 0;
        while (m_ftpLinkUp == -1 && !aborted()) {
            listed = TryList();
            if (listed != 0 || m_ftpLinkUp == 0)
                break;
            CountRetry(retry, 5, question);
        }
        if (aborted())
            return;
        if (m_ftpLinkUp == 0)
            continue;
        if (listed != 1 || !QFile::exists(listingPath()))
            return;
        bool lost = false;
        for (const PerlScriptPackage& module : PerlScriptPackageTable()) {
            StoreModule(module.name(), module.text());
            if (aborted())
                return;
            if (m_ftpLinkUp == 0) {
                lost = true;
                break;
            }
        }
        if (!lost)
            return;
    }
}

void KaSender::StoreModule(const QString& name, const QString& text)
{
    if (m_ftpLinkUp == 0 || aborted() || name.isEmpty())
        return;
    RetryCount retry;
    const QString question = retryQuestion(1, name, 10, QStringLiteral(" 5 "));
    while (m_ftpLinkUp == -1 && !aborted()) {
        if (GuardedStorDirect(name, text) != 0)
            return;
        if (m_ftpLinkUp == 0)
            return;
        CountRetry(retry, 5, question);
    }
}

void KaSender::fetchAndDeleteJobFiles(const QString& localFolder)
{
    QDir().mkpath(m_saveCopiesFolder);
    for (const QString& name : filesOf(localFolder)) {
        const UploadSet set = m_names.setOf(name);
        if (set != UploadSet::StartScript && set != UploadSet::JobFile)
            continue;
        if (aborted() || m_ftpLinkUp == 0)
            return;
        // A file whose copy could not be kept stays on the server.
        if (m_names.isCopied(name)) {
            if (GuardedRetr(name, m_saveCopiesFolder) != 1)
                continue;
            keepCopyAs(m_saveCopiesFolder, name, m_names.copyName(name));
        }
        GuardedDele(name);
    }
    for (const PerlScriptPackage& module : PerlScriptPackageTable()) {
        if (aborted() || m_ftpLinkUp == 0)
            return;
        GuardedDele(module.name());
    }
    // What the server scripts made beside the job (its lock and progress
    // files) and the deny rule go with it, so the script folder can go too.
    for (const QString& name : m_names.serverMadeFiles() + QStringList{DenyRuleFileName()}) {
        if (aborted() || m_ftpLinkUp == 0)
            return;
        GuardedDele(name);
    }
    if (TryCwd(slashForm(m_cgiPath)) == 1)
        GuardedRmd(m_scriptFolder);
}

void KaSender::CleanUpServer(const QString& localFolder)
{
    if (aborted() || m_ftpRootPath.isEmpty() || m_scriptFolderPath.isEmpty())
        return;
    ReturnToHomeFolder();
    for (;;) {
        if (aborted())
            return;
        Reconnect();
        GoToPath(m_scriptFolderPath);
        if (aborted())
            return;
        if (!FolderHasEntries(localFolder))
            return;
        fetchAndDeleteJobFiles(localFolder);
        if (aborted() || m_ftpLinkUp == -1)
            return;
    }
}
