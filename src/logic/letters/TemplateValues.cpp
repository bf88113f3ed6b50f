/*
 * Turns a template's set.inf into letter index entries. templateIndexValues builds an ordered list
 * of keys and values without writing anything, and SaveTemplateValuesInLetterIndex then stores
 * them one by one. Font sizes are stored as positions in the lists from sizeListOfPart, which
 * depend on the program's settings file, so a template's size has meaning only against those
 * lists.
 */
#include "letters/TemplateValues.h"

#include "frame/DivuDudezo.h"
#include "frame/IniFiles.h"
#include "frame/MultiLineIni.h"
#include "frame/RecordFiles.h"
#include "frame/TextBasics.h"
#include "frame/TextStyles.h"
#include "platform/FileSystem.h"
#include "platform/ProgramFolder.h"

namespace {

const QString kSettingsName = QStringLiteral("set.inf");

// The leading number of a text as a plain decimal number.
QString number(const QString& text)
{
    return QString::number(leadingInt64(text));
}

} // namespace

qint16 CheckDirNotCorrupt(const QString& folder)
{
    // The listing compares without regard to case; the name must match exactly.
    const QStringList files = platform::listFiles(folder, QStringLiteral("*.inf"));
    return files.contains(kSettingsName, Qt::CaseSensitive) ? 1 : 0;
}

QStringList templateFolders()
{
    QStringList out;
    for (const QString& name : platform::listFolders(ModelsDir)) {
        // Tested before the name is joined to ModelsDir, so only bare names become part of a path.
        if (!platform::isBareName(name))
            continue;
        if (CheckDirNotCorrupt(platform::joinPath(ModelsDir, name)) == 1)
            out.append(name);
    }
    return out;
}

QStringList sizeListOfPart(qint16 part)
{
    static const char* const kSections[] = {"CaptFS", "PreaFS", "TextFS", "ImaTextFS"};
    QStringList sizes;
    // An unknown part gives an empty list, and kSections is never indexed outside its four
    // entries.
    if (part < 0 || part > 3)
        return sizes;
    for (int position = 0; position < 6; ++position) {
        const QString value = trimBlanks(
            ReadIni(QLatin1String(kSections[part]), QString::number(position), QString(), SettingsFile));
        // An empty key gets the built-in size instead of being skipped, so the list keeps six
        // entries and an index in it equals the stored position.
        sizes.append(value.isEmpty() ? QString::number(FontSizeFromIndex(part, position)) : value);
    }
    return sizes;
}

QList<QPair<QString, QString>> templateIndexValues(const QString& templateName, const QString& letterName)
{
    const QString settings = platform::joinPath(platform::joinPath(ModelsDir, templateName), kSettingsName);
    auto read = [&](const QString& key, const QString& fallback) {
        return ReadIni(QStringLiteral("ImgB"), key, fallback, settings);
    };
    const QString zero = QStringLiteral("0");

    QList<QPair<QString, QString>> values;
    auto put = [&values](const QString& key, const QString& value) { values.append({key, value}); };
    put(QStringLiteral("Name"), letterName);
    put(QStringLiteral("DefTempla"), templateName);

    static const char* const kSizeKeys[] = {"CFS", "PFS", "TFS", "ImaTFS"};
    for (qint16 k = 0; k < 4; ++k) {
        // The template counts its parts from 1 and the index from 0: FBld1 becomes B0, FBld4
        // becomes B3.
        const QString n = QString::number(k + 1);
        put(QStringLiteral("B") + QString::number(k), number(read(QStringLiteral("FBld") + n, zero)));
        put(QStringLiteral("I") + QString::number(k), number(read(QStringLiteral("FIta") + n, zero)));
        const QString size = read(QStringLiteral("FSiz") + n, QString());
        if (!size.isEmpty()) {
            // The size is looked up as text. With a list starting 8, 10, 12, the size "12" is
            // stored as position 2, while "12.0" matches nothing. Of equal entries the first one
            // counts.
            const qsizetype position = sizeListOfPart(k).indexOf(size);
            // A size missing from the template or from the list adds no entry, so the save does
            // not write that key.
            if (position >= 0)
                put(QLatin1String(kSizeKeys[k]), QString::number(position));
        }
    }

    const QString page = number(read(QStringLiteral("F1bgc"), zero));
    // A transparent part takes the page colour, because the index entries written here carry a
    // colour but no transparency flag. With F1bgc 255 and F2transp 1, picBgr0 to picBgr2 become
    // 255 whatever F2bgc holds.
    const QString text = leadingInt64(read(QStringLiteral("F2transp"), zero)) == 1
        ? page
        : number(read(QStringLiteral("F2bgc"), zero));
    const QString caption = leadingInt64(read(QStringLiteral("F3transp"), zero)) == 1
        ? page
        : number(read(QStringLiteral("F3bgc"), zero));
    put(QStringLiteral("picBgr0"), text);
    put(QStringLiteral("picBgr1"), text);
    put(QStringLiteral("picBgr2"), text);
    put(QStringLiteral("picBgr3"), caption);

    // The background picture's name becomes part of a path later on.
    const QString background = read(QStringLiteral("PicBgr"), QString());
    // A name with a path in it is dropped without a message, and no PicBgr entry is added.
    if (!background.isEmpty() && platform::isBareName(background))
        put(QStringLiteral("PicBgr"), background);

    put(QStringLiteral("ForeC0"), number(read(QStringLiteral("Bcapfc"), zero)));
    put(QStringLiteral("ForeC1"), number(read(QStringLiteral("Bpreafc"), zero)));
    put(QStringLiteral("ForeC2"), number(read(QStringLiteral("Bbtfc"), zero)));
    put(QStringLiteral("ForeC3"), number(read(QStringLiteral("Ptfc"), zero)));
    put(QStringLiteral("FN"), number(read(QStringLiteral("FName"), zero)));
    put(QStringLiteral("AHREFAuto"), number(read(QStringLiteral("ImaLnk"), zero)));
    // The link address comes from the network settings, not from the template; only AHREFAuto is
    // the template's.
    put(QStringLiteral("AHREF"),
        ReadMultiLineIni(QStringLiteral("FTP"), QStringLiteral("08"), QString(), 1, NetSettingsFile));
    // Both sides are passed on as stored, without number(); LoadPickerLetterDefaults parses and
    // limits them when it reads them back.
    put(QStringLiteral("DefLSInet"), read(QStringLiteral("FDW"), zero));
    put(QStringLiteral("DefLSPrnt"), read(QStringLiteral("SDW"), zero));
    return values;
}

void SaveTemplateValuesInLetterIndex(const QString& letterId, const QString& templateName,
                                     const QString& letterName)
{
    // Each pair is a separate index write, made in list order.
    for (const auto& [key, value] : templateIndexValues(templateName, letterName))
        SaveLetterIndexValue(letterId, key, value);
}
