#include "platform/Codec1252.h"

#include <array>

namespace platform {
namespace {

// Unicode values of the bytes 0x80..0x9F; the rest of the range is Latin-1.
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

int encodeChar(char16_t u)
{
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
        return u;
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] == u)
            return 0x80 + i;
    return -1;
}

} // namespace

QString fromCp1252(const QByteArray& bytes)
{
    QString out;
    out.resize(bytes.size());
    QChar* d = out.data();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        d[i] = (b >= 0x80 && b < 0xA0) ? QChar(kHigh[b - 0x80]) : QChar(b);
    }
    return out;
}

QByteArray toCp1252(const QString& text, char substitute)
{
    QByteArray out;
    out.resize(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const int b = encodeChar(text[i].unicode());
        out[i] = b < 0 ? substitute : static_cast<char>(b);
    }
    return out;
}

bool canEncodeCp1252(QChar c)
{
    return encodeChar(c.unicode()) >= 0;
}

bool canEncodeCp1252(const QString& text)
{
    for (QChar c : text)
        if (!canEncodeCp1252(c))
            return false;
    return true;
}

QString stripNonCp1252(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        // Paragraph and line separators are line breaks of a text widget,
        // which the file boundary turns into CR LF; they are kept.
        if (canEncodeCp1252(c) || c == QChar(0x2029) || c == QChar(0x2028))
            out += c;
    }
    return out;
}

} // namespace platform
