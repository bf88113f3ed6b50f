/*
 * Works out the program's paths, names and web addresses, keeps them in globals, and creates the
 * folders and files that are missing. SetGlobalValues has to run first, because the three Make
 * steps after it take their paths from those globals; MakeGlobalValues runs the whole sequence.
 * The language file is found through the settings file and in turn supplies the language code and
 * the trash name. Setting a window icon and saving a user setting do not depend on these globals.
 */
#include "frame/DivuDudezo.h"

#include "frame/IniFiles.h"
#include "frame/RecordFiles.h"
#include "frame/SaveFiles.h"
#include "platform/ProgramFolder.h"
#include "platform/UserSettings.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QWidget>

// Fixed names have their value from the start, while the folder and file paths stay empty until
// SetGlobalValues has run.
QString CrLf = QStringLiteral("\r\n");
QString ArticleFileExt = QStringLiteral(".news");
QString ProgramDir;
QString LettersDir;
QString SettingsFile;
QString LanguageFile;
QString IndexFileName = QStringLiteral("indx.i");
QString TempTemplateDir;
QString DraftDir;
QString DefaultsDir;
QString OrigTemplateDir;
QString ModelsDir;
QString MailListDir;
QString NetSettingsFile;
QString UsedIdFile;
QString ProductTitle = QStringLiteral("Tarnvik Divududezo");
QString WebDir;
QString WebTestDir;
QString WebUploadDir;
QString WebMailListDir;
QString WebTempDir;

TrashNamesRecord TrashNames;
WebAddressesRecord WebAddresses;

QString DialogStrings[10];
qint16 DialogNumbers[10] = {};

const QString HelpRedirect = QStringLiteral("https://www.quillpost.org/autoredirs/index.php?pID=");

namespace {

// Reads ProgramDir at the moment of the call, so the result is right only once SetGlobalValues has
// set it.
QString inProgram(const QString& relative)
{
    return platform::joinPath(ProgramDir, relative);
}

} // namespace

QString LangCodeNumber(const QString& code)
{
    // The whole code must match: "sv" gives "20", but "sv-SE" falls through to "10".
    const QString upper = code.toUpper();
    if (upper == QLatin1String("SV") || upper == QLatin1String("SE"))
        return QStringLiteral("20");
    if (upper == QLatin1String("FI"))
        return QStringLiteral("30");
    return QStringLiteral("10");
}

void SetGlobalValues()
{
    // Comes first because inProgram joins the paths below onto it.
    ProgramDir = platform::programFolder();

    CrLf = QStringLiteral("\r\n");
    ArticleFileExt = QStringLiteral(".news");
    LettersDir = inProgram(QStringLiteral("ltrs"));
    // Must be set before LanguageFile, whose name is read from this file.
    SettingsFile = inProgram(QStringLiteral("data/let.in"));
    // An empty setting leaves the data folder with a trailing separator, which
    // names no language file: every language text then reads as empty.
    LanguageFile = inProgram(QStringLiteral("data")) + QLatin1Char('/')
        + ReadIni(QStringLiteral("F"), QStringLiteral("Lng"), QString(), SettingsFile);
    IndexFileName = QStringLiteral("indx.i");
    TempTemplateDir = inProgram(QStringLiteral("data/tvttemp"));
    DraftDir = inProgram(QStringLiteral("data/tvtdraft"));
    DefaultsDir = inProgram(QStringLiteral("data/tvtdef"));
    OrigTemplateDir = inProgram(QStringLiteral("data/tvotmpl"));
    ModelsDir = inProgram(QStringLiteral("mod"));

    // Read from the language file itself, so LanguageFile must already be set. An absent or empty
    // LID counts as EN.
    QString languageCode = ReadIni(QStringLiteral("Me"), QStringLiteral("LID"), QString(), LanguageFile);
    if (languageCode.isEmpty())
        languageCode = QStringLiteral("EN");
    // The number goes between the redirect and the page code: for "sv" it is "20", so the product
    // page address ends in "pID=20101".
    const QString languageNumber = LangCodeNumber(languageCode);
    WebAddresses.ProductPageUrl = HelpRedirect + languageNumber + QStringLiteral("101");
    WebAddresses.HelpUrl = HelpRedirect + languageNumber + QStringLiteral("102");
    WebAddresses.ThirdUrl = HelpRedirect + languageNumber + QStringLiteral("103");

    // LangStr looks in the global LanguageFile, so this too must follow its assignment. Without a
    // text the trash is still given a readable name.
    TrashNames.TrashName = LangStr(QStringLiteral("014"));
    if (TrashNames.TrashName.isEmpty())
        TrashNames.TrashName = QStringLiteral("Trash");
    TrashNames.TrashFolderName = QStringLiteral("LtrBin");
    // Built from LettersDir and the folder name just set; the index path on the next line needs
    // this result and IndexFileName.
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
    // The result is ignored, so start-up goes on without the marker file. A failed write still
    // shows the disk error box first.
    SaveTextFile(ProductTitle, inProgram(QStringLiteral("app")), QStringLiteral("AppC"));
    // The folders come before the trash index, which is written inside one of them.
    MakeDirs();
    MakeTrashIndex();
    MakeSubscriberDatabase();
}

void MakeDirs()
{
    // mkdir makes no parent folders, so ltrs stands before the trash folder within it, and web
    // before its four subfolders.
    const QString folders[] = {
        LettersDir,  TrashNames.TrashDir, TempTemplateDir, DraftDir,
        DefaultsDir, OrigTemplateDir,     MailListDir,     WebDir,
        WebTestDir,  WebUploadDir,        WebMailListDir,  WebTempDir,
        inProgram(QStringLiteral("sav")), ModelsDir,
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
    // An existing index keeps the name it was given, even if the interface language has changed
    // since.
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
    // exists follows links and is false for a link whose target is gone; the second test keeps
    // such a link from being taken for a missing database.
    if (QFileInfo::exists(database) || QFileInfo(database).isSymLink())
        return;
    QDir().mkdir(inProgram(QStringLiteral("data")));
    // QFile::copy writes a temporary file and renames it, so a failed copy
    // never leaves a half database behind.
    QFile::copy(inProgram(QStringLiteral("data/sdat")), database);
}

void SetFormIcon(QWidget* form)
{
    if (form == nullptr)
        return;
    QIcon icon;
    // The main window is recognised by its object name, and the search stops at the first match.
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top->objectName() == QLatin1String("KaMDI")) {
            icon = top->windowIcon();
            break;
        }
    }
    // Covers the case where no such window exists yet, or it has no icon.
    if (icon.isNull())
        icon = QApplication::windowIcon();
    form->setWindowIcon(icon);
}

void SaveRegSetting(const QString& appName, const QString& section, const QString& key,
                    const QString& value)
{
    platform::saveUserSetting(appName, section, key, value);
}
