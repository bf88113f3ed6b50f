// The shipped language files: English and Swedish hold the same codes in
// every section, each text filled in and shaped like its English twin (line
// breaks, tags, blanks that join it to other text), nothing but bytes that
// Windows-1252 stores, menu access keys that do not clash, and every code
// that the program's source asks for.
#include "platform/Codec1252.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <gtest/gtest.h>

#include <optional>

namespace {

std::string s(const QString& text)
{
    return text.toStdString();
}

const char* const kFiles[] = {"english.lng", "svenska.lng"};
const QChar kLineBreak(0x201A); // the byte 0x82 in memory

QByteArray shippedBytes(const char* name)
{
    QFile f(QStringLiteral(QP_SOURCE_DIR "/data/") + QLatin1String(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// One language file: its sections in file order, each with its entries in
// file order. Duplicated codes are kept so that a test can find them.
struct LanguageFile {
    QStringList sections;
    QMap<QString, QList<QPair<QString, QString>>> entries;

    QHash<QString, QString> section(const QString& name) const
    {
        QHash<QString, QString> map;
        for (const auto& e : entries.value(name))
            if (!map.contains(e.first))
                map.insert(e.first, e.second);
        return map;
    }
    std::optional<QString> text(const QString& sectionName, const QString& code) const
    {
        for (const auto& e : entries.value(sectionName))
            if (e.first == code)
                return e.second;
        return std::nullopt;
    }
};

LanguageFile parse(const QByteArray& bytes)
{
    LanguageFile file;
    QString current;
    const QStringList lines = platform::fromCp1252(bytes).split(QStringLiteral("\r\n"));
    for (const QString& line : lines) {
        if (line.startsWith(QLatin1Char('['))) {
            current = line.mid(1, line.indexOf(QLatin1Char(']')) - 1);
            file.sections << current;
            continue;
        }
        const int eq = line.indexOf(QLatin1Char('='));
        if (!current.isEmpty() && eq > 0)
            file.entries[current].append({line.left(eq), line.mid(eq + 1)});
    }
    return file;
}

LanguageFile shipped(const char* name)
{
    return parse(shippedBytes(name));
}

// What must stay as it is when a text is translated: printf and Qt
// placeholders, braces, HTML tags, and the blanks at either end (callers join
// such texts to numbers and names).
QStringList fixedParts(const QString& text)
{
    static const QRegularExpression parts(QStringLiteral(R"(%\d+|%[sd]|\{[^}]*\}|</?[A-Za-z][^<>]*>)"));
    QStringList found;
    for (auto it = parts.globalMatch(text); it.hasNext();)
        found << it.next().captured();
    found << QString::number(text.count(kLineBreak)) + QStringLiteral(" breaks");
    found << QStringLiteral("lead ") + QString::number(text.startsWith(QLatin1Char(' ')));
    found << QStringLiteral("trail ") + QString::number(text.endsWith(QLatin1Char(' ')));
    return found;
}

// The key a menu caption gives with "&" (lower case), or "" when it has none.
QString accessKey(const QString& caption)
{
    for (int i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != QLatin1Char('&'))
            continue;
        if (caption[i + 1] != QLatin1Char('&'))
            return caption.mid(i + 1, 1).toLower();
        ++i;
    }
    return QString();
}

// ---------------------------------------------------------------------------
// The codes the program asks for, found in its source.

struct AskedCode {
    QString section; // "Str", "Cap", "Btn"; empty: some section (a table entry)
    QString code;
    bool readShort = false; // read with LangStr or LangText: at most 127 characters
    QString where;
};

// The text from `open` (just after a "(") to its matching ")".
QString argumentsAt(const QString& text, int open)
{
    int depth = 1;
    bool inString = false;
    for (int i = open; i < text.size(); ++i) {
        const QChar c = text[i];
        if (inString) {
            if (c == QLatin1Char('\\'))
                ++i;
            else if (c == QLatin1Char('"'))
                inString = false;
        } else if (c == QLatin1Char('"')) {
            inString = true;
        } else if (c == QLatin1Char('(')) {
            ++depth;
        } else if (c == QLatin1Char(')') && --depth == 0) {
            return text.mid(open, i - open);
        }
    }
    return QString();
}

// The top-level arguments of a call's argument text.
QStringList splitArguments(const QString& args)
{
    QStringList parts;
    int depth = 0;
    bool inString = false;
    int start = 0;
    for (int i = 0; i < args.size(); ++i) {
        const QChar c = args[i];
        if (inString) {
            if (c == QLatin1Char('\\'))
                ++i;
            else if (c == QLatin1Char('"'))
                inString = false;
        } else if (c == QLatin1Char('"')) {
            inString = true;
        } else if (c == QLatin1Char('(') || c == QLatin1Char('[') || c == QLatin1Char('{')) {
            ++depth;
        } else if (c == QLatin1Char(')') || c == QLatin1Char(']') || c == QLatin1Char('}')) {
            --depth;
        } else if (c == QLatin1Char(',') && depth == 0) {
            parts << args.mid(start, i - start).trimmed();
            start = i + 1;
        }
    }
    parts << args.mid(start).trimmed();
    return parts;
}

// The values a loop variable runs through: the nearest "for (int v = a; v < b"
// (or "<=") before `pos`.
QList<int> loopValues(const QString& text, int pos, const QString& var)
{
    const QRegularExpression loop(
        QStringLiteral(R"(for\s*\(\s*(?:int|qint\d+)\s+%1\s*=\s*(\d+)\s*;\s*%1\s*(<=?)\s*(\d+)\s*;)")
            .arg(QRegularExpression::escape(var)));
    QRegularExpressionMatch last;
    for (auto it = loop.globalMatch(text.left(pos)); it.hasNext();)
        last = it.next();
    QList<int> values;
    if (!last.hasMatch())
        return values;
    const int from = last.captured(1).toInt();
    const int to = last.captured(3).toInt() - (last.captured(2) == QLatin1String("<=") ? 0 : 1);
    for (int v = from; v <= to; ++v)
        values << v;
    return values;
}

// The literals of an array defined in `text` as "name[...] = { ... }".
QStringList arrayLiterals(const QString& text, const QString& name)
{
    const QRegularExpression def(
        QStringLiteral(R"(\b%1\s*\[\w*\]\s*=\s*\{([^;]*)\};)").arg(QRegularExpression::escape(name)));
    const QRegularExpressionMatch m = def.match(text);
    QStringList literals;
    if (!m.hasMatch())
        return literals;
    static const QRegularExpression literal(QStringLiteral(R"re("([^"]*)"|\b(\d{3,6})\b)re"));
    for (auto it = literal.globalMatch(m.captured(1)); it.hasNext();) {
        const QRegularExpressionMatch l = it.next();
        literals << (l.captured(1).isEmpty() ? l.captured(2) : l.captured(1));
    }
    return literals;
}

// The codes that one key argument stands for; empty when it is a plain
// variable (a caller's parameter or a value computed elsewhere).
QStringList codesOfArgument(const QString& text, int pos, const QString& argument)
{
    static const QRegularExpression wrapped(QStringLiteral(
        R"re(^(?:QStringLiteral|QLatin1String|QString::fromLatin1|QString)\s*\(\s*(.*)\s*\)$)re"));
    static const QRegularExpression literal(QStringLiteral(R"re(^"([^"%]*)"$)re"));
    static const QRegularExpression number(QStringLiteral(R"re(^(\d{3,6})$)re"));
    static const QRegularExpression ternary(QStringLiteral(
        R"re(\?\s*(?:QStringLiteral\s*\(\s*)?"([^"]+)"\s*\)?\s*:\s*(?:QStringLiteral\s*\(\s*)?"([^"]+)")re"));
    static const QRegularExpression sum(
        QStringLiteral(R"re(^(?:QString::number\s*\(\s*)?(\d{3,6})\s*\+\s*(\w+)\s*\)?$)re"));
    static const QRegularExpression argForm(QStringLiteral(
        R"re(^QStringLiteral\s*\(\s*"(\w*)%1"\s*\)\s*\.arg\s*\(\s*(\w+)\s*(,\s*(\d+)\s*,\s*10)?)re"));
    static const QRegularExpression prefix(QStringLiteral(
        R"re(^QStringLiteral\s*\(\s*"(\w+)"\s*\)\s*\+\s*QString::number\s*\(\s*(\w+)\s*(?:\+\s*(\d+)\s*)?\)$)re"));
    static const QRegularExpression element(QStringLiteral(R"re(^(\w+)\s*\[[^\]]*\]$)re"));

    const QString a = argument.trimmed();
    QStringList codes;
    QRegularExpressionMatch m = wrapped.match(a);
    const QString inner = m.hasMatch() ? m.captured(1).trimmed() : a;
    if ((m = literal.match(inner)).hasMatch() || (m = number.match(inner)).hasMatch())
        return {m.captured(1)};
    if ((m = ternary.match(a)).hasMatch())
        return {m.captured(1), m.captured(2)};
    if ((m = sum.match(a)).hasMatch()) {
        for (int v : loopValues(text, pos, m.captured(2)))
            codes << QString::number(m.captured(1).toInt() + v);
        return codes;
    }
    if ((m = argForm.match(a)).hasMatch()) {
        const int width = m.captured(4).isEmpty() ? 0 : m.captured(4).toInt();
        for (int v : loopValues(text, pos, m.captured(2)))
            codes << m.captured(1) + QStringLiteral("%1").arg(v, width, 10, QLatin1Char('0'));
        return codes;
    }
    if ((m = prefix.match(a)).hasMatch()) {
        for (int v : loopValues(text, pos, m.captured(2)))
            codes << m.captured(1) + QString::number(v + m.captured(3).toInt());
        return codes;
    }
    m = element.match(inner.isEmpty() ? a : inner);
    if (!m.hasMatch())
        m = QRegularExpression(QStringLiteral(R"(^QLatin1String\s*\(\s*(\w+)\s*\[[^\]]*\]\s*\)$)")).match(a);
    if (m.hasMatch())
        return arrayLiterals(text, m.captured(1));
    return codes;
}

QString sectionOfArgument(const QString& arg)
{
    if (arg.contains(QLatin1String("\"Btn\"")))
        return QStringLiteral("Btn");
    return QStringLiteral("Cap"); // "Cap", or the local `cap` that holds it
}

// Every code the source asks for: the literal codes of LangStr, LangLong and
// LangText calls and of the small helpers that wrap them, codes counted up in
// loops ("1521 + i", "1530%1" with a two-digit number), the tables that a call
// picks its code from, and every code-shaped literal in a file that reads
// language texts.
QList<AskedCode> codesAskedBySource()
{
    QList<AskedCode> asked;
    static const QRegularExpression call(QStringLiteral(R"(\bLang(Str|Long|Text)\s*\()"));
    static const QRegularExpression helper(QStringLiteral(
        R"(\b(\w+)\s*(?:=\s*\[[^\]]*\]\s*)?\(\s*(?:const\s+)?(?:int|char\s*\*|char\s+const\s*\*|QString\s*&|QLatin1String)\s*(\w+)\s*[,)])"));
    // A literal joined to a number ("141" + slot) is a prefix, not a code.
    static const QRegularExpression codeShaped(
        QStringLiteral(R"re("(\d{3,6}[a-z]?|D\d{3})"(?!\s*\)\s*\+))re"));

    QDirIterator it(QStringLiteral(QP_SOURCE_DIR "/src"), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                    QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(f.readAll());
        const QString shortPath = path.mid(QStringLiteral(QP_SOURCE_DIR "/").size());
        if (!call.match(text).hasMatch() || shortPath == QLatin1String("src/logic/frame/Lang.cpp"))
            continue;
        auto add = [&](const QString& section, const QStringList& codes, bool readShort, int pos) {
            const QString where
                = shortPath + QLatin1Char(':') + QString::number(text.left(pos).count(QLatin1Char('\n')) + 1);
            for (const QString& code : codes)
                asked.append({section, code, readShort, where});
        };

        // Helpers: a function or lambda whose first parameter goes into a Lang call.
        struct Helper {
            QString section;
            bool readShort;
        };
        QHash<QString, Helper> helpers;
        for (auto h = helper.globalMatch(text); h.hasNext();) {
            const QRegularExpressionMatch m = h.next();
            const int brace = text.indexOf(QLatin1Char('{'), m.capturedEnd());
            if (brace < 0 || brace - m.capturedEnd() > 80)
                continue;
            const QString body = text.mid(brace, text.indexOf(QLatin1Char('}'), brace) - brace);
            const QRegularExpressionMatch inner = call.match(body);
            if (!inner.hasMatch())
                continue;
            const QString args = argumentsAt(body, inner.capturedEnd());
            if (!QRegularExpression(QStringLiteral(R"(\b%1\b)").arg(m.captured(2))).match(args).hasMatch())
                continue;
            const QString kind = inner.captured(1);
            helpers.insert(m.captured(1),
                           {kind == QLatin1String("Text") ? sectionOfArgument(splitArguments(args).value(0))
                                                          : QStringLiteral("Str"),
                            kind != QLatin1String("Long")});
        }

        for (auto c = call.globalMatch(text); c.hasNext();) {
            const QRegularExpressionMatch m = c.next();
            const QStringList args = splitArguments(argumentsAt(text, m.capturedEnd()));
            const QString kind = m.captured(1);
            if (kind == QLatin1String("Text"))
                add(sectionOfArgument(args.value(0)), codesOfArgument(text, m.capturedStart(), args.value(1)),
                    true, m.capturedStart());
            else
                add(QStringLiteral("Str"), codesOfArgument(text, m.capturedStart(), args.value(0)),
                    kind == QLatin1String("Str"), m.capturedStart());
        }
        for (auto h = helpers.cbegin(); h != helpers.cend(); ++h) {
            const QRegularExpression use(QStringLiteral(R"(\b%1\s*\()").arg(h.key()));
            for (auto u = use.globalMatch(text); u.hasNext();) {
                const QRegularExpressionMatch m = u.next();
                const QString first = splitArguments(argumentsAt(text, m.capturedEnd())).value(0);
                add(h->section, codesOfArgument(text, m.capturedStart(), first), h->readShort,
                    m.capturedStart());
            }
        }
        for (auto l = codeShaped.globalMatch(text); l.hasNext();) {
            const QRegularExpressionMatch m = l.next();
            add(QString(), {m.captured(1)}, false, m.capturedStart());
        }
    }
    return asked;
}

// Code-shaped literals of files that read language texts which are not codes.
const QSet<QString> kNotCodes = {
    QStringLiteral("300"), // the default width of the template's picture column, in pixels
    QStringLiteral("755"), // the rights of a folder the send makes on the web host
};

// The menus of the windows: the codes of the captions that share one menu
// (a menu bar's titles, or the commands of one drop-down menu).
const QList<QStringList> kMenus = {
    // main window
    {"1700", "1706", "1710"},
    {"1701", "1702", "1703", "17031", "1704", "1705"},
    {"1707", "1708", "1709"},
    {"1711", "1712", "1713", "1715"},
    // letter editor
    {"1601", "1610"},
    {"1602", "1603", "1604", "1605", "1606", "1607", "1608", "1609"},
    {"1611", "1612", "1613"},
    // subscriber register
    {"2071", "2073", "2080"},
    {"2072"},
    {"2074", "2075", "2076", "2077", "2078", "2079"},
    {"2081", "2082", "2083", "2084", "2085"},
    // send window
    {"1487"},
    {"1485", "1486"},
};

} // namespace

TEST(LanguageFiles, BothHoldTheSameCodesInEverySectionOnceEach)
{
    const LanguageFile english = shipped(kFiles[0]);
    const LanguageFile swedish = shipped(kFiles[1]);
    ASSERT_FALSE(english.sections.isEmpty());
    ASSERT_FALSE(swedish.sections.isEmpty());
    EXPECT_EQ(s(english.sections.join(QLatin1Char(' '))), "Me Str Cap Btn");
    EXPECT_EQ(s(swedish.sections.join(QLatin1Char(' '))), s(english.sections.join(QLatin1Char(' '))));
    for (const LanguageFile* file : {&english, &swedish}) {
        for (const QString& section : file->sections) {
            QSet<QString> seen;
            for (const auto& e : file->entries.value(section)) {
                EXPECT_FALSE(seen.contains(e.first)) << s(section) << " " << s(e.first) << " twice";
                seen.insert(e.first);
            }
        }
    }
    for (const QString& section : english.sections) {
        const QHash<QString, QString> en = english.section(section);
        const QHash<QString, QString> sv = swedish.section(section);
        for (auto e = en.cbegin(); e != en.cend(); ++e)
            EXPECT_TRUE(sv.contains(e.key())) << "svenska.lng lacks [" << s(section) << "] " << s(e.key());
        for (auto e = sv.cbegin(); e != sv.cend(); ++e) {
            EXPECT_TRUE(en.contains(e.key()))
                << "english.lng lacks [" << s(section) << "] " << s(e.key());
        }
    }
    EXPECT_EQ(s(english.text(QStringLiteral("Me"), QStringLiteral("L")).value_or(QString())), "English");
    EXPECT_EQ(s(english.text(QStringLiteral("Me"), QStringLiteral("LID")).value_or(QString())), "EN");
    EXPECT_EQ(s(swedish.text(QStringLiteral("Me"), QStringLiteral("L")).value_or(QString())), "Svenska");
    EXPECT_EQ(s(swedish.text(QStringLiteral("Me"), QStringLiteral("LID")).value_or(QString())), "SV");
}

TEST(LanguageFiles, EveryTextIsFilledInAndKeepsTheFixedPartsOfItsEnglishTwin)
{
    const LanguageFile english = shipped(kFiles[0]);
    const LanguageFile swedish = shipped(kFiles[1]);
    int translated = 0, shared = 0;
    for (const QString& section : english.sections) {
        const QHash<QString, QString> sv = swedish.section(section);
        for (const auto& [code, en] : english.entries.value(section)) {
            const QString where = section + QLatin1Char(' ') + code;
            EXPECT_FALSE(en.trimmed().isEmpty()) << "english.lng " << s(where);
            if (!sv.contains(code))
                continue; // reported by the test of the codes
            const QString text = sv.value(code);
            EXPECT_FALSE(text.trimmed().isEmpty()) << "svenska.lng " << s(where);
            EXPECT_EQ(s(fixedParts(text).join(QLatin1Char('|'))), s(fixedParts(en).join(QLatin1Char('|'))))
                << s(where) << ": " << s(en) << " / " << s(text);
            EXPECT_EQ(en.contains(QLatin1Char('&')), text.contains(QLatin1Char('&')))
                << s(where) << ": an access key in one language only";
            (text == en ? shared : translated)++;
        }
    }
    // A longer text put under a second code by mistake: two codes share a
    // Swedish text only where their English texts are the same too (short
    // words may fall together: "Brev" is both "Letter" and "Letters").
    QHash<QString, QPair<QString, QString>> firstWithText; // Swedish text -> where, English text
    for (const QString& section : swedish.sections) {
        for (const auto& [code, text] : swedish.entries.value(section)) {
            const QString en = english.text(section, code).value_or(QString());
            if (text.size() <= 20 || en.isEmpty())
                continue;
            const QString where = section + QLatin1Char(' ') + code;
            if (firstWithText.contains(text)) {
                EXPECT_EQ(s(en), s(firstWithText.value(text).second))
                    << s(where) << " and " << s(firstWithText.value(text).first) << " share \"" << s(text)
                    << "\"";
            } else {
                firstWithText.insert(text, {where, en});
            }
        }
    }
    // Short words such as "OK" are the same in both languages; the file as a
    // whole is Swedish.
    EXPECT_GT(translated, 10 * shared) << translated << " translated, " << shared << " as in English";
}

TEST(LanguageFiles, HoldOnlyWindows1252CharactersWithCrLfLineEnds)
{
    for (const char* name : kFiles) {
        const QByteArray bytes = shippedBytes(name);
        ASSERT_FALSE(bytes.isEmpty()) << name;
        EXPECT_TRUE(bytes.endsWith("\r\n")) << name;
        int line = 1;
        for (int i = 0; i < bytes.size(); ++i) {
            const auto b = static_cast<unsigned char>(bytes[i]);
            if (b == '\n') {
                EXPECT_TRUE(i > 0 && bytes[i - 1] == '\r') << name << " line " << line << ": LF without CR";
                ++line;
                continue;
            }
            if (b == '\r') {
                EXPECT_TRUE(i + 1 < bytes.size() && bytes[i + 1] == '\n')
                    << name << " line " << line << ": lone CR";
                continue;
            }
            EXPECT_FALSE(b < 0x20 || b == 0x7F) << name << " line " << line << ": control byte " << int(b);
            EXPECT_FALSE(b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D)
                << name << " line " << line << ": byte " << int(b) << " is no Windows-1252 character";
            // A file saved as UTF-8 shows its letters as two bytes, the first 0xC3.
            EXPECT_FALSE(b == 0xC3 && i + 1 < bytes.size() && static_cast<unsigned char>(bytes[i + 1]) >= 0x80
                         && static_cast<unsigned char>(bytes[i + 1]) <= 0xBF)
                << name << " line " << line << ": UTF-8 text";
        }
    }
}

TEST(LanguageFiles, AccessKeysDoNotClashWithinOneMenu)
{
    for (const char* name : kFiles) {
        const QHash<QString, QString> cap = shipped(name).section(QStringLiteral("Cap"));
        for (const QStringList& menu : kMenus) {
            QHash<QString, QString> owner;
            for (const QString& code : menu) {
                ASSERT_TRUE(cap.contains(code)) << name << " lacks [Cap] " << s(code);
                const QString key = accessKey(cap.value(code));
                EXPECT_FALSE(key.isEmpty()) << name << " [Cap] " << s(code) << " has no access key";
                if (key.isEmpty())
                    continue;
                EXPECT_FALSE(owner.contains(key))
                    << name << ": \"" << s(cap.value(code)) << "\" and \"" << s(cap.value(owner.value(key)))
                    << "\" share the key " << s(key);
                owner.insert(key, code);
            }
        }
    }
}

TEST(LanguageFiles, EveryCodeTheProgramAsksForIsInBothFiles)
{
    const QList<AskedCode> asked = codesAskedBySource();
    QSet<QString> found;
    for (const AskedCode& a : asked)
        found.insert(a.section + QLatin1Char(' ') + a.code);
    // The scan finds each way of asking: literals, helpers, loops, tables.
    for (const char* known : {"Cap 1700", "Cap 17031", "Btn 001", "Str 088", "Str 023a", "Cap 2085",
                              "Cap 153016", "Cap 190109", "Cap 1526", "Cap 22028", "Cap 220410", "Str M12",
                              "Str 914", "Cap 1464", "Str Su", " 1212", " 2312", " 804", " D003"})
        EXPECT_TRUE(found.contains(QLatin1String(known))) << "the scan missed " << known;

    for (const char* name : kFiles) {
        const LanguageFile file = shipped(name);
        for (const AskedCode& a : asked) {
            if (a.section.isEmpty()) {
                if (kNotCodes.contains(a.code))
                    continue;
                bool anywhere = false;
                for (const QString& section :
                     {QStringLiteral("Str"), QStringLiteral("Cap"), QStringLiteral("Btn")})
                    anywhere = anywhere || file.text(section, a.code).has_value();
                EXPECT_TRUE(anywhere) << name << " lacks " << s(a.code) << " (" << s(a.where) << ")";
                continue;
            }
            const std::optional<QString> text = file.text(a.section, a.code);
            EXPECT_TRUE(text.has_value())
                << name << " lacks [" << s(a.section) << "] " << s(a.code) << " (" << s(a.where) << ")";
            if (text && a.readShort) {
                EXPECT_LE(text->size(), 127) << name << " [" << s(a.section) << "] " << s(a.code) << " ("
                                             << s(a.where) << ") is read with at most 127 characters";
            }
        }
        for (const QString& section : {QStringLiteral("Cap"), QStringLiteral("Btn")}) {
            for (const auto& [code, text] : file.entries.value(section)) {
                EXPECT_LE(text.size(), 127) << name << " [" << s(section) << "] " << s(code);
            }
        }
    }
}
