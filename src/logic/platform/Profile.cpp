#include "platform/Profile.h"

#include "platform/Codec1252.h"
#include "platform/FileIo.h"

#include <QList>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>

namespace platform {
namespace {

// One line of a text: [begin, end) is its text, [end, next) its line break.
struct Line {
    qsizetype begin = 0;
    qsizetype end = 0;
    qsizetype next = 0;
};

QList<Line> splitLines(const QString& text)
{
    QList<Line> lines;
    const qsizetype n = text.size();
    qsizetype begin = 0;
    qsizetype i = 0;
    while (i < n) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            qsizetype next = i + 1;
            if (c == QLatin1Char('\r') && next < n && text.at(next) == QLatin1Char('\n'))
                ++next;
            lines.append({begin, i, next});
            begin = i = next;
        } else {
            ++i;
        }
    }
    if (begin < n)
        lines.append({begin, n, n});
    return lines;
}

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

QStringView trimmed(QStringView s)
{
    qsizetype b = 0;
    qsizetype e = s.size();
    while (b < e && isBlank(s.at(b)))
        ++b;
    while (e > b && isBlank(s.at(e - 1)))
        --e;
    return s.mid(b, e - b);
}

// The section name of a section line, or nothing.
bool sectionName(QStringView line, QStringView& name)
{
    const QStringView t = trimmed(line);
    if (t.isEmpty() || t.at(0) != QLatin1Char('['))
        return false;
    const qsizetype close = t.indexOf(QLatin1Char(']'));
    name = trimmed(close < 0 ? t.mid(1) : t.mid(1, close - 1));
    return true;
}

// Key and value of an entry line ("key=value"), or false.
bool entry(QStringView line, QStringView& key, QStringView& value)
{
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    if (eq < 0)
        return false;
    key = trimmed(line.left(eq));
    value = trimmed(line.mid(eq + 1));
    return true;
}

bool sameName(QStringView a, QStringView b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The value as a read gives it: without a matching pair of quotes, cut.
QStringView readValue(QStringView value)
{
    if (value.size() >= 2) {
        const QChar q = value.front();
        if ((q == QLatin1Char('"') || q == QLatin1Char('\'')) && value.back() == q)
            value = value.mid(1, value.size() - 2);
    }
    return value.left(kProfileValueMax);
}

QString cut(const QString& s)
{
    return s.left(kProfileValueMax);
}

QString oneLine(QString s)
{
    s.remove(QLatin1Char('\r'));
    s.remove(QLatin1Char('\n'));
    return s;
}

struct Located {
    qsizetype sectionLine = -1;    // index of the section line, -1 when absent
    qsizetype entryLine = -1;      // index of the entry line, -1 when absent
    qsizetype lastFilledLine = -1; // last non-blank line of the section
};

std::atomic<qint64> g_sectionWalks{0};

// A hash of a name that is the same for names that sameName() takes as equal
// (settings text comes from Windows-1252 and holds no surrogate pairs).
quint32 foldedHash(QStringView name)
{
    quint64 h = 14695981039346656037ull; // FNV-1a
    for (const QChar c : name) {
        char16_t u = c.unicode();
        if (u < 0x80) {
            if (u >= u'A' && u <= u'Z')
                u += u'a' - u'A';
        } else {
            u = QChar::toCaseFolded(u);
        }
        h ^= u;
        h *= 1099511628211ull;
    }
    return static_cast<quint32>(h ^ (h >> 32));
}

Located locate(const QString& text, const QList<Line>& lines, const QString& section, const QString& key)
{
    ++g_sectionWalks;
    Located at;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QStringView line = QStringView(text).mid(lines[i].begin, lines[i].end - lines[i].begin);
        QStringView name;
        if (sectionName(line, name)) {
            if (at.sectionLine >= 0)
                break; // the first matching section is the only one searched
            if (sameName(name, section)) {
                at.sectionLine = i;
                at.lastFilledLine = i;
            }
            continue;
        }
        if (at.sectionLine < 0)
            continue;
        if (!trimmed(line).isEmpty())
            at.lastFilledLine = i;
        QStringView k, v;
        if (at.entryLine < 0 && entry(line, k, v) && sameName(k, key))
            at.entryLine = i;
    }
    return at;
}

// A file's text as read from its bytes, and its lines. Reads of one key at a
// time come in runs on one file (a window reads all its texts from the
// language file): the file is still read every time, so that a change on disk
// is seen at once, but bytes equal to the last read of that file reuse the
// text and lines made from them.
struct DecodedFile {
    QByteArray bytes;
    QString text;
    QList<Line> lines;
};

const DecodedFile& decoded(const QString& path, QByteArray&& bytes)
{
    constexpr int kFiles = 4;                // language file, program settings and a few more
    constexpr qsizetype kLargest = 1 << 18;  // larger files are read once by a ProfileText
    thread_local QString paths[kFiles];
    thread_local DecodedFile files[kFiles];
    thread_local int nextSlot = 0;
    thread_local DecodedFile uncached;
    for (int i = 0; i < kFiles; ++i) {
        if (paths[i] == path && files[i].bytes == bytes)
            return files[i];
    }
    DecodedFile* slot = &uncached;
    if (bytes.size() <= kLargest) {
        int i = 0;
        while (i < kFiles && paths[i] != path)
            ++i;
        if (i == kFiles) {
            i = nextSlot;
            nextSlot = (nextSlot + 1) % kFiles;
        }
        paths[i] = path;
        slot = &files[i];
    }
    slot->text = fromCp1252(bytes);
    slot->lines = splitLines(slot->text);
    slot->bytes = std::move(bytes);
    if (slot == &uncached)
        slot->bytes = QByteArray();
    return *slot;
}

ProfileResult failed(ProfileStatus status, const IoResult& io, const QString& value = QString())
{
    ProfileResult r;
    r.status = status;
    r.value = value;
    r.errorCode = io.errorCode;
    r.errorText = io.errorText;
    return r;
}

} // namespace

qint64 profileSectionWalks()
{
    return g_sectionWalks.load();
}

// A slot of a section's hash table: the hash of an entry's key and where
// the entry's line begins in the text (plus one; 0 for an empty slot). Text
// offsets are 32 bits, which holds every settings file below 4 GB.
struct ProfileText::Slot {
    quint32 hash = 0;
    quint32 line = 0;
};

// The first section of a name: where its lines begin, and an open-addressing
// hash table (at most two thirds full) that holds the first entry of each key
// without regard to case.
struct ProfileText::Section {
    QString name;
    qsizetype begin = 0;
    bool duplicates = false; // a key is there more than once
    std::vector<Slot> slots;
};

namespace {

// The slot where a hash's probe starts in a table of `size` slots.
size_t slotOf(quint32 hash, size_t size)
{
    return static_cast<size_t>((static_cast<quint64>(hash) * size) >> 32);
}

} // namespace

ProfileText::~ProfileText() = default;

QStringView ProfileText::lineAt(qsizetype begin, qsizetype& next) const
{
    // Lines end as splitLines cuts them: at CR LF, a lone CR or a lone LF.
    const QChar* text = m_text.constData();
    const qsizetype n = m_text.size();
    qsizetype end = begin;
    while (end < n && text[end] != QLatin1Char('\r') && text[end] != QLatin1Char('\n'))
        ++end;
    next = end;
    if (next < n)
        next += text[next] == QLatin1Char('\r') && next + 1 < n && text[next + 1] == QLatin1Char('\n') ? 2 : 1;
    return QStringView(text + begin, end - begin);
}

ProfileText::ProfileText(const QString& path)
{
    if (path.isEmpty() || !isExistingFile(path))
        return;
    QByteArray bytes;
    const IoResult io = readWholeFileBytes(path, bytes);
    if (!io || bytes.size() >= qsizetype(0xFFFFFFFF)) {
        m_status = io.errorCode == ENOENT ? ProfileStatus::NotFound : ProfileStatus::ReadFailed;
        m_errorCode = io ? EFBIG : io.errorCode;
        m_errorText = io ? QString::fromLocal8Bit(std::strerror(EFBIG)) : io.errorText;
        return;
    }
    m_status = ProfileStatus::Ok;
    m_text = fromCp1252(bytes);

    // One walk over the lines: every entry of the first section of each
    // name, in file order (a later section of the same name is never
    // searched); then each section's table.
    ++g_sectionWalks;
    struct Found {
        quint32 hash;
        quint32 line;
        size_t section;
    };
    std::vector<Found> found;
    found.reserve(static_cast<size_t>(std::count(bytes.cbegin(), bytes.cend(), '='))); // one in each entry line
    bytes = QByteArray();
    std::vector<size_t> counts;
    size_t current = SIZE_MAX;
    for (qsizetype begin = 0, next = 0; begin < m_text.size(); begin = next) {
        const QStringView line = lineAt(begin, next);
        QStringView name;
        if (sectionName(line, name)) {
            current = SIZE_MAX;
            if (find(name) < 0) {
                current = m_sections.size();
                m_sections.push_back({name.toString(), next, false, {}});
                counts.push_back(0);
            }
            continue;
        }
        QStringView k, v;
        if (current != SIZE_MAX && entry(line, k, v)) {
            found.push_back({foldedHash(k), static_cast<quint32>(begin + 1), current});
            ++counts[current];
        }
    }
    for (size_t s = 0; s < m_sections.size(); ++s)
        m_sections[s].slots.resize(std::max<size_t>(4, counts[s] + counts[s] / 2 + 1));
    for (const Found& f : found) {
        Section& s = m_sections[f.section];
        const size_t size = s.slots.size();
        qsizetype after = 0;
        QStringView k, v;
        entry(lineAt(f.line - 1, after), k, v);
        for (size_t i = slotOf(f.hash, size);; i = i + 1 == size ? 0 : i + 1) {
            Slot& slot = s.slots[i];
            if (slot.line == 0) {
                slot = {f.hash, f.line};
                break;
            }
            QStringView otherKey, otherValue;
            if (slot.hash == f.hash && entry(lineAt(slot.line - 1, after), otherKey, otherValue)
                && sameName(otherKey, k)) {
                s.duplicates = true; // the first entry of a key wins
                break;
            }
        }
    }
}

qsizetype ProfileText::find(QStringView name) const
{
    for (size_t s = 0; s < m_sections.size(); ++s)
        if (sameName(m_sections[s].name, name))
            return static_cast<qsizetype>(s);
    return -1;
}

ProfileText::Cursor ProfileText::section(QStringView name) const
{
    Cursor at;
    at.section = find(name);
    if (at.section >= 0)
        at.next = m_sections[at.section].begin;
    return at;
}

bool ProfileText::value(Cursor& at, QStringView key, QStringView& value) const
{
    if (at.section < 0)
        return false;
    const Section& s = m_sections[at.section];
    QStringView k, v, name;
    qsizetype after = 0;
    // The line after the last key found, when it is the key's line (and so,
    // in a section without a key twice, its only one).
    if (!s.duplicates && at.next < m_text.size()) {
        const QStringView line = lineAt(at.next, after);
        if (!sectionName(line, name) && entry(line, k, v) && sameName(k, key)) {
            value = readValue(v);
            at.next = after;
            return true;
        }
    }
    const quint32 h = foldedHash(key);
    const size_t size = s.slots.size();
    for (size_t i = slotOf(h, size);; i = i + 1 == size ? 0 : i + 1) {
        const Slot& slot = s.slots[i];
        if (slot.line == 0)
            return false;
        if (slot.hash == h && entry(lineAt(slot.line - 1, after), k, v) && sameName(k, key)) {
            value = readValue(v);
            at.next = after;
            return true;
        }
    }
}

ProfileResult readProfileString(const QString& section, const QString& key, const QString& defaultValue,
                                const QString& path)
{
    // One key: one walk of the lines, no index.
    ProfileResult result;
    result.status = ProfileStatus::NotFound;
    result.value = cut(defaultValue);
    if (path.isEmpty() || !isExistingFile(path))
        return result;
    QByteArray bytes;
    const IoResult io = readWholeFileBytes(path, bytes);
    if (!io)
        return failed(io.errorCode == ENOENT ? ProfileStatus::NotFound : ProfileStatus::ReadFailed, io,
                      result.value);
    const DecodedFile& file = decoded(path, std::move(bytes));
    const QString& text = file.text;
    const QList<Line>& lines = file.lines;
    const Located at = locate(text, lines, section, key);
    if (at.entryLine < 0)
        return result;
    const Line& l = lines[at.entryLine];
    QStringView k, v;
    entry(QStringView(text).mid(l.begin, l.end - l.begin), k, v);
    result.status = ProfileStatus::Ok;
    result.value = readValue(v).toString();
    return result;
}

ProfileResult ProfileText::read(const QString& section, const QString& key, const QString& defaultValue) const
{
    ProfileResult result;
    result.status = ProfileStatus::NotFound;
    result.value = cut(defaultValue);
    if (m_status != ProfileStatus::Ok) {
        result.status = m_status;
        result.errorCode = m_errorCode;
        result.errorText = m_errorText;
        return result;
    }
    Cursor at = this->section(section);
    QStringView v;
    if (!value(at, key, v))
        return result;
    result.status = ProfileStatus::Ok;
    result.value = v.toString();
    return result;
}

ProfileResult writeProfileString(const QString& section, const QString& key, const QString& value,
                                 const QString& path)
{
    const QString sec = oneLine(section);
    const QString k = oneLine(key);
    const QString val = oneLine(value);
    const QString crlf = QStringLiteral("\r\n");

    QString text;
    if (isExistingFile(path)) {
        QByteArray bytes;
        const IoResult io = readWholeFileBytes(path, bytes);
        if (!io)
            return failed(ProfileStatus::ReadFailed, io);
        text = fromCp1252(bytes);
    }

    const QList<Line> lines = splitLines(text);
    const Located at = locate(text, lines, sec, k);
    QString out;
    if (at.entryLine >= 0) {
        const Line& l = lines[at.entryLine];
        QStringView oldKey, oldValue;
        entry(QStringView(text).mid(l.begin, l.end - l.begin), oldKey, oldValue);
        out = text.left(l.begin) + oldKey.toString() + QLatin1Char('=') + val + text.mid(l.end);
    } else if (at.sectionLine >= 0) {
        const Line& l = lines[at.lastFilledLine];
        const QString newLine = k + QLatin1Char('=') + val;
        if (l.next == l.end) // the last line of the file has no line break
            out = text.left(l.end) + crlf + newLine + crlf + text.mid(l.end);
        else
            out = text.left(l.next) + newLine + crlf + text.mid(l.next);
    } else {
        out = text;
        if (!out.isEmpty() && !out.endsWith(QLatin1Char('\n')) && !out.endsWith(QLatin1Char('\r')))
            out += crlf;
        out += QLatin1Char('[') + sec + QLatin1Char(']') + crlf + k + QLatin1Char('=') + val + crlf;
    }

    const IoResult io = writeFileAtomically(path, toCp1252(out));
    if (!io)
        return failed(ProfileStatus::WriteFailed, io);
    return {};
}

} // namespace platform
