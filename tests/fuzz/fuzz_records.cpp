// Record files (the letter index and the articles): any file, one key
// written through the file functions. The value reads back without its
// Chr(5), every other record of the file keeps its value, and an article
// loaded and saved again keeps every field.
#include "FuzzHarness.h"
#include "FuzzTargets.h"

#include "frame/DivuDudezo.h"
#include "frame/RecordFiles.h"

#include <QRegularExpression>

namespace {

QStringList keysIn(const QString& text)
{
    QStringList keys;
    static const QRegularExpression key(QStringLiteral("\\x05([^\\x05=]{1,12})="));
    auto it = key.globalMatch(text);
    while (it.hasNext() && keys.size() < 16)
        keys.append(it.next().captured(1));
    return keys;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qpfuzz::Harness& h = qpfuzz::harness();
    QByteArray fileBytes, plan;
    qpfuzz::splitInput(data, size, fileBytes, plan);
    h.home().write(QStringLiteral("ltrs/L1/indx.i"), fileBytes);
    h.home().write(QStringLiteral("ltrs/L1/A1.news"), fileBytes);
    h.begin();

    const QString L1 = QStringLiteral("L1");
    const QString text
        = qpfuzz::text(reinterpret_cast<const uint8_t*>(fileBytes.constData()), size_t(fileBytes.size()));
    const QStringList keys = keysIn(text);
    QStringList before;
    for (const QString& key : keys)
        before.append(LoadLetterIndexValue(L1, key, QStringLiteral("fz")));

    // Half the time a key the file already has (one with a name such as the
    // program gives its keys), so that replacing a record is fuzzed as well
    // as adding one.
    static const QRegularExpression programName(QStringLiteral("^[A-Za-z0-9_.#-]+$"));
    const QStringList named = keys.filter(programName);
    const bool existing = !named.isEmpty() && (plan.isEmpty() || quint8(plan.at(0)) % 2 == 0);
    const QString key = existing ? named.at(plan.size() > 1 ? quint8(plan.at(1)) % named.size() : 0)
                                 : qpfuzz::nameFrom(plan, 0);
    QString value;
    for (const QByteArray& line : plan.mid(9).split('\n'))
        value += (value.isEmpty() ? QString() : QStringLiteral("\r\n")) + qpfuzz::plainValueFrom(line);
    value.insert(value.size() / 2, QChar(5));
    SaveLetterIndexValue(L1, key, value);
    const QString back = LoadLetterIndexValue(L1, key, QStringLiteral("fz"));
    QP_FUZZ_CHECK(back == records::cleanValue(value),
                  key + QStringLiteral(": wrote \"") + value + QStringLiteral("\", read \"") + back
                      + QLatin1Char('"'));
    for (qsizetype i = 0; i < keys.size(); ++i) {
        if (keys[i] == key)
            continue;
        const QString now = LoadLetterIndexValue(L1, keys[i], QStringLiteral("fz"));
        QP_FUZZ_CHECK(now == before[i],
                      keys[i] + QStringLiteral(" was \"") + before[i] + QStringLiteral("\", is \"") + now
                          + QLatin1Char('"'));
    }

    // An article loaded, saved and loaded again is the same article.
    LoadArticle(L1, QStringLiteral("A1"));
    const ArticleRecord first = CurrentArticle;
    SaveArticle(L1, QStringLiteral("A1"));
    LoadArticle(L1, QStringLiteral("A1"));
    for (int i = 0; i < 3; ++i)
        QP_FUZZ_CHECK(
            CurrentArticle.Txt[i] == first.Txt[i],
            QStringLiteral("Txt%1 \"%2\" became \"%3\"").arg(i).arg(first.Txt[i], CurrentArticle.Txt[i]));
    QP_FUZZ_CHECK(CurrentArticle.Date == first.Date && CurrentArticle.Prea == first.Prea
                      && CurrentArticle.PrnIma == first.PrnIma && CurrentArticle.NetIma == first.NetIma
                      && CurrentArticle.ImaTxt == first.ImaTxt && CurrentArticle.Parent == first.Parent,
                  QStringLiteral("an article field changed by a save"));
    h.end(4);
    return 0;
}
