#pragma once
// Texts made from an article: the text export, the character count, and the
// twelve records of a new article file.
#include <QString>
#include <QtGlobal>

// Caption, CR LF CR LF, preamble, CR LF CR LF, body (texts with CR LF breaks).
QString articleExportText(const QString& caption, const QString& preamble, const QString& body);

// The chosen export path with ".txt" appended unless it ends so (any case).
QString exportFileName(const QString& chosen);

// The number with one blank before its last three digits from 1000 on
// (12345 gives "12 345", 1234567 gives "1234 567").
QString groupedCount(qint64 count);

// "073", a blank, the grouped count, a blank, "074".
QString characterCountText(qint64 count);

// The record text of a new article file, before SaveTextFile adds its CR LF:
// ID, OrigDate, Date, Time, Prea, Txt0 (the caption), Txt1, Txt2, NetIma,
// PrnIma, ImaTxt, Parent.
QString newArticleRecords(const QString& id, const QString& date, const QString& time, const QString& prea,
                          const QString& caption, const QString& parent);
