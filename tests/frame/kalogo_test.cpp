// The logo window's fly-in and farewell against a sound host that the test
// drives: which pictures show at each tick, when sounds play, and that the
// farewell waits for the close sound and ends the program once.
#include "common/Seams.h"
#include "frame/DivuDudezo.h"
#include "frame/KaLogo.h"
#include "frame/KaMDI.h"
#include "platform/SoundHost.h"

#include <QLabel>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Records the commands; a play lasts until the test calls finish().
class FakeSoundHost : public platform::SoundHost {
public:
    // Each call of open, close and play is noted, even one without effect, such as play() on a
    // closed host.
    QStringList commands;
    bool openSucceeds = true;

    void setFileName(const QString& path) override { m_name = path; }
    QString fileName() const override { return m_name; }
    bool open() override
    {
        commands << QStringLiteral("open");
        // Fails without a file name as well as on request, so a test can make the sound file
        // unusable halfway through.
        m_open = openSucceeds && !m_name.isEmpty();
        return m_open;
    }
    void close() override
    {
        commands << QStringLiteral("close");
        // A sound still playing ends as Aborted before the host closes, so the listener hears of
        // it while isOpen() is still true.
        if (m_playing)
            finish(Aborted);
        m_open = false;
    }
    void play() override
    {
        commands << QStringLiteral("play");
        // Nothing starts on a closed host and done() is not emitted either, so whoever waits for
        // that signal would wait for good.
        if (!m_open)
            return;
        // A second play() first reports the running one as Superseded, so each play that started
        // gets exactly one outcome.
        if (m_playing)
            finish(Superseded);
        m_playing = true;
    }
    bool isOpen() const override { return m_open; }
    bool isPlaying() const override { return m_playing; }

    void finish(int outcome)
    {
        if (!m_playing)
            return;
        // Cleared before the signal goes out, so a slot that asks isPlaying() or starts another
        // sound finds the host idle.
        m_playing = false;
        Q_EMIT done(outcome);
    }

private:
    QString m_name;
    bool m_open = false;
    bool m_playing = false;
};

// The names of the logo's pictures that are visible, in a fixed order.
QString visiblePictures(const KaLogo& logo)
{
    QStringList names;
    for (QLabel* l : logo.findChildren<QLabel*>()) {
        // These two labels take no part in the fly-in or the farewell and would otherwise turn up
        // in every result.
        if (l == logo.Image1 || l == logo.lblC[0])
            continue;
        // isVisible() would be false for every label while the logo window itself is not shown, as
        // in most of these tests. isHidden() looks only at the label's own state.
        if (!l->isHidden())
            names << l->objectName();
    }
    // Sorting gives a fixed order such as "imgFlyIn(0) imgTarnvik", whatever order the labels were
    // created in.
    names.sort();
    return names.join(QLatin1Char(' '));
}

class LogoTest : public ::testing::Test {
protected:
    qptest::GlobalScope<qint16> soundOff{SoundOff, 0};
    qptest::GlobalScope<qint16> noFlyIn{NoFlyIn, 0};
    qptest::GlobalScope<qint16> soundFinished{SoundFinished, 0};

    // Runs the fly-in tick by tick; one entry per tick: the pictures shown.
    QStringList runFlyIn(KaLogo& logo)
    {
        QStringList ticks;
        // The timer is started only so that the logo can stop it. No event loop runs here, so the
        // ticks come from the direct calls alone, and isActive() tells when the logo is done.
        logo.tmrFlyIn->start();
        // A full fly-in takes five ticks; the limit of 10 keeps one that never stops from hanging
        // the test.
        for (int i = 0; i < 10 && logo.tmrFlyIn->isActive(); ++i) {
            logo.flyInTick();
            ticks << visiblePictures(logo);
        }
        EXPECT_FALSE(logo.tmrFlyIn->isActive()) << "the fly-in does not stop";
        return ticks;
    }

    // Runs the farewell the way the close request starts it. A sound that
    // plays ends after the second tick that follows its start; "wait" marks
    // a tick on which nothing moved.
    QStringList runFarewell(KaLogo& logo, bool closeSoundOpened)
    {
        QStringList ticks;
        logo.setCloseSoundOpened(closeSoundOpened);
        // An earlier run leaves another value behind, and the first tick must find 0 to start the
        // close sound.
        SoundFinished = 0;
        logo.tmrFlyAway->start();
        int ticksSincePlay = 0;
        for (int i = 0; i < 20 && logo.tmrFlyAway->isActive(); ++i) {
            // Say the sound starts on tick 1. Ticks 2 and 3 raise the count to 1 and 2 and nothing
            // moves; on tick 4 it reaches 3, the sound ends before the logo's tick, and that tick
            // can already show the first picture.
            if (host.isPlaying() && ++ticksSincePlay > 2)
                host.finish(platform::SoundHost::Successful);
            const int commandsBefore = host.commands.size();
            const QString before = visiblePictures(logo);
            logo.flyAwayTick();
            // Any command sent to the host during the tick counts as playing; in the farewell's
            // ticks that is the start of the close sound.
            const bool played = host.commands.size() > commandsBefore;
            if (played)
                ticksSincePlay = 0;
            const QString after = visiblePictures(logo);
            // The tick that hides the last picture yields an empty string, which differs from the
            // picture before it and so is not taken for "wait".
            ticks << (played ? QStringLiteral("play") : after == before ? QStringLiteral("wait") : after);
        }
        EXPECT_FALSE(logo.tmrFlyAway->isActive()) << "the fly-away does not stop";
        return ticks;
    }

    FakeSoundHost host;
    // Declared after `host` and therefore destroyed before it, so the registration ends while the
    // fake host still exists.
    qptest::GlobalScope<platform::SoundHost*> soundHost{platform::setSoundHost, &host};
};

const QString flyIn0 = QStringLiteral("imgFlyIn(0)");
const QString flyIn1 = QStringLiteral("imgFlyIn(1)");
const QString flyIn2 = QStringLiteral("imgFlyIn(2)");
const QString flyIn3 = QStringLiteral("imgFlyIn(3)");
const QString maker = QStringLiteral("imgTarnvik");

} // namespace

TEST_F(LogoTest, FlyInForEachSoundAndAnimationSwitch)
{
    // `atLoad` is what shows right after construction, before any tick; `commands` is what the
    // logo itself sent to the host.
    struct Row {
        qint16 noPlay, noFly;
        QString atLoad;
        QStringList ticks;
        QStringList commands;
    };
    const QStringList flying = {flyIn0, flyIn1, flyIn2, flyIn3, maker};
    const Row rows[] = {
        // As delivered: the start sound plays from the first tick to the fifth.
        {0, 0, QString(), flying, {QStringLiteral("play"), QStringLiteral("close")}},
        // No pictures: the maker at once and the whole start sound.
        {0, 1, maker, {maker}, {QStringLiteral("play")}},
        // No sounds: the pictures fly whatever NoFly says.
        {1, 0, QString(), flying, {QStringLiteral("close")}},
        {1,
         1,
         maker,
         {flyIn0 + QStringLiteral(" ") + maker, flyIn1 + QStringLiteral(" ") + maker,
          flyIn2 + QStringLiteral(" ") + maker, flyIn3 + QStringLiteral(" ") + maker, maker},
         {QStringLiteral("close")}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "NoPlay " << row.noPlay << ", NoFly " << row.noFly);
        // Both switches must be set before the logo is built, because its constructor already
        // shows the maker when NoFlyIn is 1.
        SoundOff = row.noPlay;
        NoFlyIn = row.noFly;
        host.commands.clear();
        host.setFileName(QStringLiteral("start"));
        host.open();
        // Drops the test's own "open", so that only the logo's commands are compared.
        host.commands.clear();
        KaLogo logo;
        EXPECT_EQ(visiblePictures(logo), row.atLoad);
        // Joined into one string, so that a failure prints the whole course of ticks readably.
        EXPECT_EQ(runFlyIn(logo).join(QStringLiteral(" | ")).toStdString(),
                  row.ticks.join(QStringLiteral(" | ")).toStdString());
        EXPECT_EQ(host.commands.join(QLatin1Char(' ')).toStdString(),
                  row.commands.join(QLatin1Char(' ')).toStdString());
    }
}

TEST_F(LogoTest, FarewellForEachSoundAndAnimationSwitch)
{
    struct Row {
        const char* what;
        qint16 noPlay, noFly;
        bool closeSoundOpened;
        QStringList ticks;
    };
    const QString away0 = QStringLiteral("imgFlyAway(0)");
    const QString away1 = QStringLiteral("imgFlyAway(1)");
    const QString away2 = QStringLiteral("imgFlyAway(2)");
    const QString play = QStringLiteral("play"), wait = QStringLiteral("wait");
    // In the rows where nothing flies, the last "wait" is the tick that ends the farewell: the
    // sound is over by then, but the maker stays where it is. With no close sound or with sounds
    // off the pictures fly regardless of NoFly.
    const Row rows[] = {
        {"as delivered: the whole close sound, then three pictures",
         0,
         0,
         true,
         {play, wait, wait, away0, away1, away2, QString()}},
        {"no pictures: the whole close sound, then the end", 0, 1, true, {play, wait, wait, wait}},
        {"no close sound found: the pictures fly at once", 0, 0, false, {away0, away1, away2, QString()}},
        {"no close sound and no pictures wanted: they fly all the same",
         0,
         1,
         false,
         {away0, away1, away2, QString()}},
        {"sounds off", 1, 0, true, {away0, away1, away2, QString()}},
        {"sounds off, no pictures wanted", 1, 1, true, {away0, away1, away2, QString()}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        SoundOff = row.noPlay;
        NoFlyIn = row.noFly;
        KaLogo logo;
        int ends = 0;
        logo.setEndHandler([&] { ++ends; });
        runFlyIn(logo);
        host.setFileName(QStringLiteral("close"));
        host.open();
        host.commands.clear();

        const QStringList ticks = runFarewell(logo, row.closeSoundOpened);
        EXPECT_EQ(ticks.join(QStringLiteral(" | ")).toStdString(),
                  row.ticks.join(QStringLiteral(" | ")).toStdString());
        // 99 marks a finished farewell. From here only the end timer's pause is left before the
        // program ends.
        EXPECT_EQ(logo.FlyAwayState, 99);
        EXPECT_TRUE(logo.tmrEnd->isActive());
        EXPECT_EQ(ends, 0) << "ended before the last pause";
        logo.endTick();
        // A second tick must do nothing more: the end handler runs once, however often the timer
        // fires.
        logo.endTick();
        EXPECT_EQ(ends, 1);
        EXPECT_FALSE(logo.tmrEnd->isActive());
    }
}

TEST_F(LogoTest, RefusesToCloseUntilTheFarewellIsOver)
{
    KaLogo logo;
    logo.setEndHandler([] {});
    logo.show();
    // close() returns false when the window refuses the close event, and the window then stays
    // open.
    EXPECT_FALSE(logo.close());
    EXPECT_TRUE(logo.isVisible());
    runFarewell(logo, false);
    // The end of the flying is enough; the pause before the program's end need not have run.
    EXPECT_TRUE(logo.close());
}

// SoundFinished is 0 before the close sound, 1 while it plays and 99 once it is over. Only an
// outcome that means the sound is really over may set 99; being stopped leaves 1, because a
// restart stops the sound as well.
TEST_F(LogoTest, ASoundThatFailsEndsTheWaitOneThatIsStoppedDoesNot)
{
    KaLogo logo;
    host.setFileName(QStringLiteral("close"));
    host.open();
    logo.setCloseSoundOpened(true);
    SoundFinished = 0;
    logo.flyAwayTick();
    ASSERT_EQ(SoundFinished, 1);

    host.finish(platform::SoundHost::Aborted);
    logo.flyAwayTick();
    EXPECT_EQ(SoundFinished, 1);
    EXPECT_EQ(logo.FlyAwayState, 0) << "an aborted sound let the farewell go on";

    // Played on the host directly: the logo still waits with SoundFinished at 1 and takes the end
    // of this playing for its own.
    host.play();
    host.finish(platform::SoundHost::Failure);
    EXPECT_EQ(SoundFinished, 99);
    logo.flyAwayTick();
    EXPECT_EQ(logo.FlyAwayState, 1);
}

TEST_F(LogoTest, AClickOnTheMakerRestartsTheCloseSoundAndTheFarewellWaitsForIt)
{
    KaLogo logo;
    runFlyIn(logo);
    host.setFileName(QStringLiteral("close"));
    host.open();
    logo.setCloseSoundOpened(true);
    SoundFinished = 0;
    logo.flyAwayTick();
    ASSERT_TRUE(host.isPlaying());

    host.commands.clear();
    // The click closes the host, which ends the first playing as Aborted, then opens it and plays
    // from the start. If that Aborted counted as the end, the pictures would fly while the sound
    // is playing again.
    logo.makerClicked();
    EXPECT_EQ(host.commands.join(QLatin1Char(' ')).toStdString(), "close open play");
    EXPECT_EQ(SoundFinished, 1) << "the stopped first playing counted as the end";
    logo.flyAwayTick();
    EXPECT_EQ(logo.FlyAwayState, 0);
    host.finish(platform::SoundHost::Successful);
    logo.flyAwayTick();
    EXPECT_EQ(logo.FlyAwayState, 1);
}

TEST_F(LogoTest, AFarewellDuringTheFlyInKeepsItsCloseSound)
{
    // With 0 ticks the fly-in has yet to start its sound when the farewell begins; with 1 tick the
    // start sound is already playing and is cut off by the change of file.
    for (const int flyInTicksBefore : {0, 1}) {
        SCOPED_TRACE(testing::Message() << "farewell after " << flyInTicksBefore << " fly-in ticks");
        KaLogo logo;
        host.setFileName(QStringLiteral("start"));
        host.open();
        for (int i = 0; i < flyInTicksBefore; ++i)
            logo.flyInTick();
        host.setFileName(QStringLiteral("close"));
        host.close();
        host.open();
        logo.setCloseSoundOpened(true);
        SoundFinished = 0;
        logo.flyAwayTick();
        ASSERT_TRUE(host.isPlaying());
        host.commands.clear();
        // Carries the fly-in through to its end. Its first tick would normally play and its fifth
        // would close the host, but the host now holds the close sound and must be left alone.
        while (logo.FlyInState < 5)
            logo.flyInTick();
        EXPECT_EQ(host.commands.join(QLatin1Char(' ')).toStdString(), "")
            << "the fly-in played or stopped the close sound";
        EXPECT_EQ(SoundFinished, 1);
    }
}

TEST_F(LogoTest, ACloseSoundThatCannotBeOpenedAgainDoesNotHoldUpTheFarewell)
{
    // The file may go away (or be spoiled) while the farewell runs; a click on
    // the maker then finds nothing to play. Clicked while the sound plays, and
    // before the first farewell tick.
    for (const bool clickWhilePlaying : {true, false}) {
        SCOPED_TRACE(clickWhilePlaying ? "clicked while the close sound plays" : "clicked before it plays");
        KaLogo logo;
        int ends = 0;
        logo.setEndHandler([&] { ++ends; });
        runFlyIn(logo);
        host.openSucceeds = true;
        host.setFileName(QStringLiteral("close"));
        host.open();
        logo.setCloseSoundOpened(true);
        SoundFinished = 0;
        logo.tmrFlyAway->start();
        if (clickWhilePlaying) {
            logo.flyAwayTick();
            ASSERT_TRUE(host.isPlaying());
        }
        // From here a reopening fails. In the first round the click stops the running sound and
        // cannot start it again, so no further done() will come and the logo has to go on by
        // itself.
        host.openSucceeds = false;
        logo.makerClicked();
        for (int i = 0; i < 10 && logo.tmrFlyAway->isActive(); ++i)
            logo.flyAwayTick();
        EXPECT_FALSE(logo.tmrFlyAway->isActive()) << "the farewell waits for a sound that cannot play";
        EXPECT_EQ(logo.FlyAwayState, 99);
        logo.endTick();
        EXPECT_EQ(ends, 1);
    }
    host.openSucceeds = true;
}

TEST_F(LogoTest, EveryPictureShowsItsArtworkWhenItAppears)
{
    KaLogo logo;
    // grab() paints the window without showing it, so whatever is drawn at the first painting is
    // there afterwards.
    const QImage before = logo.grab().toImage();
    // The background and the title are drawn by the first painting.
    EXPECT_NE(before.pixelColor(5, 200), QColor(Qt::white)) << "no background";
    ASSERT_FALSE(logo.Image1->pixmap().isNull());
    EXPECT_EQ(logo.Image1->pixmap().size(), QPixmap(QStringLiteral(":/frame/res/logo-title.png")).size());
    // Each flying picture, once shown, is painted with its own file.
    const struct {
        QLabel* label;
        const char* file;
    } pictures[] = {
        {logo.imgFlyIn[0], "flyin0.png"},   {logo.imgFlyIn[3], "flyin3.png"},
        {logo.imgTarnvik, "maker.png"},     {logo.imgFlyAway[0], "flyaway0.png"},
        {logo.imgFlyAway[2], "flyaway2.png"},
    };
    for (const auto& p : pictures) {
        SCOPED_TRACE(p.file);
        // A picture gets its artwork when it is painted, so the label has to be shown and the
        // window grabbed once more before its pixmap is looked at.
        p.label->show();
        logo.grab();
        const QImage want = QPixmap(QStringLiteral(":/frame/res/") + QLatin1String(p.file)).toImage();
        ASSERT_FALSE(want.isNull());
        // Images in different pixel formats do not compare equal even with the same content, so
        // the label's image is first brought to the format of the file's.
        EXPECT_EQ(p.label->pixmap().toImage().convertToFormat(want.format()), want);
        p.label->hide();
    }
}
