#pragma once
// The look of a letter's four text parts (0 caption, 1 preamble, 2 body text,
// 3 picture caption) is stored in its index as small numbers; these tables
// turn them into point sizes, font names and the HTML font list.
#include <QString>
#include <QtGlobal>

// Point size of a text part for size index 0 to 5; any other index gives the
// part's default size, any other part 0.
qint16 FontSizeFromIndex(qint16 part, qint32 sizeIndex);

// Screen and print font of the family number (0 Times New Roman, 1 Arial);
// the empty text for any other number.
QString FontNameFromIndex(qint16 family);

// Font list of the HTML page for the family number; the empty text for any
// other number.
QString HtmlFontFamilyFromIndex(qint16 family);

// Points added to the printed sizes: 0 for index 0, minus the index for 1 to
// 5, 0 for anything else.
qint16 FontCorrectionFromIndex(qint16 index);

// Bold ("B" + part) and italic ("I" + part) flags of a letter's text part:
// "1" on, "0" or empty off; any other number falls back to on for the caption
// and the preamble, off for the body text and the picture caption.
bool LoadFontBold(const QString& letterId, qint16 part);
bool LoadFontItalic(const QString& letterId, qint16 part);
