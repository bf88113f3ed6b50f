#pragma once
// Address sources for tests: the register as a plain list of values, the
// address lists as real .mlst files in the lists folder.
#include "frame/DivuDudezo.h"
#include "platform/Codec1252.h"
#include "platform/FileSystem.h"
#include "sending/AddressSources.h"

#include <QDir>
#include <QFile>

class TestSources : public AddressSources {
public:
    QStringList registerValues;
    bool registerBroken = false;

    Read registerEmails(QStringList& emails) override
    {
        if (registerBroken)
            return Read::Unreadable;
        emails = registerValues;
        return Read::Ok;
    }

    bool listHeader(const QString& fileName, QString& name, qint64& storedCount) override
    {
        QFile file(MailListDir + QLatin1Char('/') + fileName);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        const QString text = platform::fromCp1252(file.readAll());
        name = text.section(QChar(3), 1, 1);
        const qsizetype c = text.indexOf(QString(QChar(4)) + QStringLiteral("C="));
        storedCount = c < 0 ? 0 : text.mid(c + 3).section(QChar(4), 0, 0).toLongLong();
        return true;
    }

    QStringList listFiles() override { return platform::listFiles(MailListDir, QStringLiteral("*.mlst")); }

    // Writes mlst/<id>.mlst in the list format: addresses each followed by
    // Chr(5), the name between Chr(3), the stored count between Chr(4) "C=" and Chr(4).
    static void writeList(const QString& id, const QString& name, const QStringList& addresses,
                          qint64 storedCount = -1)
    {
        QString text;
        for (const QString& a : addresses)
            text += a + QChar(5);
        text += QChar(3) + name + QChar(3) + QChar(4) + QStringLiteral("C=")
            + QString::number(storedCount < 0 ? addresses.size() : storedCount) + QChar(4);
        QDir().mkpath(MailListDir);
        QFile file(MailListDir + QLatin1Char('/') + id + QStringLiteral(".mlst"));
        if (file.open(QIODevice::WriteOnly))
            file.write(platform::toCp1252(text));
    }
};
