/*
 * Lays out letters, articles and pictures on disk for the picture tests. Index and article files
 * are built alike: one record for each key, in the map's sorted order, joined as Latin-1 with a
 * closing line break and written over what was there. Characters outside Latin-1 do not survive
 * this.
 */
#include "PictureFixture.h"

#include "frame/DivuDudezo.h"
#include "frame/RecordFiles.h"

#include <QDir>

namespace qptest {

std::string s(const QString& text)
{
    return text.toStdString();
}

PictureFixture::PictureFixture()
{
    QDir().mkpath(LettersDir);
}

void PictureFixture::writeIndex(const QString& letterId, const QMap<QString, QString>& keys)
{
    QDir().mkpath(LettersDir + QLatin1Char('/') + letterId);
    QString text;
    for (auto it = keys.cbegin(); it != keys.cend(); ++it)
        text += records::entry(it.key(), it.value());
    writeAll(records::letterIndexPath(letterId), text.toLatin1() + "\r\n");
}

void PictureFixture::writeArticle(const QString& letterId, const QString& articleId,
                                  const QMap<QString, QString>& keys)
{
    QDir().mkpath(LettersDir + QLatin1Char('/') + letterId);
    QString text;
    for (auto it = keys.cbegin(); it != keys.cend(); ++it)
        text += records::entry(it.key(), it.value());
    writeAll(records::articlePath(letterId, articleId), text.toLatin1() + "\r\n");
}

// The ending of `name` tells ImageMagick which format to write. When the run fails, the test is
// marked failed but the path is still returned, so it alone does not prove that the file exists.
QString PictureFixture::picture(const QString& name, int w, int h, const QString& sub)
{
    const QString dir = folder.file(sub);
    QDir().mkpath(dir);
    const QString path = dir + QLatin1Char('/') + name;
    QStringList args = redBlueArgs(w, h);
    args << path;
    magick(QStringLiteral("convert"), args);
    return path;
}

QString PictureFixture::letterFile(const QString& letterId, const QString& name) const
{
    return LettersDir + QLatin1Char('/') + letterId + QLatin1Char('/') + name;
}

} // namespace qptest
