// Building a template folder from a saved draft: the placeholders of the page
// sources, set.inf in its order, the pictures, the print layout that names
// its template, and the sources or pictures that are missing.
#include "TemplateTestSupport.h"
#include "frame/IniFiles.h"
#include "platform/ProgramFolder.h"
#include "templates/DraftStore.h"
#include "templates/TemplateBuilder.h"

#include <gtest/gtest.h>

using namespace qptest;

namespace {

// Builds templates from small made-up page sources and drafts and compares the resulting files
// with exact expected text. The fixture fills the source folder before each test; a test then
// writes a draft, calls MakeTemplate, and reads the result back through the helpers for the
// template named T. Messages go to a scripted prompter, so a test can also check what was
// reported. The later tests cover rebuilding over an existing folder and sources, pictures or
// folders that cannot be used.
const QByteArray kP1 = "<HTML>\r\nB=|%MFbrdc%| P=|%F1bgc%| T=|%F2bgc%| F=|%F3bgc%|\r\n"
                       "C=|%Bcapfc%| A=|%Bpreafc%| X=|%Bbtfc%| I=|%Ptfc%| again=|%F1bgc%|\r\n"
                       "H=|%PictureHeader%|\r\nG=|%F1bgrpic%| |%LINK%| |%VLINK%|\r\n"
                       "|%APicWidth%| |%TextColWidth%| |%Other%|";
// The colour placeholder is here to show that the builder does not fill it in this part.
const QByteArray kP2 = "|%APicWidth%| |%TextColWidth%| |%F1bgc%|";
// Holds a bare \n and no final line end; the built part is expected to have \r\n in both places.
const QByteArray kP3 = "foot |%TextColWidth%|\n</HTML>";
// The name and the picture differ from what the tests expect, so it shows that the builder
// rewrites these two keys and keeps the rest.
const QByteArray kPrintInf = "[Model]\r\nName=Master\r\n\r\n[Header]\r\nImages=1\r\n1img=printerpic.jpg\r\n"
                             "1left=10\r\n\r\n[Articles]\r\nTextLeft=20\r\n";

class TemplateBuilder : public ::testing::Test {
protected:
    TemplateBuilder()
    {
        source(QStringLiteral("p1"), kP1);
        source(QStringLiteral("p2"), kP2);
        source(QStringLiteral("p3"), kP3);
        source(QStringLiteral("print.inf"), kPrintInf);
        QFile::copy(QStringLiteral(QP_SOURCE_DIR "/data/tvotmpl/blanco.gif"),
                    platform::joinPath(OrigTemplateDir, QStringLiteral("blanco.gif")));
        // Stands in when the copy did not succeed, so the tests have a spacer either way.
        if (!QFileInfo::exists(platform::joinPath(OrigTemplateDir, QStringLiteral("blanco.gif"))))
            writePicture(platform::joinPath(OrigTemplateDir, QStringLiteral("blanco.gif")), 1, 1, "GIF");
    }
    void source(const QString& name, const QByteArray& bytes)
    {
        writeBytes(platform::joinPath(OrigTemplateDir, name), bytes);
    }
    // The keys are put straight after the section line, so each must be a whole line ending in
    // \r\n. The draft is always called "d".
    void draftFile(const QByteArray& keys)
    {
        writeBytes(platform::joinPath(DraftDir, QStringLiteral("d.drft")), "[D]\r\n" + keys);
    }
    // Always inside the template T; a test that builds another name has to join the path itself.
    // An empty argument gives the folder of T.
    QString out(const QString& relative)
    {
        return platform::joinPath(ModelsDir, QStringLiteral("T/") + relative);
    }
    QByteArray part(int k) { return readBytes(out(QStringLiteral("T_%1.mod").arg(k))); }
    // The fallback text tells a key that is absent from one that is present but empty, which the
    // transparent cases rely on.
    QString setInf(const char* key)
    {
        return ReadIni(QStringLiteral("ImgB"), QLatin1String(key), QStringLiteral("(absent)"),
                       out(QStringLiteral("set.inf")));
    }
    // QDir sorts by name by default, so the lists can be compared directly. A folder that does not
    // exist gives an empty list, just like an empty one.
    QStringList entries(const QString& relative)
    {
        return QDir(out(relative)).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
    }
    TemplateFolder home;
    ScriptedPrompter prompter;
};

} // namespace

TEST_F(TemplateBuilder, DraftWithoutKeysGivesTheDefaults)
{
    // No draft file at all reads like a draft without keys.
    ASSERT_TRUE(templates::MakeTemplate(QStringLiteral("none"), QStringLiteral("T")));
    // The text column gets what the picture leaves of 620: 620 - 300 = 320. The link colour
    // 16711680 is 0xFF0000 with red in the lowest byte, hence #0000FF in the page. The second
    // F1bgc shows that repeats are filled too, the unknown |%Other%| stays, and each part ends in
    // a line end.
    EXPECT_EQ(
        part(1),
        QByteArray("<HTML>\r\nB=000000 P=000000 T=000000 F=000000\r\nC=000000 A=000000 X=000000 I=000000 "
                   "again=000000\r\nH=<img src=\"./blanco.gif\" height=\"0\">\r\nG=URL() LINK=\"#0000FF\" "
                   "VLINK=\"#0000FF\"\r\nWIDTH=\"300\" WIDTH=\"320\" |%Other%|\r\n"));
    EXPECT_EQ(part(2), QByteArray("WIDTH=\"300\" WIDTH=\"320\" |%F1bgc%|\r\n"));
    EXPECT_EQ(part(3), QByteArray("foot WIDTH=\"320\"\r\n</HTML>\r\n"));
    // The whole file is compared, so the order of the keys counts as well. SDW is four times FDW:
    // 4 * 300 = 1200.
    EXPECT_EQ(
        readBytes(out(QStringLiteral("set.inf"))),
        QByteArray(
            "[Model]\r\nName=T\r\n1=T_1.mod\r\n2=T_2.mod\r\n3=T_3.mod\r\n\r\n[ImgB]\r\nFDW=300\r\n"
            "SDW=1200\r\nFBld1=0\r\nFIta1=0\r\nFSiz1=\r\nFBld2=0\r\nFIta2=0\r\nFSiz2=\r\nFBld3=0\r\n"
            "FIta3=0\r\nFSiz3=\r\nFBld4=0\r\nFIta4=0\r\nFSiz4=\r\nFName=0\r\nF1bgc=0\r\nF2transp=0\r\n"
            "F2bgc=0\r\nF3transp=0\r\nF3bgc=0\r\nBcapfc=0\r\nBpreafc=0\r\nBbtfc=0\r\nPtfc=0\r\nPicBgr=\r\n"
            "LinkC=16711680\r\nVLinkC=16711680\r\nImaLnk=1\r\n\r\n"));
    EXPECT_EQ(entries(QStringLiteral("img")), QStringList{QStringLiteral("blanco.gif")});
    // Without PrinterA=1 the printer folder is not made at all.
    EXPECT_FALSE(QFileInfo::exists(out(QStringLiteral("printer"))));
    EXPECT_TRUE(prompter.messages().isEmpty());
}

TEST_F(TemplateBuilder, DraftValuesAsATable)
{
    struct Case {
        QByteArray keys;
        const char* inPart1; // expected text in page part 1
        const char* setKey;
        const char* setValue;
    };
    // A transparent frame writes the word in the page and leaves its colour empty in set.inf, even
    // when the draft gives one. Colours swap red and blue for the page: 720895 is 0x0AFFFF and
    // becomes FFFF0A. An empty width counts as 0, and 700 gives a text column of 620 - 700 = -80.
    // Font keys count from 0 in the draft but from 1 in set.inf, so FBld2 turns up as FBld3.
    const Case cases[] = {
        {"F2transp=1\r\nF2bgc=255\r\n", "T=transparent", "F2bgc", ""},
        {"F3transp=1\r\nF3bgc=255\r\n", "F=transparent", "F3bgc", ""},
        {"F2transp=0\r\nF2bgc=255\r\n", "T=FF0000", "F2bgc", "255"},
        {"F1bgc=720895\r\n", "P=FFFF0A", "F1bgc", "720895"},
        {"MFbrdc=16777215\r\n", "B=FFFFFF", "F1bgc", "0"},
        {"Bcapfc=16711680\r\nPtfc=65280\r\n", "C=0000FF A=000000 X=000000 I=00FF00", "Ptfc", "65280"},
        {"PicWdth=\r\n", "WIDTH=\"0\" WIDTH=\"620\"", "FDW", "0"},
        {"PicWdth=700\r\n", "WIDTH=\"700\" WIDTH=\"-80\"", "SDW", "2800"},
        {"LinkC=255\r\nVLinkC=0\r\n", "LINK=\"#FF0000\" VLINK=\"#000000\"", "LinkC", "255"},
        {"ImaLnk=0\r\nFName=1\r\n", "again=000000", "ImaLnk", "0"},
        {"FBld2=1\r\nFIta3=1\r\nFSiz0=20\r\n", "<HTML>", "FBld3", "1"},
        {"FBld2=1\r\nFIta3=1\r\nFSiz0=20\r\n", "<HTML>", "FIta4", "1"},
        {"FBld2=1\r\nFIta3=1\r\nFSiz0=20\r\n", "<HTML>", "FSiz1", "20"},
    };
    for (const Case& c : cases) {
        draftFile(c.keys);
        // Every case builds over the T of the one before. F1bgc is back at 0 in the case after the
        // one that set 720895, so old values do not linger in set.inf.
        ASSERT_TRUE(templates::MakeTemplate(QStringLiteral("d"), QStringLiteral("T"))) << c.keys.constData();
        EXPECT_TRUE(part(1).contains(c.inPart1)) << c.keys.constData() << part(1).constData();
        EXPECT_EQ(s(setInf(c.setKey)), c.setValue) << c.keys.constData();
    }
}

TEST_F(TemplateBuilder, PicturesAndThePrintLayoutThatNamesItsTemplate)
{
    // A draft's pictures lie in a folder named after it beside the .drft file, and the draft holds
    // bare file names.
    writePicture(platform::joinPath(DraftDir, QStringLiteral("d/top.jpg")), 64, 8, "JPG");
    writePicture(platform::joinPath(DraftDir, QStringLiteral("d/tile.png")), 8, 8, "PNG");
    writePicture(platform::joinPath(DraftDir, QStringLiteral("d/printerpic.bmp")), 40, 10, "BMP");
    draftFile("PicHd=top.jpg\r\nPicBgr=tile.png\r\nPicPrntr=printerpic.bmp\r\nPrinterA=1\r\n");
    ASSERT_TRUE(templates::MakeTemplate(QStringLiteral("d"), QStringLiteral("T")));
    // A header picture is followed by the spacer at height 6; without one, the spacer stands alone
    // at height 0.
    EXPECT_TRUE(
        part(1).contains("H=<img src=\"./top.jpg\" border=0><br>\r\n<img src=\"./blanco.gif\" border=\"0\" "
                         "height=\"6\"><br>\r\n\r\nG=URL(tile.png)"));
    EXPECT_EQ(s(setInf("PicBgr")), "tile.png");
    EXPECT_EQ(
        entries(QStringLiteral("img")),
        QStringList({QStringLiteral("blanco.gif"), QStringLiteral("tile.png"), QStringLiteral("top.jpg")}));
    EXPECT_EQ(entries(QStringLiteral("printer")),
              QStringList({QStringLiteral("print.inf"), QStringLiteral("printerpic.bmp")}));
    // The layout takes the name of the new template and of the draft's own picture, .bmp instead
    // of .jpg. The other keys pass through unchanged.
    EXPECT_EQ(
        readBytes(out(QStringLiteral("printer/print.inf"))),
        QByteArray("[Model]\r\nName=T\r\n\r\n[Header]\r\nImages=1\r\n1img=printerpic.bmp\r\n1left=10\r\n\r\n"
                   "[Articles]\r\nTextLeft=20\r\n"));

    // Without a printer picture the layout prints no header picture.
    draftFile("PrinterA=1\r\n");
    // Built under a new name, since T already has a printer folder from the first half.
    ASSERT_TRUE(templates::MakeTemplate(QStringLiteral("d"), QStringLiteral("U")));
    const QString layout = platform::joinPath(ModelsDir, QStringLiteral("U/printer/print.inf"));
    EXPECT_EQ(s(ReadIni(QStringLiteral("Header"), QStringLiteral("Images"), QString(), layout)), "0");
    EXPECT_EQ(s(ReadIni(QStringLiteral("Model"), QStringLiteral("Name"), QString(), layout)), "U");
}

TEST_F(TemplateBuilder, RebuildKeepsOtherFilesAndAnOlderPrinterFolder)
{
    writePicture(platform::joinPath(DraftDir, QStringLiteral("d/old.jpg")), 8, 8, "JPG");
    draftFile("PicHd=old.jpg\r\nPrinterA=1\r\n");
    ASSERT_TRUE(templates::MakeTemplate(QStringLiteral("d"), QStringLiteral("T")));
    writeBytes(out(QStringLiteral("notes.txt")), "mine");
    // The second draft names no header picture and turns the printer off, so old.jpg and the
    // printer folder are both left over from the first build.
    draftFile("PrinterA=0\r\nMFbrdc=255\r\n");
    ASSERT_TRUE(templates::MakeTemplate(QStringLiteral("d"), QStringLiteral("T")));
    EXPECT_TRUE(part(1).contains("B=FF0000"));
    EXPECT_EQ(readBytes(out(QStringLiteral("notes.txt"))), QByteArray("mine"));
    // A rebuild overwrites what it makes but deletes nothing, so files the new draft no longer
    // uses stay.
    EXPECT_TRUE(QFileInfo::exists(out(QStringLiteral("img/old.jpg"))));
    EXPECT_TRUE(QFileInfo::exists(out(QStringLiteral("printer/print.inf"))));
}

TEST_F(TemplateBuilder, AMissingOrEmptySourceStopsBeforeAnythingIsMade)
{
    const QDir models(ModelsDir);
    // Taken before the first attempt, hidden entries included, so that leftovers of a build that
    // stopped would show.
    const QStringList modelsBefore = models.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const char* which : {"p2", "p3"}) {
        SCOPED_TRACE(which);
        // p2 is tried as an absent file and p3 as an empty one; both must end in the same way.
        const bool missing = QByteArray(which) == "p2";
        const QString path = platform::joinPath(OrigTemplateDir, QLatin1String(which));
        // A new prompter for each turn, so the message count below covers this build alone.
        ScriptedPrompter local;
        if (missing)
            QFile::remove(path);
        else
            source(QLatin1String(which), QByteArray());
        local.answerPrefix(QStringLiteral("Requested file, "), platform::Answer::Ok);
        // There is no draft "d" here, but that reads as a draft without keys, so only the page
        // source can make the build fail.
        EXPECT_FALSE(templates::MakeTemplate(QStringLiteral("d"), QStringLiteral("T")));
        ASSERT_EQ(local.messages().size(), 1);
        EXPECT_TRUE(local.messages().first().text.endsWith(QStringLiteral("Req01-HTMLSource01")));
        // Nothing is made: no template folder, nothing else among the templates.
        EXPECT_FALSE(QFileInfo::exists(out(QString())));
        EXPECT_EQ(models.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), modelsBefore);
        // The source is read only: a missing one is not made, an empty one stays empty.
        EXPECT_EQ(QFileInfo::exists(path), !missing);
        if (!missing) {
            EXPECT_EQ(QFileInfo(path).size(), 0);
        }
        // Both sources are put back, so that the next turn meets a single bad one.
        source(QStringLiteral("p2"), kP2);
        source(QStringLiteral("p3"), kP3);
    }
}

TEST_F(TemplateBuilder, MissingPicturesSpacerAndLayoutAreReportedAndTheBuildGoesOn)
{
    QFile::remove(platform::joinPath(OrigTemplateDir, QStringLiteral("blanco.gif")));
    QFile::remove(platform::joinPath(OrigTemplateDir, QStringLiteral("print.inf")));
    writePicture(home.file(QStringLiteral("data/x.jpg")), 8, 8, "JPG");
    // The header name climbs out of the draft's picture folder. Although x.jpg was written under
    // data, the build does not take it up: the page falls back to the spacer and img stays empty.
    draftFile("PicHd=../../x.jpg\r\nPicBgr=gone.png\r\nPicPrntr=p.bmp\r\nPrinterA=1\r\n");
    prompter.answer(QStringLiteral("1410"), platform::Answer::Ok)
        .answer(QStringLiteral("1411"), platform::Answer::Ok)
        .answer(QStringLiteral("1412"), platform::Answer::Ok)
        .answer(QStringLiteral("1413"), platform::Answer::Ok)
        .answerPrefix(QStringLiteral("Requested file, "), platform::Answer::Ok);
    ASSERT_TRUE(templates::MakeTemplate(QStringLiteral("d"), QStringLiteral("T")));
    // Only the first four keys are compared, in the order they were asked; the fifth message is
    // matched by the start of its text instead.
    EXPECT_EQ(prompter.messageKeys().mid(0, 4),
              QStringList({QStringLiteral("1410"), QStringLiteral("1411"), QStringLiteral("1412"),
                           QStringLiteral("1413")}));
    EXPECT_EQ(prompter.messages().size(), 5); // and the missing print.inf
    // The page still names the spacer although it could not be copied, while the background name
    // gone.png is dropped from both the page and set.inf.
    EXPECT_TRUE(part(1).contains("H=<img src=\"./blanco.gif\" height=\"0\">"));
    EXPECT_TRUE(part(1).contains("G=URL()"));
    EXPECT_EQ(s(setInf("PicBgr")), "");
    EXPECT_TRUE(entries(QStringLiteral("img")).isEmpty());
    EXPECT_TRUE(entries(QStringLiteral("printer")).isEmpty());
}

TEST_F(TemplateBuilder, AnUnwritableModelsFolderIsADiskErrorAndNoTemplate)
{
    // The folder has to go first, so that a plain file can take its name. Nothing can then be
    // created beneath that path.
    QDir(ModelsDir).removeRecursively();
    writeBytes(ModelsDir, "not a folder");
    prompter.answer(QStringLiteral("1410"), platform::Answer::Ok, -1)
        .answerPrefix(QStringLiteral("Path does not exist"), platform::Answer::Cancel);
    EXPECT_FALSE(templates::MakeTemplate(QStringLiteral("d"), QStringLiteral("T")));
    // Other messages may come earlier, so only the last one is checked.
    EXPECT_EQ(s(prompter.messages().last().title), "Disk Error");
}
