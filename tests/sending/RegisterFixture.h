#pragma once
// A real subscriber register and real address lists for the send preparation
// tests, made by the subscriber code: data/sbscrs is the build's empty
// register (data/sdat) with its rows stored by the subscriber store, and the
// .mlst files are written with the list codec.
#include "frame/DivuDudezo.h"
#include "frame/SaveFiles.h"
#include "platform/ProgramFolder.h"
#include "subscribers/MailListFile.h"
#include "subscribers/SubscriberDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace registerfixture {

inline QString registerPath()
{
    return platform::joinPath(ProgramDir, QStringLiteral("data/sbscrs"));
}

// data/sbscrs holding one subscriber per value (its EMail, unchanged) in this
// order. False when the register could not be made.
inline bool writeRegister(const QStringList& emails)
{
    const QString path = registerPath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile::remove(path);
    if (!QFile::copy(QStringLiteral(QP_BINARY_DIR "/share/quillpost/data/sdat"), path))
        return false;
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    subscribers::SubscriberDatabase store;
    if (store.open(path) != subscribers::RegisterState::Ready)
        return false;
    QList<subscribers::SubscriberRecord> rows;
    rows.reserve(emails.size());
    for (qsizetype i = 0; i < emails.size(); ++i) {
        subscribers::SubscriberRecord row;
        row[subscribers::FieldID] = QString::number(i + 1);
        row[subscribers::FieldName] = QStringLiteral("Subscriber %1").arg(i + 1);
        row[subscribers::FieldEMail] = emails.at(i);
        rows.append(row);
    }
    return store.insertAll(rows);
}

// mlst/<id>.mlst: the addresses, the name and their count, as the register's
// list pane writes them.
inline bool writeList(const QString& id, const QString& name, const QStringList& addresses)
{
    QDir().mkpath(MailListDir);
    return SaveTextFile(maillists::listText(addresses, name),
                        MailListDir + QLatin1Char('/') + id + maillists::listExtension(),
                        QStringLiteral("test"))
        == 0;
}

} // namespace registerfixture
