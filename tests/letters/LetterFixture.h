#pragma once
// A program folder with the shipped data for the letters tests, and helpers
// that write letters, articles, pictures and templates as the program keeps
// them.
#include "common/TempProgramFolder.h"
#include "frame/ArticleLists.h"
#include "frame/DivuDudezo.h"
#include "frame/FileIds.h"
#include "frame/RecordFiles.h"
#include "frame/StartUp.h"

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

namespace lettertest {

inline std::string s(const QString& text)
{
    return text.toStdString();
}

inline QByteArray rec(const char* key, const QByteArray& value)
{
    return QByteArray("\x05") + key + "=" + value + "\x05";
}

// "A1\x03B2\x03" from {"A1", "B2"}.
inline QByteArray order(const QStringList& ids)
{
    QByteArray out;
    for (const QString& id : ids)
        out += id.toLatin1() + '\x03';
    return out;
}

class LetterFolder : public ::testing::Test {
protected:
    LetterFolder()
    {
        MakeDirs();
        MakeTrashIndex();
        MakeIDCompareFile();
        OrderNoticeMode = 0;
    }

    QString trash() const { return TrashNames.TrashFolderName; }

    // A letter folder with its index.
    void letter(const QString& id, const QByteArray& name, const QStringList& articles = {},
                const QByteArray& more = QByteArray())
    {
        folder.write(QStringLiteral("ltrs/%1/indx.i").arg(id),
                     rec("ID", id.toLatin1()) + rec("Date", "2026-03-05") + rec("Name", name)
                         + rec("Prea", "1") + rec("AOrd", order(articles)) + more + "\r\n");
    }

    // An article file in a letter folder; records in `more` take the place
    // of the defaults of the same key.
    void article(const QString& letterId, const QString& id, const QByteArray& caption,
                 const QByteArray& more = QByteArray(), const QString& parent = QString())
    {
        QByteArray text
            = rec("ID", id.toLatin1()) + rec("Date", "2026-03-05") + rec("Prea", "1") + rec("Txt0", caption);
        for (const char* key : {"Txt1", "Txt2"}) {
            if (!more.contains(QByteArray("\x05") + key + "="))
                text += rec(key, "");
        }
        folder.write(QStringLiteral("ltrs/%1/%2.news").arg(letterId, id),
                     text + more + rec("Parent", (parent.isEmpty() ? letterId : parent).toLatin1()) + "\r\n");
    }

    void picture(const QString& letterId, const QString& name, int w = 40, int h = 30,
                 const char* format = "PNG")
    {
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(QColor(200, 60, 40));
        image.save(folder.file(QStringLiteral("ltrs/%1/%2").arg(letterId, name)), format);
    }

    // A template folder under mod with a set.inf made of the given [ImgB] lines.
    void templ(const QString& name, const QByteArray& imgB)
    {
        folder.write(QStringLiteral("mod/%1/set.inf").arg(name), "[ImgB]\r\n" + imgB);
    }

    QString index(const QString& letterId, const char* key)
    {
        return LoadLetterIndexValue(letterId, QLatin1String(key), QStringLiteral("test"));
    }
    bool has(const QString& relative) const { return folder.exists(relative); }

    qptest::TempProgramFolder folder{true};
};

} // namespace lettertest
