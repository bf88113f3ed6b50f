/*
 * Makes a letter's web page, index.html, from the three parts of its template and the letter's own
 * records, in the test or the upload folder. BuildLetterHtml gathers fonts, articles and target in
 * a Build, copies the pictures beside the page, and then fills the head, one block for each
 * further article, and the foot. The fill functions take a part and return it with its markers
 * replaced. Build::values carries the current article's texts to them, so setArticleValues must
 * run before fillTextMarkers. Many faults in a template only bring a message; no articles, a
 * refused picture or a failed save make the result false.
 */
#include "sending/HtmlDesign.h"

#include "frame/ImageLinks.h"
#include "frame/DivuDudezo.h"
#include "frame/IniFiles.h"
#include "frame/Lang.h"
#include "frame/RecordFiles.h"
#include "frame/SaveFiles.h"
#include "frame/TextBasics.h"
#include "frame/TextConversions.h"
#include "frame/TextStyles.h"
#include "frame/WebPictureNames.h"
#include "platform/Clock.h"
#include "platform/FileIo.h"
#include "platform/FileSystem.h"
#include "platform/Prompter.h"
#include "sending/NetSettings.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The position is the link to Build::values: marker i is replaced by values[i]. Both arrays have
// to change together, as do the fixed indexes in setArticleValues and BuildLetterHtml.
const QString Markers[7] = {QStringLiteral("|TXT0|"), QStringLiteral("|TXT1|"),    QStringLiteral("|TXT2|"),
                            QStringLiteral("|TXT3|"), QStringLiteral("|EDITION|"), QStringLiteral("|YEAR|"),
                            QStringLiteral("|DATE|")};
// These marks are searched for exactly as written, and the closing ones are not alike: this pair
// ends with a backslash, CellEnd with a forward slash. Changing one breaks the templates that
// contain it.
const QString PreaStart = QStringLiteral("<!-- /Prea -->");
const QString PreaEnd = QStringLiteral("<!-- Prea\\ -->");
const QString CellStart = QStringLiteral("<!-- /PCELL -->");
const QString CellEnd = QStringLiteral("<!-- PCELL/ -->");
const QString CancelStart = QStringLiteral("<!-- /CancelSubscription -->");
const QString CancelEnd = QStringLiteral("<!-- CancelSubscription\\ -->");
const QString CreditTag = QStringLiteral("<!-- CTag -->");

// Index k serves the |Tk...| style markers, so only T0 to T3 have a size, weight and style of
// their own. Family and wrapping are shared by the whole letter.
struct Fonts {
    qint16 sizes[4] = {};
    QString weights[4];
    QString styles[4];
    QString family;
    bool wrap = false;
};

// The fields of one article record. An empty netIma means no picture, and a prea of 0 drops the
// Prea block when this is the first article.
struct Article {
    QString txt[3];
    QString imaTxt;
    QString netIma;
    qint16 prea = 0;
};

// What one build passes between its steps. `letter` is a reference, so the caller's letter must
// live as long as the Build. `values` is overwritten for each article.
struct Build {
    const LetterObject& letter;
    HtmlBuild mode;
    QString target;
    Fonts fonts;
    QList<Article> articles;
    QString values[7];
};

void showMessage(const QString& code, const QString& text)
{
    platform::messageBox(text, platform::Buttons::Ok, platform::Icon::None, QString(), code);
}

void showMessage(const QString& code)
{
    showMessage(code, LangLong(code));
}

// A page part: read whole, lines joined by CR LF. A missing part is
// announced and reads as empty; nothing is created in the template.
QString readPagePart(const QString& templateName, const QString& fileName)
{
    const QString path = ModelsDir + QLatin1Char('/') + templateName + QLatin1Char('/') + fileName;
    // The file name comes from the template's set.inf, so it is checked as a bare name just like
    // the template's own name before the path is used.
    if (!platform::isBareName(templateName) || !platform::isBareName(fileName)
        || !platform::isExistingFile(path)) {
        platform::messageBox(QStringLiteral("Requested file, ") + path + QStringLiteral(", doesn't exist.")
                                 + QStringLiteral(" - Req01-OpenMod"),
                             platform::Buttons::Ok, platform::Icon::None, QStringLiteral("File message"));
        return QString();
    }
    return ReadTextFile(path, QStringLiteral("OpenMod"));
}

// Copies one file, replacing the target (through a temporary name, so a
// failed copy leaves the old target); failures are left to the caller. No
// flush here: the send job flushes its folder once when it is complete.
bool copyQuiet(const QString& source, const QString& target)
{
    const QByteArray from = QFile::encodeName(source);
    const QByteArray temp = QFile::encodeName(target) + ".part";
    // A link is never followed: what a received template or letter holds
    // cannot bring a file from elsewhere beside the page.
    const int in = ::open(from.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (in < 0)
        return false;
    struct stat info { };
    ::unlink(temp.constData());
    // The target is created only once the source is known to be a regular file. O_EXCL, after the
    // unlink, makes sure that the temporary file is a new one. With -1 here the loop is skipped
    // and the function returns false.
    const int out = ::fstat(in, &info) == 0 && S_ISREG(info.st_mode)
        ? ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666)
        : -1;
    bool ok = out >= 0;
    off_t left = info.st_size;
    bool kernelCopy = true;
    char buffer[65536];
    while (ok && left > 0) {
        ssize_t n = -1;
        if (kernelCopy) {
            // Null offsets make the call use and advance the positions of both files. If a later
            // round has to change to read and write, it goes on where the last one stopped.
            n = ::copy_file_range(in, nullptr, out, nullptr, size_t(left), 0);
            if (n < 0 && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP)) {
                kernelCopy = false; // another file system or an older kernel
                continue;
            }
        } else {
            n = ::read(in, buffer, sizeof buffer);
            if (n > 0 && ::write(out, buffer, size_t(n)) != n)
                n = -1;
        }
        if (n < 0 && errno == EINTR)
            continue;
        // Reaching the end of the source while bytes are still expected (n is 0) counts as a
        // failure, so a shortened file never replaces the target. An empty source does not enter
        // the loop and is copied as an empty file.
        ok = n > 0;
        left -= n;
    }
    ::close(in);
    // Some file systems report a write error only on close, so its result counts before the
    // rename.
    if (out >= 0 && ::close(out) != 0)
        ok = false;
    if (ok && ::rename(temp.constData(), QFile::encodeName(target).constData()) == 0)
        return true;
    ::unlink(temp.constData());
    return false;
}

QString recordText(const QString& path, const QString& tag)
{
    return ReadWholeFile(path, tag, LineRule::CrOnly);
}

// Size k is looked up under sizeKeys[k], weight under B0 to B3 and style under I0 to I3. A letter
// ID that is not a bare name leaves the index text empty, and the same lookups then run on that.
Fonts readLetterFonts(const QString& letterId)
{
    Fonts fonts;
    const QString index = platform::isBareName(letterId)
        ? recordText(records::letterIndexPath(letterId), QStringLiteral("RdFoVal1"))
        : QString();
    auto number = [&](const QString& key) { return leadingInt16(records::valueOf(index, key)); };
    const QString sizeKeys[4]
        = {QStringLiteral("CFS"), QStringLiteral("PFS"), QStringLiteral("TFS"), QStringLiteral("ImaTFS")};
    for (int k = 0; k < 4; ++k) {
        // The position k goes along with the stored number, because the size depends on both.
        fonts.sizes[k] = FontSizeFromIndex(qint16(k), number(sizeKeys[k]));
        fonts.weights[k]
            = number(QStringLiteral("B%1").arg(k)) != 0 ? QStringLiteral("bold") : QStringLiteral("normal");
        fonts.styles[k]
            = number(QStringLiteral("I%1").arg(k)) != 0 ? QStringLiteral("italic") : QStringLiteral("normal");
    }
    fonts.family = HtmlFontFamilyFromIndex(number(QStringLiteral("FN")));
    fonts.wrap = number(QStringLiteral("Wrap")) == 1;
    return fonts;
}

// An ID that is not a bare name brings message 045 and no file is read; the fields are then looked
// up in an empty text and the build goes on.
Article readArticle(const QString& letterId, const QString& articleId)
{
    Article article;
    QString text;
    if (platform::isBareName(letterId) && platform::isBareName(articleId))
        text = recordText(records::articlePath(letterId, articleId), QStringLiteral("HTMLDes"));
    else
        showMessage(QStringLiteral("045"), LangLong(QStringLiteral("045")) + QStringLiteral(" /HTMLDes"));
    for (int k = 0; k < 3; ++k)
        article.txt[k] = records::valueOf(text, QStringLiteral("Txt%1").arg(k));
    article.imaTxt = records::valueOf(text, QStringLiteral("ImaTxt"));
    article.netIma = records::valueOf(text, QStringLiteral("NetIma"));
    article.prea = leadingInt16(records::valueOf(text, QStringLiteral("Prea")));
    return article;
}

// Fills values 0 to 4 only. Year and date, 5 and 6, are set once in BuildLetterHtml and stay the
// same for each article.
void setArticleValues(Build& b, const Article& a, const QString& edition)
{
    for (int k = 0; k < 3; ++k)
        b.values[k] = TextToHtml(a.txt[k]);
    b.values[3] = a.imaTxt;
    b.values[4] = edition;
}

// Goes through the markers in the order of the array and leaves out those the part does not
// contain. `articleNumber` counts from 1.
QString fillTextMarkers(const Build& b, QString part, int articleNumber)
{
    for (int i = 0; i < 7; ++i) {
        if (!part.contains(Markers[i]))
            continue;
        // For the first article, an empty Txt1 or a prea of 0 removes the whole block between the
        // Prea marks, so that no empty frame stays on the page. In later articles the marker is
        // just replaced, even by an empty text.
        if (i == 1 && articleNumber == 1 && (b.values[1].isEmpty() || b.articles.first().prea == 0))
            part = RemoveMarkedBlock(part, PreaStart, PreaEnd, QStringLiteral("053"));
        else
            part = ReplaceFirst(part, Markers[i], b.values[i]);
    }
    return part;
}

QString fillArticleImage(const Build& b, QString part, int articleNumber)
{
    // Article numbers start at 1 and the list at 0, so the number must lie between 1 and the size
    // of the list.
    const Article& a = b.articles.at(articleNumber - 1);
    // Without a picture the whole picture cell goes, together with its marks. A part that lacks
    // the marks brings message 057 and stays as it was.
    if (a.netIma.isEmpty())
        return RemoveMarkedBlock(part, CellStart, CellEnd, QStringLiteral("057"));
    if (!part.contains(QStringLiteral("|ARTICLEIMAGE|")))
        return part;
    // The file name lands inside markup, where characters such as & or a double quote need their
    // escaped form.
    part = ReplaceFirst(part, QStringLiteral("|ARTICLEIMAGE|"), a.netIma.toHtmlEscaped());
    return MakeImageLinks(part, b.letter.LetterId);
}

QString withSlash(const QString& text)
{
    return text.endsWith(QLatin1Char('/')) ? text : text + QLatin1Char('/');
}

// Only a page for sending gets a BASE address; otherwise the marker is emptied, and relative names
// are resolved from the page's own folder. The address is key 08, key 05 and the letter ID, each
// ending in one slash: "a", "b/" and ID "7" give "a/b/7/".
QString fillBaseRef(const Build& b, const QString& part)
{
    if (b.mode != HtmlBuild::Send)
        return ReplaceFirst(part, QStringLiteral("|BASEREF|"), QString());
    const QString address = withSlash(netsettings::readKey(QStringLiteral("08"), NetSettingsFile))
        + withSlash(netsettings::readKey(QStringLiteral("05"), NetSettingsFile)) + b.letter.LetterId
        + QLatin1Char('/');
    return ReplaceFirst(part, QStringLiteral("|BASEREF|"),
                        QStringLiteral("<BASE HREF=\"") + address.toHtmlEscaped() + QStringLiteral("\">"));
}

QString fillFontStyles(const Fonts& fonts, QString part)
{
    // Templates may use T0 to T5, but Fonts holds four entries. `known` keeps 4 and 5 from reading
    // past the arrays: they get the shared family, and their size, style and weight markers become
    // empty. With sizes[2] at 12, |T2font-size| becomes "font-size: 12px;", while |T4font-size|
    // vanishes.
    for (int n = 0; n <= 5; ++n) {
        const QString t = QStringLiteral("|T%1").arg(n);
        const bool known = n < 4;
        part = ReplaceFirst(part, t + QStringLiteral("font-size|"),
                            known ? QStringLiteral("font-size: %1px;").arg(fonts.sizes[n]) : QString());
        part = ReplaceFirst(part, t + QStringLiteral("font-family|"),
                            QStringLiteral("font-family: ") + fonts.family + QLatin1Char(';'));
        part = ReplaceFirst(part, t + QStringLiteral("font-style|"),
                            known ? QStringLiteral("font-style: ") + fonts.styles[n] + QLatin1Char(';')
                                  : QString());
        part = ReplaceFirst(part, t + QStringLiteral("font-weight|"),
                            known ? QStringLiteral("font-weight: ") + fonts.weights[n] + QLatin1Char(';')
                                  : QString());
    }
    // QString::replace changes every occurrence, so this marker may stand in several styles of the
    // part.
    part.replace(QStringLiteral("|word-wrap|"),
                 fonts.wrap ? QStringLiteral("word-wrap: break-word;")
                            : QStringLiteral("word-wrap: normal;"));
    return part;
}

// A CSubscrNo that reads as 0 means that the unsubscribe text is wanted: the letter's own CSubscr,
// or language text 301 when that is empty. With another number `text` stays empty, which makes the
// code below remove the marked block.
QString fillCancelSubscription(const Build& b, const QString& foot)
{
    QString text;
    if (leadingInt16(
            LoadLetterIndexValue(b.letter.LetterId, QStringLiteral("CSubscrNo"), QStringLiteral("CSub1")))
        == 0) {
        text = LoadLetterIndexValue(b.letter.LetterId, QStringLiteral("CSubscr"), QStringLiteral("CSub2"));
        if (text.isEmpty())
            text = LangLong(QStringLiteral("301"));
    }
    if (text.isEmpty())
        return RemoveMarkedBlock(foot, CancelStart, CancelEnd, QStringLiteral("058"));
    return ReplaceFirst(foot, QStringLiteral("|CancelSubscription|"), text);
}

// Puts the credit in front of the CTag mark if the foot has one, else in a table of its own in
// front of </BODY>. The second search ignores case, the first does not.
QString addCreditLine(const Build& b, QString foot)
{
    const QString credit
        = QStringLiteral("<FONT Style=\"color:#a0a0a0; font-size:9px; font-family:Helvetica, Arial, "
                         "Verdana;\">Produced and sent with <A HREF=\"")
        + WebAddresses.ProductPageUrl.toHtmlEscaped() + QStringLiteral("\" TARGET=\"_blank\">")
        + ProductTitle.toHtmlEscaped() + QStringLiteral("</A>.</FONT>");
    const qsizetype tag = foot.indexOf(CreditTag);
    if (tag >= 0)
        return foot.insert(tag, credit);
    const qsizetype body = foot.indexOf(QStringLiteral("</BODY>"), 0, Qt::CaseInsensitive);
    if (body < 0) {
        // Kept whole, unsubscribe text included; only the credit line is left out.
        showMessage(QStringLiteral("044a"));
        return foot;
    }
    const QString width
        = ReadIni(QStringLiteral("L"), QStringLiteral("99"), QString(),
                  ModelsDir + QLatin1Char('/') + b.letter.TemplateName + QStringLiteral("/set.inf"));
    QString table = QStringLiteral("<TABLE WIDTH=780><TR>");
    // The template may give the width of an empty left cell, which moves the credit to the right.
    // Without a leading number above 0 there is no such cell.
    if (leadingInt64(width) > 0)
        table += QStringLiteral("<TD WIDTH=") + width.toHtmlEscaped() + QStringLiteral(">&nbsp;</TD>");
    table += QStringLiteral("<TD>") + credit + QStringLiteral("</TD></TR></TABLE>");
    return foot.insert(body, table);
}

} // namespace

// The break followed by a space has to be handled first, since no CR LF is left after the second
// replacement. "a", CR LF, " b" becomes "a<BR>&nbsp;b". Only the first space after a break is
// changed; HTML would otherwise drop it at the start of the line.
QString TextToHtml(const QString& text)
{
    QString html = text;
    html.replace(QStringLiteral("\r\n "), QStringLiteral("\r\n&nbsp;"));
    html.replace(QStringLiteral("\r\n"), QStringLiteral("<BR>"));
    return html;
}

// Cuts away what stands before <HTML> and after </HTML>: "x<HTML>y</HTML>z" becomes
// "<HTML>y</HTML>". Both searches are case-sensitive. A missing tag brings message 043 or 044, and
// the text on that side is kept.
QString TrimToHtmlElement(const QString& page)
{
    QString text = page;
    const qsizetype start = text.indexOf(QStringLiteral("<HTML>"));
    if (start < 0)
        showMessage(QStringLiteral("043"));
    else
        text.remove(0, start);
    const qsizetype end = text.indexOf(QStringLiteral("</HTML>"));
    if (end < 0)
        showMessage(QStringLiteral("044"));
    else
        text.truncate(end + 7);
    return text;
}

// Removes the first block together with both marks. The end is searched for only behind the start,
// so an earlier end mark does not count. If either is missing, message `code` is shown and the
// text comes back unchanged.
QString RemoveMarkedBlock(const QString& text, const QString& start, const QString& end, const QString& code)
{
    const qsizetype from = text.indexOf(start);
    const qsizetype to = from < 0 ? -1 : text.indexOf(end, from + start.size());
    if (from < 0 || to < 0) {
        showMessage(code);
        return text;
    }
    QString result = text;
    // The length runs from the start mark to behind the end mark. With the marks "[" and "]",
    // "ab[cd]e" has from 2 and to 5, so 5 + 1 - 2 = 4 characters go and "abe" is left.
    return result.remove(from, to + end.size() - from);
}

// Runs before each test build, so that pictures of an earlier test do not stay beside the new
// page.
void ClearTestFolder()
{
    for (const QString& name : platform::listFiles(WebTestDir, QStringLiteral("*")))
        platform::removeFileInside(WebTestDir + QLatin1Char('/') + name, WebTestDir);
}

// With `refusal` given, the text about a refused article picture goes there instead of into a
// message box; other messages are still shown. The target folder is prepared before anything is
// checked, so even a build that returns false may have emptied the test folder.
bool BuildLetterHtml(HtmlBuild mode, const LetterObject& letter, QString* refusal)
{
    Build b{letter, mode, QString(), Fonts(), {}, {}};
    if (mode == HtmlBuild::Test) {
        QDir().mkpath(WebTestDir);
        ClearTestFolder();
        b.target = WebTestDir;
    } else {
        QDir().mkpath(WebUploadDir);
        b.target = WebUploadDir;
    }
    // The code below takes b.articles.first() without asking, which needs at least one article.
    if (letter.ArticleIds.isEmpty())
        return false;

    const QString templateFolder = ModelsDir + QLatin1Char('/') + letter.TemplateName;
    const QString setInf = templateFolder + QStringLiteral("/set.inf");
    QString parts[3];
    // Entries 1 to 3 of "Model" in set.inf name the files for the head, the block of a further
    // article and the foot, in this order.
    for (int k = 0; k < 3; ++k)
        parts[k] = readPagePart(letter.TemplateName,
                                ReadIni(QStringLiteral("Model"), QString::number(k + 1), QString(), setInf));

    // A template may come from someone else: only its regular picture files
    // go beside the page, never a link and never a file of another kind
    // (which could stand for a file of the send job).
    const QString img = templateFolder + QStringLiteral("/img");
    if (platform::isBareName(letter.TemplateName) && !QFileInfo(img).isSymLink()) {
        for (const QFileInfo& file : QDir(img).entryInfoList(QDir::Files | QDir::System, QDir::Name)) {
            if (!file.isSymLink() && file.isFile() && IsWebPictureName(file.fileName()))
                copyQuiet(file.filePath(), b.target + QLatin1Char('/') + file.fileName());
        }
    }

    b.fonts = readLetterFonts(letter.LetterId);
    // An end mark without its start is reported early, but the build goes on.
    if (parts[0].contains(CellEnd) && !parts[0].contains(CellStart))
        showMessage(QStringLiteral("041"),
                    LangLong(QStringLiteral("041")) + QStringLiteral(" 1 ")
                        + LangLong(QStringLiteral("042")));

    for (const QString& id : letter.ArticleIds)
        b.articles.append(readArticle(letter.LetterId, id));
    // An article's picture is a picture file of the letter's own, or the
    // page is not made.
    for (const Article& a : std::as_const(b.articles)) {
        if (a.netIma.isEmpty())
            continue;
        const QString source = LettersDir + QLatin1Char('/') + letter.LetterId + QLatin1Char('/') + a.netIma;
        if (IsWebPictureName(a.netIma) && !QFileInfo(source).isSymLink())
            continue;
        const QString text = LangLong(QStringLiteral("2420")) + QLatin1Char(' ') + a.netIma + QStringLiteral("\r\n")
            + LangLong(QStringLiteral("2421")) + QLatin1Char(' ') + WebPictureExtensionList() + QStringLiteral("\r\n")
            + LangLong(QStringLiteral("2422"));
        if (refusal)
            *refusal = text;
        else
            platform::messageBox(text, platform::Buttons::Ok, platform::Icon::Warning, QString(),
                                 QStringLiteral("2420"));
        return false;
    }
    // Copying has a loop of its own after the check of all articles, so a refused picture ends the
    // build before any article picture is copied.
    for (const Article& a : std::as_const(b.articles)) {
        if (a.netIma.isEmpty())
            continue;
        const QString source = LettersDir + QLatin1Char('/') + letter.LetterId + QLatin1Char('/') + a.netIma;
        // The copy is tried only when both names are bare. A failure here warns the user, and the
        // page is still made.
        if (!platform::isBareName(a.netIma) || !platform::isBareName(letter.LetterId)
            || !copyQuiet(source, b.target + QLatin1Char('/') + a.netIma))
            platform::messageBox(
                QStringLiteral("The picture \"") + a.netIma
                    + QStringLiteral("\" of an article could not be copied beside the page. The page "
                                     "is made without it; please check the article's picture."),
                platform::Buttons::Ok, platform::Icon::Warning);
    }

    // The first article belongs to the head and is the only one given the edition; the loop below
    // passes an empty one.
    setArticleValues(b, b.articles.first(), letter.Edition);
    const QDate today = platform::today();
    b.values[5] = today.toString(QStringLiteral("yyyy"));
    b.values[6] = today.toString(QStringLiteral("yyyy-MM-dd"));

    // Styles and base address are filled before the article's texts go in, so a text that happens
    // to contain such a marker keeps it as typed.
    QString head = fillFontStyles(b.fonts, parts[0]);
    head = fillBaseRef(b, head);
    head = fillTextMarkers(b, head, 1);
    head = fillArticleImage(b, head, 1);

    QString blocks;
    // Starts at 2 because the head already shows article 1. Three articles give blocks for list
    // positions 1 and 2; a single article gives none.
    for (int i = 2; i <= b.articles.size(); ++i) {
        setArticleValues(b, b.articles.at(i - 1), QString());
        QString block = fillTextMarkers(b, parts[1], i);
        blocks += fillArticleImage(b, block, i);
    }

    QString foot = fillTextMarkers(b, parts[2], 1);
    foot = fillCancelSubscription(b, foot);
    foot = addCreditLine(b, foot);

    // Trimming needs the joined page, since it looks for the opening and the closing tag in one
    // text.
    const QString page = TrimToHtmlElement(head + blocks + foot);
    // A result of 0 from SaveTextFile counts as success.
    return SaveTextFile(page, b.target + QStringLiteral("/index.html"), QStringLiteral("HTMLDes")) == 0;
}
