#include "sending/Crypt.h"

#include "platform/Codec1252.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QtGlobal>

#include <cerrno>
#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString Marker = QStringLiteral("{QP1}");
constexpr int ShiftOffset = 128;

QString keyFolder()
{
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/quillpost");
}

bool sodiumReady()
{
    static const bool ready = sodium_init() >= 0;
    return ready;
}

// Reads the key; false when there is none or it is not a key.
bool readKey(QByteArray& key)
{
    const QByteArray path = QFile::encodeName(cryptKeyPath());
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    key.resize(crypto_secretbox_KEYBYTES + 1);
    ssize_t got = 0;
    while (got < key.size()) {
        const ssize_t n = ::read(fd, key.data() + got, size_t(key.size() - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += n;
    }
    ::close(fd);
    if (got != crypto_secretbox_KEYBYTES) {
        sodium_memzero(key.data(), size_t(key.size()));
        return false;
    }
    key.resize(crypto_secretbox_KEYBYTES);
    return true;
}

// Makes a new key file (0600 in a 0700 folder); false when it cannot.
bool makeKey(QByteArray& key)
{
    const QString folder = keyFolder();
    if (!QDir().mkpath(folder))
        return false;
    ::chmod(QFile::encodeName(folder).constData(), 0700);
    key.resize(crypto_secretbox_KEYBYTES);
    randombytes_buf(key.data(), size_t(key.size()));
    const QByteArray path = QFile::encodeName(cryptKeyPath());
    const QByteArray temp = path + ".new";
    ::unlink(temp.constData());
    const int fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return false;
    bool written = ::write(fd, key.constData(), size_t(key.size())) == key.size();
    written = ::fsync(fd) == 0 && written;
    ::close(fd);
    // A key that appeared meanwhile (another instance) is kept: link fails then.
    const bool linked = written && ::link(temp.constData(), path.constData()) == 0;
    const int linkError = errno;
    if (!linked) {
        ::unlink(temp.constData());
        return written && linkError == EEXIST && readKey(key);
    }
    ::unlink(temp.constData());
    return true;
}

QString unshift(const QString& stored)
{
    QByteArray bytes = platform::toCp1252(stored);
    for (char& ch : bytes) {
        const int c = static_cast<unsigned char>(ch);
        ch = static_cast<char>(c >= ShiftOffset ? c - ShiftOffset : c + ShiftOffset);
    }
    return platform::fromCp1252(bytes);
}

} // namespace

QString cryptKeyPath()
{
    return keyFolder() + QStringLiteral("/ftp.key");
}

QString CryptEncode(const QString& password, bool* ok)
{
    if (ok)
        *ok = true;
    if (password.isEmpty())
        return QString();
    QByteArray key;
    if (!sodiumReady() || !(readKey(key) || makeKey(key))) {
        if (ok)
            *ok = false;
        return QString();
    }
    const QByteArray plain = password.toUtf8();
    QByteArray sealed(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + plain.size(), '\0');
    auto* nonce = reinterpret_cast<unsigned char*>(sealed.data());
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char*>(plain.constData()),
                          static_cast<unsigned long long>(plain.size()), nonce,
                          reinterpret_cast<const unsigned char*>(key.constData()));
    sodium_memzero(key.data(), size_t(key.size()));
    return Marker + QString::fromLatin1(sealed.toBase64());
}

QString CryptDecode(const QString& stored)
{
    if (stored.isEmpty())
        return QString();
    if (!stored.startsWith(Marker))
        return unshift(stored);
    const QByteArray sealed = QByteArray::fromBase64(stored.mid(Marker.size()).toLatin1());
    const qsizetype head = crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES;
    QByteArray key;
    if (sealed.size() < head || !sodiumReady() || !readKey(key))
        return QString();
    QByteArray plain(sealed.size() - head, '\0');
    const auto* nonce = reinterpret_cast<const unsigned char*>(sealed.constData());
    const int opened = crypto_secretbox_open_easy(
        reinterpret_cast<unsigned char*>(plain.data()), nonce + crypto_secretbox_NONCEBYTES,
        static_cast<unsigned long long>(sealed.size() - crypto_secretbox_NONCEBYTES), nonce,
        reinterpret_cast<const unsigned char*>(key.constData()));
    sodium_memzero(key.data(), size_t(key.size()));
    if (opened != 0)
        return QString();
    return QString::fromUtf8(plain);
}
