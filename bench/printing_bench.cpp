// Printing benchmark: a letter of 100 articles through the article engine and
// a full label run of 10,000 subscribers, each printed to PDF, against a floor
// of Qt painting the same lines at the same places and the same pictures at
// the same sizes straight onto a QPdfWriter (no measuring, wrapping or
// database). Prints the times and the ratios. First, reading a print.inf with
// a header of 20,000 pictures against reading the same file's lines once,
// printed as "printinf ratio=<x>" (goal at most 5).
//
//   printing_bench <empty work folder> <folder with the shipped data>
#include "frame/DivuDudezo.h"
#include "frame/StartUp.h"
#include "platform/Codec1252.h"
#include "platform/FileIo.h"
#include "platform/PrinterSurface.h"
#include "platform/ProgramFolder.h"
#include "platform/WindowSides.h"
#include "printing/LabelSheet.h"
#include "printing/LetterPrint.h"
#include "printing/PrintLayout.h"
#include "printing/SubscriberRows.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFontMetricsF>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Passes everything on to the real surface and notes what was drawn where.
class TeeSurface : public platform::PrintSurface {
public:
    // One record serves all five kinds, so the meaning of rect depends on kind: text uses just its
    // top left corner, a picture its position and size, a line or box two opposite corners.
    // Positions are in millimetres; paintFloor turns them into dots. For a picture, text holds the
    // file's path.
    struct Op {
        int kind; // 0 text, 1 picture, 2 line, 3 box, 4 new page
        platform::PrintFont font;
        QRectF rect;
        QString text;
        int dots = 1;
    };
    // Keeps a reference, so the real surface must outlive this object.
    explicit TeeSurface(platform::PrintSurface& real)
        : m_real(real)
    {
    }
    void setFont(const platform::PrintFont& f) override { m_real.setFont(f); }
    platform::PrintFont font() const override { return m_real.font(); }
    double textWidth(const QString& t) override { return m_real.textWidth(t); }
    double textHeight(const QString& t) override { return m_real.textHeight(t); }
    double lineHeight() override { return m_real.lineHeight(); }
    double pageWidth() const override { return m_real.pageWidth(); }
    double pageHeight() const override { return m_real.pageHeight(); }
    bool drawText(double l, double t, const QString& s) override
    {
        // The font is stored with the text because setFont leaves no record of its own; paintFloor
        // could not know it otherwise.
        ops.append({0, m_real.font(), QRectF(l, t, 0, 0), s});
        return m_real.drawText(l, t, s);
    }
    bool drawPicture(const QString& p, double l, double t, double w, double h) override
    {
        ops.append({1, {}, QRectF(l, t, w, h), p});
        return m_real.drawPicture(p, l, t, w, h);
    }
    bool drawLine(double x1, double y1, double x2, double y2, int d) override
    {
        // The two ends may run in either direction. A line from (10, 20) to (5, 20) gives a width
        // of -5, and bottomRight() still returns (5, 20), so the floor gets the same ends back.
        ops.append({2, {}, QRectF(QPointF(x1, y1), QPointF(x2, y2)), {}, d});
        return m_real.drawLine(x1, y1, x2, y2, d);
    }
    bool drawBox(double l, double t, double r, double b, int d) override
    {
        ops.append({3, {}, QRectF(QPointF(l, t), QPointF(r, b)), {}, d});
        return m_real.drawBox(l, t, r, b, d);
    }
    bool newPage() override
    {
        // Page breaks sit in the same list as the drawing, so replaying it in order puts
        // everything on the right page.
        ops.append({4, {}, {}, {}});
        return m_real.newPage();
    }
    bool end() override { return m_real.end(); }
    void abort() override { m_real.abort(); }
    QString lastError() const override { return m_real.lastError(); }
    QList<Op> ops;

private:
    platform::PrintSurface& m_real;
};

// Page size and margins must stay equal to those in paintFloor, or the recorded positions would
// land elsewhere on the floor's page.
void setUpPrinter(QPrinter& printer, const QString& file)
{
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
}

// The floor: the recorded lines, pictures and rules painted directly.
qint64 paintFloor(const QList<TeeSurface::Op>& ops, const QString& file)
{
    // Started before the writer exists, so creating the PDF counts for the floor as it does for
    // the engine runs.
    QElapsedTimer timer;
    timer.start();
    QPdfWriter writer(file);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
    writer.setResolution(1200);
    QPainter painter(&writer);
    // Dots per millimetre: 1200 / 25.4 is about 47.24, so a left edge of 100 mm becomes dot 4724.
    const double k = writer.resolution() / 25.4;
    for (const TeeSurface::Op& op : ops) {
        switch (op.kind) {
        case 0: {
            QFont f(platform::printFamily(op.font.name));
            f.setPointSizeF(op.font.points);
            f.setBold(op.font.bold);
            f.setItalic(op.font.italic);
            painter.setFont(f);
            // Measured against the writer, so that ascent and line spacing come out in its dots
            // and not in screen pixels.
            const QFontMetricsF fm(f, &writer);
            // The record holds the top of the text, but drawText with a point wants the baseline,
            // hence the added ascent.
            double y = op.rect.top() * k + fm.ascent();
            for (const QString& line : platform::printLines(op.text)) {
                painter.drawText(QPointF(op.rect.left() * k, y), line);
                y += fm.lineSpacing();
            }
            break;
        }
        case 1:
            // The picture is loaded from its file for each record, so decoding is part of the
            // floor's time too.
            painter.drawImage(
                QRectF(op.rect.left() * k, op.rect.top() * k, op.rect.width() * k, op.rect.height() * k),
                QImage(op.text));
            break;
        case 2:
            painter.setPen(QPen(Qt::black, op.dots));
            painter.drawLine(op.rect.topLeft() * k, op.rect.bottomRight() * k);
            break;
        case 3:
            painter.setPen(QPen(Qt::black, op.dots));
            painter.drawRect(QRectF(op.rect.topLeft() * k, op.rect.bottomRight() * k));
            break;
        case 4:
            writer.newPage();
            break;
        }
    }
    // Ending the painter writes the rest of the PDF; it must happen before the clock is read or
    // that work would be missing from the floor.
    painter.end();
    return timer.elapsed();
}

// Makes the parent folders first by cutting off the last part of the path: "/w/home/a.inf" gives
// "/w/home". An existing file is replaced.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(path.section(QLatin1Char('/'), 0, -2));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
}

// Builds one line of fields, each written as key=value between two 0x05 bytes, and ends it with CR
// LF. Two neighbouring fields therefore have two 0x05 bytes between them. Characters outside
// Latin-1 would be lost, so keys and values must stay within it.
QByteArray record(const QList<QPair<QString, QString>>& keys)
{
    QByteArray out;
    for (const auto& kv : keys)
        out += '\x05' + kv.first.toLatin1() + '=' + kv.second.toLatin1() + '\x05';
    return out + "\r\n";
}

// The ratio is engine time over floor time: 300 ms against 200 ms prints 1.50. A floor of 0 ms
// prints 0.00 instead of dividing by zero.
void report(const char* what, qint64 engine, qint64 floor)
{
    std::printf("%-8s engine %6lld ms   floor %6lld ms   ratio %.2f (goal at most 2.0)\n", what,
                static_cast<long long>(engine), static_cast<long long>(floor),
                floor > 0 ? double(engine) / floor : 0.0);
}

// Takes a copy, so the caller's order survives the sort. The list must not be empty. With 7 values
// the result is index 3, the fourth smallest; an even count gives the upper of the two middle
// values.
qint64 medianOf(std::vector<qint64> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Reading the header of a print.inf of 20,000 pictures against reading the
// file's lines once (bytes, Windows-1252 text, split at the line ends).
// Times in microseconds, medians of 7.
bool printInfBench(const QString& work)
{
    const QString file = work + QStringLiteral("/print.inf");
    // Images must equal the number of pictures the loop below writes, and the check after reading
    // expects the same 20000.
    QByteArray text = "[Model]\r\nName=Bench\r\n[Header]\r\nImages=20000\r\nNextPageHeader=0\r\n";
    for (int n = 1; n <= 20000; ++n) {
        const QByteArray k = QByteArray::number(n);
        // Five lines for each picture, with positions that vary: number 257 gets left=57 and
        // top=7. With the seven other lines the file has 100,007 lines, and splitting it gives
        // 100,008 parts, the last one empty after the final CR LF.
        text += k + "img=picture" + k + ".png\r\n" + k + "left=" + QByteArray::number(n % 100) + "\r\n" + k
                + "top=" + QByteArray::number(n % 250) + "\r\n" + k + "width=40\r\n" + k + "height=20\r\n";
    }
    text += "[Articles]\r\nTextWidth=100\r\n";
    writeFile(file, text);

    std::vector<qint64> layout, lines;
    qsizetype lineCount = 0;
    // Both readings are timed in the same round, so a slow spell of the machine touches both; the
    // medians then drop single outliers.
    for (int run = 0; run < 7; ++run) {
        QElapsedTimer timer;
        timer.start();
        QByteArray bytes;
        if (!platform::readWholeFileBytes(file, bytes))
            return false;
        const QStringList split = platform::fromCp1252(bytes).split(QStringLiteral("\r\n"));
        lines.push_back(timer.nsecsElapsed() / 1000);
        lineCount = split.size();

        timer.restart();
        qint16 count = 0;
        // Made afresh in each round, so the size check counts the pictures of this reading alone.
        QList<printing::HeaderPictureRecord> pictures;
        printing::RunProblem problem;
        if (!printing::readHeaderLayout(file, work, 190.0, count, pictures, problem) || pictures.size() != 20000) {
            std::fprintf(stderr, "print.inf read failed: %s\n", qPrintable(problem.what));
            return false;
        }
        layout.push_back(timer.nsecsElapsed() / 1000);
    }
    const qint64 l = medianOf(layout);
    // Raised to at least 1 microsecond because the ratio divides by it.
    const qint64 f = std::max<qint64>(1, medianOf(lines));
    std::printf("print.inf: %lld bytes, %lld lines: header %lld us, lines once %lld us\n",
                static_cast<long long>(text.size()), static_cast<long long>(lineCount), static_cast<long long>(l),
                static_cast<long long>(f));
    std::printf("printinf ratio=%.2f (goal at most 5)\n", double(l) / f);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    // Qt picks its platform plugin while the application object is constructed, so the default is
    // set before that. A value already in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    platform::installWindowSides();
    if (argc < 3) {
        std::fprintf(stderr, "usage: printing_bench <work folder> <data folder>\n");
        return 2;
    }
    const QString work = QString::fromLocal8Bit(argv[1]);
    const QString data = QString::fromLocal8Bit(argv[2]);
    const QString home = work + QStringLiteral("/home");
    QDir().mkpath(home);
    // cp -r copies into the target when that folder already exists, which would give data/data;
    // the work folder must therefore start empty.
    QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-r"), data, home + QStringLiteral("/data")});
    // The order matters: the variable first, then the reset of the program folder, then the global
    // values. The code below builds its paths from ModelsDir and LettersDir after all three.
    qputenv("QUILLPOST_HOME", home.toLocal8Bit());
    platform::resetProgramFolder();
    SetGlobalValues();
    if (!printInfBench(work))
        return 1;

    // The letter: 100 articles, each with a 1200 x 800 JPEG, a caption, a
    // preamble and about 300 words.
    writeFile(ModelsDir + QStringLiteral("/Bench/set.inf"), "[Model]\r\n1=a.mod\r\n");
    // The measures fit the page: A4 is 210 mm wide, and two margins of 10 mm leave 190, the
    // WideTextWidth. A picture at 105 with a long side of 80 ends at 185.
    writeFile(ModelsDir + QStringLiteral("/Bench/printer/print.inf"),
              "[Model]\r\nName=Bench\r\n[Header]\r\nImages=0\r\n[Articles]\r\nTextLeft=0\r\nFirstTop=20\r\n"
              "NextPageTop=10\r\nTextWidth=100\r\nWideTextWidth=190\r\nImageLeft=105\r\nImageLongSide=80\r\n"
              "[Fonts]\r\nFontname=Times New "
              "Roman\r\nCaptionFontSize=16\r\nPreambleFontSize=12\r\nTextFontSize=10\r\n");
    const QString letter = QStringLiteral("BENCH1");
    QImage picture(1200, 800, QImage::Format_RGB32);
    // A pattern of ramps gives the JPEG coder and decoder more to do than a flat colour. Pixel
    // (300, 10) gets red 44, green 10 and blue 54.
    for (int y = 0; y < 800; ++y)
        for (int x = 0; x < 1200; ++x)
            picture.setPixel(x, y, qRgb(x % 256, y % 256, (x + y) % 256));
    QStringList ids;
    QString body;
    // The words run from word0 to word36 and repeat, so lines differ in width while the text stays
    // the same on each run.
    for (int w = 0; w < 300; ++w)
        body += QStringLiteral("word%1 ").arg(w % 37);
    for (int n = 0; n < 100; ++n) {
        // Padded to five digits, so article 7 gets the id B00007.
        const QString id = QStringLiteral("B%1").arg(n, 5, 10, QLatin1Char('0'));
        ids.append(id);
        const QString pic = id + QStringLiteral(".jpg");
        // QImage::save makes no folders, and the writeFile call that would make this one comes
        // after it.
        QDir().mkpath(LettersDir + QStringLiteral("/") + letter);
        // The pixels are equal, but each article has a file of its own, so 100 separate files have
        // to be read.
        picture.save(LettersDir + QStringLiteral("/") + letter + QStringLiteral("/") + pic, "JPG", 85);
        writeFile(
            LettersDir + QStringLiteral("/") + letter + QStringLiteral("/") + id + QStringLiteral(".news"),
            record({{QStringLiteral("Txt0"), QStringLiteral("Article %1").arg(n + 1)},
                    {QStringLiteral("Txt1"), QStringLiteral("A preamble of a few words for the article.")},
                    {QStringLiteral("Txt2"), body},
                    {QStringLiteral("PrnIma"), pic},
                    {QStringLiteral("ImaTxt"), QStringLiteral("Picture caption")}}));
    }
    writeFile(LettersDir + QStringLiteral("/") + letter + QStringLiteral("/indx.i"),
              record({{QStringLiteral("Name"), QStringLiteral("Bench")}}));

    QElapsedTimer yieldClock;
    yieldClock.start();
    // Far enough back that the first call passes: 0 - (-100) is 100, which is over 10.
    qint64 lastYield = -100;
    // Serves events at most about once in 10 ms. After a turn at 40 ms a call at 47 returns at
    // once, and one at 50 goes on. Both print runs use it, so their times include this event
    // handling.
    const auto yield = [&] {
        if (yieldClock.elapsed() - lastYield < 10)
            return;
        lastYield = yieldClock.elapsed();
        QCoreApplication::processEvents();
    };

    // Declared outside the block because the records must outlive the printer and the surfaces,
    // which are gone before the floor is painted.
    QList<TeeSurface::Op> letterOps;
    qint64 letterTime = 0;
    {
        QElapsedTimer timer;
        timer.start();
        QPrinter printer(QPrinter::HighResolution);
        setUpPrinter(printer, work + QStringLiteral("/letter.pdf"));
        platform::PrinterSurface real(&printer);
        real.begin();
        TeeSurface tee(real);
        printing::LetterPrintJob job;
        job.modelName = QStringLiteral("Bench");
        job.letterId = letter;
        job.articleIds = ids;
        job.editionText = QStringLiteral("Bench edition");
        job.yield = yield;
        printing::RunProblem problem;
        // end() belongs to the timed run, and is called only after printing succeeded. Recording
        // the operations is also charged to the engine.
        if (!printing::printLetter(tee, job, problem) || !real.end()) {
            std::fprintf(stderr, "letter run failed: %s\n", qPrintable(problem.what));
            return 1;
        }
        letterTime = timer.elapsed();
        letterOps = tee.ops;
    }
    const qint64 letterFloor = paintFloor(letterOps, work + QStringLiteral("/letter-floor.pdf"));

    // The labels: 10,000 subscribers in a real SQLite database, 3 x 8 a sheet.
    const QString db = printing::subscriberDatabasePath();
    {
        QSqlDatabase sql = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench"));
        sql.setDatabaseName(db);
        sql.open();
        QSqlQuery q(sql);
        q.exec(QStringLiteral(
            "CREATE TABLE Subscribers (ID TEXT, Name TEXT, EMail TEXT, A1 TEXT, A2 TEXT, A3 TEXT, "
            "A4 TEXT)"));
        // One transaction for all rows; without it SQLite would commit each insert by itself,
        // which is far slower. None of this is timed.
        sql.transaction();
        q.prepare(QStringLiteral("INSERT INTO Subscribers VALUES (?, ?, '', ?, ?, ?, '')"));
        // Values are bound by position, in the order of the question marks. Row 1234 becomes id
        // 4d2, Long Street 34 and 10334 Town.
        for (int i = 0; i < 10000; ++i) {
            q.addBindValue(QString::number(i, 16));
            q.addBindValue(QStringLiteral("Subscriber Number %1").arg(i));
            q.addBindValue(QStringLiteral("Long Street %1").arg(i % 400));
            q.addBindValue(QStringLiteral("%1 Town").arg(10000 + i % 900));
            q.addBindValue(QStringLiteral("Country"));
            q.exec();
        }
        sql.commit();
        sql.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench"));

    QList<TeeSurface::Op> labelOps;
    qint64 labelTime = 0;
    {
        QElapsedTimer timer;
        timer.start();
        QPrinter printer(QPrinter::HighResolution);
        setUpPrinter(printer, work + QStringLiteral("/labels.pdf"));
        platform::PrinterSurface real(&printer);
        real.begin();
        TeeSurface tee(real);
        // Opening and counting the rows lies inside the timed part, so the engine's figure
        // includes the database work that the floor doesn't have.
        auto rows = printing::openSubscriberRows(db);
        const qint32 count = rows->count();
        // Three by eight places make 24 a sheet, so 10,000 labels fill 416 sheets and leave 16 for
        // a 417th.
        printing::LabelSheetSpec spec{
            3, 8, 5, 63, 10, 34, 10, QStringLiteral("Arial"), QStringLiteral("False")};
        printing::LabelRunResult result;
        // The callback drops its two numbers and just yields, under the same 10 ms limit as the
        // letter run.
        if (!printing::printLabelRun(
                tee, *rows, count, spec, true, false, [&](qint32, qint32) { yield(); }, result)
            || !real.end()) {
            std::fprintf(stderr, "label run failed: %s\n", qPrintable(result.problem));
            return 1;
        }
        labelTime = timer.elapsed();
        labelOps = tee.ops;
        std::printf("labels: %d sheets, %d labels\n", result.sheets, result.labels);
    }
    const qint64 labelFloor = paintFloor(labelOps, work + QStringLiteral("/labels-floor.pdf"));

    report("letter", letterTime, letterFloor);
    report("labels", labelTime, labelFloor);
    return 0;
}
