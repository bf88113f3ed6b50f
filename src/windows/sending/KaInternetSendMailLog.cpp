/*
 * Builds a viewer for one letter's send log. Everything happens in the constructor, so
 * DialogStringSlot must hold the letter ID before the dialog is created; the text is read once and
 * does not follow later additions to the log.
 */
#include "sending/KaInternetSendMailLog.h"

#include "frame/DivuDudezo.h"
#include "frame/FormTools.h"
#include "frame/Lang.h"
#include "frame/SaveFiles.h"
#include "frame/SendStatus.h"
#include "platform/FileIo.h"
#include "platform/FileSystem.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

KaInternetSendMailLog::KaInternetSendMailLog(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("KaInternetSendMailLog"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setWindowTitle(QStringLiteral("send.log"));
    lblCaption = new QLabel(this);
    lblCaption->setObjectName(QStringLiteral("lblCaption"));
    lblCaption->setWordWrap(true);
    txtL = new QPlainTextEdit(this);
    txtL->setObjectName(QStringLiteral("txtL"));
    txtL->setReadOnly(true);
    txtL->setLineWrapMode(QPlainTextEdit::NoWrap);
    txtL->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* all = new QVBoxLayout(this);
    all->addWidget(lblCaption);
    all->addWidget(txtL, 1);

    resize(560, 380);
    CenterForm(this);
    SetFormIcon(this);
    lblCaption->setText(LangLong(QStringLiteral("986")));
    const QString letterId = DialogStringSlot;
    // The ID goes into a file path, so it has to pass as a bare name before the path is tested or
    // read. If either test fails the box stays empty and no message appears.
    if (platform::isBareName(letterId) && platform::isExistingFile(sendLogPath(letterId)))
        txtL->setPlainText(ReadTextFile(sendLogPath(letterId), QStringLiteral("OpSeLog")));
}
