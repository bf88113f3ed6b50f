#pragma once
// The print layout of a template, <model>/printer/print.inf: where the page
// header's pictures go, the article column and picture measures, the edition
// line's place and the fonts of the printed text parts.
//
// Every key is read on its own; a missing key and an empty value read alike.
// A number is the decimal number at the start of the value (0 when there is
// none), rounded with halves to even, and must fit into 16 bits: a value
// outside that range is a problem that ends the print run.
#include "platform/PrintSurface.h"

#include <QList>
#include <QString>
#include <QtGlobal>

namespace printing {

// What stopped a run: a message for "275", or a layout key and its value.
struct RunProblem {
    QString what;
    bool shown = false; // the step showed its own message already
};

// <ModelsDir>/<model>/printer/print.inf and the folder holding it.
QString printLayoutFile(const QString& modelName);
QString printerFolder(const QString& modelName);

// Pixels at 300 dots per inch in millimetres: pixels x 254 / 3000, rounded.
qint32 mmFromPixels(qint32 pixels);

// Reads one number key; false (and the problem "[section] key=value") when
// the value does not fit into 16 bits.
bool readLayoutNumber(const QString& file, const QString& section, const QString& key, qint16& value,
                      RunProblem& problem);

struct ArticleLayout {
    qint16 TextLeft = 0;
    qint16 FirstTop = 0;
    qint16 NextPageTop = 0;
    qint16 TextWidth = 0;
    qint16 WideTextWidth = 0; // TextWidth when the key is below 1
    qint16 EditionLeft = 0;
    qint16 EditionTop = 0;
    qint16 ImageLongSide = 0;
    qint16 ImageShortSide = 0;
    qint16 ImageLeft = 0;
    QList<qint16> ImgTopCorr; // one per article, from "<n>imgTopCorr"
    qint16 ImageFrame = 0;
    double ImageFrameWeight = 0;
    qint16 ImageFramePadding = 0;
};

// [Articles] for a letter of `articleCount` articles.
bool readArticleLayout(const QString& file, int articleCount, ArticleLayout& layout, RunProblem& problem);

// The five printed text parts.
enum PrintPart { CaptionPart = 0, PreamblePart, BodyPart, PictureTextPart, EditionPart };

struct PrintFontSet {
    QString Fontname;
    platform::PrintFont parts[5];
};

// [Fonts], with the letter's own settings where the layout says nothing: the
// family from the letter's FN, the sizes from CFS, PFS and TFS plus the print
// size correction FontAC, bold and italic from the letter's switches (the
// layout can switch them on, never off). The edition is 6 points by default.
bool readPrintFonts(const QString& file, const QString& letterId, PrintFontSet& fonts, RunProblem& problem);

struct HeaderPictureRecord {
    QString Path;         // the picture file; empty when the layout names none
    bool BareName = true; // false: the name is no bare file name and counts as missing
    qint16 Left = 0;      // -1: right after the picture before
    qint16 Top = 0;
    qint16 Width = 0;  // 0: from the pixels
    qint16 Height = 0; // 0: from the proportions
    qint16 NextPageHeader = 0;
};

// [Header] as the page header reads it: `count` is the Images value, the list
// holds its entries (none for 0 or less). "100%" makes a picture as wide as the
// printable width, from the left edge.
bool readHeaderLayout(const QString& file, const QString& folder, double printableWidth, qint16& count,
                      QList<HeaderPictureRecord>& pictures, RunProblem& problem);

// The checks before anything is painted: TextWidth below 1, FirstTop or
// NextPageTop below 0 or not less than the page height, a negative picture
// size. False with the key and its value.
bool checkLayout(const ArticleLayout& layout, const QList<HeaderPictureRecord>& header, double pageHeight,
                 RunProblem& problem);

} // namespace printing
