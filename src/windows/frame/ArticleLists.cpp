#include "frame/ArticleLists.h"

#include "frame/DivuDudezo.h"
#include "frame/FileIds.h"
#include "frame/HomePage.h"
#include "frame/IniFiles.h"
#include "frame/Lang.h"
#include "frame/MultiLineIni.h"
#include "frame/Paths.h"
#include "frame/RecordFiles.h"
#include "frame/SendStatus.h"
#include "frame/TextBasics.h"
#include "frame/TextChecks.h"
#include "frame/TextConversions.h"
#include "platform/FileSystem.h"
#include "platform/ProgramFolder.h"
#include "platform/Prompter.h"
#include "platform/ShellOpener.h"

#include <QComboBox>
#include <QFileInfo>
#include <QListWidget>
#include <QStyledItemDelegate>

#include <functional>

qint16 OrderNoticeMode = 0;

namespace {

QString field(const QString& text, int width)
{
    return text.left(width).leftJustified(width, u' ');
}

bool isBareName(const QString& name)
{
    return platform::isBareName(name, platform::NameUse::Existing);
}

bool articleFileExists(const QString& letterId, const QString& articleId)
{
    if (!isBareName(articleId))
        return false;
    return QFileInfo(records::articlePath(letterId, articleId)).isFile();
}

// Shows an item that carries an ID as its display text alone: the padded
// field and the ID stay in the item for the code but are never drawn (nor
// made into an ellipsis).
class IdListDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QString displayText(const QVariant& value, const QLocale& locale) const override
    {
        const QString text = value.toString();
        if (text.size() > kListIdField)
            return DisplayOfListItem(text);
        return QStyledItemDelegate::displayText(value, locale);
    }
};

struct Box {
    std::function<void()> clear;
    std::function<void(const QString&)> add;
};

void showOrderNotice()
{
    QString code;
    switch (OrderNoticeMode) {
    case 0:
        code = QStringLiteral("007");
        break;
    case 1:
        code = QStringLiteral("060");
        break;
    default:
        return;
    }
    platform::messageBox(LangStr(code), platform::Buttons::Ok, platform::Icon::None,
                         QStringLiteral("Kestrum"), code);
    if (OrderNoticeMode == 1)
        OrderNoticeMode = 2;
}

// Lists the entries of AOrd; false when an entry has no article file or the
// last entry lost its Chr(3) (the order is damaged and gets rebuilt).
bool listOrder(const Box& box, const QString& letterId, const QString& order)
{
    box.clear();
    if (idListDamaged(order))
        return false;
    const QStringList articleIds = idListEntries(order);
    for (const QString& articleId : articleIds) {
        if (!articleFileExists(letterId, articleId))
            return false;
        QString caption
            = field(MakeListCaption(LoadArticleValue(letterId, articleId, QStringLiteral("Txt0"))),
                    kArticleCaptionField);
        if (trimBlanks(caption).isEmpty()) {
            caption = field(LangStr(QStringLiteral("008")) + QStringLiteral(" - ") + articleId,
                            kArticleCaptionField);
            SaveArticleValue(letterId, articleId, QStringLiteral("Txt0"), trimBlanks(caption));
        }
        box.add(caption + field(articleId, kListIdField));
    }
    return true;
}

qint16 listArticles(const Box& box, const QString& letterId)
{
    box.clear();
    if (!isBareName(letterId))
        return 0;
    QString order = LoadLetterIndexValue(letterId, QStringLiteral("AOrd"), QStringLiteral("LoALFLIn"));
    // One rebuild per call: when the rebuilt order cannot be stored, the
    // listing ends with what it could list instead of rebuilding for ever.
    bool rebuilt = false;
    while (true) {
        if (!order.isEmpty() && listOrder(box, letterId, order))
            return 1;
        if (rebuilt)
            break;
        rebuilt = true;
        if (RebuildArticleOrder(letterId) == 0)
            return 0;
        order = LoadLetterIndexValue(letterId, QStringLiteral("AOrd"), QStringLiteral("LoArFroLeIn8"));
        if (!order.isEmpty())
            showOrderNotice();
    }
    return 0;
}

} // namespace

QString MakeIdListItem(const QString& display, const QString& id, int displayWidth)
{
    return field(display, displayWidth) + field(id, kListIdField);
}

QString IdOfListItem(const QString& item)
{
    // Blanks only: a tab or a no-break space belongs to the ID, so the ID
    // taken from the list always names its file.
    return trimBlanks(item.right(kListIdField));
}

QString DisplayOfListItem(const QString& item)
{
    return item.left(qMax<qsizetype>(0, item.size() - kListIdField)).trimmed();
}

void ShowIdListCaptions(QAbstractItemView* list)
{
    if (!list || dynamic_cast<IdListDelegate*>(list->itemDelegate()))
        return;
    list->setItemDelegate(new IdListDelegate(list));
}

QString IdListItemAt(const QComboBox* box, int index)
{
    if (!box || index < 0 || index >= box->count())
        return QString();
    const QVariant item = box->itemData(index);
    return item.isValid() ? item.toString() : box->itemText(index);
}

void AddIdListItem(QComboBox* box, const QString& item)
{
    if (box)
        box->addItem(DisplayOfListItem(item), item);
}

qint16 ListArticlesInBox(QListWidget* box, const QString& letterId)
{
    if (!box)
        return 0;
    ShowIdListCaptions(box);
    return listArticles(Box{[box] { box->clear(); }, [box](const QString& item) { box->addItem(item); }},
                        letterId);
}

qint16 ListArticlesInBox(QComboBox* box, const QString& letterId)
{
    if (!box)
        return 0;
    return listArticles(Box{[box] { box->clear(); }, [box](const QString& item) { AddIdListItem(box, item); }},
                        letterId);
}

QString MakeListCaption(const QString& caption)
{
    QString line = caption;
    line.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    // A stray CR or LF would break the one-line list just the same.
    line.replace(u'\r', u' ');
    line.replace(u'\n', u' ');
    if (line.size() > 40)
        line = line.left(37) + QStringLiteral("...");
    return line;
}

qint16 RebuildArticleOrder(const QString& letterId)
{
    if (!isBareName(letterId))
        return 0;
    const QStringList files
        = platform::listFiles(platform::joinPath(LettersDir, letterId), QStringLiteral("*") + ArticleFileExt);
    QString order;
    for (const QString& file : files) {
        // Only names the listing can find again: the article path is built
        // with the extension in this case.
        const QString articleId = StripExtension(file);
        if (!file.endsWith(ArticleFileExt) || !isBareName(articleId))
            continue;
        order = idListAdd(order, articleId);
    }
    if (order.isEmpty())
        return 0;
    SaveLetterIndexValue(letterId, QStringLiteral("AOrd"), order);
    return 1;
}

QString RemoveAmpersands(const QString& text)
{
    QString result = text;
    result.remove(u'&');
    return result;
}

QString WindowTitleOfCommand(const QString& command)
{
    QString title = RemoveAmpersands(command).trimmed();
    while (title.endsWith(u'.') || title.endsWith(u'\u2026') || title.endsWith(u' '))
        title.chop(1);
    return title;
}

QString HelpPageCode(const QString& context)
{
    static const struct {
        const char* context;
        const char* code;
    } kPages[] = {
        {"LetterWin", "01"},     {"SubScribers", "02"}, {"InternetSettings", "03"},
        {"LetterControl", "04"}, {"SendLetter", "05"},
    };
    for (const auto& page : kPages) {
        if (context == QLatin1String(page.context))
            return QLatin1String(page.code);
    }
    return QString();
}

void ShowNetHelp(QWidget* /*owner*/, const QString& context)
{
    // A browser that cannot be opened is not reported: help is a convenience.
    platform::openWebAddress(WebAddresses.HelpUrl + HelpPageCode(context));
}
