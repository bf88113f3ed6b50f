#pragma once
// The program settings that the settings dialog shows and saves, read from
// and written to let.in (and the values as delivered, from let.ino), without
// any window.
#include <QList>
#include <QString>
#include <QtGlobal>

// The help labels' colour when let.in [Help] Col holds "NoCol" or nothing:
// yellow, on the dark ground that SetHelpTextColor gives light colours.
constexpr qint32 kDefaultHelpColor = 0x00FFFF;

// The colour value of a stored [Help] Col: "NoCol" the default above, any
// other text the decimal number it starts with (no number reads as 0).
qint32 HelpColorOf(const QString& stored);

struct ProgramSettingsValues {
    qint32 helpColor = kDefaultHelpColor; // [Help] Col
    QString unsubscribeText;     // [DocSet] CSubscr with CR LF breaks, or the default text
    qint16 wrap = 1;             // [DocSet] Wrap: 0, 1 or 2 (greyed); absent reads as 1
    qint16 noCancelText = 0;     // [DocSet] CSubscrNo
    qint16 fontCorrection = 1;   // [DocSet] FontAC: an index 0 to 5 (others read as 0)
    qint16 noFly = 0;            // [Audio] NoFly
    qint16 noPlay = 0;           // [Audio] NoPlay
    QString userSound[2];        // [Audio] User1, User2
    QString languageFile;        // [F] Lng; written only when `writeLanguage`
    bool writeLanguage = false;
};

// Every value from the settings file.
ProgramSettingsValues LoadProgramSettings(const QString& file);

// The values as delivered (help colour, unsubscribe text, word split and
// print size correction) from `deliveredFile` over `values`.
void LoadDeliveredSettings(ProgramSettingsValues& values, const QString& deliveredFile);

// Writes every value into the settings file, key by key.
void SaveProgramSettings(const ProgramSettingsValues& values, const QString& file);

// One language of the language list: its display name ([Me] L) and file name.
struct LanguageEntry {
    QString display;
    QString file;
};

// The language files of `dataDir` that have a display name and a name of at
// most 50 characters, sorted by display name without regard to letter case
// (case breaks ties).
QList<LanguageEntry> LanguageFiles(const QString& dataDir);

// The name under which the sound chosen for slot `index` is kept in the
// sound folder.
QString OwnSoundName(int index, const QString& chosenPath);

// Copies a chosen sound into the sound folder under `name`; true when the
// copy is there.
bool CopyOwnSound(const QString& chosenPath, const QString& name, const QString& soundFolder);

// Deletes one of the user's own sound copies in the sound folder; any other
// name (the delivered sounds, a path) is left alone.
void RemoveOwnSound(const QString& name, const QString& soundFolder);
