#include "templates/DraftFile.h"

#include "frame/Colors.h"
#include "frame/IniFiles.h"
#include "frame/TextBasics.h"
#include "platform/FileSystem.h"

#include <QFileInfo>

#include <algorithm>

namespace drafts {
namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kSection = QStringLiteral("D");

// The reader trims blanks around a value and takes off one matching pair of
// quotes around it; a value that would change that way goes inside one more
// pair of double quotes, so that it reads back as it was written.
QString storedValue(const QString& value)
{
    auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    const bool trimmedAway = !value.isEmpty() && (blank(value.front()) || blank(value.back()));
    const bool quoted = value.size() >= 2 && value.front() == value.back()
        && (value.front() == QLatin1Char('"') || value.front() == QLatin1Char('\''));
    return trimmedAway || quoted ? QLatin1Char('"') + value + QLatin1Char('"') : value;
}

QString line(const QString& key, const QString& value)
{
    return key + QLatin1Char('=') + storedValue(value) + kCrLf;
}

QString colorLines(const QString& key, qint32 value, bool withHex)
{
    QString out = line(key, QString::number(value));
    if (withHex)
        out += line(key + QLatin1Char('#'), ConvertColorToHTML(value));
    return out;
}

} // namespace

QString draftText(const TemplateDesign& d, const QString& draftName, const QString pictures[3])
{
    QString t = QStringLiteral("This is automatically generated file - DO NOT EDIT") + kCrLf + kCrLf
        + QStringLiteral("[D]") + kCrLf;
    t += line(QStringLiteral("Dir"), draftName);
    t += colorLines(QStringLiteral("MFbrdc"), d.colors[SlotBorder], true);
    t += colorLines(QStringLiteral("F1bgc"), d.colors[SlotPage], true);
    t += colorLines(QStringLiteral("F2bgc"), d.colors[SlotTextFrame], true);
    t += colorLines(QStringLiteral("F3bgc"), d.colors[SlotPictureFrame], true);
    t += line(QStringLiteral("PicWdth"), d.pictureWidth);
    t += colorLines(QStringLiteral("Bcapfc"), d.colors[SlotCaption], true);
    t += colorLines(QStringLiteral("Bpreafc"), d.colors[SlotPreamble], true);
    t += colorLines(QStringLiteral("Bbtfc"), d.colors[SlotBodyText], true);
    t += colorLines(QStringLiteral("Ptfc"), d.colors[SlotPictureText], true);
    t += line(QStringLiteral("F2transp"), QString::number(d.frameTransparent[0]));
    t += line(QStringLiteral("F3transp"), QString::number(d.frameTransparent[1]));
    t += line(QStringLiteral("PrinterA"), QString::number(d.printerActive));
    t += line(QStringLiteral("PicHd"), pictures[PictureHeader]);
    t += line(QStringLiteral("PicBgr"), pictures[PictureBackground]);
    t += line(QStringLiteral("PicPrntr"), pictures[PicturePrinter]);
    t += colorLines(QStringLiteral("LinkC"), d.colors[SlotLink], false);
    t += colorLines(QStringLiteral("VLinkC"), d.colors[SlotVisitedLink], false);
    t += line(QStringLiteral("ImaLnk"), QString::number(d.imageLink));
    for (int i = 0; i < 4; ++i) {
        const QString n = QString::number(i);
        t += line(QStringLiteral("FBld") + n, QString::number(d.bold[i]));
        t += line(QStringLiteral("FIta") + n, QString::number(d.italic[i]));
        t += line(QStringLiteral("FSiz") + n, d.size[i]);
    }
    t += line(QStringLiteral("FName"), d.fontFamily == 0 ? QStringLiteral("0") : QStringLiteral("1"));
    return t;
}

bool isPictureName(const QString& name)
{
    if (!platform::isBareName(name, platform::NameUse::New))
        return false;
    for (const QChar c : name) {
        const bool ok = (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('-')
            || c == QLatin1Char('_') || c == QLatin1Char('.');
        if (!ok)
            return false;
    }
    const QString lower = name.toLower();
    for (const char* ext : {".jpg", ".jpeg", ".gif", ".png", ".bmp"}) {
        const QString e = QLatin1String(ext);
        if (lower.endsWith(e) && lower.size() > e.size())
            return true;
    }
    return false;
}

qint32 draftColor(const QString& text)
{
    const qint64 value = leadingInt64(text);
    return (value < 0 || value > 0xFFFFFF) ? 0 : qint32(value);
}

qint16 draftSwitch(const QString& text)
{
    return leadingInt64(text) == 1 ? 1 : 0;
}

QString draftPictureWidth(const QString& text)
{
    if (text.isEmpty())
        return text;
    return QString::number(std::clamp<qint64>(leadingInt64(text), 0, 999));
}

DraftValues readDraft(const QString& path)
{
    DraftValues v;
    v.fileFound = !path.isEmpty() && QFileInfo(path).isFile();
    auto read = [&](const QString& key, const QString& def) { return ReadIni(kSection, key, def, path); };
    const QString zero = QStringLiteral("0");
    TemplateDesign& d = v.design;
    d.colors[SlotBorder] = draftColor(read(QStringLiteral("MFbrdc"), zero));
    d.colors[SlotPage] = draftColor(read(QStringLiteral("F1bgc"), zero));
    d.colors[SlotTextFrame] = draftColor(read(QStringLiteral("F2bgc"), zero));
    d.colors[SlotPictureFrame] = draftColor(read(QStringLiteral("F3bgc"), zero));
    d.pictureWidth = draftPictureWidth(read(QStringLiteral("PicWdth"), QStringLiteral("300")));
    d.colors[SlotCaption] = draftColor(read(QStringLiteral("Bcapfc"), zero));
    d.colors[SlotPreamble] = draftColor(read(QStringLiteral("Bpreafc"), zero));
    d.colors[SlotBodyText] = draftColor(read(QStringLiteral("Bbtfc"), zero));
    d.colors[SlotPictureText] = draftColor(read(QStringLiteral("Ptfc"), zero));
    d.frameTransparent[0] = draftSwitch(read(QStringLiteral("F2transp"), zero));
    d.frameTransparent[1] = draftSwitch(read(QStringLiteral("F3transp"), zero));
    d.printerActive = draftSwitch(read(QStringLiteral("PrinterA"), zero));
    v.pictures[PictureHeader] = read(QStringLiteral("PicHd"), QString());
    v.pictures[PictureBackground] = read(QStringLiteral("PicBgr"), QString());
    v.pictures[PicturePrinter] = read(QStringLiteral("PicPrntr"), QString());
    d.colors[SlotLink] = draftColor(read(QStringLiteral("LinkC"), zero));
    d.colors[SlotVisitedLink] = draftColor(read(QStringLiteral("VLinkC"), zero));
    d.imageLink = draftSwitch(read(QStringLiteral("ImaLnk"), zero));
    for (int i = 0; i < 4; ++i) {
        const QString n = QString::number(i);
        d.bold[i] = draftSwitch(read(QStringLiteral("FBld") + n, zero));
        d.italic[i] = draftSwitch(read(QStringLiteral("FIta") + n, zero));
        d.size[i] = read(QStringLiteral("FSiz") + n, QString());
    }
    d.fontFamily = draftSwitch(read(QStringLiteral("FName"), zero));
    return v;
}

} // namespace drafts
