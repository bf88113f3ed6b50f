#pragma once
// The folder and file work of a send's FTP phases: the picture and script
// folders on the server, the pictures, the job files, the start script's
// access rights, the nine server modules, and the clean-up that fetches
// copies into sav and removes the job from the server.
#include "transport/GuardedFtp.h"
#include "transport/JobFileNames.h"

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
    ServerFolders(SendContext& send, GuardedFtp& link, const ServerPlaces& places, const JobFileNames& names);

    // The picture folder and the letter's folder in it, then the script
    // folder below the CGI folder: made where missing, their paths read.
    void PrepareServerFolders();
    // The server check: the script folder walked to (nothing made); true when found.
    bool FindScriptFolder();
    // The pictures of the upload folder into the letter's folder (rights 644).
    void UploadPictures(const QString& localFolder);
    // The deny rule, the job files and start script (its rights), then the
    // nine server modules into the script folder.
    void UploadJobFiles(const QString& localFolder);
    // The clean-up of a confirmed job: see fetchAndDeleteJobFiles.
    void CleanUpServer(const QString& localFolder);
    // Copies of the settings and batch files into sav, then the job's files
    // (those of the upload folder and those the folder's listing shows under
    // the job's names), the modules and what the scripts made removed. A file
    // whose copy failed stays on the server. The protection files and the
    // script folder go too, but only when the listing shows no file of any
    // job left: another job's files are never left served. True when the
    // listing shows no file of this job left.
    bool fetchAndDeleteJobFiles(const QString& localFolder);
    // Forgets the folders found (a new link starts again).
    void forget();
    // The deny rule removed from the script folder (found, nothing made);
    // true when the server removed it, false when it was not there.
    bool RemoveDenyRule();
    // True when the server refused the start script's rights at the last upload.
    bool scriptRightsRefused() const { return m_scriptRightsRefused; }

    QString scriptFolderPath() const { return m_scriptFolderPath; }
    // True when the last clean-up saw no file of this job left on the server.
    bool jobRemoved() const { return m_jobRemoved; }
    // True when the last clean-up left the protection for another job's files.
    bool otherJobsLeft() const { return m_otherJobsLeft; }
    static bool FolderHasEntries(const QString& path);

    // The files that keep a script folder's job files from being served (the
    // deny rule and an empty index page): shared by every job in the folder.
    static QStringList ProtectionFiles();
    // True for the name of a file of any send job as the program and the
    // server scripts name them (settings, page, batch, lock and progress
    // files, their temporaries): twenty-odd random letters and digits and
    // the file's kind, or the fixed names of jobs without a name.
    static bool IsAnyJobFile(const QString& name);
    // The file names of an FTP listing (Unix or DOS form); folders left out.
    static QStringList ListedFileNames(const QString& listing);

private:
    enum class Made { Done, Failed, LinkLost };
    void PreparePictureFolder();
    void PrepareScriptFolder();
    void UploadScriptPackage();
    // The deny rule and the empty index, each with rights the web server
    // can read; false when the link was lost.
    bool StoreFolderGuards();
    void StoreModule(const QString& name, const QString& text);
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
    // The file names of the current folder, by LIST; false when there is no listing.
    bool listFolder(QStringList& names);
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
};
