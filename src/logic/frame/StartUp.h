#pragma once
// The start-up: the global paths and names, and the folders, trash letter and
// subscriber database that a new program folder lacks.
#include <QString>

// Sets every path and name of DivuDudezo.h from the program folder and its settings; reads
// files but writes nothing.
void SetGlobalValues();
// The language file that let.in [F] Lng names, in the data folder. A name
// that is not a bare file name gives the delivered language file instead.
QString LanguageFileFromSettings();

// The trash letter's display name in the current language ("014", or
// "Trash" without one). The lists show it in place of the name its index
// was given when the trash was made.
void SetTrashName();
inline const QString DeliveredLanguageFileName = QStringLiteral("english.lng");

// SetGlobalValues, then writes the marker file and makes what is missing: the
// folders, the trash letter and the subscriber database.
void MakeGlobalValues();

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

// Writes one value into the per-user settings store.
void SaveRegSetting(const QString& appName, const QString& section, const QString& key, const QString& value);
