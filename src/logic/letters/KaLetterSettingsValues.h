#pragma once
// The letter settings without a window: reading a letter's layout keys from
// its index (once, with the rules for missing and odd values), writing the 31
// keys back in one rewrite, the defaults of let.in [DocSet], and the values a
// template's set.inf gives.
#include <QString>
#include <QtGlobal>

struct LetterSettingsValues {
    qint16 Prea = 0;               // check-box state 0, 1 or 2
    qint16 Wrap = 0;               // check-box state 0, 1 or 2
    qint16 Size[4] = {0, 0, 0, 0}; // size positions 0..5 of caption, preamble, body text, picture text
    qint16 Bold[4] = {0, 0, 0, 0};
    qint16 Italic[4] = {0, 0, 0, 0};
    qint32 Back[4] = {0, 0, 0, 0}; // colour values (red in the lowest byte)
    qint32 Fore[4] = {0, 0, 0, 0};
    qint16 FN = 0;     // 0 Times, 1 Arial
    qint16 FontAC = 0; // correction position 0..5
    qint16 CSubscrNo = 0;
    QString CSubscr; // CR LF line breaks
    qint16 AHREFAuto = 1;
    QString AHREF;
    QString DefLSInet, DefLSPrnt, DefTempla;
};

// A stored check-box number: 0, 1 and 2 stand; anything else shows clear.
qint16 checkStateOf(const QString& stored);
// A stored colour: 0 .. 16777215 stands; anything else is black.
qint32 colourOf(const QString& stored);
// A stored position: lo .. hi stands; anything else gives `otherwise`.
qint16 positionOf(const QString& stored, int lo, int hi, int otherwise);

// The values of an index text as the dialog shows them. `homePage` stands
// for an empty AHREF; `unsubscribeText` for an empty CSubscr while
// CSubscrNo is 0.
LetterSettingsValues letterSettingsFromIndex(const QString& indexText, const QString& homePage,
                                             const QString& unsubscribeText);

// The index text with the 31 keys set, in the order key-by-key writes take.
QString indexWithSettings(const QString& indexText, const LetterSettingsValues& values);

// Writes the 31 keys into the letter's index in one rewrite. A read that
// failed (and was reported) writes nothing.
void SaveLetterSettings(const QString& letterId, const LetterSettingsValues& values);

// let.in [DocSet] as the reset buttons take it.
struct DocSetDefaults {
    qint16 Prea = 1;
    qint16 Size[4] = {2, 2, 3, 2};
    qint16 Bold[4] = {0, 0, 0, 0};
    qint16 Italic[4] = {0, 0, 0, 0};
    qint16 FN = 0;
    qint16 Wrap = 0;
    qint16 FontAC = 0;
};
DocSetDefaults ReadDocSetDefaults(const QString& settingsFile);

// Rule 1 of the reset button: one of the layout keys stored in the index
// differs, as text, from let.in [DocSet] (with the reset rule's defaults).
bool storedDiffersFromDefaults(const QString& indexText, const QString& settingsFile);

// Whether a link address may be opened: "http://" or "https://" in any case.
bool isLinkAddress(const QString& text);

// What a template's set.inf [ImgB] gives.
struct TemplateSettings {
    bool found = false; // set.inf exists
    qint16 Bold[4] = {0, 0, 0, 0};
    qint16 Italic[4] = {0, 0, 0, 0};
    QString Size[4]; // texts of size-list entries
    qint32 PageBack = 0, TextBack = 0, PictureTextBack = 0;
    qint16 TextTransparent = 0, PictureTextTransparent = 0;
    qint32 Fore[4] = {0, 0, 0, 0};
    qint16 FN = 0;
    QString PicBgr;   // a bare file name in the template's img folder, or empty
    QString FDW, SDW; // as stored
    // The back colour of sample n and its transparency flag.
    qint32 backOf(int n) const;
    qint16 flagOf(int n) const;
};
// The folder of a template (empty for a name that is not a bare name).
QString templateFolder(const QString& name);
TemplateSettings ReadTemplateValues(const QString& name);
