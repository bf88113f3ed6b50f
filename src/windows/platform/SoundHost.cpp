/*
 * Reads wave headers and plays one sound at a time, reporting each end through done(). open()
 * checks the file with readWaveInfo(), and play() then runs either a QSoundEffect or, without a
 * device, just a timer of the sound's length. Effect signals, the timer, close() and a repeated
 * play() all meet in finish(), which lets only the first of them report. The audio system is first
 * touched in startDevice(), reached through prepare(), play() or hasAudioDevice().
 */
#include "platform/SoundHost.h"

#include <QAudioDevice>
#include <QFile>
#include <QMediaDevices>
#include <QPointer>
#include <QSoundEffect>
#include <QTimer>
#include <QUrl>
#include <QtEndian>

namespace platform {

namespace {

// Extra time a real device gets beyond the sound's length before the host
// stops waiting for it and reports the end itself.
constexpr int kDeviceGraceMs = 2000;

quint32 le32(const char* p)
{
    // Wave fields are little-endian, whatever the machine's own byte order.
    return qFromLittleEndian<quint32>(p);
}
quint16 le16(const char* p)
{
    return qFromLittleEndian<quint16>(p);
}

} // namespace

WaveInfo readWaveInfo(const QString& path)
{
    WaveInfo info;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return info;
    const qint64 fileSize = file.size();
    char head[12];
    if (file.read(head, 12) != 12 || memcmp(head, "RIFF", 4) != 0 || memcmp(head + 8, "WAVE", 4) != 0)
        return info;

    bool haveFormat = false;
    quint32 byteRate = 0;
    quint16 blockAlign = 0;
    // Walk the chunks until both the format and the data chunk are found.
    while (!file.atEnd()) {
        char chunk[8];
        if (file.read(chunk, 8) != 8)
            break;
        const quint32 size = le32(chunk + 4);
        const qint64 bodyStart = file.pos();
        if (memcmp(chunk, "fmt ", 4) == 0) {
            if (size < 16)
                return info;
            char fmt[16];
            if (file.read(fmt, 16) != 16)
                return info;
            const quint16 tag = le16(fmt);
            // 1 is plain PCM; 0xFFFE is the extensible header around PCM.
            if (tag != 1 && tag != 0xFFFE)
                return info;
            info.channels = le16(fmt + 2);
            info.sampleRate = static_cast<int>(le32(fmt + 4));
            byteRate = le32(fmt + 8);
            blockAlign = le16(fmt + 12);
            info.bitsPerSample = le16(fmt + 14);
            haveFormat = true;
        } else if (memcmp(chunk, "data", 4) == 0) {
            if (!haveFormat)
                return info;
            // A header that promises more than the file holds plays what is there.
            info.dataBytes = qMin<qint64>(size, fileSize - bodyStart);
            break;
        }
        // Chunks are padded to an even size.
        if (!file.seek(bodyStart + size + (size & 1)))
            break;
    }
    // The derived fields must agree with the basic ones: 16-bit stereo at 44100 Hz needs a block
    // of 4 bytes and 176400 bytes per second. This also keeps byteRate above zero for the division
    // below.
    const bool sane = haveFormat && info.channels >= 1 && info.channels <= 8 && info.sampleRate >= 1000
        && info.sampleRate <= 384000
        && (info.bitsPerSample == 8 || info.bitsPerSample == 16 || info.bitsPerSample == 24
            || info.bitsPerSample == 32)
        && blockAlign == info.channels * info.bitsPerSample / 8
        && byteRate == static_cast<quint32>(info.sampleRate) * blockAlign && info.dataBytes > 0;
    if (!sane)
        return WaveInfo{};
    // For example, 88200 bytes at 176400 per second give 500 ms.
    info.durationMs = info.dataBytes * 1000 / byteRate;
    info.valid = true;
    return info;
}

QtSoundHost::QtSoundHost(Device device, QObject* parent)
    : SoundHost(parent)
{
    m_device = device;
    m_endTimer = new QTimer(this);
    m_endTimer->setSingleShot(true);
    connect(m_endTimer, &QTimer::timeout, this, [this] {
        // Stopping may itself report the end through onEffectPlaying(); finish() then ignores the
        // second call.
        if (m_effect)
            m_effect->stop();
        finish(Successful);
    });
}

QtSoundHost::~QtSoundHost() = default;

void QtSoundHost::setFileName(const QString& path)
{
    m_fileName = path;
}
QString QtSoundHost::fileName() const
{
    return m_fileName;
}
bool QtSoundHost::isOpen() const
{
    return m_open;
}
bool QtSoundHost::isPlaying() const
{
    return m_playing;
}

void QtSoundHost::startDevice()
{
    // The device choice is made once and kept, so outputs that appear later are not noticed.
    if (m_deviceStarted)
        return;
    m_deviceStarted = true;
    m_useDevice = m_device == Device::Auto && !QMediaDevices::audioOutputs().isEmpty();
}

bool QtSoundHost::hasAudioDevice()
{
    startDevice();
    return m_useDevice;
}

// The open sound's effect on the device, once the device is started.
void QtSoundHost::makeEffect()
{
    // Both open() and prepare() call this; the checks let whichever comes last create the effect,
    // and only one per open sound.
    if (!m_open || m_effect || !m_deviceStarted || !m_useDevice)
        return;
    m_effect = new QSoundEffect(QMediaDevices::defaultAudioOutput(), this);
    // Connected before the source is set, so that no status change from loading is missed.
    connect(m_effect, &QSoundEffect::statusChanged, this, &QtSoundHost::onEffectStatus);
    connect(m_effect, &QSoundEffect::playingChanged, this, &QtSoundHost::onEffectPlaying);
    m_effect->setSource(QUrl::fromLocalFile(m_fileName));
}

void QtSoundHost::prepare()
{
    startDevice();
    makeEffect();
}

bool QtSoundHost::open()
{
    // A sound still playing ends with done(Aborted) before the new file is read.
    close();
    m_info = readWaveInfo(m_fileName);
    if (!m_info.valid)
        return false;
    m_open = true;
    makeEffect(); // at once when the device is started, else on prepare() or play()
    return true;
}

void QtSoundHost::close()
{
    if (m_playing)
        finish(Aborted);
    if (m_effect) {
        // Cut off before stop(), so that its signals no longer reach this host. Deletion is
        // deferred because close() may run inside one of the effect's own signals.
        m_effect->disconnect(this);
        m_effect->stop();
        m_effect->deleteLater();
        m_effect = nullptr;
    }
    m_open = false;
}

void QtSoundHost::play()
{
    if (!m_open)
        return;
    if (m_playing)
        finish(Superseded);
    prepare();
    m_playing = true;
    // Cleared so that the stop() below, on an effect still playing, is not taken for the end of
    // the new sound.
    m_effectStarted = false;
    if (!m_effect) {
        m_endTimer->start(static_cast<int>(m_info.durationMs));
        return;
    }
    if (m_effect->status() == QSoundEffect::Error) {
        finish(Failure);
        return;
    }
    m_effect->stop();
    m_effect->play();
    // Here the timer is only a watchdog: a 500 ms sound gets 2500 ms.
    m_endTimer->start(static_cast<int>(m_info.durationMs) + kDeviceGraceMs);
}

void QtSoundHost::finish(int outcome)
{
    if (!m_playing)
        return;
    // Cleared before the signal, so that a listener may call play() again from done().
    m_playing = false;
    m_endTimer->stop();
    Q_EMIT done(outcome);
}

void QtSoundHost::onEffectStatus()
{
    if (m_effect && m_effect->status() == QSoundEffect::Error && m_playing)
        finish(Failure);
}

void QtSoundHost::onEffectPlaying()
{
    if (!m_effect || !m_playing)
        return;
    // An end counts only after a start was seen since the last play().
    if (m_effect->isPlaying())
        m_effectStarted = true;
    else if (m_effectStarted)
        finish(Successful);
}

namespace {
// Clears itself when the override is destroyed, and soundHost() then returns the default again.
QPointer<SoundHost> g_override;
SoundHost* g_default = nullptr;
} // namespace

SoundHost* soundHost()
{
    if (g_override)
        return g_override;
    if (!g_default)
        g_default = new QtSoundHost(QtSoundHost::Device::Auto);
    return g_default;
}

void setSoundHost(SoundHost* host)
{
    g_override = host;
}

} // namespace platform
