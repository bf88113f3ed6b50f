/*
 * Turns the text of a layout file into article measures, fonts and header picture records, and
 * checks the measures before they are used. The three section readers each load the file once and
 * look keys up through a LayoutSection, while readLayoutNumber fetches a single key by itself.
 * Their 16-bit numbers pass through layoutNumber, which reports a value out of range in the
 * RunProblem; the reader then returns false at once, leaving its outputs partly filled. The font
 * reader also asks the letter for what the layout leaves open. checkLayout works on the finished
 * records and reads no file.
 */
#include "printing/PrintLayout.h"

#include "frame/DivuDudezo.h"
#include "frame/IniFiles.h"
#include "frame/RecordFiles.h"
#include "frame/TextBasics.h"
#include "frame/TextStyles.h"
#include "platform/FileSystem.h"
#include "platform/Profile.h"

#include <charconv>
#include <cmath>

namespace printing {

namespace {

const QString kArticles = QStringLiteral("Articles");
const QString kFonts = QStringLiteral("Fonts");
const QString kHeader = QStringLiteral("Header");

QString value(const QString& file, const QString& section, const QString& key)
{
    return ReadIni(section, key, QString(), file);
}

void setProblem(RunProblem& problem, QStringView section, QStringView key, QStringView text)
{
    // Gives, for example, "[Articles] TextWidth=0". The shown flag stays as the caller left it.
    problem.what = QLatin1Char('[') + section.toString() + QStringLiteral("] ") + key.toString() + QLatin1Char('=')
                   + text.toString();
}

// Expects a value that is already rounded: 32767.4 has become 32767 and passes, 32767.5 has become
// 32768 and does not.
bool fits16(double rounded)
{
    return rounded >= -32768 && rounded <= 32767;
}

// A letter-index key taken as a number.
qint32 letterNumber(const QString& letterId, const QString& key, const QString& tag)
{
    // The bounds come before the cast because converting a double outside the 32-bit range to an
    // integer is undefined.
    return static_cast<qint32>(qBound(-2147483648.0,
                                      std::nearbyint(leadingNumber(LoadLetterIndexValue(letterId, key, tag))),
                                      2147483647.0));
}

} // namespace

QString printerFolder(const QString& modelName)
{
    return ModelsDir + QStringLiteral("/") + modelName + QStringLiteral("/printer");
}

QString printLayoutFile(const QString& modelName)
{
    return printerFolder(modelName) + QStringLiteral("/print.inf");
}

qint32 mmFromPixels(qint32 pixels)
{
    // 300 pixels give 76200 / 3000 = 25.4, so 25. The factor 254.0 makes the product a double, so
    // a large pixel count cannot overflow.
    return static_cast<qint32>(std::nearbyint(pixels * 254.0 / 3000.0));
}

namespace {

// A layout number from the text of its key.
bool layoutNumber(QStringView text, QStringView section, QStringView key, qint16& result, RunProblem& problem)
{
    // "2.5" becomes 2 and "3.5" becomes 4. The range is tested before the narrowing cast, and on
    // failure the result keeps its old value while the problem quotes the text as it stands in the
    // file.
    const double rounded = std::nearbyint(leadingNumber(text));
    if (!fits16(rounded)) {
        setProblem(problem, section, key, text);
        return false;
    }
    result = static_cast<qint16>(rounded);
    return true;
}

// One section of a layout file read once. Many keys are read, some of them
// thousands of times over ("<n>img", "<n>left", ...): their names are built
// in one buffer and their values are views into the file's text.
class LayoutSection {
public:
    // File and name are kept as references, so both must outlive this object. The readers declare
    // their ProfileText before the section for that reason.
    LayoutSection(const platform::ProfileText& file, const QString& name)
        : m_file(file)
        , m_name(name)
        , m_at(file.section(name))
    {
        m_key.reserve(32);
    }

    // The key "<number><suffix>" (no number when below 0), kept until the next call.
    QStringView key(int number, QLatin1StringView suffix)
    {
        // Every call overwrites the same buffer, so a returned key must be used up before the next
        // one is built; two keys cannot be held side by side. Resizing to 0 keeps the reserved
        // memory, which clear() would give back.
        m_key.resize(0);
        if (number >= 0) {
            // Room for any 32-bit number: ten digits and a sign take 11 characters.
            char digits[12];
            const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
            m_key.append(QLatin1StringView(digits, end - digits));
        }
        m_key.append(suffix);
        return m_key;
    }
    QStringView key(QLatin1StringView name) { return key(-1, name); }

    // The view points into the file's text and is valid only as long as that text; a value kept
    // longer has to be copied.
    QStringView get(QStringView key)
    {
        QStringView v;
        return m_file.value(m_at, key, v) ? v : QStringView();
    }
    bool num(QStringView key, qint16& target, RunProblem& problem)
    {
        return layoutNumber(get(key), m_name, key, target, problem);
    }

private:
    const platform::ProfileText& m_file;
    const QString& m_name;
    platform::ProfileText::Cursor m_at;
    QString m_key;
};

} // namespace

bool readLayoutNumber(const QString& file, const QString& section, const QString& key, qint16& result,
                      RunProblem& problem)
{
    return layoutNumber(value(file, section, key), section, key, result, problem);
}

bool readArticleLayout(const QString& file, int articleCount, ArticleLayout& l, RunProblem& problem)
{
    // One read of the file for all keys: a letter has a key per article.
    const platform::ProfileText text(file);
    LayoutSection layout(text, kArticles);
    const auto num = [&](const char* key, qint16& target) {
        return layout.num(layout.key(QLatin1StringView(key)), target, problem);
    };
    // The chain stops at the first value out of range, so the problem names that key and the
    // fields after it keep their old values. A missing key does not stop it, it reads as 0.
    if (!num("TextLeft", l.TextLeft) || !num("FirstTop", l.FirstTop) || !num("NextPageTop", l.NextPageTop)
        || !num("TextWidth", l.TextWidth) || !num("WideTextWidth", l.WideTextWidth)
        || !num("EditionLeft", l.EditionLeft) || !num("EditionTop", l.EditionTop)
        || !num("ImageLongSide", l.ImageLongSide) || !num("ImageShortSide", l.ImageShortSide)
        || !num("ImageLeft", l.ImageLeft))
        return false;
    // Emptied first so that a reused record does not collect the corrections of two letters.
    // Article n ends up at index n - 1.
    l.ImgTopCorr.clear();
    for (int n = 1; n <= articleCount; ++n) {
        qint16 corr = 0;
        if (!layout.num(layout.key(n, QLatin1StringView("imgTopCorr")), corr, problem))
            return false;
        l.ImgTopCorr.append(corr);
    }
    if (!num("ImageFrame", l.ImageFrame))
        return false;
    // Kept as a double, neither rounded nor range-checked: 0.35 stays 0.35, where the other
    // measures would become 0.
    l.ImageFrameWeight = leadingNumber(layout.get(layout.key(QLatin1StringView("ImageFrameWeight"))));
    if (!num("ImageFramePadding", l.ImageFramePadding))
        return false;
    // Runs after TextWidth is known. Once checkLayout has accepted TextWidth, the wide width is
    // therefore at least 1 too and needs no check of its own.
    if (l.WideTextWidth < 1)
        l.WideTextWidth = l.TextWidth;
    return true;
}

bool readPrintFonts(const QString& file, const QString& letterId, PrintFontSet& fonts, RunProblem& problem)
{
    // Bounded before narrowing: 40000 becomes 32767, where a bare cast would wrap it to -25536.
    const qint16 correction = FontCorrectionFromIndex(static_cast<qint16>(qBound(
        -32768, letterNumber(letterId, QStringLiteral("FontAC"), QStringLiteral("PrintSet6")), 32767)));
    const platform::ProfileText text(file);
    LayoutSection layout(text, kFonts);
    // Copies the value out of the file's text, since the fonts outlive it.
    const auto get = [&](const QString& key) { return layout.get(key).toString(); };
    fonts.Fontname = get(QStringLiteral("Fontname"));
    // Settled before the loop, because each part without a FontName of its own takes this family.
    if (fonts.Fontname.isEmpty()) {
        const qint32 fn = letterNumber(letterId, QStringLiteral("FN"), QStringLiteral("PrintSet5"));
        fonts.Fontname = FontNameFromIndex(static_cast<qint16>(qBound(-32768, fn, 32767)));
    }
    struct PartKeys {
        const char* prefix;
        const char* sizeKey; // letter key of the size index; none for the last two
        const char* sizeTag;
        qint16 letterPart;
    };
    // The rows stand in the order of PrintPart, as one index serves both this table and
    // fonts.parts. Text must come before ImageText, which may borrow its size. The last two rows
    // use letter part 2, so they share the bold and italic switches of the text.
    const PartKeys keys[5] = {
        {"Caption", "CFS", "PrintSet2", 0},   {"Preamble", "PFS", "PrintSet3", 1},
        {"Text", "TFS", "PrintSet4", 2},      {"ImageText", nullptr, nullptr, 2},
        {"EditionText", nullptr, nullptr, 2},
    };
    for (int part = 0; part < 5; ++part) {
        const PartKeys& k = keys[part];
        const QString prefix = QString::fromLatin1(k.prefix);
        qint16 size = 0;
        if (!layoutNumber(get(prefix + QStringLiteral("FontSize")), kFonts, prefix + QStringLiteral("FontSize"), size,
                          problem))
            return false;
        // Covers a missing key, 0 and negative values. A positive size from the layout is taken as
        // it is, without the correction.
        if (size <= 0) {
            // The size comes from the letter; only such a size is corrected.
            if (k.sizeKey) {
                const qint32 index
                    = letterNumber(letterId, QString::fromLatin1(k.sizeKey), QString::fromLatin1(k.sizeTag));
                // With a size of 10 for the index and a correction of 1 the part gets 11 points.
                size = static_cast<qint16>(FontSizeFromIndex(static_cast<qint16>(k.letterPart), index)
                                           + correction);
            } else if (part == PictureTextPart) {
                // The body's final size, filled in by an earlier turn of this loop. If it came
                // from the letter it already holds the correction, which must not be added again.
                size = static_cast<qint16>(fonts.parts[BodyPart].points);
            } else {
                size = 6;
            }
        }
        qint16 bold = 0;
        qint16 italic = 0;
        if (!layoutNumber(get(prefix + QStringLiteral("FontBold")), kFonts, prefix + QStringLiteral("FontBold"), bold,
                          problem)
            || !layoutNumber(get(prefix + QStringLiteral("FontItalic")), kFonts, prefix + QStringLiteral("FontItalic"),
                             italic, problem))
            return false;
        platform::PrintFont& f = fonts.parts[part];
        f.points = size;
        // Only exactly 1 switches bold on; 0, 2 or a missing key leave the choice to the letter.
        f.bold = bold == 1 || LoadFontBold(letterId, k.letterPart);
        f.italic = italic == 1 || LoadFontItalic(letterId, k.letterPart);
        f.name = get(prefix + QStringLiteral("FontName"));
        if (f.name.isEmpty())
            f.name = fonts.Fontname;
    }
    return true;
}

bool readHeaderLayout(const QString& file, const QString& folder, double printableWidth, qint16& count,
                      QList<HeaderPictureRecord>& pictures, RunProblem& problem)
{
    // Cleared before anything can fail, so records of an earlier layout never remain in the list.
    pictures.clear();
    // The file is read once: a damaged count can name thousands of pictures,
    // each with its own keys.
    const platform::ProfileText text(file);
    LayoutSection header(text, kHeader);
    if (!header.num(header.key(QLatin1StringView("Images")), count, problem))
        return false;
    qint16 nextPage = 0;
    if (!header.num(header.key(QLatin1StringView("NextPageHeader")), nextPage, problem))
        return false;
    // A count of 0 or less is handed back as read, and the loop below then adds nothing.
    if (count > 0)
        pictures.reserve(count);
    const QString prefix = folder + QLatin1Char('/');
    // The counter is an int, so it can step past a count of 32767 and end the loop.
    for (int n = 1; n <= count; ++n) {
        HeaderPictureRecord r;
        const QStringView name = header.get(header.key(n, QLatin1StringView("img")));
        // An entry without a name is still appended, with an empty path. Record n thus stays at
        // index n - 1, which checkLayout relies on when it names a key.
        if (!name.isEmpty()) {
            r.Path = prefix;
            r.Path.append(name);
            r.BareName = platform::isBareName(name.toString());
        }
        const QStringView left = header.key(n, QLatin1StringView("left"));
        // The text is tested, not the number, so a written "0" on a later picture means the left
        // edge while a missing key means -1. Both uses of the key come before the next one is
        // built.
        if (header.get(left).isEmpty())
            r.Left = n == 1 ? 0 : -1;
        else if (!header.num(left, r.Left, problem))
            return false;
        if (!header.num(header.key(n, QLatin1StringView("top")), r.Top, problem))
            return false;
        const QStringView width = header.key(n, QLatin1StringView("width"));
        // Must be matched before the number is read: the leading number of "100%" is 100, which
        // would make the picture 100 mm wide. The match is exact, and it overrides any left value
        // read above.
        if (header.get(width) == QLatin1StringView("100%")) {
            r.Width = static_cast<qint16>(std::nearbyint(printableWidth));
            r.Left = 0;
        } else if (!header.num(width, r.Width, problem)) {
            return false;
        }
        if (!header.num(header.key(n, QLatin1StringView("height")), r.Height, problem))
            return false;
        // One setting for the whole section, copied into each record.
        r.NextPageHeader = nextPage;
        pictures.append(r);
    }
    return true;
}

bool checkLayout(const ArticleLayout& l, const QList<HeaderPictureRecord>& header, double pageHeight,
                 RunProblem& problem)
{
    // Returns false so that a check can report and leave in one step. It shows the rounded number,
    // not the file's text: a TextWidth of "0.4" is reported as 0.
    const auto bad = [&](const QString& section, const QString& key, qint32 v) {
        setProblem(problem, section, key, QString::number(v));
        return false;
    };
    if (l.TextWidth < 1)
        return bad(kArticles, QStringLiteral("TextWidth"), l.TextWidth);
    // On a page 297 mm high, 296 passes and 297 does not.
    if (l.FirstTop < 0 || l.FirstTop >= pageHeight)
        return bad(kArticles, QStringLiteral("FirstTop"), l.FirstTop);
    if (l.NextPageTop < 0 || l.NextPageTop >= pageHeight)
        return bad(kArticles, QStringLiteral("NextPageTop"), l.NextPageTop);
    if (l.ImageLongSide < 0)
        return bad(kArticles, QStringLiteral("ImageLongSide"), l.ImageLongSide);
    if (l.ImageShortSide < 0)
        return bad(kArticles, QStringLiteral("ImageShortSide"), l.ImageShortSide);
    // Width and height may be 0, which asks for a derived size. The key is counted from 1, so a
    // bad width at index 0 is reported as "1width". Left and Top are not tested here.
    for (int n = 0; n < header.size(); ++n) {
        if (header[n].Width < 0)
            return bad(kHeader, QString::number(n + 1) + QStringLiteral("width"), header[n].Width);
        if (header[n].Height < 0)
            return bad(kHeader, QString::number(n + 1) + QStringLiteral("height"), header[n].Height);
    }
    return true;
}

} // namespace printing
