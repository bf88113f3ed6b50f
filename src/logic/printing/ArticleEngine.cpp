/*
 * Turns a letter's articles into printed pages in two steps. The reading step fills the article
 * list, the layout, the fonts and the final picture sizes; the painting step relies on all of
 * these, so it must come second. While painting, m_y is the vertical cursor that each block moves
 * down, and m_pictureBottom with the text object's PictureBlockBottom marks how far the current
 * picture reaches. Starting a page resets these and sets m_freshPage, which keeps the room tests
 * from asking for yet another page.
 */
#include "printing/ArticleEngine.h"

#include "frame/DivuDudezo.h"
#include "frame/Lang.h"
#include "frame/RecordFiles.h"
#include "frame/TextBasics.h"
#include "platform/FileIo.h"
#include "platform/FileSystem.h"

#include <cmath>

namespace printing {

// Both objects are kept by reference and must outlive the engine. The surface is taken from the
// text object.
ArticleEngine::ArticleEngine(PrinterFunctions& text, PageHeader& header)
    : m_text(text)
    , m_header(header)
{
}

void ArticleEngine::show(const QString& caption)
{
    // Both hooks are optional; calling an empty std::function would throw.
    if (progress)
        progress(caption);
    if (yield)
        yield();
}

bool ArticleEngine::prepare(RunProblem& problem)
{
    ArticlePrintList.clear();
    show(ProgressPrefix + LangLong(QStringLiteral("075")));
    for (const QString& id : articleIds) {
        ArticlePrintRecord r;
        const QString picture = LoadArticleValue(letterId, id, QStringLiteral("PrnIma"));
        // Only a bare file name inside the letter's folder is a picture.
        if (!picture.isEmpty() && platform::isBareName(picture)) {
            const QString path = LettersDir + QStringLiteral("/") + letterId + QStringLiteral("/") + picture;
            // A missing file is no failure: PicturePath stays empty and the article is laid out as
            // one without a picture.
            if (platform::isExistingFile(path))
                r.PicturePath = path;
        }
        r.ImaTxt = LoadArticleValue(letterId, id, QStringLiteral("ImaTxt"));
        for (int i = 0; i < 3; ++i)
            r.Txt[i] = LoadArticleValue(letterId, id, QStringLiteral("Txt") + QString::number(i));
        ArticlePrintList.append(r);
    }
    const QString file = printLayoutFile(modelName);
    // The layout is read for the number of articles, so the list must be complete by now.
    if (!readArticleLayout(file, int(ArticlePrintList.size()), layout, problem)
        || !readPrintFonts(file, letterId, fonts, problem))
        return false;
    m_text.NarrowTextWidth = layout.TextWidth;
    m_text.WideTextWidth = layout.WideTextWidth;
    show(ProgressPrefix + LangLong(QStringLiteral("076")));

    for (ArticlePrintRecord& r : ArticlePrintList) {
        if (r.PicturePath.isEmpty())
            continue;
        QSize px;
        QString error;
        if (!platform::checkPicture(r.PicturePath, px, error)) {
            problem.what = r.PicturePath + QStringLiteral(": ") + error;
            return false;
        }
        // The layout gives a long and a short side, whichever way the picture is turned. Without a
        // long side the pixels decide both; without a short side the proportions do. A picture of
        // 800 x 600 pixels with a long side of 120 gets 120 * 600 / 800 = 90 as its short side.
        qint32 longSide = layout.ImageLongSide;
        qint32 shortSide = layout.ImageShortSide;
        const int longPx = qMax(px.width(), px.height());
        const int shortPx = qMin(px.width(), px.height());
        if (longSide == 0) {
            longSide = mmFromPixels(longPx);
            shortSide = 0;
        }
        if (shortSide == 0)
            shortSide = static_cast<qint32>(std::nearbyint(double(longSide) * shortPx / longPx));
        // The sizes are stored as qint16, so larger values must be stopped before the casts below.
        if (longSide > 32767 || shortSide > 32767) {
            problem.what = r.PicturePath + QStringLiteral(": %1 x %2 mm").arg(longSide).arg(shortSide);
            return false;
        }
        // A square picture counts as upright. The 800 x 600 example lies flat and becomes 120 wide
        // and 90 high.
        const bool upright = px.height() >= px.width();
        r.PictureWidth = static_cast<qint16>(upright ? shortSide : longSide);
        r.PictureHeight = static_cast<qint16>(upright ? longSide : shortSide);
        // Wider than the page: down to the printable width, proportions kept.
        const double pageWidth = std::floor(surface()->pageWidth());
        if (r.PictureWidth > pageWidth && r.PictureWidth > 0) {
            // The height is worked out first because it needs the old width: 120 x 90 on a page
            // 100 wide becomes 90 * 100 / 120 = 75 high, then 100 wide.
            r.PictureHeight
                = static_cast<qint16>(std::nearbyint(r.PictureHeight * pageWidth / r.PictureWidth));
            r.PictureWidth = static_cast<qint16>(pageWidth);
        }
    }
    m_text.WideColumnInUse = 0;
    // The setting is free text: its leading number is rounded and held within the qint16 range, so
    // that the cast cannot overflow.
    cutWords = static_cast<qint16>(qBound(-32768.0,
                                          std::nearbyint(leadingNumber(LoadLetterIndexValue(
                                              letterId, QStringLiteral("Wrap"), QStringLiteral("PrntWrp")))),
                                          32767.0));
    show(ProgressPrefix + LangLong(QStringLiteral("077")));
    return true;
}

// True means go on. In skip mode the caller's problem is left untouched.
bool ArticleEngine::failOrSkip(const QString& what, RunProblem& problem)
{
    if (m_skipErrors)
        return true;
    problem.what = what;
    return false;
}

bool ArticleEngine::startNewPage(RunProblem& problem)
{
    // A page that cannot be started ends the run in any mode: going on would
    // print over the page that is full.
    if (!surface()->newPage()) {
        problem.what = surface()->lastError();
        return false;
    }
    // The records come from the last header printed, and the first one decides for the whole
    // header. The separate problem object keeps a skipped header error out of the caller's
    // problem.
    if (!m_header.HeaderPictures.isEmpty() && m_header.HeaderPictures.first().NextPageHeader == 1) {
        RunProblem headerProblem;
        if (!m_header.PrintHeader(modelName, letterId, headerProblem)
            && !failOrSkip(headerProblem.what, problem))
            return false;
    }
    ++m_page;
    const platform::PrintFont& body = fonts.parts[BodyPart];
    // The number uses the body font two points smaller, so a 10 point body gives an 8 point
    // number.
    PrintPageNumber(static_cast<qint16>(m_page), body.name, static_cast<qint16>(body.points - 2), cutWords);
    m_y = layout.NextPageTop;
    m_pictureBottom = 0;
    // No picture of the article stands on the new page: its text is wide here.
    m_text.PictureBlockBottom = -1;
    // Set last, once the header and the page number are done: neither counts as article content.
    m_freshPage = true;
    return true;
}

int ArticleEngine::PrintPageNumber(qint16 pageNumber, const QString& fontName, qint16 fontSize, qint16 cut)
{
    qint16 width = 100;
    QString rest;
    const platform::PrintFont font{fontName, double(fontSize), false, false};
    // Half the page width is where the text starts, not its centre: on a width of 190 it begins at
    // 95.
    const qint32 left = static_cast<qint32>(std::nearbyint(surface()->pageWidth() / 2));
    return m_text.PrintTextBlock(QStringLiteral("Sida ") + QString::number(pageNumber), font, left, 0, width,
                                 cut, rest);
}

int ArticleEngine::LineAfterArticle(qint32 top, qint32 left, double width)
{
    // The surface position is put at the rule's top first, so the difference taken after drawing
    // is the height the rule used. That height is 0 or more in normal use, which leaves -1 free to
    // report a failure.
    m_text.setCurrentY(top);
    if (!surface()->drawLine(left, top, left + width, top, 1))
        return -1;
    return static_cast<int>(std::nearbyint(m_text.currentY() - top));
}

bool ArticleEngine::printFlowing(const QString& text, const platform::PrintFont& font, bool& blockFailed,
                                 RunProblem& problem)
{
    QString rest;
    bool leftOver = false;
    QString toPrint = text;
    blockFailed = false;
    // Each pass prints what fits and gets the remaining lines back in rest; the loop ends when
    // nothing is left, the block fails or no page can be started.
    for (;;) {
        qint16 width = -1;
        // Set for the first part of a block only; a part continued on a new page leaves the value
        // alone.
        if (!leftOver)
            m_text.CurrentPrintY = m_y;
        const int h = m_text.PrintTextBlock(toPrint, font, layout.TextLeft, m_y, width, cutWords, rest,
                                            leftOver, m_freshPage);
        // A block that printed nothing leaves the page fresh, so the next one still counts as the
        // first on it.
        if (m_text.lastBlockPrinted())
            m_freshPage = false;
        // The gap of 2 matters only when the block ends here, since a new page sets the cursor
        // anew.
        m_y += h + 2;
        if (m_text.lastBlockFailed()) {
            blockFailed = true;
            return true;
        }
        if (rest.isEmpty())
            return true;
        if (!startNewPage(problem))
            return false;
        // The remainder is copied so that the next call does not read and write the same string.
        toPrint = rest;
        leftOver = true;
    }
}

bool ArticleEngine::PrintArticle(RunProblem& problem)
{
    // All running state starts over here, so the same prepared engine can print several copies,
    // each counted from page 1.
    m_y = layout.FirstTop;
    m_page = 1;
    m_pictureBottom = 0;
    m_skipErrors = false;
    m_freshPage = false;

    if (!editionText.isEmpty()) {
        // The edition text may run to the right edge of the text column: with TextLeft 70,
        // TextWidth 50 and EditionLeft 20 it gets 70 + 50 - 20 = 100. What does not fit is
        // dropped, as rest is not used.
        qint16 width = static_cast<qint16>(
            qBound(-32768, qint32(layout.TextLeft) + layout.TextWidth - layout.EditionLeft, 32767));
        QString rest;
        m_text.PrintTextBlock(editionText, fonts.parts[EditionPart], layout.EditionLeft, layout.EditionTop,
                              width, cutWords, rest);
    }

    const platform::PrintFont& caption = fonts.parts[CaptionPart];
    const platform::PrintFont& preamble = fonts.parts[PreamblePart];
    const platform::PrintFont& body = fonts.parts[BodyPart];
    const double pageHeight = surface()->pageHeight();

    for (int n = 0; n < ArticlePrintList.size(); ++n) {
        ArticlePrintRecord& a = ArticlePrintList[n];
        // An article without an entry gets a correction of 0.
        const qint32 corr = layout.ImgTopCorr.value(n);
        show(ProgressPrefix + LangLong(QStringLiteral("078")) + QStringLiteral(" ") + QString::number(n + 1));

        // Room for the caption, the preamble and 30 mm of text?
        qint16 width = layout.TextWidth;
        const int hc = m_text.MeasureTextBlock(a.Txt[0], caption, width, cutWords);
        // Set again so that the preamble is measured from the full column width whatever the first
        // call did to the variable.
        width = layout.TextWidth;
        const int hp = m_text.MeasureTextBlock(a.Txt[1], preamble, width, cutWords);
        // With a page height of 277, the cursor at 220, a caption of 10 and a preamble of 20, 220
        // + 10 + 20 + 30 = 280 is too much and the article moves to a new page.
        if (!m_freshPage && pageHeight < m_y + hc + hp + 30 && !startNewPage(problem))
            return false;

        if (!a.PicturePath.isEmpty()) {
            // Stays on for the later articles too, with or without pictures, until the next call.
            m_skipErrors = true;
            qint32 top = 0;
            int captionHeight = 0;
            // Runs at most twice: if the picture does not fit, a page is started, and on that
            // fresh page it either fits or is scaled down. The top is taken anew each time because
            // the cursor has moved.
            for (;;) {
                top = m_y + corr;
                qint16 w = a.PictureWidth;
                captionHeight = a.ImaTxt.isEmpty() ? 0 : m_text.MeasureTextBlock(a.ImaTxt, body, w, cutWords);
                // The picture, its top correction and its caption must fit.
                const double need = corr + a.PictureHeight + 2 + captionHeight;
                if (pageHeight - m_y >= need)
                    break;
                if (m_freshPage) {
                    // Still too tall on a page of its own: down to the room
                    // there, proportions kept.
                    const double room = std::floor(pageHeight - m_y - corr - 2 - captionHeight);
                    // At least 1, so that the picture keeps a size even where no room is left.
                    // With a room of 240, a picture of 180 x 300 becomes 180 * 240 / 300 = 144
                    // wide and 240 high.
                    const double h = qMax(1.0, room);
                    if (a.PictureHeight > h && a.PictureHeight > 0) {
                        a.PictureWidth = static_cast<qint16>(
                            qMax(1.0, std::nearbyint(a.PictureWidth * h / a.PictureHeight)));
                        a.PictureHeight = static_cast<qint16>(h);
                    }
                    break;
                }
                if (!startNewPage(problem))
                    return false;
            }
            surface()->drawPicture(a.PicturePath, layout.ImageLeft, top, a.PictureWidth, a.PictureHeight);
            qint16 w = a.PictureWidth;
            QString rest;
            // The picture caption stays with its picture: lines handed back in rest are not
            // carried to another page.
            const int h = m_text.PrintTextBlock(a.ImaTxt, body, layout.ImageLeft, top + a.PictureHeight + 2,
                                                w, cutWords, rest, false, true);
            // With the top at 50, a height of 90 and a caption of 8, the picture ends at 50 + 90 +
            // 2 + 8 = 150 and its block at 155, which leaves a gap of 5 before text may use the
            // room below.
            m_pictureBottom = top + a.PictureHeight + 2 + h;
            m_text.PictureBlockBottom = m_pictureBottom + 5;
            m_freshPage = false;
            if (layout.ImageFrame == 1) {
                // A weight that rounds to 0 still draws one dot. The box encloses the picture and
                // its caption, with the padding outside them.
                const int dots = qMax(1, static_cast<int>(std::nearbyint(layout.ImageFrameWeight)));
                const qint32 pad = layout.ImageFramePadding;
                surface()->drawBox(layout.ImageLeft - pad, top - pad, layout.ImageLeft + a.PictureWidth + pad,
                                   m_pictureBottom + pad, dots);
            }
        } else {
            // Replaces the value left by the article before, whose picture has no bearing on this
            // one.
            m_text.PictureBlockBottom = m_y + corr;
        }

        bool blockFailed = false;
        for (int part = 0; part < 3 && !blockFailed; ++part) {
            const platform::PrintFont& font = part == 0 ? caption : part == 1 ? preamble : body;
            if (!printFlowing(a.Txt[part], font, blockFailed, problem))
                return false;
        }
        if (blockFailed)
            continue; // a failed block ends its article

        // The rule is wide when the text has run past the picture block or the wide column is in
        // use. With a block ending at 155, text down to 160 gives the wide rule; text down to 140
        // gives the narrow one, unless WideColumnInUse is 1.
        const qint32 b = qMax(m_pictureBottom, m_y);
        const double ruleWidth = (b > m_text.PictureBlockBottom || m_text.WideColumnInUse == 1)
            ? layout.WideTextWidth
            : layout.TextWidth;
        const int r = LineAfterArticle(m_y + 2, layout.TextLeft, ruleWidth);
        if (r < 0 && !failOrSkip(surface()->lastError(), problem))
            return false;
        m_freshPage = false;
        // A skipped rule returns -1 and counts as height 0. If the text was shorter than the
        // picture, the cursor then drops below it: from 140 to 145, and with a picture bottom of
        // 150 on to 155.
        m_y += qMax(0, r) + 5;
        if (m_y < m_pictureBottom)
            m_y = m_pictureBottom + 5;
    }
    return true;
}

} // namespace printing
