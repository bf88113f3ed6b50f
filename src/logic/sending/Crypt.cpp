#include "sending/Crypt.h"

#include "frame/Lang.h"
#include "platform/Codec1252.h"
#include "platform/Prompter.h"

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QtGlobal>

#include <cerrno>
#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <sys/types.h>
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

enum class KeyState { Read, Missing, Damaged, Unusable };

// Why a key file that is there cannot be used: the language code of the
// reason (see tellUnusable).
QString g_unusableReason;

// Reads the key. A key file that others may read is made private first. A
// key file kept elsewhere and reached through a link is read there. A file
// that was read but is not a key of the right size is damaged; one that
// cannot be opened or read at all (no rights, a link to nothing, not a file)
// is unusable and stays as it is.
KeyState readKey(QByteArray& key)
{
    const QByteArray path = QFile::encodeName(cryptKeyPath());
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        const int error = errno;
        struct stat link {};
        const bool isLink = ::lstat(path.constData(), &link) == 0 && S_ISLNK(link.st_mode);
        if (error == ENOENT && !isLink)
            return KeyState::Missing;
        g_unusableReason = error == EACCES || error == EPERM ? QStringLiteral("2791")
            : isLink                                         ? QStringLiteral("2792")
                                                             : QStringLiteral("2794");
        return KeyState::Unusable;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        g_unusableReason = QStringLiteral("2793");
        return KeyState::Unusable;
    }
    if ((st.st_mode & 077) != 0)
        ::fchmod(fd, 0600);
    key.resize(crypto_secretbox_KEYBYTES + 1);
    ssize_t got = 0;
    bool failed = false;
    while (got < key.size()) {
        const ssize_t n = ::read(fd, key.data() + got, size_t(key.size() - got));
        if (n < 0 && errno == EINTR)
            continue;
        failed = n < 0;
        if (n <= 0)
            break;
        got += n;
    }
    ::close(fd);
    if (failed || got != crypto_secretbox_KEYBYTES) {
        sodium_memzero(key.data(), size_t(key.size()));
        if (failed) {
            g_unusableReason = QStringLiteral("2794");
            return KeyState::Unusable;
        }
        return KeyState::Damaged;
    }
    key.resize(crypto_secretbox_KEYBYTES);
    return KeyState::Read;
}

// Tells the user once per key file why it cannot be used. The file and the
// stored password stay as they are: both work again once the key can be read
// (a disk connected again, the rights mended).
QString g_toldUnusable;

void tellUnusable()
{
    const QString path = cryptKeyPath();
    if (g_toldUnusable == path)
        return;
    g_toldUnusable = path;
    platform::messageBox(LangLong(QStringLiteral("2790")).arg(path, LangStr(g_unusableReason)),
                         platform::Buttons::Ok, platform::Icon::Warning, QString(), QStringLiteral("2790"));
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
        return written && linkError == EEXIST && readKey(key) == KeyState::Read;
    }
    ::unlink(temp.constData());
    return true;
}

// A damaged key file (one read whole, of the wrong size) is kept under a name
// of its own (ftp.key.damaged-<time>)
// and a new key takes its place; the user is told that the stored password
// must be typed again. False when the file cannot be moved or no key made.
bool replaceDamagedKey(QByteArray& key)
{
    const QString path = cryptKeyPath();
    const QString base = path + QStringLiteral(".damaged-")
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString kept = base;
    for (int n = 2; QFileInfo(kept).exists() || QFileInfo(kept).isSymLink(); ++n)
        kept = base + QLatin1Char('-') + QString::number(n);
    if (::rename(QFile::encodeName(path).constData(), QFile::encodeName(kept).constData()) != 0)
        return false;
    if (!makeKey(key))
        return false;
    platform::messageBox(LangLong(QStringLiteral("2640")).arg(kept), platform::Buttons::Ok,
                         platform::Icon::Warning, QString(), QStringLiteral("2640"));
    return true;
}

// The user's key; a missing one is made only when `make` is true.
bool userKey(QByteArray& key, bool make)
{
    switch (readKey(key)) {
    case KeyState::Read:
        g_toldUnusable.clear(); // mended: a new fault is told again
        return true;
    case KeyState::Missing:
        return make && makeKey(key);
    case KeyState::Damaged:
        return replaceDamagedKey(key);
    case KeyState::Unusable:
        tellUnusable();
        return false;
    }
    return false;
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
    if (!sodiumReady() || !userKey(key, true)) {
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

bool CryptKeyUnusableFor(const QString& stored)
{
    if (!stored.startsWith(Marker))
        return false;
    QByteArray key;
    const KeyState state = readKey(key);
    sodium_memzero(key.data(), size_t(key.size()));
    return state == KeyState::Unusable;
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
    if (sealed.size() < head || !sodiumReady() || !userKey(key, false))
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
