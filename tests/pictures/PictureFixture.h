#pragma once
// A program folder with a letter for the picture windows' tests: the shipped
// data, a letter folder with its index, and pictures made by ImageMagick.
#include "PictureSamples.h"

#include "common/ScriptedPrompter.h"
#include "common/TempProgramFolder.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <gtest/gtest.h>

namespace qptest {

class PictureFixture : public ::testing::Test {
protected:
    PictureFixture();
    // Writes the letter's index with the keys given (records of Chr(5)).
    void writeIndex(const QString& letterId, const QMap<QString, QString>& keys);
    void writeArticle(const QString& letterId, const QString& articleId, const QMap<QString, QString>& keys);
    // A picture of w x h made by ImageMagick in the folder `pics` of the
    // program folder (or another sub-folder), named `name`.
    QString picture(const QString& name, int w, int h, const QString& sub = QStringLiteral("pics"));
    QString letterFile(const QString& letterId, const QString& name) const;

    TempProgramFolder folder{true};
    ScriptedPrompter prompter;
};

std::string s(const QString& text);

} // namespace qptest
