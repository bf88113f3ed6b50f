/*
 * Moves the program into a folder of its own for the life of one object and puts the process back
 * afterwards. The constructor takes a snapshot of the globals, points QUILLPOST_HOME and the user
 * settings at the folder, fills its data folder and then sets the path globals; the destructor
 * puts back the environment and the globals and resets the id state again. All of this is
 * process-wide, so code that uses these globals must not run on past the object's end.
 */
#include "common/TempProgramFolder.h"

#include "frame/ArticleLists.h"
#include "frame/DivuDudezo.h"
#include "frame/FileIds.h"
#include "frame/IniFiles.h"
#include "frame/RecordFiles.h"
#include "frame/StartUp.h"
#include "platform/ProgramFolder.h"
#include "platform/UserSettings.h"
#include "subscribers/SubscriberIds.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <array>

namespace qptest {

// The member initialisers read the globals at the moment of construction, so creating the object
// is the snapshot. A global added here needs its line in restore() too, or one test's change to it
// leaks into the next.
struct TempProgramFolder::SavedGlobals {
    QString programDir = ProgramDir, lettersDir = LettersDir, settingsFile = SettingsFile,
            languageFile = LanguageFile, tempTemplateDir = TempTemplateDir, draftDir = DraftDir,
            defaultsDir = DefaultsDir, origTemplateDir = OrigTemplateDir, modelsDir = ModelsDir,
            mailListDir = MailListDir, netSettingsFile = NetSettingsFile, usedIdFile = UsedIdFile,
            webDir = WebDir, webTestDir = WebTestDir, webUploadDir = WebUploadDir,
            webMailListDir = WebMailListDir, webTempDir = WebTempDir;
    TrashNamesRecord trash = TrashNames;
    WebAddressesRecord webAddresses = WebAddresses;
    qint16 soundOff = SoundOff, noFlyIn = NoFlyIn, soundFinished = SoundFinished;
    QString userName = UserName;
    LetterRecord currentLetter = CurrentLetter, letterChoice = LetterChoice;
    ArticleRecord currentArticle = CurrentArticle, newArticle = NewArticle;
    qint16 orderNoticeMode = OrderNoticeMode;
    std::array<QString, 10> dialogStrings;
    std::array<qint16, 10> dialogNumbers;

    SavedGlobals()
    {
        // Plain arrays cannot be copied by an initialiser like the members above. The whole global
        // array is copied, so the 10 slots must not be fewer than its elements.
        std::copy(std::begin(DialogStrings), std::end(DialogStrings), dialogStrings.begin());
        std::copy(std::begin(DialogNumbers), std::end(DialogNumbers), dialogNumbers.begin());
    }

    void restore() const
    {
        WebAddresses = webAddresses;
        SoundOff = soundOff;
        NoFlyIn = noFlyIn;
        SoundFinished = soundFinished;
        UserName = userName;
        CurrentLetter = currentLetter;
        LetterChoice = letterChoice;
        CurrentArticle = currentArticle;
        NewArticle = newArticle;
        OrderNoticeMode = orderNoticeMode;
        std::copy(dialogStrings.begin(), dialogStrings.end(), std::begin(DialogStrings));
        std::copy(dialogNumbers.begin(), dialogNumbers.end(), std::begin(DialogNumbers));
        ProgramDir = programDir;
        LettersDir = lettersDir;
        SettingsFile = settingsFile;
        LanguageFile = languageFile;
        TempTemplateDir = tempTemplateDir;
        DraftDir = draftDir;
        DefaultsDir = defaultsDir;
        OrigTemplateDir = origTemplateDir;
        ModelsDir = modelsDir;
        MailListDir = mailListDir;
        NetSettingsFile = netSettingsFile;
        UsedIdFile = usedIdFile;
        WebDir = webDir;
        WebTestDir = webTestDir;
        WebUploadDir = webUploadDir;
        WebMailListDir = webMailListDir;
        WebTempDir = webTempDir;
        TrashNames = trash;
    }
};

void copyFolder(const QString& from, const QString& to)
{
    QDir().mkpath(to);
    const QDir source(from);
    // Folders are listed as well as files, so that empty ones come over too.
    QDirIterator it(from, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString item = it.next();
        // With from /a and to /b, the item /a/x/y.txt goes to /b/x/y.txt.
        const QString target = to + QLatin1Char('/') + source.relativeFilePath(item);
        // QFile::copy does not overwrite, so a file already at the target stays as it is.
        if (it.fileInfo().isDir())
            QDir().mkpath(target);
        else
            QFile::copy(item, target);
    }
}

TempProgramFolder::TempProgramFolder(bool withShippedData)
    : m_saved(std::make_unique<SavedGlobals>())
{
    // qgetenv gives an empty value both for an unset and for an empty variable; the flag keeps the
    // two apart for the destructor.
    m_hadHome = qEnvironmentVariableIsSet("QUILLPOST_HOME");
    m_oldHome = qgetenv("QUILLPOST_HOME");
    qputenv("QUILLPOST_HOME", QFile::encodeName(m_dir.path()));
    platform::resetProgramFolder();
    platform::setUserSettingsFolder(m_dir.path() + QStringLiteral("/.usersettings"));
    if (withShippedData) {
        copyFolder(QStringLiteral(QP_SOURCE_DIR "/data"), file(QStringLiteral("data")));
        if (QFileInfo::exists(QStringLiteral(QP_SOURCE_DIR "/aud")))
            copyFolder(QStringLiteral(QP_SOURCE_DIR "/aud"), file(QStringLiteral("aud")));
    } else {
        QDir().mkpath(file(QStringLiteral("data")));
    }
    // Comes after the data is in place, since it looks for the settings file on disk.
    setPathGlobals();
    fileids::resetRunState();
    subscriberids::resetRunState();
}

TempProgramFolder::~TempProgramFolder()
{
    if (m_hadHome)
        qputenv("QUILLPOST_HOME", m_oldHome);
    else
        qunsetenv("QUILLPOST_HOME");
    platform::resetProgramFolder();
    platform::setUserSettingsFolder(QString());
    // Puts back the saved values instead of computing them anew, so values set by hand before this
    // object existed return too.
    m_saved->restore();
    fileids::resetRunState();
    subscriberids::resetRunState();
}

QString TempProgramFolder::file(const QString& relative) const
{
    return platform::joinPath(m_dir.path(), relative);
}

void TempProgramFolder::write(const QString& relative, const QByteArray& bytes) const
{
    const QString target = file(relative);
    // Opening a file for writing does not create its parent folders, so they are made first.
    QDir().mkpath(QFileInfo(target).absolutePath());
    QFile f(target);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
}

QByteArray TempProgramFolder::read(const QString& relative) const
{
    QFile f(file(relative));
    // A file that cannot be opened reads the same as an empty one; exists() tells the two apart.
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

bool TempProgramFolder::exists(const QString& relative) const
{
    return QFileInfo::exists(file(relative));
}

void TempProgramFolder::setPathGlobals() const
{
    // Has to run before the check below, which relies on SettingsFile naming the file in this
    // folder.
    SetGlobalValues();
    // A folder without let.in names no language file at all; tests of such a
    // folder expect the shipped file's name, present or not.
    if (!QFileInfo::exists(SettingsFile))
        LanguageFile = m_dir.path() + QStringLiteral("/data/english.lng");
}

} // namespace qptest
