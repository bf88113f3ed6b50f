// What ships for templates: the default draft, its pictures, the page sources
// with the markers the builders need, the print layout, the template
// "Standard" as the builder makes it, and the language texts.
#include "ShippedStandard.h"
#include "TemplateTestSupport.h"
#include "frame/IniFiles.h"
#include "frame/TextBasics.h"
#include "platform/Codec1252.h"
#include "templates/DraftFile.h"
#include "templates/DraftLoading.h"

#include <QDirIterator>
#include <QImageReader>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <cmath>

using namespace qptest;

namespace {

// Checks the files that ship for templates against what the loading and building code needs of
// them. Paths start at the source folder compiled in as QP_SOURCE_DIR, so the tests read the
// repository's own data. The draft goes through the real loader, and the shipped Standard folder
// is compared byte by byte with a fresh build. The page sources are searched as plain text for
// markers and tag balance, with between() cutting out blocks and unbalanced() judging them. The
// print layout and language texts are looked up key by key.
const QString kSource = QStringLiteral(QP_SOURCE_DIR);

QString shipped(const QString& relative)
{
    return kSource + QLatin1Char('/') + relative;
}

// The page sources are stored in code page 1252, so they are decoded before any marker search.
QString sourceText(const char* name)
{
    return platform::fromCp1252(readBytes(shipped(QStringLiteral("data/tvotmpl/")) + QLatin1String(name)));
}

// Relative luminance as WCAG defines it, from 0 for black to 1 for white. The lowest byte of the
// value is red and the third is blue, so 255 is pure red and gives 0.2126.
double luminance(qint32 value)
{
    // Undoes the sRGB gamma: a short linear piece near black, a power curve above it.
    auto channel = [](int c) {
        const double v = c / 255.0;
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(value & 0xFF) + 0.7152 * channel((value >> 8) & 0xFF)
        + 0.0722 * channel((value >> 16) & 0xFF);
}

// WCAG contrast ratio. The lighter colour goes on top, so the order of the arguments does not
// matter. It runs from 1 for equal colours to 21 for black and white (1.05 / 0.05).
double contrast(qint32 a, qint32 b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The unclosed or unopened elements of an HTML text ("" when it balances).
QString unbalanced(const QString& html)
{
    // The comment alternative comes first, so tags inside a comment are swallowed with it and
    // group 2 stays empty. The dot must match line ends too, or a comment over several lines would
    // not be skipped.
    static const QRegularExpression tag(QStringLiteral("<!--.*?-->|<(/?)([A-Za-z][A-Za-z0-9]*)[^>]*>"),
                                        QRegularExpression::DotMatchesEverythingOption);
    // These elements have no end tag, so they must not go on the stack of open elements.
    const QStringList voids = {QStringLiteral("META"), QStringLiteral("IMG"),  QStringLiteral("BR"),
                               QStringLiteral("HR"),   QStringLiteral("LINK"), QStringLiteral("INPUT")};
    QStringList open;
    auto it = tag.globalMatch(html);
    while (it.hasNext()) {
        const auto m = it.next();
        const QString name = m.captured(2).toUpper();
        if (name.isEmpty() || voids.contains(name))
            continue;
        // An end tag must close the innermost open element. For <B><I></B> the stack ends in I, so
        // the function returns at once with "</B> without its start".
        if (m.captured(1).isEmpty()) {
            open << name;
        } else if (open.isEmpty() || open.last() != name) {
            return QStringLiteral("</") + name + QStringLiteral("> without its start");
        } else {
            open.removeLast();
        }
    }
    // Elements left on the stack were never closed; they are listed outermost first. An empty
    // stack joins to the empty string.
    return open.join(QLatin1Char(' '));
}

// The text strictly between the two markers. If either is absent the result is empty, which
// unbalanced() accepts, so the markers' presence has to be tested separately.
QString between(const QString& text, const QString& from, const QString& to)
{
    const int a = text.indexOf(from);
    const int b = text.indexOf(to, a + 1);
    return (a < 0 || b < 0) ? QString() : text.mid(a + from.size(), b - a - from.size());
}

class ShippedTemplateData : public ::testing::Test {
protected:
    // Declared before the prompter, so it is set up first and torn down last.
    TemplateFolder home;
    ScriptedPrompter prompter;
};

} // namespace

TEST_F(ShippedTemplateData, DefaultDraftLoadsWithoutAMessageAndKeepsItsPromises)
{
    const QStringList drafts = QDir(DefaultsDir).entryList({QStringLiteral("*.drft")}, QDir::Files);
    // Must be fatal: first() below needs a list that is not empty.
    ASSERT_EQ(drafts.size(), 1);
    const QString path = platform::joinPath(DefaultsDir, drafts.first());
    // The local list called drafts does not hide the namespace here, because a name before :: is
    // looked up only among namespaces, types and templates.
    const drafts::LoadedDraft loaded = drafts::loadDefaultDraft();
    EXPECT_TRUE(prompter.messages().isEmpty());
    const TemplateDesign& d = loaded.values.design;

    // The exact format: what the serializer writes for the values read back.
    EXPECT_EQ(readBytes(path),
              platform::toCp1252(drafts::draftText(d, QStringLiteral("Default"), loaded.values.pictures)
                                 + QStringLiteral("\r\n")));
    EXPECT_EQ(d.printerActive, 1);
    EXPECT_EQ(s(d.pictureWidth), "300");
    EXPECT_EQ(d.imageLink, 0);
    const char* sections[4] = {"CaptFS", "PreaFS", "TextFS", "ImaTextFS"};
    // The size chosen for each text part must be among the six sizes, keys 0 to 5, that the
    // settings file offers for that part.
    for (int i = 0; i < 4; ++i) {
        QStringList offered;
        for (int k = 0; k < 6; ++k)
            offered << ReadIni(QLatin1String(sections[i]), QString::number(k), QString(), SettingsFile);
        EXPECT_TRUE(offered.contains(d.size[i])) << "part " << i << " size " << s(d.size[i]);
    }
    // WCAG asks 3:1 for large text and 4.5:1 for normal text; the caption is held to the lower
    // bound. Picture text is measured against the picture frame, the other three against the text
    // frame.
    EXPECT_GE(contrast(d.colors[SlotCaption], d.colors[SlotTextFrame]), 3.0);
    EXPECT_GE(contrast(d.colors[SlotPreamble], d.colors[SlotTextFrame]), 4.5);
    EXPECT_GE(contrast(d.colors[SlotBodyText], d.colors[SlotTextFrame]), 4.5);
    EXPECT_GE(contrast(d.colors[SlotPictureText], d.colors[SlotPictureFrame]), 4.5);

    // Three distinct pictures that Qt reads, of the promised sizes.
    QSize sizes[3];
    for (int slot = 0; slot < 3; ++slot) {
        QImageReader reader(loaded.picPaths[slot]);
        sizes[slot] = reader.size();
        EXPECT_TRUE(reader.canRead()) << s(loaded.picPaths[slot]);
    }
    EXPECT_NE(loaded.values.pictures[0], loaded.values.pictures[1]);
    EXPECT_NE(loaded.values.pictures[1], loaded.values.pictures[2]);
    EXPECT_EQ(sizes[0].width(), 640);
    EXPECT_TRUE(sizes[0].height() >= 40 && sizes[0].height() <= 200);
    EXPECT_TRUE(sizes[1].width() <= 256 && sizes[1].height() <= 256);
    EXPECT_NEAR(sizes[2].width(), 2000, 100);
}

TEST_F(ShippedTemplateData, StandardEqualsWhatTheBuilderMakes)
{
    // The builder runs in the fixture's temporary folder, so the shipped copy is only read.
    const QString built = buildStandardTemplate();
    ASSERT_FALSE(built.isEmpty());
    EXPECT_TRUE(prompter.messages().isEmpty());
    // Relative paths make the two roots comparable. Sorting is needed because QDirIterator
    // promises no order, and hidden files are included so that a stray one shows up.
    auto files = [](const QString& root) {
        QStringList out;
        QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            out << QDir(root).relativeFilePath(it.next());
        out.sort();
        return out;
    };
    const QString shippedFolder = shipped(QStringLiteral("mod/Standard"));
    const QStringList names = files(built);
    // Once the name lists are equal, walking one of them covers both folders. A difference stops
    // the test here, before files without a counterpart are read.
    ASSERT_EQ(names, files(shippedFolder));
    for (const QString& name : names)
        EXPECT_EQ(readBytes(built + QLatin1Char('/') + name),
                  readBytes(shippedFolder + QLatin1Char('/') + name))
            << s(name);
    EXPECT_TRUE(names.contains(QStringLiteral("printer/printerpic.jpg")));
}

TEST_F(ShippedTemplateData, PageSourcesHoldTheirMarkersOnceAndBalance)
{
    const QString p1 = sourceText("p1"), p2 = sourceText("p2"), p3 = sourceText("p3");
    EXPECT_TRUE(p1.startsWith(QStringLiteral("<HTML>")));
    for (const QString& part : {p1, p2, p3})
        EXPECT_FALSE(part.contains(QStringLiteral("DOCTYPE"), Qt::CaseInsensitive));

    // Page part 1: every builder placeholder, every colour in the style block.
    const QString style = between(p1, QStringLiteral("<STYLE"), QStringLiteral("</STYLE>"));
    // The source supplies the '#' itself, since the builder puts in bare digits such as FF0000.
    for (const char* key : {"MFbrdc", "F1bgc", "F2bgc", "F3bgc", "Bcapfc", "Bpreafc", "Bbtfc", "Ptfc"})
        EXPECT_TRUE(style.contains(QStringLiteral("#|%") + QLatin1String(key) + QStringLiteral("%|"))) << key;
    for (const char* key : {"PictureHeader", "F1bgrpic", "LINK", "VLINK", "APicWidth", "TextColWidth"})
        EXPECT_TRUE(p1.contains(QStringLiteral("|%") + QLatin1String(key) + QStringLiteral("%|"))) << key;
    // The style block is cut away, and no colour placeholder may stand in what remains on either
    // side.
    const QString beforeStyle = p1.left(p1.indexOf(QStringLiteral("<STYLE")));
    const QString afterStyle = p1.mid(p1.indexOf(QStringLiteral("</STYLE>")));
    static const QRegularExpression colour(
        QStringLiteral("\\|%(MFbrdc|F1bgc|F2bgc|F3bgc|Bcapfc|Bpreafc|Bbtfc|Ptfc)%\\|"));
    EXPECT_FALSE(beforeStyle.contains(colour) || afterStyle.contains(colour));
    // Each of the four text parts has one marker per font property; n = 0 with font-size makes
    // |T0font-size|.
    for (int n = 0; n < 4; ++n) {
        for (const char* prop : {"font-size", "font-family", "font-style", "font-weight"})
            EXPECT_EQ(style.count(QStringLiteral("|T%1%2|").arg(n).arg(QLatin1String(prop))), 1) << n << prop;
    }
    EXPECT_FALSE(p1.contains(QStringLiteral("|T4")) || p1.contains(QStringLiteral("|T5")));
    EXPECT_TRUE(style.contains(QStringLiteral("|word-wrap|")));

    // The page builder's markers, each once, in the parts where it replaces them.
    auto once
        = [](const QString& part, const char* marker) { return part.count(QLatin1String(marker)) == 1; };
    for (const char* m : {"|BASEREF|", "|EDITION|", "|TXT0|", "|TXT1|", "|TXT2|", "|TXT3|", "|ARTICLEIMAGE|",
                          "<!-- /Prea -->", "<!-- Prea\\ -->", "<!-- /PCELL -->", "<!-- PCELL/ -->",
                          "<!---IMGAHREF/--->", "<!---/IMGAHREF--->"})
        EXPECT_TRUE(once(p1, m)) << m;
    // The preamble text lies inside its pair of markers, so the block and its text form one unit.
    EXPECT_TRUE(between(p1, QStringLiteral("<!-- /Prea -->"), QStringLiteral("<!-- Prea\\ -->"))
                    .contains(QStringLiteral("|TXT1|")));
    const QString cell1 = between(p1, QStringLiteral("<!-- /PCELL -->"), QStringLiteral("<!-- PCELL/ -->"));
    // Inside the picture cell the link markers enclose the image alone; the picture text comes
    // after the link has ended.
    EXPECT_TRUE(
        cell1.indexOf(QStringLiteral("<!---IMGAHREF/--->")) < cell1.indexOf(QStringLiteral("|ARTICLEIMAGE|"))
        && cell1.indexOf(QStringLiteral("|ARTICLEIMAGE|"))
            < cell1.indexOf(QStringLiteral("<!---/IMGAHREF--->"))
        && cell1.indexOf(QStringLiteral("<!---/IMGAHREF--->")) < cell1.indexOf(QStringLiteral("|TXT3|")));

    for (const char* m : {"|TXT0|", "|TXT1|", "|TXT2|", "|TXT3|", "|ARTICLEIMAGE|", "<!-- /PCELL -->",
                          "<!-- PCELL/ -->", "|%APicWidth%|", "|%TextColWidth%|"})
        EXPECT_TRUE(once(p2, m)) << m;
    static const QRegularExpression placeholder(QStringLiteral("\\|%(\\w+)%\\|"));
    // Only the two width placeholders may stand in p2. The builder leaves others there as they are
    // (the TemplateBuilder tests expect |%F1bgc%| to survive in part 2), so one left here would
    // end up in the page.
    QString placeholders = p2;
    placeholders.replace(QStringLiteral("|%APicWidth%|"), QString());
    placeholders.replace(QStringLiteral("|%TextColWidth%|"), QString());
    EXPECT_FALSE(placeholders.contains(placeholder));
    // p2 is repeated for every further article, so markers and tags that belong to the page as a
    // whole must stay out of it.
    for (const char* m :
         {"|EDITION|", "|BASEREF|", "|YEAR|", "|DATE|", "|T0", "|word-wrap|", "<HTML>", "</BODY>"})
        EXPECT_FALSE(p2.contains(QLatin1String(m))) << m;

    for (const char* m : {"<!-- /CancelSubscription -->", "|CancelSubscription|",
                          "<!-- CancelSubscription\\ -->", "<!-- CTag -->", "</BODY>", "</HTML>"})
        EXPECT_TRUE(once(p3, m)) << m;
    // The tag marker has to come after the cancel block but still inside the body.
    EXPECT_TRUE(p3.indexOf(QStringLiteral("<!-- CancelSubscription\\ -->"))
                    < p3.indexOf(QStringLiteral("<!-- CTag -->"))
                && p3.indexOf(QStringLiteral("<!-- CTag -->")) < p3.indexOf(QStringLiteral("</BODY>")));
    // The bare "|%" rules out every builder placeholder in p3.
    for (const char* m : {"|TXT0|", "|TXT1|", "|TXT2|", "|TXT3|", "|ARTICLEIMAGE|", "|EDITION|", "|%"})
        EXPECT_FALSE(p3.contains(QLatin1String(m))) << m;
    // Year and date may each stand in the head or the foot part, but only once in the two
    // together.
    for (const char* m : {"|YEAR|", "|DATE|"})
        EXPECT_EQ(p1.count(QLatin1String(m)) + p3.count(QLatin1String(m)), 1) << m;

    // Balance: the page of one and of three articles, the article block, and each block alone.
    EXPECT_EQ(s(unbalanced(p1 + p3)), "");
    EXPECT_EQ(s(unbalanced(p1 + p2 + p2 + p3)), "");
    EXPECT_EQ(s(unbalanced(p2)), "");
    EXPECT_EQ(s(unbalanced(cell1)), "");
    EXPECT_EQ(s(unbalanced(between(p1, QStringLiteral("<!-- /Prea -->"), QStringLiteral("<!-- Prea\\ -->")))),
              "");
    EXPECT_EQ(s(unbalanced(between(p3, QStringLiteral("<!-- /CancelSubscription -->"),
                                   QStringLiteral("<!-- CancelSubscription\\ -->")))),
              "");
}

TEST_F(ShippedTemplateData, PrintLayoutAndSpacer)
{
    const QString layout = shipped(QStringLiteral("data/tvotmpl/print.inf"));
    auto read = [&](const char* section, const char* key) {
        return ReadIni(QLatin1String(section), QLatin1String(key), QString(), layout);
    };
    EXPECT_EQ(s(read("Header", "Images")), "1");
    EXPECT_FALSE(read("Header", "1img").isEmpty());
    // Left edge plus width gives the right edge of each item, which may not pass 200. Pictures are
    // measured by their long side, so either orientation fits.
    const int textLeft = leadingInt32(read("Articles", "TextLeft"));
    EXPECT_LE(leadingInt32(read("Header", "1left")) + leadingInt32(read("Header", "1width")), 200);
    EXPECT_LE(textLeft + leadingInt32(read("Articles", "TextWidth")), 200);
    EXPECT_LE(textLeft + leadingInt32(read("Articles", "WideTextWidth")), 200);
    EXPECT_LE(leadingInt32(read("Articles", "ImageLeft")) + leadingInt32(read("Articles", "ImageLongSide")),
              200);

    QImageReader spacer(shipped(QStringLiteral("data/tvotmpl/blanco.gif")));
    const QImage image = spacer.read();
    // Fatal, because the pixel check below needs a decoded image.
    ASSERT_FALSE(image.isNull()) << s(spacer.errorString());
    EXPECT_EQ(image.size(), QSize(1, 1));
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
}

TEST_F(ShippedTemplateData, EveryCodeIsInTheLanguageFile)
{
    QStringList cap = {QStringLiteral("2200"), QStringLiteral("220410"), QStringLiteral("22161"),
                       QStringLiteral("22162"), QStringLiteral("169800")};
    // Both ends are included: 22010 to 22013 adds four codes.
    auto range = [](QStringList& list, int from, int to) {
        for (int i = from; i <= to; ++i)
            list << QString::number(i);
    };
    range(cap, 22010, 22013);
    range(cap, 22020, 22028);
    range(cap, 22030, 22037);
    range(cap, 22040, 22049);
    range(cap, 2205, 2218);
    range(cap, 2219, 2221);
    for (int base : {2260, 2270, 2280, 2300, 2310})
        range(cap, base, base + 2);
    QStringList str = {QStringLiteral("1391"), QStringLiteral("1405"), QStringLiteral("1406"),
                       QStringLiteral("1408"), QStringLiteral("1470"), QStringLiteral("1471")};
    range(str, 1410, 1413);
    range(str, 1480, 1483);
    // Texts free of the length limit. 1405 is also in str, where this list exempts it; the other
    // four are tested for presence only.
    const QStringList longTexts = {QStringLiteral("1401"), QStringLiteral("1403"), QStringLiteral("1404"),
                                   QStringLiteral("14041"), QStringLiteral("1405")};
    const QString lng = shipped(QStringLiteral("data/english.lng"));
    const QString text = platform::fromCp1252(readBytes(lng));
    // Gives the length, or -1 for an entry that is absent or empty. As -1 also meets the upper
    // bound of 127, such an entry fails only the first of the two checks.
    auto present = [&](const QString& section, const QString& key) {
        QString value;
        return findSectionEntry(text, section, key, value) && !value.isEmpty() ? value.size() : -1;
    };
    for (const QString& key : cap) {
        EXPECT_GT(present(QStringLiteral("Cap"), key), 0) << s(key);
        EXPECT_LE(present(QStringLiteral("Cap"), key), 127) << s(key);
    }
    // These keys have leading zeros, which QString::number would drop, so they are written out.
    for (const char* key : {"003", "004", "005", "006"})
        EXPECT_GT(present(QStringLiteral("Btn"), QLatin1String(key)), 0) << key;
    for (const QString& key : str) {
        EXPECT_GT(present(QStringLiteral("Str"), key), 0) << s(key);
        if (!longTexts.contains(key)) {
            EXPECT_LE(present(QStringLiteral("Str"), key), 127) << s(key);
        }
    }
    for (const QString& key : longTexts)
        EXPECT_GT(present(QStringLiteral("Str"), key), 0) << s(key);
}
