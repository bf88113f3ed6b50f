/*
 * Builds a finished template from a saved draft. MakeTemplate reads the three page sources into
 * memory, swaps their |%Name%| placeholders for values read from the draft key by key, copies the
 * pictures on the way, then writes the page parts and finally set.inf. Draft values pass through
 * the draft helpers, which turn bad colours and switches into 0 before they reach a page or
 * set.inf. A missing picture, spacer or printer layout is reported and the build goes on; a bad
 * page source or a part that cannot be written ends it.
 */
#include "templates/TemplateBuilder.h"

#include "frame/Colors.h"
#include "frame/DivuDudezo.h"
#include "frame/IniFiles.h"
#include "frame/Lang.h"
#include "frame/SaveFiles.h"
#include "frame/TextBasics.h"
#include "frame/TextConversions.h"
#include "platform/FileSystem.h"
#include "platform/ProgramFolder.h"
#include "platform/Prompter.h"
#include "templates/DraftFile.h"
#include "templates/DraftStore.h"

#include <QDir>
#include <QFileInfo>

namespace templates {
namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kQuote = QStringLiteral("\"");
const QString kSourceTag = QStringLiteral("HTMLSource01");

QString quoted(const QString& text)
{
    return kQuote + text + kQuote;
}

void reportMissingPicture(int slot, const QString& name)
{
    const QString code = drafts::missingPictureCode(slot);
    platform::messageBox(LangStr(code) + QLatin1Char(' ') + name, platform::Buttons::Ok, platform::Icon::None,
                         QString(), code);
}

// Copies a draft picture into `targetFolder`; the name when it got there,
// else the empty text (reported with the slot's code).
QString copyDraftPicture(const QString& pictureFolder, const QString& name, const QString& targetFolder,
                         int slot)
{
    // No name means the draft has no picture for this slot, so nothing is reported.
    if (name.isEmpty())
        return QString();
    const QString source = platform::joinPath(pictureFolder, name);
    // The name test comes first because the name becomes part of both paths and later stands
    // unescaped in the page's HTML and in URL(...). The allowed characters leave out quotes,
    // brackets and separators.
    if (!drafts::isPictureName(name) || !QFileInfo(source).isFile()
        || !platform::copyFileReplacing(source, platform::joinPath(targetFolder, name))) {
        reportMissingPicture(slot, name);
        return QString();
    }
    return name;
}

} // namespace

void MakeNewDir(const QString& path)
{
    // Makes one level only, so a parent folder has to be made before its subfolder.
    QDir().mkdir(path);
}

bool MakeTemplate(const QString& fromDraftID, const QString& newTemplateDirName)
{
    // Both names become parts of paths below, so they are tested before any path is built.
    if (!platform::isBareName(fromDraftID) || !platform::isBareName(newTemplateDirName))
        return false;

    // The page sources come first: a missing or empty one stops the build
    // before anything is made (reading never creates a source).
    QString parts[3];
    for (int k = 0; k < 3; ++k) {
        const QString path
            = platform::joinPath(OrigTemplateDir, QStringLiteral("p") + QString::number(k + 1));
        if (!QFileInfo(path).isFile() || QFileInfo(path).size() == 0) {
            ShowMissingFileNotice(path, kSourceTag);
            return false;
        }
        bool ok = false;
        parts[k] = ReadTextFile(path, kSourceTag, &ok);
        // A file that has bytes can still fail to read or give no text. Going on would write an
        // empty page part.
        if (!ok || parts[k].isEmpty())
            return false;
    }

    const QString draftFile = drafts::draftFilePath(fromDraftID);
    const QString pictureFolder = drafts::draftPictureFolder(fromDraftID);
    // Reads the draft file again at each call; `def` is the value for a key that the draft lacks.
    auto draft = [&](const char* key, const char* def) {
        return ReadIni(QStringLiteral("D"), QLatin1String(key), QLatin1String(def), draftFile);
    };
    const QString folder = platform::joinPath(ModelsDir, newTemplateDirName);
    const QString imgFolder = platform::joinPath(folder, QStringLiteral("img"));
    MakeNewDir(folder);
    MakeNewDir(imgFolder);

    // Colours into page part 1.
    const qint16 f2transp = drafts::draftSwitch(draft("F2transp", "0"));
    const qint16 f3transp = drafts::draftSwitch(draft("F3transp", "0"));
    // The placeholders bear the same names as the draft keys, so one loop serves all eight. The
    // link colours are handled further down because their placeholders stand for a whole
    // attribute.
    for (const char* key : {"MFbrdc", "F1bgc", "F2bgc", "F3bgc", "Bcapfc", "Bpreafc", "Bbtfc", "Ptfc"}) {
        const QString k = QLatin1String(key);
        QString value;
        // Only the text frame and the picture frame can be transparent. Their stored colour is
        // then left unread, and set.inf below leaves it empty as well.
        if ((k == QLatin1String("F2bgc") && f2transp == 1) || (k == QLatin1String("F3bgc") && f3transp == 1))
            value = QStringLiteral("transparent");
        else
            value = ConvertColorToHTML(drafts::draftColor(draft(key, "0")));
        // ReplaceAll takes the new text second and the text to look for third.
        parts[0] = ReplaceAll(parts[0], value, QStringLiteral("|%") + k + QStringLiteral("%|"));
    }

    // Picture width and text column width in every part.
    const int w = leadingInt32(drafts::draftPictureWidth(draft("PicWdth", "300")));
    for (QString& part : parts) {
        part = ReplaceAll(part, QStringLiteral("WIDTH=") + quoted(QString::number(w)),
                          QStringLiteral("|%APicWidth%|"));
        part = ReplaceAll(part, QStringLiteral("WIDTH=") + quoted(QString::number(640 - w - 20)),
                          QStringLiteral("|%TextColWidth%|"));
    }

    // The spacer.
    const QString blanco = platform::joinPath(OrigTemplateDir, QStringLiteral("blanco.gif"));
    // Both forms of the header HTML below use blanco.gif, so it is copied whether or not the draft
    // has pictures. A failure is reported but does not stop the build.
    if (!QFileInfo(blanco).isFile()
        || !platform::copyFileReplacing(blanco,
                                        platform::joinPath(imgFolder, QStringLiteral("blanco.gif")))) {
        platform::messageBox(LangStr(QStringLiteral("1410")), platform::Buttons::Ok, platform::Icon::None,
                             QString(), QStringLiteral("1410"));
    }

    // Header picture.
    const QString header = copyDraftPicture(pictureFolder, draft("PicHd", ""), imgFolder, 0);
    QString headerHtml;
    // With a picture, a spacer 6 high follows it. Without one, or when its copy failed, a spacer
    // of height 0 fills the placeholder, so no raw |%PictureHeader%| is left in the page.
    if (!header.isEmpty()) {
        headerHtml = QStringLiteral("<img src=") + quoted(QStringLiteral("./") + header)
            + QStringLiteral(" border=0><br>") + kCrLf + QStringLiteral("<img src=")
            + quoted(QStringLiteral("./blanco.gif")) + QStringLiteral(" border=")
            + quoted(QStringLiteral("0")) + QStringLiteral(" height=") + quoted(QStringLiteral("6"))
            + QStringLiteral("><br>") + kCrLf;
    } else {
        headerHtml = QStringLiteral("<img src=") + quoted(QStringLiteral("./blanco.gif"))
            + QStringLiteral(" height=") + quoted(QStringLiteral("0")) + QStringLiteral(">");
    }
    parts[0] = ReplaceAll(parts[0], headerHtml, QStringLiteral("|%PictureHeader%|"));

    // Background picture.
    const QString background = copyDraftPicture(pictureFolder, draft("PicBgr", ""), imgFolder, 1);
    // `background` is empty when there is no picture or its copy failed, and the placeholder then
    // becomes URL(). The same variable feeds PicBgr in set.inf, so page and settings agree.
    parts[0] = ReplaceAll(parts[0], QStringLiteral("URL(") + background + QStringLiteral(")"),
                          QStringLiteral("|%F1bgrpic%|"));

    // Printer part.
    if (leadingInt64(draft("PrinterA", "0")) == 1) {
        const QString printerFolder = platform::joinPath(folder, QStringLiteral("printer"));
        MakeNewDir(printerFolder);
        const QString printerPicture
            = copyDraftPicture(pictureFolder, draft("PicPrntr", ""), printerFolder, 2);
        const QString layout = platform::joinPath(OrigTemplateDir, QStringLiteral("print.inf"));
        const QString layoutCopy = platform::joinPath(printerFolder, QStringLiteral("print.inf"));
        if (!QFileInfo(layout).isFile()) {
            ShowMissingFileNotice(layout, kSourceTag);
        } else if (platform::copyFileReplacing(layout, layoutCopy)) {
            // The entries go into the copy, so the shared print.inf in the source folder stays
            // unchanged for the next template.
            WriteIni(QStringLiteral("Model"), QStringLiteral("Name"), newTemplateDirName, layoutCopy);
            // Without a picture, Images is set to 0. With one, only 1img is written and Images
            // keeps the value from the copied layout.
            if (printerPicture.isEmpty())
                WriteIni(QStringLiteral("Header"), QStringLiteral("Images"), QStringLiteral("0"), layoutCopy);
            else
                WriteIni(QStringLiteral("Header"), QStringLiteral("1img"), printerPicture, layoutCopy);
        }
    }

    // Link colours.
    parts[0] = ReplaceAll(parts[0],
                          QStringLiteral("LINK=")
                              + quoted(QStringLiteral("#")
                                       + ConvertColorToHTML(drafts::draftColor(draft("LinkC", "16711680")))),
                          QStringLiteral("|%LINK%|"));
    // The default 16711680 is FF0000 in hexadecimal; with red in the lowest byte that is pure
    // blue. The leading |% keeps |%LINK%| from matching inside |%VLINK%|, so the order of these
    // two replacements does not matter.
    parts[0] = ReplaceAll(parts[0],
                          QStringLiteral("VLINK=")
                              + quoted(QStringLiteral("#")
                                       + ConvertColorToHTML(drafts::draftColor(draft("VLinkC", "16711680")))),
                          QStringLiteral("|%VLINK%|"));

    // The page parts; a part that cannot be written stops the build.
    for (int k = 0; k < 3; ++k) {
        const QString name
            = newTemplateDirName + QStringLiteral("_") + QString::number(k + 1) + QStringLiteral(".mod");
        // Stopping here leaves the folder, the pictures and any earlier parts in place, with
        // set.inf not written by this run.
        if (SaveTextFile(parts[k], platform::joinPath(folder, name), QStringLiteral("Tmpl_copy")) != 0)
            return false;
    }

    // set.inf, last.
    QStringList s;
    s << QStringLiteral("[Model]") << QStringLiteral("Name=") + newTemplateDirName;
    // These entries must give the same names as the page parts saved above, such as
    // 1=<name>_1.mod.
    for (int k = 1; k <= 3; ++k)
        s << QString::number(k) + QLatin1Char('=') + newTemplateDirName + QStringLiteral("_")
                + QString::number(k) + QStringLiteral(".mod");
    s << QString() << QStringLiteral("[ImgB]");
    // SDW is four times the picture width: 300 gives FDW=300 and SDW=1200.
    s << QStringLiteral("FDW=") + QString::number(w) << QStringLiteral("SDW=") + QString::number(4 * w);
    // The draft counts its text parts from 0 and set.inf from 1, so FBld0 of the draft becomes
    // FBld1 here.
    for (int i = 0; i < 4; ++i) {
        const QByteArray n = QByteArray::number(i);
        const QString m = QString::number(i + 1);
        // The joined key is a temporary that lives to the end of the full statement, long enough
        // for draft() to make its own string from it.
        s << QStringLiteral("FBld") + m + QLatin1Char('=')
                + QString::number(drafts::draftSwitch(draft(("FBld" + n).constData(), "0")));
        s << QStringLiteral("FIta") + m + QLatin1Char('=')
                + QString::number(drafts::draftSwitch(draft(("FIta" + n).constData(), "0")));
        // The size is passed on as text, so a part with no chosen size gives an entry with nothing
        // after the equals sign.
        s << QStringLiteral("FSiz") + m + QLatin1Char('=') + draft(("FSiz" + n).constData(), "");
    }
    // Colours go into set.inf as decimal numbers, not in the HTML form used in the page, but
    // through the same draftColor limits.
    auto color = [&](const char* key, const char* def) {
        return QString::number(drafts::draftColor(draft(key, def)));
    };
    s << QStringLiteral("FName=") + QString::number(drafts::draftSwitch(draft("FName", "0")));
    s << QStringLiteral("F1bgc=") + color("F1bgc", "0");
    s << QStringLiteral("F2transp=") + QString::number(f2transp);
    s << QStringLiteral("F2bgc=") + (f2transp == 1 ? QString() : color("F2bgc", "0"));
    s << QStringLiteral("F3transp=") + QString::number(f3transp);
    s << QStringLiteral("F3bgc=") + (f3transp == 1 ? QString() : color("F3bgc", "0"));
    s << QStringLiteral("Bcapfc=") + color("Bcapfc", "0");
    s << QStringLiteral("Bpreafc=") + color("Bpreafc", "0");
    s << QStringLiteral("Bbtfc=") + color("Bbtfc", "0");
    s << QStringLiteral("Ptfc=") + color("Ptfc", "0");
    s << QStringLiteral("PicBgr=") + background;
    s << QStringLiteral("LinkC=") + color("LinkC", "16711680");
    s << QStringLiteral("VLinkC=") + color("VLinkC", "16711680");
    // This switch defaults to 1, unlike the others: a draft without the key turns it on.
    s << QStringLiteral("ImaLnk=") + QString::number(drafts::draftSwitch(draft("ImaLnk", "1")));
    // join() puts CR LF only between the lines, so the last line gets its own here.
    return SaveTextFile(s.join(kCrLf) + kCrLf, platform::joinPath(folder, QStringLiteral("set.inf")),
                        QStringLiteral("Tmpl_setfile"))
        == 0;
}

} // namespace templates
