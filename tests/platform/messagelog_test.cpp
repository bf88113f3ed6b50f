// The message log of the end-to-end tests: with QUILLPOST_MESSAGE_LOG set,
// every message box appends its code and its text as one UTF-8 line; without
// it nothing is written.
#include "platform/QtPrompter.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(MessageLog, OneLinePerMessageWithItsCode)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("messages.log"));
    platform::MessageRequest withCode;
    withCode.code = QStringLiteral("2230");
    withCode.text = QStringLiteral("Mailed: 5 of 6\r\nrefused@example.net: r\u00e4tt nej");
    platform::MessageRequest plain;
    plain.text = QStringLiteral("one\n\rtwo\nthree");

    qunsetenv("QUILLPOST_MESSAGE_LOG");
    platform::logMessage(withCode);
    EXPECT_FALSE(QFile::exists(path));

    qputenv("QUILLPOST_MESSAGE_LOG", QFile::encodeName(path));
    platform::logMessage(withCode);
    platform::logMessage(plain);
    qunsetenv("QUILLPOST_MESSAGE_LOG");
    QFile log(path);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(log.readAll()),
              QStringLiteral("2230\tMailed: 5 of 6 | refused@example.net: r\u00e4tt nej\n"
                             "\tone | two | three\n"));
}
