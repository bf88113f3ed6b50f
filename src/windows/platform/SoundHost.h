#pragma once
// The sound host: the one place that plays the program's wave sounds.
//
// It works like a small media control with three commands: close (stop and
// free the device), open (the file named last, as wave audio) and play. When
// a playing ends it reports done() with an outcome. Every play of an open
// sound ends with exactly one done(): Successful when it has played to its
// end (or, where the machine has no audio device, after the sound's length),
// Failure at once when it cannot be played, Superseded when a new play
// restarts it and Aborted when close() stops it. So a caller that waits for
// the end of a sound never waits for ever.
#include <QObject>
#include <QString>

class QSoundEffect;
class QTimer;

namespace platform {

// What a wave file's header tells; valid is false for a missing file or one
// that is not a PCM wave file we can read.
struct WaveInfo {
    bool valid = false;
    int channels = 0;
    int sampleRate = 0;
    int bitsPerSample = 0;
    qint64 dataBytes = 0;
    qint64 durationMs = 0;
};
WaveInfo readWaveInfo(const QString& path);

class SoundHost : public QObject {
    Q_OBJECT
public:
    enum Outcome { Successful = 1, Superseded = 2, Aborted = 4, Failure = 8 };

    using QObject::QObject;
    ~SoundHost() override = default;

    // Names the file that the next open() opens.
    virtual void setFileName(const QString& path) = 0;
    virtual QString fileName() const = 0;
    // Opens the file named last as wave audio; false (and closed) when there
    // is no such file or it is not wave audio.
    virtual bool open() = 0;
    // Stops a playing sound (done(Aborted)) and frees the device.
    virtual void close() = 0;
    // Plays the open sound from its start; does nothing when none is open.
    virtual void play() = 0;
    virtual bool isOpen() const = 0;
    virtual bool isPlaying() const = 0;
    // Starts the sound system now (the audio device and the open sound), so
    // that the next play starts without that delay. Without it the system
    // starts on the first play. The program calls it once its first window
    // shows, so that starting sound never delays the window.
    virtual void prepare() {}

Q_SIGNALS:
    void done(int outcome);
};

// Plays through QSoundEffect when the machine has an audio output; without
// one it plays silently, reporting the end after the sound's length. The
// audio system (Qt Multimedia and the machine's sound server, which can take
// a noticeable time to answer) is started by prepare() or the first play(),
// never by making the host or opening a sound.
class QtSoundHost : public SoundHost {
    Q_OBJECT
public:
    enum class Device { Auto, Silent };
    explicit QtSoundHost(Device device = Device::Auto, QObject* parent = nullptr);
    ~QtSoundHost() override;

    void setFileName(const QString& path) override;
    QString fileName() const override;
    bool open() override;
    void close() override;
    void play() override;
    bool isOpen() const override;
    bool isPlaying() const override;
    void prepare() override;

    // Whether sounds go to an audio device; starts the sound system.
    bool hasAudioDevice();

private:
    void startDevice();
    void makeEffect();
    void finish(int outcome);
    void onEffectStatus();
    void onEffectPlaying();

    Device m_device = Device::Auto;
    bool m_deviceStarted = false; // the audio outputs have been asked for
    bool m_useDevice = false;
    QString m_fileName;
    bool m_open = false;
    bool m_playing = false;
    bool m_effectStarted = false;
    WaveInfo m_info;
    QSoundEffect* m_effect = nullptr;
    QTimer* m_endTimer = nullptr; // the sound's length (silent) or a watchdog
};

// The program's sound host, made on first use. Tests put their own in place
// with setSoundHost() (not owned; nullptr gives the normal one back).
SoundHost* soundHost();
void setSoundHost(SoundHost* host);

} // namespace platform
