// The letter page: golden pages for one and three articles on a template
// that holds every marker and block, the pictures beside the page, the send
// build's base reference, and the template faults with their messages.
#include "SendFixture.h"
#include "common/ScriptedPrompter.h"
#include "common/Seams.h"
#include "common/TempProgramFolder.h"
#include "frame/DivuDudezo.h"
#include "frame/Lang.h"
#include "frame/RecordFiles.h"
#include "sending/HtmlDesign.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace sendfixture;
using platform::Answer;

namespace {

std::string s(const QString& text)
{
    return text.toStdString();
}

LetterObject letterOf(const QStringList& articles, const QString& edition = QStringLiteral("Spring edition"))
{
    LetterObject letter;
    letter.LetterId = QStringLiteral("L1");
    letter.ArticleIds = articles;
    letter.TemplateName = QStringLiteral("fixture");
    letter.Edition = edition;
    return letter;
}

// Compares with tests/sending/golden/<name>; the page built is left in the
// build folder beside the test for a look when they differ.
void expectGolden(const QByteArray& page, const char* name)
{
    const QString golden = QStringLiteral(QP_SOURCE_DIR "/tests/sending/golden/") + QLatin1String(name);
    writeBytes(QStringLiteral(QP_BINARY_DIR "/tests/sending/") + QLatin1String(name), page);
    EXPECT_EQ(page.toStdString(), readBytes(golden).toStdString()) << name;
}

class HtmlPageTest : public ::testing::Test {
protected:
    HtmlPageTest()
    {
        writeFixtureTemplate();
        writeFixtureLetter();
    }
    qptest::TempProgramFolder folder{true};
    qptest::FakeClock clock{QDateTime(QDate(2026, 3, 5), QTime(9, 30))};
    qptest::ScriptedPrompter prompter;
};

} // namespace

TEST_F(HtmlPageTest, OneArticleTestBuild)
{
    writeBytes(WebTestDir + QStringLiteral("/stale.txt"), "old");
    writeBytes(WebTestDir + QStringLiteral("/keep/inner.txt"), "sub-folders stay");
    ASSERT_TRUE(BuildLetterHtml(HtmlBuild::Test, letterOf({QStringLiteral("A1")})));
    expectGolden(readBytes(WebTestDir + QStringLiteral("/index.html")), "page_one.html");
    EXPECT_FALSE(QFile::exists(WebTestDir + QStringLiteral("/stale.txt")));
    EXPECT_TRUE(QFile::exists(WebTestDir + QStringLiteral("/keep/inner.txt")));
    EXPECT_EQ(readBytes(WebTestDir + QStringLiteral("/lead&1.png")), "lead picture");
    EXPECT_EQ(readBytes(WebTestDir + QStringLiteral("/back.gif")), "template back");
    EXPECT_EQ(readBytes(WebTestDir + QStringLiteral("/logo & sun.gif")), "template logo");
}

TEST_F(HtmlPageTest, ThreeArticleSendBuildWithBaseReference)
{
    writeBytes(NetSettingsFile, "[FTP]\r\n05=news/\r\n08=http://www.example.org\r\n");
    ASSERT_TRUE(BuildLetterHtml(
        HtmlBuild::Send, letterOf({QStringLiteral("A1"), QStringLiteral("A2"), QStringLiteral("A3")})));
    expectGolden(readBytes(WebUploadDir + QStringLiteral("/index.html")), "page_three.html");
    // The article picture wins over the template picture of the same name.
    EXPECT_EQ(readBytes(WebUploadDir + QStringLiteral("/logo & sun.gif")), "article logo");
    EXPECT_FALSE(QFile::exists(WebTestDir + QStringLiteral("/index.html")));
}

TEST_F(HtmlPageTest, BaseReferenceSlashes)
{
    struct Case {
        const char* home;
        const char* folder;
        const char* base;
    };
    for (const Case& c : {Case{"", "", "<BASE HREF=\"//L1/\">"},
                          Case{"http://h.org/", "n/", "<BASE HREF=\"http://h.org/n/L1/\">"},
                          Case{"https://h.org", "n", "<BASE HREF=\"https://h.org/n/L1/\">"}}) {
        writeBytes(NetSettingsFile, QByteArray("[FTP]\r\n05=") + c.folder + "\r\n08=" + c.home + "\r\n");
        ASSERT_TRUE(BuildLetterHtml(HtmlBuild::Send, letterOf({QStringLiteral("A2")})));
        EXPECT_TRUE(readBytes(WebUploadDir + QStringLiteral("/index.html")).contains(c.base)) << c.base;
    }
}

// |EDITION| shows the edition as typed or stored, also the one the program
// proposes ("Edition - <date>") on a template that shows |DATE| as well: the
// date the user chose stays, whatever the build date.
TEST_F(HtmlPageTest, TheEditionGoesInAsTyped)
{
    const QString word = LangStr(QStringLiteral("810"));
    ASSERT_FALSE(word.isEmpty());
    struct Case {
        QString edition;
        QByteArray line; // the page's edition line
    };
    const Case cases[] = {
        {word + QStringLiteral(" - 2026-03-05"),
         "<P>" + word.toLatin1() + " - 2026-03-05 2026 2026-03-05</P>"},
        {word + QStringLiteral(" - 2026-12-11"),
         "<P>" + word.toLatin1() + " - 2026-12-11 2026 2026-03-05</P>"},
        {QStringLiteral("Spring - 2026-03-05"), "<P>Spring - 2026-03-05 2026 2026-03-05</P>"},
        {word + QStringLiteral(" - soon"), "<P>" + word.toLatin1() + " - soon 2026 2026-03-05</P>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(s(c.edition));
        ASSERT_TRUE(BuildLetterHtml(HtmlBuild::Test, letterOf({QStringLiteral("A1")}, c.edition)));
        const QByteArray page = readBytes(WebTestDir + QStringLiteral("/index.html"));
        EXPECT_TRUE(page.contains(c.line)) << page.constData();
        // The foot of a one-article letter shows it as typed too.
        EXPECT_TRUE(page.contains("/ " + c.edition.toLatin1() + " / 2026-03-05</P>")) << page.constData();
    }
}

TEST(HtmlPagePieces, TextToHtmlKeepsHtmlAndMarksLineStarts)
{
    EXPECT_EQ(s(TextToHtml(QStringLiteral("a\r\n  b"))), "a<BR>&nbsp; b");
    EXPECT_EQ(s(TextToHtml(QStringLiteral(" x <i>&amp;</i>\r\n\r\n y\nz\r"))),
              " x <i>&amp;</i><BR><BR>&nbsp;y\nz\r");
}

TEST_F(HtmlPageTest, TemplateFaultsGiveTheirMessagesAndTheBuildGoesOn)
{
    // Head: picture cell end without start, no preamble block, no <HTML>.
    // Block: no picture cell. Foot: no credit place, no cancel block.
    writeFixtureTemplate(QStringLiteral("broken"), crlf({"<P>|TXT1|</P><TD>|ARTICLEIMAGE|<!-- PCELL/ -->"}),
                         crlf({"<DIV>|TXT0|</DIV>"}), crlf({"<P>end |CancelSubscription|</P></HTML>"}));
    writeLetter(
        QStringLiteral("L2"), {{"CSubscrNo", "1"}},
        {{QStringLiteral("B1"), {{"Txt0", "One"}, {"Txt1", "Pre"}, {"Prea", "0"}, {"NetIma", "x.png"}}},
         {QStringLiteral("B2"), {{"Txt0", "Two"}}}});
    writeBytes(LettersDir + QStringLiteral("/L2/x.png"), "x");
    for (const char* code : {"041", "053", "057", "058", "044a", "043"})
        prompter.answer(QLatin1String(code), Answer::Ok);
    LetterObject letter = letterOf({QStringLiteral("B1"), QStringLiteral("B2")});
    letter.LetterId = QStringLiteral("L2");
    letter.TemplateName = QStringLiteral("broken");
    ASSERT_TRUE(BuildLetterHtml(HtmlBuild::Test, letter));
    EXPECT_EQ(prompter.messageKeys(), (QStringList{"041", "053", "057", "058", "044a", "043"}));
    // The foot without a credit place is kept whole, unsubscribe marker included.
    EXPECT_EQ(
        readBytes(WebTestDir + QStringLiteral("/index.html")),
        "<P>|TXT1|</P><TD>x.png<!-- PCELL/ --><DIV>Two</DIV><P>end |CancelSubscription|</P></HTML>\r\n");
}

TEST_F(HtmlPageTest, MissingPagePartIsAnnouncedAndNotCreated)
{
    QFile::remove(ModelsDir + QStringLiteral("/fixture/fixture_2.mod"));
    prompter.answerPrefix(QStringLiteral("Requested file, ") + ModelsDir
                              + QStringLiteral("/fixture/fixture_2.mod"),
                          Answer::Ok);
    prompter.answer(QStringLiteral("057"),
                    Answer::Ok); // the second article's empty block has no picture cell
    ASSERT_TRUE(BuildLetterHtml(HtmlBuild::Test, letterOf({QStringLiteral("A1"), QStringLiteral("A2")})));
    EXPECT_FALSE(QFile::exists(ModelsDir + QStringLiteral("/fixture/fixture_2.mod")));

    // A template name that is no bare name reads nothing outside the models.
    prompter.answerPrefix(QStringLiteral("Requested file, "), Answer::Ok, 3);
    for (const char* code : {"044a", "043", "044"})
        prompter.answer(QLatin1String(code), Answer::Ok);
    LetterObject letter = letterOf({QStringLiteral("A1")});
    letter.TemplateName = QStringLiteral("../fixture");
    EXPECT_FALSE(BuildLetterHtml(HtmlBuild::Test, letter)) << "an empty page is not written";
    EXPECT_FALSE(QFile::exists(WebTestDir + QStringLiteral("/index.html")));
}

// A template or letter made by someone else cannot put anything but its own
// regular picture files beside the page.
TEST_F(HtmlPageTest, OnlyRegularPicturesOfTheTemplateAreCopied)
{
    QTemporaryDir outside;
    writeBytes(outside.path() + QStringLiteral("/private.png"), "private");
    const QString img = ModelsDir + QStringLiteral("/fixture/img/");
    for (const char* name : {"000001.pack", "packindex", "evil.pl", "vexsend.ini", "index.html", "notes.png.txt"})
        writeBytes(img + QLatin1String(name), "foreign");
    writeBytes(img + QStringLiteral("x.pl.png"), "picture");
    writeBytes(img + QStringLiteral("sub/inner.gif"), "in a folder");
    ASSERT_TRUE(QFile::link(outside.path() + QStringLiteral("/private.png"), img + QStringLiteral("linked.png")));
    ASSERT_TRUE(BuildLetterHtml(HtmlBuild::Send, letterOf({QStringLiteral("A1"), QStringLiteral("A3")})));
    EXPECT_EQ(QDir(WebUploadDir).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name),
              (QStringList{QStringLiteral("back.gif"), QStringLiteral("index.html"), QStringLiteral("lead&1.png"),
                           QStringLiteral("logo & sun.gif"), QStringLiteral("x.pl.png")}));
    EXPECT_EQ(readBytes(WebUploadDir + QStringLiteral("/index.html")).contains("foreign"), false);
}

TEST_F(HtmlPageTest, ArticlePictureThatIsALinkOrNoPictureStopsTheBuild)
{
    QTemporaryDir outside;
    writeBytes(outside.path() + QStringLiteral("/secret.jpg"), "secret");
    const QString letterDir = LettersDir + QStringLiteral("/L1/");
    const struct {
        const char* picture;
        bool link;
    } cases[] = {{"lead&1.png", true}, {"000001.pack", false}, {"evil.pl", false}};
    for (const auto& c : cases) {
        const QString name = QString::fromLatin1(c.picture);
        writeFixtureLetter();
        QFile::remove(letterDir + QStringLiteral("lead&1.png"));
        if (c.link)
            ASSERT_TRUE(QFile::link(outside.path() + QStringLiteral("/secret.jpg"), letterDir + name));
        else
            writeBytes(letterDir + name, "foreign");
        const QString article = records::articlePath(QStringLiteral("L1"), QStringLiteral("A1"));
        writeBytes(article, readBytes(article).replace("lead&1.png", c.picture));
        QFile::remove(WebTestDir + QStringLiteral("/index.html"));
        // Shown in the test build; given back to the send preparation.
        prompter.answer(QStringLiteral("2420"), Answer::Ok);
        EXPECT_FALSE(BuildLetterHtml(HtmlBuild::Test, letterOf({QStringLiteral("A1")}))) << c.picture;
        EXPECT_FALSE(QFile::exists(WebTestDir + QStringLiteral("/index.html"))) << c.picture;
        EXPECT_FALSE(QFile::exists(WebTestDir + QLatin1Char('/') + name)) << c.picture;
        QString refusal;
        EXPECT_FALSE(BuildLetterHtml(HtmlBuild::Send, letterOf({QStringLiteral("A1")}), &refusal));
        EXPECT_TRUE(refusal.contains(name)) << s(refusal);
        EXPECT_EQ(readBytes(outside.path() + QStringLiteral("/secret.jpg")), "secret");
        QFile::remove(letterDir + name);
    }
}
