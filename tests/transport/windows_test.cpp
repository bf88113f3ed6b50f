// The transfer window, its countdown box and the password prompt.
#include "FakeHttpServer.h"
#include "FtpdProcess.h"
#include "SenderFixture.h"
#include "frame/DivuDudezo.h"
#include "frame/FormTools.h"
#include "frame/Lang.h"
#include "platform/Modal.h"
#include "platform/Timers.h"
#include "printing/Gauge.h"
#include "transport/KaSender.h"
#include "transport/KaSenderAskPassword.h"
#include "transport/KaSenderLoader.h"
#include "transport/KaSenderMessageBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include <functional>
#include <QPointer>
#include <QTimer>
#include <gtest/gtest.h>

using namespace qptest;

namespace {

// Lets a timer tick exactly once.
void tickOnce(QTimer* timer)
{
    int ticks = 0;
    auto c = QObject::connect(timer, &QTimer::timeout, [&]() {
        ++ticks;
        timer->stop();
    });
    timer->setInterval(0);
    timer->start();
    waitFor([&]() { return ticks > 0; });
    QObject::disconnect(c);
}

KaSenderMessageBox* openBox()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<KaSenderMessageBox*>(w); box && box->isVisible())
            return box;
    return nullptr;
}

// Runs `drive` on each count box once it shows.
class BoxWatch {
public:
    explicit BoxWatch(std::function<void(KaSenderMessageBox*)> drive)
    {
        QObject::connect(&m_poll, &QTimer::timeout, [this, drive]() {
            KaSenderMessageBox* box = openBox();
            if (box && box != m_seen) {
                m_seen = box;
                drive(box);
            }
        });
        m_poll.start(0);
    }

private:
    QTimer m_poll;
    QPointer<KaSenderMessageBox> m_seen;
};

// The test gives the box's timer its ticks itself, so every number of the
// count is seen whatever the machine's load.
TEST(CountdownBox, AnswersAndTheCountThatGoesOnByItself)
{
    TempProgramFolder home(true);
    home.setPathGlobals();
    for (const int seconds : {30, 5}) {
        QStringList seen;
        bool wasTicking = false;
        int interval = 0;
        bool shownAtTheEnd = true;
        BoxWatch watch([&](KaSenderMessageBox* box) {
            wasTicking = box->tmrContinue->isActive();
            interval = box->tmrContinue->interval();
            box->tmrContinue->stop();
            seen << box->lblSeconds->text();
            for (int tick = 0; tick < seconds && box->isVisible(); ++tick) {
                QMetaObject::invokeMethod(box->tmrContinue, "timeout");
                seen << box->lblSeconds->text();
            }
            // "0" is shown for a whole second; the next tick ends the wait.
            shownAtTheEnd = box->isVisible();
            QMetaObject::invokeMethod(box->tmrContinue, "timeout");
        });
        EXPECT_EQ(KaSenderMessageBox::MessageBox(QStringLiteral("Keep on trying?"), qint16(seconds)),
                  SenderView::Countdown::GoOnByItself);
        EXPECT_TRUE(wasTicking);
        EXPECT_EQ(interval, 1000);
        QStringList expected;
        for (int n = seconds; n >= 0; --n)
            expected << QString::number(n);
        EXPECT_EQ(seen, expected);
        EXPECT_TRUE(shownAtTheEnd);
        EXPECT_EQ(openBox(), nullptr);
    }
}

// A count whose timer has stalled does not hold the send for ever: the
// wait ends by itself, as if the count had run out.
TEST(CountdownBox, AStalledCountEndsAtItsBound)
{
    TempProgramFolder home(true);
    home.setPathGlobals();
    TimeScale fast(0.002);
    QString stalledAt;
    QPointer<KaSenderMessageBox> stalled;
    BoxWatch watch([&](KaSenderMessageBox* box) {
        box->tmrContinue->stop();
        stalledAt = box->lblSeconds->text();
        stalled = box;
    });
    EXPECT_EQ(KaSenderMessageBox::MessageBox(QStringLiteral("Keep on trying?"), 5),
              SenderView::Countdown::GoOnByItself);
    ASSERT_FALSE(stalled.isNull()); // freed later, by the event loop
    EXPECT_FALSE(stalled->isVisible());
    EXPECT_EQ(stalled->lblSeconds->text(), stalledAt) << "the count went on";
    EXPECT_NE(stalledAt, QStringLiteral("0"));
}

TEST(CountdownBox, ButtonsAndTheCloseBoxAnswer)
{
    TempProgramFolder home(true);
    home.setPathGlobals();
    const struct {
        const char* button;
        SenderView::Countdown answer;
    } clicks[] = {{"cmdOK", SenderView::Countdown::GoOn},
                  {"cmdCancel", SenderView::Countdown::Stop},
                  {"close", SenderView::Countdown::Stop}};
    for (const auto& c : clicks) {
        QString message, caption, unit;
        QTimer::singleShot(20, [&]() {
            KaSenderMessageBox* box = openBox();
            ASSERT_NE(box, nullptr);
            message = box->lblMessage->text();
            caption = box->windowTitle();
            unit = box->lblTimeUnit->text();
            if (QString::fromLatin1(c.button) == QLatin1String("close"))
                box->close();
            else
                box->findChild<QPushButton*>(QString::fromLatin1(c.button))->click();
        });
        EXPECT_EQ(KaSenderMessageBox::MessageBox(QStringLiteral("Line one\r\nLine two"), 30), c.answer)
            << c.button;
        EXPECT_EQ(message, QStringLiteral("Line one\nLine two"));
        EXPECT_EQ(caption, LangLong(QStringLiteral("2300")));
        EXPECT_EQ(unit, LangLong(QStringLiteral("2303")));
    }
}

TEST(PasswordPrompt, AnswersGoIntoTheSlots)
{
    TempProgramFolder home(true);
    home.setPathGlobals();
    const struct {
        const char* typed;
        bool tick;
        const char* button;
        const char* slot;
        int number;
    } cases[] = {
        {"s3cret", true, "cmdOK", "s3cret", 1},
        {"once", false, "cmdOK", "once", 0},
        {"", true, "cmdOK", "", 1},
        {"typed", true, "cmdCancel", "", 0},
    };
    for (const auto& c : cases) {
        DialogStringSlot = QStringLiteral("left over");
        KaSenderAskPassword prompt;
        EXPECT_EQ(DialogStringSlot, QString());
        EXPECT_EQ(prompt.windowTitle(), LangText(QStringLiteral("Cap"), QStringLiteral("1950")));
        EXPECT_EQ(prompt.txtPW->echoMode(), QLineEdit::Password);
        EXPECT_FALSE(prompt.chkPW->isChecked());
        prompt.txtPW->setText(QString::fromLatin1(c.typed));
        prompt.chkPW->setChecked(c.tick);
        prompt.findChild<QPushButton*>(QString::fromLatin1(c.button))->click();
        EXPECT_EQ(DialogStringSlot, QString::fromLatin1(c.slot)) << c.typed << c.button;
        EXPECT_EQ(DialogNumberSlot, c.number) << c.typed << c.button;
        // Only Cancel stops the send; an empty box is a typed answer.
        EXPECT_EQ(prompt.cancelled(), QString::fromLatin1(c.button) == QLatin1String("cmdCancel"));
    }

    // For a job's other host: the prompt names host and account, stores
    // nothing, and Escape is a cancel like the button.
    KaSenderAskPassword other;
    other.askFor(QStringLiteral("old.example.org"), QStringLiteral("olduser"));
    EXPECT_TRUE(other.lblCaption->text().contains(QStringLiteral("old.example.org")));
    EXPECT_TRUE(other.lblCaption->text().contains(QStringLiteral("olduser")));
    EXPECT_TRUE(other.chkPW->isHidden());
    other.txtPW->setText(QStringLiteral("typed"));
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&other, &escape);
    EXPECT_TRUE(other.cancelled());
    EXPECT_EQ(DialogStringSlot, QString());
}

// A full send in the real window, shown through the modal seam.
TEST(TransferWindow, RunsTheJobAndKeepsItsLastStatusUntilClosed)
{
    SenderSetup setup;
    ScriptedPrompter prompter;
    TimeScale fast(0.01);
    FtpdProcess ftpd;
    ASSERT_TRUE(ftpd.started());
    FakeHttpServer http;
    http.responses = {FakeHttpServer::ok("NOK 400 rock n roll\r\n"), FakeHttpServer::ok("OK 200\r\n")};
    http.probeAnswers = {FakeHttpServer::ok("NOK 600\r\n")};
    QDir().mkpath(ftpd.home() + QStringLiteral("/cgi-bin"));
    setup.writeKanet({
        {QStringLiteral("00"), QStringLiteral("127.0.0.1")},
        {QStringLiteral("01"), QString::number(ftpd.port())},
        {QStringLiteral("02"), FtpdProcess::user()},
        {QStringLiteral("03"), QString()},
        {QStringLiteral("04"), QStringLiteral("/")},
        {QStringLiteral("05"), QStringLiteral("news")},
        {QStringLiteral("06"), QStringLiteral("cgi-bin")},
        {QStringLiteral("08"), QStringLiteral("http://127.0.0.1:%1").arg(http.port())},
        {QStringLiteral("09"), QStringLiteral("#!/usr/bin/perl")},
        {QStringLiteral("10"), QStringLiteral("/usr/sbin/sendmail")},
        {QStringLiteral("11"), QStringLiteral("3")},
        {QStringLiteral("13"), QStringLiteral("me@example.com")},
        {QStringLiteral("P"), QStringLiteral("0")},
    });
    setup.makeJob(2, 3);
    KaSender engine;
    SenderSetup::useTestCodec(engine);
    engine.SetSenderMode(1);
    engine.SetSendJob({setup.letter, QStringLiteral("L"), QStringLiteral("S"), 6, QString()});

    // The password prompt comes first (no password stored), then the window.
    int prompts = 0;
    bool escClosed = false;
    bool closeRefused = false;
    bool cancelShown = false;
    bool closeShown = true;
    QStringList lines;
    ModalHookScope hook([&](QWidget* w) -> int {
        if (auto* prompt = qobject_cast<KaSenderAskPassword*>(w)) {
            ++prompts;
            prompt->txtPW->setText(FtpdProcess::password());
            prompt->cmdOK->click();
            return QDialog::Accepted;
        }
        auto* window = qobject_cast<KaSenderLoader*>(w);
        EXPECT_NE(window, nullptr);
        if (!window)
            return 0;
        window->show();
        // While the job runs it can be cancelled, not closed.
        cancelShown = window->cmdCancel->isVisible();
        closeShown = window->cmdClose->isVisible();
        // The job runs in the send's own event loops: the peek runs inside
        // them, so it sees the window while the job runs. Once Cancel is
        // enabled (the job under way), Escape and the close box are tried.
        bool tried = false;
        QTimer peek;
        QObject::connect(&peek, &QTimer::timeout, [&]() {
            const QStringList t = window->picUplStatus->texts();
            if (!t.isEmpty() && (lines.isEmpty() || lines.last() != t.join(QString())))
                lines << t.join(QString());
            if (!tried && window->cmdCancel->isEnabled()) {
                tried = true;
                QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QApplication::sendEvent(window, &esc);
                escClosed = !window->isVisible();
                window->close();
                closeRefused = window->isVisible();
            }
        });
        peek.start(0);
        // The job ends; the window stays with its last status until Close.
        EXPECT_TRUE(waitFor([&]() { return window->cmdClose->isVisible(); }, 120000));
        EXPECT_TRUE(tried) << "Cancel was never enabled while the job ran";
        EXPECT_FALSE(waitFor([&]() { return !window->isVisible(); }, 3000)) << "the window closed by itself";
        // The last status is the outcome (no counts came back here), and it stays.
        EXPECT_EQ(window->picUplStatus->texts().join(QString()), LangLong(QStringLiteral("2245")));
        EXPECT_FALSE(window->cmdCancel->isVisible());
        EXPECT_TRUE(window->cmdClose->isEnabled());
        EXPECT_LE(window->cmdClose->geometry().right(), window->width());
        window->cmdClose->click();
        EXPECT_TRUE(waitFor([&]() { return !window->isVisible(); }, 5000));
        return window->result();
    });
    KaSenderLoader window(&engine);
    EXPECT_EQ(window.lblCaptions[0]->text(), ProductCaption(1));
    EXPECT_EQ(window.lblCaptions[2]->text(), LangText(QStringLiteral("Cap"), QStringLiteral("3002")));
    EXPECT_EQ(window.windowTitle(), LangText(QStringLiteral("Cap"), QStringLiteral("3000")));
    EXPECT_EQ(prompts, 1);
    platform::showModal(&window);
    EXPECT_TRUE(cancelShown);
    EXPECT_FALSE(closeShown);
    EXPECT_FALSE(escClosed);
    EXPECT_TRUE(closeRefused);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(setup.letterValue("Send"), QStringLiteral("9"));
    EXPECT_TRUE(lines.contains(LangLong(QStringLiteral("2037"))));
    EXPECT_TRUE(lines.contains(LangLong(QStringLiteral("2026"))));
    EXPECT_EQ(window.shownFrame(), 1);
    EXPECT_FALSE(window.cmdCancel->isEnabled());
}

TEST(TransferWindow, AnimationFrames)
{
    TempProgramFolder home(true);
    home.setPathGlobals();
    ScriptedPrompter prompter;
    prompter.setFailOnUnexpected(false);
    KaSender engine;
    engine.SetSenderMode(3); // asks no password; the job is never started here
    KaSenderLoader window(&engine);
    window.LoadTimer->stop();
    EXPECT_EQ(window.frameIndex(), 0);
    tickOnce(window.UploadTimer);
    EXPECT_EQ(window.shownFrame(), 8);
    for (int i = 0; i < 4; ++i)
        tickOnce(window.UploadTimer);
    EXPECT_EQ(window.shownFrame(), 12);
    tickOnce(window.UploadTimer);
    EXPECT_EQ(window.shownFrame(), 8);
    tickOnce(window.UploadTimer);
    // The clean-up ring leaves a frame of the upload ring alone.
    tickOnce(window.DownloadTimer);
    EXPECT_EQ(window.frameIndex(), 9);
    EXPECT_EQ(window.shownFrame(), 9);
    window.setImageIndex(7);
    tickOnce(window.DownloadTimer);
    EXPECT_EQ(window.shownFrame(), 3);
    window.setImageIndex(0);
    tickOnce(window.UplLoginTimer);
    EXPECT_EQ(window.shownFrame(), 1);
    tickOnce(window.UplLoginTimer);
    EXPECT_EQ(window.shownFrame(), 0);
    EXPECT_FALSE(window.Image2->pixmap().isNull());
    // An empty status text clears the line.
    window.showStatus(QStringLiteral("x"));
    window.showStatus(QString());
    EXPECT_EQ(window.picUplStatus->texts().join(QString()), QString());
}

// Each caption shows its whole text, and the captions and the status line
// stay inside the window (whose size is fixed): the product name in bold is
// wider than the place the form gives it.
TEST(TransferWindow, CaptionsAndStatusLineFitTheWindow)
{
    TempProgramFolder home(true);
    home.setPathGlobals();
    ScriptedPrompter prompter;
    prompter.setFailOnUnexpected(false);
    KaSender engine;
    engine.SetSenderMode(3);
    KaSenderLoader window(&engine);
    window.LoadTimer->stop();
    for (QLabel* label : window.lblCaptions) {
        label->ensurePolished();
        EXPECT_FALSE(label->text().isEmpty());
        EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->width())
            << qPrintable(label->objectName());
        EXPECT_LT(label->geometry().right(), window.width()) << qPrintable(label->objectName());
    }
    EXPECT_LT(window.picUplStatus->geometry().right(), window.width());
}

// The statuses of this window that are longer than its line (a fault with
// the next try, the outcome of an unfinished or declined send) show whole, in
// two lines that stay inside the window and above its buttons, in both
// languages.
TEST(TransferWindow, LongStatusesShowWholeInTwoLines)
{
    TempProgramFolder home(true);
    home.setPathGlobals();
    ScriptedPrompter prompter;
    prompter.setFailOnUnexpected(false);
    for (const char* language : {"english.lng", "svenska.lng"}) {
        LanguageFile = home.file(QStringLiteral("data/") + QLatin1String(language));
        KaSender engine;
        engine.SetSenderMode(3);
        KaSenderLoader window(&engine);
        window.LoadTimer->stop();
        const QFontMetrics metrics = window.picUplStatus->fontMetrics();
        for (const QString& text :
             {LangLong(QStringLiteral("2587")).arg(2).arg(5), LangLong(QStringLiteral("2588")).arg(4).arg(5),
              LangLong(QStringLiteral("2589")), LangLong(QStringLiteral("2585")),
              LangLong(QStringLiteral("2599")),
              LangLong(QStringLiteral("2241")).arg(9999).arg(10000).arg(1)}) {
            window.showStatus(text);
            const QStringList lines = window.picUplStatus->texts();
            EXPECT_EQ(lines.join(QString()), text) << language;
            EXPECT_LE(lines.size(), 2) << qPrintable(text);
            for (const QString& line : lines)
                EXPECT_LE(metrics.horizontalAdvance(line.trimmed()), window.picUplStatus->width())
                    << qPrintable(line);
            EXPECT_LT(window.picUplStatus->geometry().bottom(), window.cmdCancel->geometry().top())
                << qPrintable(text);
        }
    }
}

} // namespace
