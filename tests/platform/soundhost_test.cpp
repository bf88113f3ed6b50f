// The sound host: wave headers, and the rule that every play of an open
// sound ends with exactly one done() even where no audio device exists.
#include "platform/SoundHost.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QtEndian>
#include <gtest/gtest.h>

#include <vector>

using platform::QtSoundHost;
using platform::SoundHost;

namespace {

void put32(QByteArray& b, quint32 v)
{
    char c[4];
    qToLittleEndian(v, c);
    b.append(c, 4);
}
void put16(QByteArray& b, quint16 v)
{
    char c[2];
    qToLittleEndian(v, c);
    b.append(c, 2);
}

// A PCM wave file of the given length; the fields can be spoiled by the caller.
struct WaveShape {
    quint16 tag = 1;
    quint16 channels = 1;
    quint32 rate = 8000;
    quint16 bits = 16;
    int ms = 200;
    bool withData = true;
    quint32 claimedDataExtra = 0; // a data size larger than what follows
    bool junkChunkFirst = false;
};

QByteArray makeWave(const WaveShape& s)
{
    const quint16 align = s.channels * s.bits / 8;
    const quint32 dataBytes = s.rate * align * s.ms / 1000;
    QByteArray body("WAVE");
    if (s.junkChunkFirst) {
        body.append("LIST");
        put32(body, 3);
        body.append("abc\0", 4); // odd size, padded
    }
    body.append("fmt ");
    put32(body, 16);
    put16(body, s.tag);
    put16(body, s.channels);
    put32(body, s.rate);
    put32(body, s.rate * align);
    put16(body, align);
    put16(body, s.bits);
    if (s.withData) {
        body.append("data");
        put32(body, dataBytes + s.claimedDataExtra);
        body.append(QByteArray(static_cast<int>(dataBytes), '\0'));
    }
    QByteArray file("RIFF");
    put32(file, static_cast<quint32>(body.size()));
    return file + body;
}

QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

// Serves events for ms milliseconds.
void serveEvents(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// Serves events until `done` or the limit; returns the time it took. The
// limit only ends a wait for something that never comes.
template <typename F> qint64 serveUntil(F done, int limitMs = 30000)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < limitMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return t.elapsed();
}

struct Recorder {
    std::vector<int> outcomes;
    explicit Recorder(SoundHost& host)
    {
        QObject::connect(&host, &SoundHost::done, [this](int o) { outcomes.push_back(o); });
    }
};

} // namespace

TEST(WaveInfo, DeliveredSoundsAreWaveAudioOfAboutASecond)
{
    for (const char* name : {"tvoaud", "tvcaud"}) {
        const auto info = platform::readWaveInfo(QStringLiteral(QP_SOURCE_DIR "/aud/") + name);
        ASSERT_TRUE(info.valid) << name;
        EXPECT_GE(info.durationMs, 800) << name;
        EXPECT_LE(info.durationMs, 1500) << name;
    }
}

TEST(WaveInfo, HeadersAreCheckedAndLengthsComputed)
{
    QTemporaryDir dir;
    struct Case {
        const char* what;
        QByteArray bytes;
        bool valid;
        qint64 ms;
    };
    WaveShape stereo;
    stereo.channels = 2;
    stereo.rate = 22050;
    stereo.ms = 500;
    WaveShape floatTag;
    floatTag.tag = 3;
    floatTag.bits = 32;
    WaveShape noData;
    noData.withData = false;
    WaveShape junk;
    junk.junkChunkFirst = true;
    junk.ms = 250;
    WaveShape overlong;
    overlong.claimedDataExtra = 8000 * 2; // claims one more second
    WaveShape oddBits;
    oddBits.bits = 12;
    const Case cases[] = {
        {"mono 200 ms", makeWave(WaveShape{}), true, 200},
        {"stereo 500 ms", makeWave(stereo), true, 500},
        {"a chunk before the format", makeWave(junk), true, 250},
        {"data size beyond the file end", makeWave(overlong), true, 200},
        {"not PCM", makeWave(floatTag), false, 0},
        {"no data chunk", makeWave(noData), false, 0},
        {"12-bit samples", makeWave(oddBits), false, 0},
        {"empty file", QByteArray(), false, 0},
        {"a text file", QByteArray("RIFF is not enough, this is plain text"), false, 0},
        {"cut inside the header", makeWave(WaveShape{}).left(30), false, 0},
    };
    int n = 0;
    for (const auto& c : cases) {
        const auto info = platform::readWaveInfo(writeFile(dir, QString::number(n++), c.bytes));
        EXPECT_EQ(info.valid, c.valid) << c.what;
        if (c.valid) {
            EXPECT_EQ(info.durationMs, c.ms) << c.what;
        }
    }
    EXPECT_FALSE(platform::readWaveInfo(dir.filePath("missing")).valid);
}

TEST(SilentSoundHost, ReportsTheEndAfterTheSoundsLengthOnce)
{
    QTemporaryDir dir;
    WaveShape wave;
    wave.ms = 300;
    QtSoundHost host(QtSoundHost::Device::Silent);
    Recorder rec(host);
    host.setFileName(writeFile(dir, "s", makeWave(wave)));
    ASSERT_TRUE(host.open());
    host.play();
    EXPECT_TRUE(host.isPlaying());
    // A busy machine may only make the end late, never early (a timer may
    // fire up to 5% before its time).
    const qint64 waited = serveUntil([&] { return !rec.outcomes.empty(); });
    ASSERT_EQ(rec.outcomes, std::vector<int>{SoundHost::Successful});
    EXPECT_GE(waited, 280) << "ended before the sound's length";
    EXPECT_FALSE(host.isPlaying());
    serveEvents(400);
    EXPECT_EQ(rec.outcomes.size(), 1u) << "a second end notice";
}

TEST(SilentSoundHost, MissingOrBrokenFilesDoNotOpenAndPlayNothing)
{
    QTemporaryDir dir;
    QtSoundHost host(QtSoundHost::Device::Silent);
    Recorder rec(host);
    for (const QString& path : {dir.filePath("absent"), writeFile(dir, "broken", "RIFF....WAVEjunk")}) {
        host.setFileName(path);
        EXPECT_FALSE(host.open()) << path.toStdString();
        EXPECT_FALSE(host.isOpen());
        host.play();
        EXPECT_FALSE(host.isPlaying());
    }
    serveEvents(100);
    EXPECT_TRUE(rec.outcomes.empty());
}

TEST(SilentSoundHost, CloseAbortsAndARestartSupersedes)
{
    QTemporaryDir dir;
    WaveShape wave;
    wave.ms = 250;
    QtSoundHost host(QtSoundHost::Device::Silent);
    Recorder rec(host);
    host.setFileName(writeFile(dir, "s", makeWave(wave)));

    // close() while playing: one Aborted, and no late end notice.
    ASSERT_TRUE(host.open());
    host.play();
    host.close();
    EXPECT_FALSE(host.isOpen());
    serveEvents(400);
    EXPECT_EQ(rec.outcomes, std::vector<int>{SoundHost::Aborted});

    // The usual restart: close, open the file named last, play again. The
    // first end is overdue at the restart (no events are served meanwhile),
    // so an end time kept from the first play would end the sound at once.
    rec.outcomes.clear();
    ASSERT_TRUE(host.open());
    host.play();
    QThread::msleep(300);
    QElapsedTimer sinceRestart;
    sinceRestart.start();
    host.play(); // restarts from the beginning
    EXPECT_EQ(rec.outcomes, std::vector<int>{SoundHost::Superseded});
    serveUntil([&] { return rec.outcomes.size() == 2; });
    EXPECT_EQ(rec.outcomes, (std::vector<int>{SoundHost::Superseded, SoundHost::Successful}));
    EXPECT_GE(sinceRestart.elapsed(), 237) << "the restart kept the old end time";
}

TEST(SoundHostSeam, TestsCanPutTheirOwnHostInPlace)
{
    QtSoundHost mine(QtSoundHost::Device::Silent);
    platform::setSoundHost(&mine);
    EXPECT_EQ(platform::soundHost(), &mine);
    platform::setSoundHost(nullptr);
    EXPECT_NE(platform::soundHost(), &mine);
    EXPECT_NE(platform::soundHost(), nullptr);
}
