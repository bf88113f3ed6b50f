// The page builder: random article texts and a random middle part of the
// shipped template. The build ends with a bounded number of boxes, writes
// nothing outside the program folder, and a page that was written holds the
// article's plain text as HTML.
#include "FuzzHarness.h"
#include "FuzzTargets.h"

#include "frame/DivuDudezo.h"
#include "frame/RecordFiles.h"
#include "platform/Codec1252.h"
#include "sending/HtmlDesign.h"
#include "sending/LetterObject.h"

#include <QDir>
#include <QFile>

namespace {

// Keeps lower-case letters, digits and spaces and turns a line feed into CR LF; the rest is
// dropped, so no markup character is left. "Hi <b>", line feed, "x" becomes "i b", CR LF, "x".
QString plainWords(const QByteArray& bytes)
{
    QString words;
    for (const char c : bytes) {
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
            words += QLatin1Char(c);
        else if (c == ' ' || c == '\n')
            words += c == ' ' ? QStringLiteral(" ") : QStringLiteral("\r\n");
    }
    return words.trimmed();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qpfuzz::Harness& h = qpfuzz::harness();
    // The template is copied once per process, as the static's initializer, since the program
    // folder outlives a single input. Later inputs replace only its middle part.
    static const bool once = [&h] {
        qptest::copyFolder(QStringLiteral(QP_SOURCE_DIR "/mod/Standard"),
                           h.home().file(QStringLiteral("mod/Fz")));
        return true;
    }();
    (void)once;
    QByteArray article, part;
    qpfuzz::splitInput(data, size, article, part);
    // The same bytes serve twice: filtered as `body`, whose appearance on the page can be
    // predicted, and unfiltered as `raw`, to strain the builder.
    const QString body = plainWords(article);
    const QString raw
        = qpfuzz::text(reinterpret_cast<const uint8_t*>(article.constData()), size_t(article.size()));
    h.home().write(QStringLiteral("ltrs/L1/indx.i"),
                   platform::toCp1252(records::entry(QStringLiteral("ID"), QStringLiteral("L1"))
                                      + records::entry(QStringLiteral("AOrd"), QStringLiteral("A1\x03A2\x03"))
                                      + QStringLiteral("\r\n")));
    h.home().write(QStringLiteral("ltrs/L1/A1.news"),
                   platform::toCp1252(records::entry(QStringLiteral("ID"), QStringLiteral("A1"))
                                      + records::entry(QStringLiteral("Txt0"), QStringLiteral("Lead"))
                                      + records::entry(QStringLiteral("Txt2"), body)
                                      + QStringLiteral("\r\n")));
    // The second article carries the unfiltered text, with only its first 60 characters in Txt0.
    // No check looks for it on the page, because its HTML form is not predicted here.
    h.home().write(QStringLiteral("ltrs/L1/A2.news"),
                   platform::toCp1252(records::entry(QStringLiteral("Txt0"), raw.left(60))
                                      + records::entry(QStringLiteral("Txt1"), raw)
                                      + records::entry(QStringLiteral("Txt2"), raw)
                                      + QStringLiteral("\r\n")));
    // A second part in the input becomes the template's middle part. Without one the shipped part
    // is put back, which the text check below relies on.
    if (!part.isEmpty())
        h.home().write(QStringLiteral("mod/Fz/Standard_2.mod"), part);
    else
        QFile::copy(QStringLiteral(QP_SOURCE_DIR "/mod/Standard/Standard_2.mod"),
                    h.home().file(QStringLiteral("mod/Fz/Standard_2.mod")));
    h.begin();

    LetterObject letter;
    letter.LetterId = QStringLiteral("L1");
    letter.ArticleIds = QStringList{QStringLiteral("A1"), QStringLiteral("A2")};
    letter.TemplateName = QStringLiteral("Fz");
    letter.Edition = QStringLiteral("Edition");
    // A build that returns false is accepted; the limits on boxes and stray files in end() still
    // hold for it.
    const bool built = BuildLetterHtml(HtmlBuild::Test, letter);
    if (built) {
        QFile page(WebTestDir + QStringLiteral("/index.html"));
        QP_FUZZ_CHECK(page.open(QIODevice::ReadOnly), QStringLiteral("no page"));
        // Looked for only with the shipped middle part, as one taken from the input need not have
        // a place for the article's text.
        if (part.isEmpty())
            QP_FUZZ_CHECK(platform::fromCp1252(page.readAll()).contains(TextToHtml(body)), body);
    }
    // QFile::copy does not overwrite, so a part left here would stay in use for the next input
    // without a part of its own, and the result would depend on the order of inputs.
    QFile::remove(h.home().file(QStringLiteral("mod/Fz/Standard_2.mod")));
    h.end(12);
    return 0;
}
