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

QString DialogStrings[10];
qint16 DialogNumbers[10] = {};
