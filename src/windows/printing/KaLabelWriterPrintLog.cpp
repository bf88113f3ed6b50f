/*
 * Shows the print log as editable text and writes it back when the user saves. The constructor
 * keeps the text as read in m_loaded, and cmdClose_Click compares the editor with it to find
 * unsaved changes. The editor works with LF and the file with CR LF, so text is converted on the
 * way in and out. Whether cmdSave is enabled also tells both handlers if the file may be written.
 */
#include "printing/KaLabelWriterPrintLog.h"

#include "frame/FormTools.h"
#include "frame/Lang.h"
#include "frame/SaveFiles.h"
#include "platform/Cp1252Guard.h"
#include "platform/FileIo.h"
#include "platform/LineBreaks.h"
#include "platform/Prompter.h"
#include "printing/LabelLog.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

KaLabelWriterPrintLog::KaLabelWriterPrintLog(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("KaLabelWriterPrintLog"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                   | Qt::WindowCloseButtonHint);
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    txtLogg = new QPlainTextEdit(this);
    txtLogg->setObjectName(QStringLiteral("txtLogg"));
    txtLogg->setLineWrapMode(QPlainTextEdit::NoWrap);
    txtLogg->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtLogg->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    platform::guardCp1252(txtLogg);
    layout->addWidget(txtLogg);
    auto* buttons = new QHBoxLayout;
    cmdClose = new QPushButton(this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    cmdSave = new QPushButton(this);
    cmdSave->setObjectName(QStringLiteral("cmdSave"));
    buttons->addWidget(cmdClose);
    buttons->addWidget(cmdSave);
    layout->addLayout(buttons);
    resize(480, 360);
    setFixedSize(size());

    connect(cmdSave, &QPushButton::clicked, this, [this] { cmdSave_Click(); });
    connect(cmdClose, &QPushButton::clicked, this, [this] { cmdClose_Click(); });

    const QString path = printing::printLogPath();
    // Without a file, m_loaded stays empty and saving stays possible.
    if (platform::isExistingFile(path)) {
        bool ok = false;
        m_loaded = ReadTextFile(path, QStringLiteral("PrnLoggWin"), &ok);
        // A log that could not be read is shown empty and cannot be saved
        // over: saving would lose it.
        cmdSave->setEnabled(ok);
    }
    // m_loaded itself keeps the CR LF form for the later comparison.
    txtLogg->setPlainText(platform::fromCrLf(m_loaded));
    setWindowTitle(LangText(QStringLiteral("Cap"), QStringLiteral("1590")));
    cmdSave->setText(LangText(QStringLiteral("Btn"), QStringLiteral("001")));
    cmdClose->setText(LangText(QStringLiteral("Btn"), QStringLiteral("005")));
    CenterForm(this);
    SetFormIcon(this);
}

void KaLabelWriterPrintLog::cmdSave_Click()
{
    // Needed because cmdClose_Click also calls this directly.
    if (!cmdSave->isEnabled())
        return;
    printing::savePrintLogText(platform::toCrLf(txtLogg->toPlainText()), QStringLiteral("PrnLoggWinSave"));
    accept();
}

void KaLabelWriterPrintLog::cmdClose_Click()
{
    // Compared in CR LF form; the editor's own LF text would differ from m_loaded at each line
    // break. When saving is disabled there is no question, since a Yes could not be carried out.
    if (platform::toCrLf(txtLogg->toPlainText()) != m_loaded && cmdSave->isEnabled()) {
        const platform::Answer a = platform::messageBox(LangLong(QStringLiteral("985")),
                                                        platform::Buttons::YesNo, platform::Icon::Question,
                                                        QStringLiteral("Kestrum"), QStringLiteral("985"));
        if (a == platform::Answer::Yes) {
            cmdSave_Click();
            // cmdSave_Click has already closed the window with accept().
            return;
        }
    }
    // Reached with no changes, with saving disabled or after a No; the file stays as it was.
    reject();
}
