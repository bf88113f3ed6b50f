#include "frame/StartUp.h"

#include "frame/DivuDudezo.h"
#include "frame/IniFiles.h"
#include "frame/Lang.h"
#include "frame/RecordFiles.h"
#include "frame/SaveFiles.h"
#include "platform/FileSystem.h"
#include "platform/ProgramFolder.h"
#include "platform/UserSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

QString inProgram(const QString& relative)
{
    return platform::joinPath(ProgramDir, relative);
}

} // namespace

QString LanguageFileFromSettings()
{
    QString name = ReadIni(QStringLiteral("F"), QStringLiteral("Lng"), QString(), SettingsFile);
    // A name that would lead out of the data folder is no language file of
    // ours: the delivered one stands in for it.
    if (!name.isEmpty() && !platform::isBareName(name, platform::NameUse::Existing))
        name = DeliveredLanguageFileName;
    // An empty setting leaves the data folder with a trailing separator, which
    // names no language file: every language text then reads as empty.
    return platform::joinPath(ProgramDir, QStringLiteral("data")) + QLatin1Char('/') + name;
}

void SetTrashName()
{
    TrashNames.TrashName = LangStr(QStringLiteral("014"));
    if (TrashNames.TrashName.isEmpty())
        TrashNames.TrashName = QStringLiteral("Trash");
}

void SetGlobalValues()
{
    ProgramDir = platform::programFolder();

    CrLf = QStringLiteral("\r\n");
    ArticleFileExt = QStringLiteral(".news");
    LettersDir = inProgram(QStringLiteral("ltrs"));
    SettingsFile = inProgram(QStringLiteral("data/let.in"));
    LanguageFile = LanguageFileFromSettings();
    ApplyQtLanguage();
    IndexFileName = QStringLiteral("indx.i");
    TempTemplateDir = inProgram(QStringLiteral("data/tvttemp"));
    DraftDir = inProgram(QStringLiteral("data/tvtdraft"));
    DefaultsDir = inProgram(QStringLiteral("data/tvtdef"));
    OrigTemplateDir = inProgram(QStringLiteral("data/tvotmpl"));
    ModelsDir = inProgram(QStringLiteral("mod"));

    QString languageCode = ReadIni(QStringLiteral("Me"), QStringLiteral("LID"), QString(), LanguageFile);
    if (languageCode.isEmpty())
        languageCode = QStringLiteral("EN");
    const QString languageNumber = LangCodeNumber(languageCode);
    WebAddresses.ProductPageUrl = HelpRedirect + languageNumber + QStringLiteral("101");
    WebAddresses.HelpUrl = HelpRedirect + languageNumber + QStringLiteral("102");
    WebAddresses.ThirdUrl = HelpRedirect + languageNumber + QStringLiteral("103");

    SetTrashName();
    TrashNames.TrashFolderName = QStringLiteral("LtrBin");
    TrashNames.TrashDir = platform::joinPath(LettersDir, TrashNames.TrashFolderName);
    TrashNames.TrashIndexFile = platform::joinPath(TrashNames.TrashDir, IndexFileName);

    MailListDir = inProgram(QStringLiteral("mlst"));
    NetSettingsFile = inProgram(QStringLiteral("data/kanet"));
    UsedIdFile = inProgram(QStringLiteral("data/usedid"));

    ProductTitle = QStringLiteral("Tarnvik Divududezo");

    WebDir = inProgram(QStringLiteral("web"));
    WebTestDir = platform::joinPath(WebDir, QStringLiteral("test"));
    WebUploadDir = platform::joinPath(WebDir, QStringLiteral("upl"));
    WebMailListDir = platform::joinPath(WebDir, QStringLiteral("mlst"));
    WebTempDir = platform::joinPath(WebDir, QStringLiteral("temp"));
}

void MakeGlobalValues()
{
    SetGlobalValues();
    SaveTextFile(ProductTitle, inProgram(QStringLiteral("app")), QStringLiteral("AppC"));
    MakeDirs();
    MakeTrashIndex();
    MakeSubscriberDatabase();
}

void MakeDirs()
{
    const QString folders[] = {
        LettersDir,
        TrashNames.TrashDir,
        TempTemplateDir,
        DraftDir,
        DefaultsDir,
        OrigTemplateDir,
        MailListDir,
        WebDir,
        WebTestDir,
        WebUploadDir,
        WebMailListDir,
        WebTempDir,
        inProgram(QStringLiteral("sav")),
        ModelsDir,
    };
    // One level at a time, in this order: a missing parent is no fault, and
    // data (which ships with the program) is never made here.
    for (const QString& folder : folders) {
        if (!folder.isEmpty())
            QDir().mkdir(folder);
    }
}

void MakeTrashIndex()
{
    if (QFileInfo::exists(TrashNames.TrashIndexFile))
        return;
    // The name goes only into an index that was made: written into a missing
    // one it would leave an index of that one key, which is never remade.
    if (MakeLetterIndex(TrashNames.TrashFolderName) == 1)
        SaveLetterIndexValue(TrashNames.TrashFolderName, QStringLiteral("Name"), TrashNames.TrashName);
}

void MakeSubscriberDatabase()
{
    const QString database = inProgram(QStringLiteral("data/sbscrs"));
    if (QFileInfo::exists(database) || QFileInfo(database).isSymLink())
        return;
    QDir().mkdir(inProgram(QStringLiteral("data")));
    // QFile::copy writes a temporary file and renames it, so a failed copy
    // never leaves a half database behind.
    QFile::copy(inProgram(QStringLiteral("data/sdat")), database);
}

void SaveRegSetting(const QString& appName, const QString& section, const QString& key, const QString& value)
{
    platform::saveUserSetting(appName, section, key, value);
}
