#include "platform/Profile.h"

#include "platform/Codec1252.h"
#include "platform/FileIo.h"

#include <QList>

#include <algorithm>
#include <atomic>
#include <cerrno>

namespace platform {
namespace {

using Line = ProfileText::Line;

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

bool sameName(QStringView a, const QString& b)
{
    return a.compare(QStringView(b), Qt::CaseInsensitive) == 0;
}

QString withoutQuotes(QStringView value)
{
    if (value.size() >= 2) {
        const QChar q = value.front();
        if ((q == QLatin1Char('"') || q == QLatin1Char('\'')) && value.back() == q)
            return value.mid(1, value.size() - 2).toString();
    }
    return value.toString();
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

// A hash of a name that is the same for names that differ only in case.
size_t foldedHash(QStringView name)
{
    quint64 h = 14695981039346656037ull; // FNV-1a
    for (const QChar c : name) {
        h ^= QChar::toCaseFolded(c.unicode());
        h *= 1099511628211ull;
    }
    return static_cast<size_t>(h);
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

ProfileText::ProfileText(const QString& path)
{
    if (path.isEmpty() || !isExistingFile(path))
        return;
    QByteArray bytes;
    const IoResult io = readWholeFileBytes(path, bytes);
    if (!io) {
        m_status = io.errorCode == ENOENT ? ProfileStatus::NotFound : ProfileStatus::ReadFailed;
        m_errorCode = io.errorCode;
        m_errorText = io.errorText;
        return;
    }
    m_status = ProfileStatus::Ok;
    m_text = fromCp1252(bytes);
    m_lines = splitLines(m_text);

    // One walk: every entry of the first section of each name; a later
    // section of the same name is never searched.
    ++g_sectionWalks;
    Section* current = nullptr;
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        const QStringView line = QStringView(m_text).mid(m_lines[i].begin, m_lines[i].end - m_lines[i].begin);
        QStringView name;
        if (sectionName(line, name)) {
            current = nullptr;
            bool seen = false;
            for (const Section& s : m_sections)
                seen = seen || sameName(name, s.name);
            if (!seen) {
                m_sections.push_back({name.toString(), {}});
                current = &m_sections.back();
            }
            continue;
        }
        QStringView k, v;
        if (current && entry(line, k, v))
            current->entries.emplace_back(foldedHash(k), i);
    }
    for (Section& s : m_sections)
        std::sort(s.entries.begin(), s.entries.end());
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
    const QString text = fromCp1252(bytes);
    const QList<Line> lines = splitLines(text);
    const Located at = locate(text, lines, section, key);
    if (at.entryLine < 0)
        return result;
    const Line& l = lines[at.entryLine];
    QStringView k, v;
    entry(QStringView(text).mid(l.begin, l.end - l.begin), k, v);
    result.status = ProfileStatus::Ok;
    result.value = cut(withoutQuotes(v));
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

    const Section* sec = nullptr;
    for (const Section& s : m_sections)
        if (!sec && sameName(s.name, section))
            sec = &s;
    if (!sec)
        return result;
    const size_t h = foldedHash(key);
    auto it = std::lower_bound(sec->entries.begin(), sec->entries.end(), std::pair<size_t, qsizetype>(h, -1));
    QStringView k, v;
    for (; it != sec->entries.end() && it->first == h; ++it) {
        const Line& l = m_lines[it->second];
        entry(QStringView(m_text).mid(l.begin, l.end - l.begin), k, v);
        if (sameName(k, key))
            break;
    }
    if (it == sec->entries.end() || it->first != h)
        return result;
    result.status = ProfileStatus::Ok;
    result.value = cut(withoutQuotes(v));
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
