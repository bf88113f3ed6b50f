#pragma once
// The letter index (indx.i) and the article files (<article ID>.news).
//
// Both are one text of key=value records, each framed by Chr(5):
//   Chr(5) key "=" value Chr(5) Chr(5) key "=" value Chr(5) ... CR LF
// Keys are case-sensitive; the first record of a key counts for reading and
// for writing; a key written for the first time is added at the end. A value
// may hold line breaks and "=", never Chr(5) (removed on writing, so a typed
// or pasted Chr(5) cannot break the file).
#include <QString>
#include <QtGlobal>

struct LetterRecord {
    QString ID;   // the letter folder's name
    QString Date; // "YYYY-MM-DD"
    QString Name;
    qint16 Cancelled = 0; // in LetterChoice: 1 when nothing was chosen
};

struct ArticleRecord {
    QString ID;
    QString Date;
    qint16 Status = 0; // outcome of the dialog that last worked on the record
    qint16 Prea = 0;   // 1 when the article shows a preamble
    QString Txt[3];    // 0 caption, 1 preamble, 2 body text
    QString PrnIma;
    QString NetIma;
    QString ImaTxt;
    QString Parent;
};

extern LetterRecord CurrentLetter;   // the letter the editor and the letter settings work on
extern LetterRecord LetterChoice;    // answer of the letter control and the new-letter dialog
extern ArticleRecord CurrentArticle; // the article in the editor
extern ArticleRecord NewArticle;     // the article made by the new-article dialog

// The record format itself, on texts already in memory.
namespace records {

inline constexpr QChar Mark = QChar(5);

// Chr(5) key "=" value Chr(5), with any Chr(5) removed from the value.
QString entry(const QString& key, const QString& value);

// The value with every Chr(5) removed.
QString cleanValue(const QString& value);

// The value of the first record of the key; empty when the key is missing or
// its record has no closing Chr(5).
QString valueOf(const QString& text, const QString& key);

// The text with the first record of the key set to the value (Chr(5) removed),
// or with a new record appended when the key is missing. A record without its
// closing Chr(5) is closed after the new value.
QString withValue(const QString& text, const QString& key, const QString& value);

// <LettersDir>/<letter>/indx.i and <LettersDir>/<letter>/<article>.news
QString letterIndexPath(const QString& letterId);
QString articlePath(const QString& letterId, const QString& articleId);

} // namespace records

// One key of a letter index. A missing or unreadable index reports the caller
// tag and reads as empty.
QString LoadLetterIndexValue(const QString& letterId, const QString& key, const QString& callerTag);
void SaveLetterIndexValue(const QString& letterId, const QString& key, const QString& value);

// One key of an article file.
QString LoadArticleValue(const QString& letterId, const QString& articleId, const QString& key);
void SaveArticleValue(const QString& letterId, const QString& articleId, const QString& key,
                      const QString& value);

// Writes a complete new index into the letter's folder (which must exist) from
// let.in [DocSet]; today's date also goes into LetterChoice.Date.
// 1 when written, -1 when the save failed.
qint16 MakeLetterIndex(const QString& letterId);

// CurrentArticle from and to the article file. SaveArticle gives true when
// the file was written (false when its read or its write failed, so the
// caller can keep the unsaved text).
void LoadArticle(const QString& letterId, const QString& articleId);
bool SaveArticle(const QString& letterId, const QString& articleId);

void ResetLetterChoice();
void ResetNewArticle();
void ResetArticle();
