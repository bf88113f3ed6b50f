// ID lists: AOrd of a letter index and the used-ID list. Every reader agrees
// on the entries; adding and removing change exactly one entry; a listing
// names only IDs whose article file exists; a free ID is never on the list.
#include "FuzzHarness.h"

#include "frame/ArticleLists.h"
#include "frame/DivuDudezo.h"
#include "frame/FileIds.h"
#include "frame/RecordFiles.h"
#include "platform/Codec1252.h"

#include <QDir>
#include <QFileInfo>
#include <QListWidget>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qpfuzz::Harness& h = qpfuzz::harness();
    QByteArray listBytes, extra;
    qpfuzz::splitInput(data, size, listBytes, extra);
    QString list
        = qpfuzz::text(reinterpret_cast<const uint8_t*>(listBytes.constData()), size_t(listBytes.size()));
    list.remove(QChar(5)); // a record value never holds Chr(5)
    h.begin();

    // The helpers agree with one another.
    const QStringList entries = idListEntries(list);
    for (const QString& e : entries) {
        if (e.isEmpty())
            continue;
        QP_FUZZ_CHECK(idListContains(list, e), QStringLiteral("entry not contained: ") + e);
        const QString removed = idListRemove(list, e);
        QP_FUZZ_CHECK(idListEntries(removed).size() == entries.size() - 1, QStringLiteral("remove: ") + e);
    }
    const QString added = idListAdd(list, QStringLiteral("NEW1"));
    QP_FUZZ_CHECK(idListEntries(added) == entries + QStringList{QStringLiteral("NEW1")},
                  QStringLiteral("add changed other entries"));
    QP_FUZZ_CHECK(!idListDamaged(added), QStringLiteral("added list damaged"));

    // As AOrd of a letter with some article files: what is listed exists.
    const QString L = QStringLiteral("L2");
    h.home().write(QStringLiteral("ltrs/L2/indx.i"),
                   platform::toCp1252(records::entry(QStringLiteral("ID"), L)
                                      + records::entry(QStringLiteral("AOrd"), list)
                                      + QStringLiteral("\r\n")));
    for (const QByteArray& name : extra.split(' ')) {
        if (!name.isEmpty() && name.size() < 12 && !name.contains('/') && name != "." && name != ".."
            && !name.contains('\\'))
            h.home().write(QStringLiteral("ltrs/L2/") + QString::fromLatin1(name) + QStringLiteral(".news"),
                           "\x05Txt0=x\x05\r\n");
    }
    QListWidget box;
    ListArticlesInBox(&box, L);
    for (int i = 0; i < box.count(); ++i) {
        const QString id = IdOfListItem(box.item(i)->text());
        QP_FUZZ_CHECK(QFileInfo::exists(records::articlePath(L, id)),
                      QStringLiteral("listed without file: ") + id);
    }
    const QString order = LoadLetterIndexValue(L, QStringLiteral("AOrd"), QStringLiteral("fz"));
    if (box.count() > 0)
        QP_FUZZ_CHECK(!idListDamaged(order), QStringLiteral("listed from a damaged order"));

    // As the used-ID list: a free ID is on no list.
    h.home().write(QStringLiteral("data/usedid"), platform::toCp1252(list));
    for (const QString& e : entries.mid(0, 4)) {
        if (e.isEmpty() || e.size() > 20 || e.contains(QLatin1Char('\r')) || e.contains(QLatin1Char('\n')))
            continue;
        const QString free = CheckFileIDFree(e);
        QP_FUZZ_CHECK(!idListContains(list, free) || free.isEmpty(),
                      QStringLiteral("taken ID handed out: ") + free);
    }
    QDir(h.home().file(QStringLiteral("ltrs/L2"))).removeRecursively();
    h.end(3);
    return 0;
}
