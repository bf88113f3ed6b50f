/*
 * Builds letters and templates on disk, below LettersDir and ModelsDir, so those globals must be
 * set before any of these helpers is called. Letters and articles go through the record code as
 * text, while templates and pictures are written as plain bytes. The ready-made letter L1 names
 * the template "fixture", so a test that uses both calls writeFixtureTemplate with its default
 * name as well as writeFixtureLetter. The contents of the two are matched to each other, down to a
 * picture name they share.
 */
#pragma once
// Letters, articles and templates on disk for the send preparation tests,
// written with the program's own record and file code.
#include "frame/DivuDudezo.h"
#include "frame/FileIds.h"
#include "frame/RecordFiles.h"
#include "frame/SaveFiles.h"
#include "platform/Codec1252.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <QPair>
#include <QString>

namespace sendfixture {

using Pairs = QList<QPair<QString, QString>>;

// Entries are joined in the order of the pairs, which is why Pairs is a list and not a map: the
// caller decides the order in the file.
inline QString recordsText(const Pairs& pairs)
{
    QString text;
    for (const auto& p : pairs)
        text += records::entry(p.first, p.second);
    return text;
}

// A letter folder with its index (Name and the given keys) and articles;
// AOrd lists the articles in the given order.
inline void writeLetter(const QString& id, const Pairs& index, const QList<QPair<QString, Pairs>>& articles)
{
    QDir().mkpath(LettersDir + QLatin1Char('/') + id);
    QString order;
    for (const auto& a : articles) {
        // The order grows with each article written, so AOrd cannot name an article that was not
        // passed in.
        order = idListAdd(order, a.first);
        Pairs keys = a.second;
        // The ID is put in front here, so callers leave it out of an article's keys.
        keys.prepend({QStringLiteral("ID"), a.first});
        SaveTextFile(recordsText(keys), records::articlePath(id, a.first), QStringLiteral("test"));
    }
    Pairs keys = index;
    // AOrd is added last from the list built above; an index passed in should not bring its own.
    keys.append({QStringLiteral("AOrd"), order});
    SaveTextFile(recordsText(keys), records::letterIndexPath(id), QStringLiteral("test"));
}

inline void writeBytes(const QString& path, const QByteArray& bytes)
{
    // The parent folders are made first, because QFile creates a file but not the folders on its
    // path. Opening with WriteOnly empties an existing file, so nothing of a longer old one
    // remains.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

inline QByteArray readBytes(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened gives the same empty array as an empty file; a test that must
    // tell them apart has to check that the file exists.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Lines joined with CR LF (no final one).
inline QByteArray crlf(const QStringList& lines)
{
    return platform::toCp1252(lines.join(QStringLiteral("\r\n")));
}

// The test template "fixture": every marker and block of the page parts.
inline void writeFixtureTemplate(const QString& name = QStringLiteral("fixture"), const QByteArray& head = {},
                                 const QByteArray& block = {}, const QByteArray& foot = {})
{
    const QString dir = ModelsDir + QLatin1Char('/') + name + QLatin1Char('/');
    // The name serves as folder and as file prefix: "x" gives x/set.inf, which lists x_1.mod to
    // x_3.mod, the three files written below.
    writeBytes(dir + QStringLiteral("set.inf"),
               "[Model]\r\n1=" + name.toLatin1() + "_1.mod\r\n2=" + name.toLatin1()
                   + "_2.mod\r\n3=" + name.toLatin1() + "_3.mod\r\n[L]\r\n99=20\r\n");
    // A head, block or foot that is not empty replaces the whole default part. An empty one means
    // the default, so a test cannot ask for an empty part this way.
    writeBytes(
        dir + name + QStringLiteral("_1.mod"),
        !head.isEmpty()
            ? head
            : crlf({"junk before the page", "<HTML><HEAD>|BASEREF|<STYLE>",
                    ".c {|T0font-size| |T0font-family| |T0font-style| |T0font-weight|}",
                    ".p {|T1font-size| |T1font-family| |T1font-style| |T1font-weight|}",
                    ".b {|T2font-size| |T2font-family| |T2font-style| |T2font-weight| |word-wrap|}",
                    ".i {|T3font-size| |T3font-family| |T3font-style| |T3font-weight|}",
                    ".e {|T4font-size| |T4font-family| |T4font-style| |T4font-weight|}",
                    ".f {|T5font-size| |T5font-family| |T5font-style| |T5font-weight| |word-wrap|}",
                    "</STYLE></HEAD><BODY>", "<IMG SRC=\"logo &amp; sun.gif\"><P>|EDITION| |YEAR| |DATE|</P>",
                    "<H1 class=c>|TXT0|</H1>", "<!-- /Prea --><P class=p>|TXT1|</P><!-- Prea\\ -->",
                    "<!-- /PCELL --><TD><!---IMGAHREF/---><IMG SRC=\"|ARTICLEIMAGE|\">"
                    "<!---/IMGAHREF---><BR><SPAN class=i>|TXT3|</SPAN></TD><!-- PCELL/ -->",
                    "<DIV class=b>|TXT2|</DIV>"}));
    writeBytes(dir + name + QStringLiteral("_2.mod"),
               !block.isEmpty() ? block
                                : crlf({"<HR><H2>|TXT0|</H2><!-- /Prea --><P>|TXT1|</P><!-- Prea\\ -->",
                                        "<!-- /PCELL --><!---IMGAHREF/---><IMG SRC=\"|ARTICLEIMAGE|\">"
                                        "<!---/IMGAHREF---><I>|TXT3|</I><!-- PCELL/ -->",
                                        "<DIV>|TXT2|</DIV><P>|EDITION|</P>"}));
    writeBytes(dir + name + QStringLiteral("_3.mod"),
               !foot.isEmpty() ? foot
                               : crlf({"<P>Last: |TXT0| / |TXT3| / |EDITION| / |DATE|</P>",
                                       "<!-- /CancelSubscription --><P>|CancelSubscription|</P>"
                                       "<!-- CancelSubscription\\ -->",
                                       "</body></HTML>", "junk after the page"}));
    // The page names this picture with "&amp;" but the file on disk has a bare "&", so the
    // reference matches only once the entity is decoded.
    writeBytes(dir + QStringLiteral("img/logo & sun.gif"), "template logo");
    writeBytes(dir + QStringLiteral("img/back.gif"), "template back");
}

// The three-article letter "L1" on the fixture template: every kind of
// article (picture with "&" in its name, none, one replacing a template
// picture), text with HTML and line breaks, every style key set.
inline void writeFixtureLetter(int articleCount = 3)
{
    // A2 has no picture and an empty preamble, and its title contains the text of a marker. A3's
    // picture has the same file name as the template's logo.
    QList<QPair<QString, Pairs>> articles = {
        {QStringLiteral("A1"),
         {{"Txt0", "Spring <b>news</b>"},
          {"Txt1", "Intro"},
          {"Txt2", "a\r\n  b & c"},
          {"ImaTxt", "The lake"},
          {"NetIma", "lead&1.png"},
          {"Prea", "1"}}},
        {QStringLiteral("A2"), {{"Txt0", "Second |DATE|"}, {"Txt1", ""}, {"Txt2", "two"}, {"Prea", "0"}}},
        {QStringLiteral("A3"),
         {{"Txt0", "Third"},
          {"Txt1", "P3"},
          {"Txt2", "three"},
          {"ImaTxt", "Sun"},
          {"NetIma", "logo & sun.gif"},
          {"Prea", "1"}}},
    };
    // The first articles are kept: 1 leaves A1 alone, and a count above three keeps all three.
    // AOrd follows, since writeLetter builds it from what is left.
    articles = articles.mid(0, articleCount);
    writeLetter(QStringLiteral("L1"),
                {{"Name", "Spring letter"},
                 {"CFS", "3"},
                 {"B0", "1"},
                 {"I2", "1"},
                 {"FN", "1"},
                 {"Wrap", "1"},
                 {"CSubscr", "Bye\r\nnow"},
                 {"AHREFAuto", "1"},
                 {"AHREF", "http://example.org/?a=1&b=2"},
                 {"DefTempla", "fixture"}},
                articles);
    const QString dir = LettersDir + QStringLiteral("/L1/");
    writeBytes(dir + QStringLiteral("lead&1.png"), "lead picture");
    // The same file name as in the template but other bytes, so a test can tell which of the two
    // pictures was used. Both pictures are written whatever articleCount is.
    writeBytes(dir + QStringLiteral("logo & sun.gif"), "article logo");
}

} // namespace sendfixture
