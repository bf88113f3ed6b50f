#pragma once
// The names of a send job's files on the web host, and which set each file
// of the upload folder belongs to.
//
// Every job has a name of its own: twenty random small letters and digits,
// new for each job. The settings file, the page, the batch files and the
// files the server scripts make (lock and progress) carry it, and nothing on
// the host names it: the one start script of the folder finds a request's job
// by the job code the request carries. So nobody can fetch the job code or
// the addresses from the script folder by name, also on a host that serves
// every file it does not run, and jobs of several program folders share one
// script folder without reading each other's files.
// A deny-rule file (.htaccess) is stored beside them for Apache-family hosts.
//
// A job prepared before jobs had names (its record has none) keeps the old
// fixed names: vexsend.ini, index.html, NNNNNN.pack, news.lck.
//
// Files go into the upload sets by their exact names and extensions only:
// the start script, the job's own settings file, page and batch files go to
// the script folder; files with a picture extension to the picture folder;
// anything else is not uploaded at all.
#include <QString>
#include <QStringList>

QString NewJobName();

// True for a job name as NewJobName makes them.
bool IsJobName(const QString& name);

enum class UploadSet {
    StartScript, // the start script: script folder, with the access rights
    JobFile,     // settings file, page, batch files: script folder
    Picture,     // picture folder
    None,        // not uploaded
};

class JobFileNames {
public:
    explicit JobFileNames(const QString& jobName = QString());

    QString jobName() const { return m_name; }
    QString settings() const;           // <name>.ini or vexsend.ini
    QString page() const;               // <name>.html or index.html
    QString batch(qint64 number) const; // <name>-000001.pack or 000001.pack
    QString lock() const;               // <name>.lck or news.lck
    QString progress() const;           // <name>.progress or news.progress

    // The files the server scripts make beside the job: removed with it.
    QStringList serverMadeFiles() const;

    // The number of a batch file of this job, or 0.
    qint64 batchNumber(const QString& file) const;

    UploadSet setOf(const QString& file) const;

    // True for the files whose server copies are fetched into sav: the
    // settings, progress and batch files.
    bool isCopied(const QString& file) const;

    // The name of a file's copy in sav: the fixed name, so a later job's
    // copies replace an earlier job's (vexsend.ini, news.progress, 000001.pack).
    QString copyName(const QString& file) const;

private:
    QString m_name;
};

// The deny-rule file for Apache-family hosts: the start script alone may be
// requested from the script folder (and pictures, should the picture folder
// lie below it). Stored with the page's rights, so the web server can read it.
QString DenyRuleFileName(); // ".htaccess"
QString DenyRuleText();

// The empty page stored in the script folder of a job with its own names, so
// a web server with folder listings on shows that instead of the job's files.
// A job with the old fixed names has its page under this name already.
QString EmptyIndexFileName(); // "index.html"
QString EmptyIndexText();     // a page that shows nothing

// What the script folder holds for every job beside the job's own files: the
// deny rule and the empty index. They go when the folder is cleaned up.
QStringList FolderGuardFiles();

// Gives the job files in `folder` the job's names: index.html and the batch
// files NNNNNN.pack become the job's own, and the pack index names them.
// True when every rename worked.
bool NameJobFiles(const QString& folder, const QString& packIndexPath, const JobFileNames& names);
