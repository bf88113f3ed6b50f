#pragma once
// Start-up paths and names of the program, set once by MakeGlobalValues
// (LanguageFile again after the program settings dialog), plus the dialog
// slots through which windows hand values to each other.
#include <QString>
#include <QtGlobal>

// --- paths and names (all paths joined with '/', none ends with a separator)
extern QString CrLf;            // "\r\n"
extern QString ArticleFileExt;  // ".news"
extern QString ProgramDir;      // the program folder (platform::programFolder())
extern QString LettersDir;      // <P>/ltrs
extern QString SettingsFile;    // <P>/data/let.in
extern QString LanguageFile;    // <P>/data/<let.in [F] Lng>
extern QString IndexFileName;   // "indx.i"
extern QString TempTemplateDir; // <P>/data/tvttemp
extern QString DraftDir;        // <P>/data/tvtdraft
extern QString DefaultsDir;     // <P>/data/tvtdef
extern QString OrigTemplateDir; // <P>/data/tvotmpl
extern QString ModelsDir;       // <P>/mod
extern QString MailListDir;     // <P>/mlst
extern QString NetSettingsFile; // <P>/data/kanet
extern QString UsedIdFile;      // <P>/data/usedid
extern QString ProductTitle;    // "Tarnvik Divududezo"
extern QString WebDir;          // <P>/web
extern QString WebTestDir;      // <P>/web/test
extern QString WebUploadDir;    // <P>/web/upl
extern QString WebMailListDir;  // <P>/web/mlst
extern QString WebTempDir;      // <P>/web/temp

struct TrashNamesRecord {
    QString TrashFolderName; // "LtrBin"
    QString TrashName;       // display name of the trash
    QString TrashDir;        // LettersDir/LtrBin
    QString TrashIndexFile;  // TrashDir/indx.i
};
extern TrashNamesRecord TrashNames;

struct WebAddressesRecord {
    QString ProductPageUrl; // page code 101
    QString HelpUrl;        // page code 102
    QString ThirdUrl;       // page code 103, built but not opened
};
extern WebAddressesRecord WebAddresses;

// The redirect page of the product's web site that the web addresses start
// with; the language number and a page code are appended to its "pID=".
extern const QString HelpRedirect;

// --- values of the main window, read once at start-up
extern qint16 SoundOff;      // let.in [Audio] NoPlay: sounds play only while 0
extern qint16 NoFlyIn;       // let.in [Audio] NoFly: 1 no flying pictures (while sounds play)
extern qint16 SoundFinished; // the close sound: 0 not played yet, 1 playing, 99 ended
extern QString UserName;     // let.in [C] Name

// The two-digit language number of a language code (case ignored):
// "10" English (and any unknown code), "20" Swedish ("SV", "SE"), "30" Finnish.
QString LangCodeNumber(const QString& code);

// --- dialog slots: a caller sets a slot, shows a dialog modally, reads it back
extern QString DialogStrings[10];
extern qint16 DialogNumbers[10];
inline QString& DialogStringSlot = DialogStrings[0];
inline QString& DialogResultSlot = DialogStrings[1];
inline qint16& DialogNumberSlot = DialogNumbers[0];
inline qint16& NewLetterMode = DialogNumbers[9];
