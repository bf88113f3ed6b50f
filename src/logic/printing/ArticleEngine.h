#pragma once
// Lays out the articles of one letter on the print surface, page by page, in
// a template's print layout: the edition line on the first page, then every
// article with its picture and picture caption, its caption, preamble and
// body text beside the picture and below it, over as many pages as needed,
// and a rule under it. Every page after the first gets its page number
// ("Sida n") and, when the layout says so, the page header again.
//
// Nothing runs endlessly: on a page the engine has just started, where no
// part of an article stands yet, no test starts another page; pictures too
// large for the page are scaled down, and a block whose first line does not
// fit there prints that line anyway.
#include "printing/PageHeader.h"
#include "printing/PrintLayout.h"
#include "printing/PrinterFunctions.h"

#include <QStringList>
#include <functional>

namespace printing {

struct ArticlePrintRecord {
    QString Txt[3]; // caption, preamble, body text
    QString ImaTxt; // picture caption
    QString PicturePath;
    qint16 PictureWidth = 0;
    qint16 PictureHeight = 0;
};

class ArticleEngine {
public:
    ArticleEngine(PrinterFunctions& text, PageHeader& header);

    // What the printing window hands over.
    QString modelName;
    QString letterId;
    QStringList articleIds; // in print order
    QString editionText;
    QString ProgressPrefix;
    std::function<void(const QString&)> progress; // the progress label
    std::function<void()> yield;                  // once after each progress caption

    // The reading steps: the articles' texts and pictures, the layout and the
    // fonts, the printed picture sizes. Nothing is painted. False with the
    // problem when a layout value or a picture cannot be used.
    bool prepare(RunProblem& problem);

    // Prints the edition text and all articles on the surface, starting on
    // its current page (the first page's header already printed). False when
    // the run fails; up to the first article with a picture any failure ends
    // the run, after it failing steps are skipped.
    bool PrintArticle(RunProblem& problem);

    // "Sida " and the number at half the printable width, at the top edge.
    int PrintPageNumber(qint16 pageNumber, const QString& fontName, qint16 fontSize, qint16 cutWords);
    // A rule one dot wide from (left, top), `width` long; the height it took (0).
    // -1 when it could not be drawn.
    int LineAfterArticle(qint32 top, qint32 left, double width);

    QList<ArticlePrintRecord> ArticlePrintList;
    ArticleLayout layout;
    PrintFontSet fonts;
    qint16 cutWords = 0;
    int pageNumber() const { return m_page; }

private:
    bool startNewPage(RunProblem& problem);
    // Prints a caption, preamble or body block at the text column, going on
    // on new pages while lines are handed back. False when the run fails;
    // `blockFailed` when the block itself failed (the article then ends).
    bool printFlowing(const QString& text, const platform::PrintFont& font, bool& blockFailed,
                      RunProblem& problem);
    bool failOrSkip(const QString& what, RunProblem& problem);
    void show(const QString& caption);

    PrinterFunctions& m_text;
    PageHeader& m_header;
    platform::PrintSurface* surface() const { return m_text.surface(); }

    qint32 m_y = 0;
    int m_page = 1;
    qint32 m_pictureBottom = 0;
    bool m_skipErrors = false;
    bool m_freshPage = false;
};

} // namespace printing
