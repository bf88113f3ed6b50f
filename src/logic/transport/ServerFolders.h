#pragma once
// The folder and file work of a send's FTP phases: the picture and script
// folders on the server, the pictures, the job files, the start script's
// access rights, the nine server modules, and the clean-up that fetches
// copies into sav and removes the job from the server.
#include "transport/GuardedFtp.h"
#include "transport/JobFileNames.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// Where a send's files go.
struct ServerPlaces {
    QString pictureRoot;      // the picture folder below the FTP root
    QString letterFolder;     // the letter's folder in it
    QString scriptFolder;     // the job's folder below the CGI folder
    QString chmodValue;       // rights of the start script ("" none)
    QString saveCopiesFolder; // where the clean-up keeps copies
};

class ServerFolders {
public:
    // An FTP listing as this program reads it: the files (folders left out)
    // with their sizes, and whether every line was read with certainty. A
    // line of another form (no group column, MLSD-style facts, a bare name,
    // a name with a path, a job file's name in another letter case) makes
    // the listing uncertain: what it holds is then not known.
    struct Listing {
        QStringList names;
        QList<qint64> sizes;
        bool certain = true;
        QString raw;
        qint64 sizeOf(const QString& name) const; // -1 when not listed
    };
    static Listing ReadListing(const QString& listing);

    ServerFolders(SendContext& send, GuardedFtp& link, const ServerPlaces& places, const JobFileNames& names);

    // The picture folder and the letter's folder in it, then the script
    // folder below the CGI folder: made where missing, their paths read.
    void PrepareServerFolders();
    // The server check: the script folder walked to (nothing made); true when found.
    bool FindScriptFolder();
    // The pictures of the upload folder into the letter's folder (rights 644).
    void UploadPictures(const QString& localFolder);
    // What every job in the script folder runs on, put back where it is
    // missing or differs from this program's: the deny rule and the empty
    // index page (rights 644), the start script (its rights) and the nine
    // server modules. Done again for every job; the same files give the
    // same folder.
    void UploadSharedFiles(const QString& localFolder);
    // The job's own files (settings, page, batch files) into the script folder.
    void UploadJobFiles(const QString& localFolder);
    // In the script folder (found, nothing made): the shared files put back
    // where missing or different; false when the link was lost or the send
    // stopped.
    bool PutBackSharedFiles(const QString& localFolder);
    // The size of `name` in the script folder's last listing read with
    // certainty; -1 when unknown.
    qint64 listedSize(const QString& name) const;
    // The clean-up of a confirmed job: see fetchAndDeleteJobFiles.
    void CleanUpServer(const QString& localFolder);
    // Copies of the progress, settings and batch files into sav (all fetched
    // before anything is removed), then the job's files (those of the upload
    // folder and those the folder's listing shows under the job's names) and
    // what the scripts made removed. A file whose copy failed stays on the
    // server. The shared files (start script, modules, deny rule, index page)
    // and the script folder go only when a listing read with certainty shows
    // no file of any job left: another job's files are never left served or
    // unable to run, and a listing this program cannot read keeps them (said
    // in send.log). True when no file of this job is left.
    bool fetchAndDeleteJobFiles(const QString& localFolder);
    // A job that never mailed (its upload stopped before any request): the
    // files of it that an earlier, stopped upload left are removed without
    // copies, then the shared files as in RemoveSharedFilesIfUnused. True
    // when no file of this job is left.
    bool DeleteUnmailedJobFiles(const QString& localFolder);
    // In the script folder: the shared files and the folder removed when a
    // listing read with certainty shows no file of any job; kept (and
    // sharedKeptUnread) when it cannot be read so. `seen` takes the listing.
    // False when there was no listing or the send stopped.
    bool RemoveSharedFilesIfUnused(Listing* seen = nullptr);
    // Forgets the folders found (a new link starts again).
    void forget();
    // The deny rule removed from the script folder (found, nothing made);
    // true when the server removed it, false when it was not there.
    bool RemoveDenyRule();
    // The deny rule stored again (found, nothing made); true when stored.
    bool PutBackDenyRule();
    // True when the server refused the start script's rights at the last upload.
    bool scriptRightsRefused() const { return m_scriptRightsRefused; }

    QString scriptFolderPath() const { return m_scriptFolderPath; }
    // True when the last clean-up saw no file of this job left on the server.
    bool jobRemoved() const { return m_jobRemoved; }
    // True when the last clean-up left the protection for another job's files.
    bool otherJobsLeft() const { return m_otherJobsLeft; }
    // True when the last clean-up kept the shared files because the folder's
    // listing could not be read with certainty.
    bool sharedKeptUnread() const { return m_sharedKeptUnread; }
    static bool FolderHasEntries(const QString& path);

    // The files that keep a script folder's job files from being served (the
    // deny rule and an empty index page): shared by every job in the folder.
    static QStringList ProtectionFiles();
    // Every file the jobs of a script folder share: the protection files,
    // the start script and the nine modules.
    static QStringList SharedFiles();
    // True for the name of a file of any send job as the program and the
    // server scripts name them (settings, page, batch, lock and progress
    // files, their temporaries): twenty-odd random letters and digits and
    // the file's kind, or the fixed names of jobs without a name.
    static bool IsAnyJobFile(const QString& name);

private:
    enum class Made { Done, Failed, LinkLost };
    void PreparePictureFolder();
    void PrepareScriptFolder();
    // Makes `path` (parts below the current folder) and reads where it ends
    // into an empty `found`.
    Made makeAndRead(const QString& path, QString& found);
    // TryCwd/TryList retried while the link is up; Failed also when the
    // send stopped.
    Made retried(const std::function<bool()>& attempt, const QString& question);
    // The CGI folder found, in the form for TryCwd.
    QString cgiForCwd() const;
    // While the local folder has files: `pass` in the script folder, again
    // after each lost link, until the send stops or a pass keeps the link.
    void inScriptFolder(const QString& localFolder, const std::function<void()>& pass);
    // Back in `path`, after a lost link is restored; false when the send stopped.
    bool backIn(const QString& path);
    // Back in the FTP root when a lost link had to be restored; false when
    // the send stopped.
    bool backAtRootIfLost();
    // Stores the folder's files one by one, each with its own retries:
    // `store` gives nothing for a file it does not store, else the guarded
    // store's result. False when the link was lost or the send stopped.
    // The current folder, by LIST; false when there is no listing.
    bool listFolder(Listing& listing);
    // True when the shared file `name` is to be stored: not listed, or
    // listed with other content than `text` (fetched into `scratch` to see).
    bool differs(const Listing& listing, const QString& name, const QByteArray& text, const QString& scratch);
    // True when `listing` may still hold a file of this job.
    bool ownFileMayBeLeft(const Listing& listing) const;
    // True for a file of this job (its own names, what the scripts made of them).
    bool isThisJobsFile(const QString& name) const;
    bool storeEach(const QString& localFolder,
                   const std::function<std::optional<FtpStoreResult>(const QString&)>& store);

    SendContext& m_send;
    GuardedFtp& m_link;
    const ServerPlaces& m_places;
    const JobFileNames& m_names;
    QString m_newsFolderPath, m_pictureFolderPath, m_scriptFolderPath;
    bool m_scriptRightsRefused = false;
    bool m_jobRemoved = false;
    bool m_otherJobsLeft = false;
    bool m_sharedKeptUnread = false;
    Listing m_lastListing;
};
