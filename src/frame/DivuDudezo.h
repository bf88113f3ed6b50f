#pragma once
// Start-up paths and names of the program, set once by MakeGlobalValues
// (LanguageFile again after the program settings dialog), plus the dialog
// slots through which windows hand values to each other.
#include <QString>
#include <QtGlobal>

class QWidget;

// --- paths and names (all paths joined with '/', none ends with a separator)
extern QString CrLf;             // "\r\n"
extern QString ArticleFileExt;   // ".news"
extern QString ProgramDir;       // the program folder (platform::programFolder())
extern QString LettersDir;       // <P>/ltrs
extern QString SettingsFile;     // <P>/data/let.in
extern QString LanguageFile;     // <P>/data/<let.in [F] Lng>
extern QString IndexFileName;    // "indx.i"
extern QString TempTemplateDir;  // <P>/data/tvttemp
extern QString DraftDir;         // <P>/data/tvtdraft
extern QString DefaultsDir;      // <P>/data/tvtdef
extern QString OrigTemplateDir;  // <P>/data/tvotmpl
extern QString ModelsDir;        // <P>/mod
extern QString MailListDir;      // <P>/mlst
extern QString NetSettingsFile;  // <P>/data/kanet
extern QString UsedIdFile;       // <P>/data/usedid
extern QString ProductTitle;     // "Tarnvik Divududezo"
extern QString WebDir;           // <P>/web
extern QString WebTestDir;       // <P>/web/test
extern QString WebUploadDir;     // <P>/web/upl
extern QString WebMailListDir;   // <P>/web/mlst
extern QString WebTempDir;       // <P>/web/temp

struct TrashNamesRecord {
    QString TrashFolderName;     // "LtrBin"
    QString TrashName;           // display name of the trash
    QString TrashDir;            // LettersDir/LtrBin
    QString TrashIndexFile;      // TrashDir/indx.i
};
extern TrashNamesRecord TrashNames;

struct WebAddressesRecord {
    QString ProductPageUrl;      // page code 101
    QString HelpUrl;             // page code 102
    QString ThirdUrl;            // page code 103, built but not opened
};
extern WebAddressesRecord WebAddresses;

// The redirect page of the product's web site that the web addresses start
// with; the language number and a page code are appended to its "pID=".
extern const QString HelpRedirect;

// --- start-up

// Sets every path and name above from the program folder and the settings,
// writes the product title into the marker file "app", then makes what is
// missing: the folders, the trash letter and the subscriber database.
// Sets every value above from the program folder and its settings; reads
// files but writes nothing.
void SetGlobalValues();
// SetGlobalValues, then writes the marker file and makes what is missing: the
// folders, the trash letter and the subscriber database.
void MakeGlobalValues();

// The two-digit language number of a language code (case ignored):
// "10" English (and any unknown code), "20" Swedish ("SV", "SE"), "30" Finnish.
QString LangCodeNumber(const QString& code);

// Creates the program's folders (ltrs, the trash, data's template work
// folders, mlst, web and its four folders, sav, mod), each on its own,
// ignoring errors. Never creates data or aud.
void MakeDirs();

// Writes the trash letter's index, named by the trash name, when it is missing.
// An index that could not be written is not followed by the name alone.
void MakeTrashIndex();

// Copies the empty subscriber database data/sdat to data/sbscrs when sbscrs
// is missing. An existing sbscrs is never touched.
void MakeSubscriberDatabase();

// Gives the window the main window's icon.
void SetFormIcon(QWidget* form);

// Writes one value into the per-user settings store.
void SaveRegSetting(const QString& appName, const QString& section, const QString& key,
                    const QString& value);

// --- dialog slots: a caller sets a slot, shows a dialog modally, reads it back
extern QString DialogStrings[10];
extern qint16 DialogNumbers[10];
inline QString& DialogStringSlot = DialogStrings[0];
inline QString& DialogResultSlot = DialogStrings[1];
inline qint16& DialogNumberSlot = DialogNumbers[0];
inline qint16& NewLetterMode = DialogNumbers[9];
