/*
 * Defines the global paths, names, flags and dialog slots that the rest of the program shares.
 * Those without a value here stay empty or zero until start-up fills them.
 */
#include "frame/DivuDudezo.h"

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

qint16 SoundOff = 0;
qint16 NoFlyIn = 0;
qint16 SoundFinished = 0;
QString UserName;

// The header binds named references to elements 0 and 1 here and to 0 and 9 of DialogNumbers, so
// neither array can be shortened without moving them.
QString DialogStrings[10];
qint16 DialogNumbers[10] = {};

const QString HelpRedirect = QStringLiteral("https://www.quillpost.org/autoredirs/index.php?pID=");

// "se" and "SV" both give "20"; an empty code falls through to "10".
QString LangCodeNumber(const QString& code)
{
    const QString upper = code.toUpper();
    if (upper == QLatin1String("SV") || upper == QLatin1String("SE"))
        return QStringLiteral("20");
    if (upper == QLatin1String("FI"))
        return QStringLiteral("30");
    return QStringLiteral("10");
}
