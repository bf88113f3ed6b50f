/*
 * Converts letter settings between stored text and checked values, and reads the defaults and the
 * template values from ini files. The small converters checkStateOf, colourOf and positionOf turn
 * stored text into numbers within a range, so damaged input ends as a fallback instead of an
 * error. Saving takes the existing index text, replaces the settings in it and writes it back. The
 * four text parts share one numbering, 0 to 3, across the arrays.
 */
#include "letters/KaLetterSettingsValues.h"

#include "frame/DivuDudezo.h"
#include "frame/IniFiles.h"
#include "frame/RecordFiles.h"
#include "frame/SaveFiles.h"
#include "frame/TextBasics.h"
#include "platform/FileSystem.h"

#include <QFileInfo>

namespace {

QString num(qint64 v)
{
    return QString::number(v);
}

QString docSet(const char* key, const char* defaultValue, const QString& file)
{
    return ReadIni(QStringLiteral("DocSet"), QLatin1String(key), QLatin1String(defaultValue), file);
}

const char* const kSizeKeys[4] = {"CFS", "PFS", "TFS", "ImaTFS"};

} // namespace

// States 0, 1 and 2 are kept; a stored "3" or "-1" gives 0.
qint16 checkStateOf(const QString& stored)
{
    const qint32 v = leadingInt32(stored);
    return v >= 0 && v <= 2 ? qint16(v) : qint16(0);
}

qint32 colourOf(const QString& stored)
{
    const qint64 v = leadingInt64(stored);
    // The upper limit is 16777215, the largest 24-bit value; 16777216 and negative numbers give 0.
    return v >= 0 && v <= 0xFFFFFF ? qint32(v) : 0;
}

// The fallback is returned without a range test, so the caller must pass one that fits. With the
// range 0 to 5 and fallback 3, "4" gives 4 and "7" gives 3.
qint16 positionOf(const QString& stored, int lo, int hi, int otherwise)
{
    const qint32 v = leadingInt32(stored);
    return qint16(v >= lo && v <= hi ? v : otherwise);
}

// Each value is looked up by its key in the index text, so the order of the records does not
// matter. The two text arguments stand in where the index has no link or no unsubscribe text.
LetterSettingsValues letterSettingsFromIndex(const QString& text, const QString& homePage,
                                             const QString& unsubscribeText)
{
    const auto get = [&text](const QString& key) { return records::valueOf(text, key); };
    LetterSettingsValues v;
    v.Prea = checkStateOf(get(QStringLiteral("Prea")));
    v.Wrap = checkStateOf(get(QStringLiteral("Wrap")));
    for (int n = 0; n < 4; ++n) {
        v.Size[n] = positionOf(get(QLatin1String(kSizeKeys[n])), 0, 5, 0);
        v.Bold[n] = positionOf(get(QStringLiteral("B%1").arg(n)), 0, 1, 0);
        v.Italic[n] = positionOf(get(QStringLiteral("I%1").arg(n)), 0, 1, 0);
        v.Back[n] = colourOf(get(QStringLiteral("picBgr%1").arg(n)));
        v.Fore[n] = colourOf(get(QStringLiteral("ForeC%1").arg(n)));
    }
    v.FN = positionOf(get(QStringLiteral("FN")), 0, 1, 0);
    v.FontAC = positionOf(get(QStringLiteral("FontAC")), 0, 5, 0);
    const qint32 noText = leadingInt32(get(QStringLiteral("CSubscrNo")));
    v.CSubscrNo = checkStateOf(get(QStringLiteral("CSubscrNo")));
    // The text is loaded just for number 0, with the caller's text for an empty record. Otherwise
    // CSubscr stays as v started.
    if (noText == 0) {
        v.CSubscr = get(QStringLiteral("CSubscr"));
        if (v.CSubscr.isEmpty())
            v.CSubscr = unsubscribeText;
    }
    const QString autoLink = get(QStringLiteral("AHREFAuto"));
    // An empty record counts as on, while a stored "0" stays off. checkStateOf alone could not
    // make that difference.
    v.AHREFAuto = autoLink.isEmpty() ? qint16(1) : checkStateOf(autoLink);
    v.AHREF = get(QStringLiteral("AHREF"));
    if (v.AHREF.isEmpty())
        v.AHREF = homePage;
    v.DefLSInet = get(QStringLiteral("DefLSInet"));
    v.DefLSPrnt = get(QStringLiteral("DefLSPrnt"));
    v.DefTempla = get(QStringLiteral("DefTempla"));
    return v;
}

// Each step works on the result of the one before, starting from the text passed in. The key names
// must stay equal to those letterSettingsFromIndex reads, or a saved setting would not come back.
QString indexWithSettings(const QString& indexText, const LetterSettingsValues& v)
{
    QString t = indexText;
    const auto set
        = [&t](const QString& key, const QString& value) { t = records::withValue(t, key, value); };
    set(QStringLiteral("Prea"), num(v.Prea));
    for (int n = 0; n < 4; ++n)
        set(QLatin1String(kSizeKeys[n]), num(v.Size[n]));
    for (int n = 0; n < 4; ++n) {
        set(QStringLiteral("B%1").arg(n), num(v.Bold[n]));
        set(QStringLiteral("I%1").arg(n), num(v.Italic[n]));
    }
    set(QStringLiteral("FN"), num(v.FN));
    set(QStringLiteral("FontAC"), num(v.FontAC));
    set(QStringLiteral("Wrap"), num(v.Wrap));
    set(QStringLiteral("CSubscr"), v.CSubscr);
    set(QStringLiteral("CSubscrNo"), num(v.CSubscrNo));
    set(QStringLiteral("AHREFAuto"), num(v.AHREFAuto));
    set(QStringLiteral("AHREF"), v.AHREF);
    set(QStringLiteral("DefLSInet"), v.DefLSInet);
    set(QStringLiteral("DefLSPrnt"), v.DefLSPrnt);
    set(QStringLiteral("DefTempla"), v.DefTempla);
    for (int n = 0; n < 4; ++n) {
        set(QStringLiteral("picBgr%1").arg(n), num(v.Back[n]));
        set(QStringLiteral("ForeC%1").arg(n), num(v.Fore[n]));
    }
    return t;
}

void SaveLetterSettings(const QString& letterId, const LetterSettingsValues& values)
{
    // The ID becomes part of a path, so a name that is not bare ends the save without a message.
    if (!platform::isBareName(letterId))
        return;
    const QString path = records::letterIndexPath(letterId);
    // A missing index was reported when the dialog opened; it is made anew.
    bool ok = true;
    const QString text = QFileInfo::exists(path)
        ? ReadTextFile(path, QStringLiteral("SLetI"), &ok, LineRule::CrOnly)
        : QString();
    // A failed read must not go on to the save, which would replace the index with a text holding
    // the settings alone.
    if (!ok)
        return;
    SaveTextFile(indexWithSettings(text, values), path, QStringLiteral("SLetISav"));
}

// The defaults are read as text and go through the same converters as a letter's own values, so a
// bad entry in the file is limited in the same way.
DocSetDefaults ReadDocSetDefaults(const QString& file)
{
    DocSetDefaults d;
    d.Prea = checkStateOf(docSet("Prea", "1", file));
    const int sizeDefaults[4] = {2, 2, 3, 2};
    for (int n = 0; n < 4; ++n) {
        const int def = sizeDefaults[n];
        // The part's default serves twice: as the text for an absent key and as the fallback for a
        // number outside 0 to 5. For part 2 both are 3. The temporary byte array lives until
        // docSet has returned.
        d.Size[n] = positionOf(docSet(kSizeKeys[n], QByteArray::number(def).constData(), file), 0, 5, def);
        // The digit is added as a character, so n = 2 gives the key "B2".
        d.Bold[n] = positionOf(docSet(QByteArray("B").append(char('0' + n)).constData(), "", file), 0, 1, 0);
        d.Italic[n]
            = positionOf(docSet(QByteArray("I").append(char('0' + n)).constData(), "", file), 0, 1, 0);
    }
    // A family outside 0 .. 1 selects Arial.
    d.FN = positionOf(docSet("FN", "0", file), 0, 1, 1);
    d.Wrap = checkStateOf(docSet("Wrap", "0", file));
    d.FontAC = positionOf(docSet("FontAC", "0", file), 0, 5, 0);
    return d;
}

bool storedDiffersFromDefaults(const QString& indexText, const QString& file)
{
    struct Key {
        QString key;
        const char* defaultValue;
    };
    QList<Key> keys{{QStringLiteral("Prea"), "1"},   {QStringLiteral("CFS"), "2"},
                    {QStringLiteral("PFS"), "2"},    {QStringLiteral("TFS"), "3"},
                    {QStringLiteral("ImaTFS"), "2"}, {QStringLiteral("FN"), "0"},
                    {QStringLiteral("Wrap"), "1"}};
    for (int n = 0; n < 4; ++n) {
        keys.append({QStringLiteral("B%1").arg(n), ""});
        keys.append({QStringLiteral("I%1").arg(n), ""});
    }
    // The values are compared as text, not as numbers, so "02" and "2" count as different. The
    // first difference ends the search.
    for (const Key& k : keys) {
        if (records::valueOf(indexText, k.key)
            != ReadIni(QStringLiteral("DocSet"), k.key, QLatin1String(k.defaultValue), file))
            return true;
    }
    return false;
}

bool isLinkAddress(const QString& text)
{
    return text.left(7).toLower() == QLatin1String("http://")
        || text.left(8).toLower() == QLatin1String("https://");
}

qint32 TemplateSettings::backOf(int n) const
{
    // Parts 0 to 2 share one text background and part 3 has its own. A transparent part takes the
    // page colour: with TextTransparent 1, part 1 returns PageBack whatever TextBack holds.
    if (n < 3)
        return TextTransparent == 1 ? PageBack : TextBack;
    return PictureTextTransparent == 1 ? PageBack : PictureTextBack;
}

qint16 TemplateSettings::flagOf(int n) const
{
    return n < 3 ? TextTransparent : PictureTextTransparent;
}

QString templateFolder(const QString& name)
{
    // No template (an empty name) reads set.inf directly under the models
    // folder, where none normally is.
    if (name.isEmpty())
        return ModelsDir;
    // A name that is not bare gives an empty folder, which ReadTemplateValues takes as the sign to
    // read nothing.
    return platform::isBareName(name) ? ModelsDir + QLatin1Char('/') + name : QString();
}

TemplateSettings ReadTemplateValues(const QString& name)
{
    TemplateSettings t;
    const QString folder = templateFolder(name);
    if (folder.isEmpty())
        return t;
    const QString file = folder + QStringLiteral("/set.inf");
    // The reads below go on even without the file, so found is what tells a caller whether the
    // values come from a template.
    t.found = QFileInfo(file).isFile();
    const auto get = [&file](const QString& key, const char* def) {
        return ReadIni(QStringLiteral("ImgB"), key, QLatin1String(def), file);
    };
    for (int n = 0; n < 4; ++n) {
        // The file numbers the parts from 1, the arrays from 0: FBld1 belongs to part 0 and FBld4
        // to part 3.
        t.Bold[n] = checkStateOf(get(QStringLiteral("FBld%1").arg(n + 1), "0"));
        t.Italic[n] = checkStateOf(get(QStringLiteral("FIta%1").arg(n + 1), "0"));
        // The size is kept as the stored text and is not checked here, so whoever uses it has to
        // convert it.
        t.Size[n] = get(QStringLiteral("FSiz%1").arg(n + 1), "");
    }
    t.PageBack = colourOf(get(QStringLiteral("F1bgc"), "0"));
    t.TextBack = colourOf(get(QStringLiteral("F2bgc"), "0"));
    t.PictureTextBack = colourOf(get(QStringLiteral("F3bgc"), "0"));
    // Just the number 1 switches transparency on; a 2, which checkStateOf would keep, gives 0.
    // backOf compares with 1.
    t.TextTransparent = qint16(leadingInt32(get(QStringLiteral("F2transp"), "0")) == 1 ? 1 : 0);
    t.PictureTextTransparent = qint16(leadingInt32(get(QStringLiteral("F3transp"), "0")) == 1 ? 1 : 0);
    const char* const fore[4] = {"Bcapfc", "Bpreafc", "Bbtfc", "Ptfc"};
    for (int n = 0; n < 4; ++n)
        t.Fore[n] = colourOf(get(QLatin1String(fore[n]), "0"));
    t.FN = positionOf(get(QStringLiteral("FName"), "0"), 0, 1, 0);
    const QString picture = get(QStringLiteral("PicBgr"), "");
    // A picture entry with a path in it is dropped, so the name can be joined to the template's
    // folder without leaving it.
    t.PicBgr = platform::isBareName(picture) ? picture : QString();
    t.FDW = get(QStringLiteral("FDW"), "0");
    t.SDW = get(QStringLiteral("SDW"), "0");
    return t;
}
