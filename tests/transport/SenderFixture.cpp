#include "SenderFixture.h"

#include "frame/DivuDudezo.h"
#include "frame/RecordFiles.h"
#include "frame/SendStatus.h"

#include <QDir>

namespace qptest {

SenderSetup::SenderSetup()
{
    home.setPathGlobals();
    home.write(QStringLiteral("ltrs/6B69C5/indx.i"), QByteArray("\x05ID=6B69C5\x05\r\n"));
    QDir().mkpath(upl());
    QDir().mkpath(sav());
    QDir().mkpath(home.file(QStringLiteral("web/temp")));
}

void SenderSetup::writeKanet(const QMap<QString, QString>& keys)
{
    for (auto it = keys.begin(); it != keys.end(); ++it)
        kanet[it.key()] = it.value();
    QByteArray text = "[FTP]\r\n";
    for (auto it = kanet.begin(); it != kanet.end(); ++it)
        text += it.key().toLatin1() + "=" + it.value().toLatin1() + "\r\n";
    home.write(QStringLiteral("data/kanet"), text);
}

void SenderSetup::makeJob(int batches, int perBatch)
{
    home.write(QStringLiteral("web/upl/index.html"),
               "<html><body><img src=\"a.gif\"><img src=\"b.jpg\"></body></html>\r\n");
    QByteArray gif("GIF89a");
    for (int i = 0; i < 3000; ++i)
        gif += char(i % 256);
    home.write(QStringLiteral("web/upl/a.gif"), gif);
    home.write(QStringLiteral("web/upl/b.jpg"), QByteArray(5000, '\xff'));
    QByteArray index = "patch_count=" + QByteArray::number(batches) + "\r\n";
    int n = 0;
    for (int b = 1; b <= batches; ++b) {
        const QByteArray name = QStringLiteral("%1.pack").arg(b, 6, 10, QLatin1Char('0')).toLatin1();
        QByteArray pack = "This is an automatically generated file.\r\nIt will be read and "
                          "overwritten.\r\nDo Not Edit!\r\n[]\r\n"
                          "v=0100\r\nrecipients_count="
            + QByteArray::number(perBatch) + "\r\n";
        for (int k = 1; k <= perBatch; ++k)
            pack += QByteArray::number(k) + "=reader" + QByteArray::number(++n) + "@example.com\r\n";
        pack += "completed=0\r\n";
        home.write(QStringLiteral("web/upl/") + QString::fromLatin1(name), pack);
        index += QByteArray::number(b) + "=" + name + "\r\n";
    }
    home.write(QStringLiteral("web/upl/packindex"), index);
    WriteSendStatus(letter, 1, batches * perBatch);
}

QString SenderSetup::letterValue(const char* key) const
{
    return LoadLetterIndexValue(letter, QString::fromLatin1(key), QStringLiteral("T"));
}

QByteArray SenderSetup::sendLog() const
{
    return home.read(QStringLiteral("ltrs/6B69C5/send.log"));
}

void SenderSetup::useTestCodec(KaSender& sender)
{
    sender.setPasswordCodec(
        [](const QString& stored, QString& plain) {
            if (!stored.startsWith(QStringLiteral("plain:")))
                return false;
            plain = stored.mid(6);
            return true;
        },
        [](const QString& plain) { return QStringLiteral("plain:") + plain; });
}

} // namespace qptest
