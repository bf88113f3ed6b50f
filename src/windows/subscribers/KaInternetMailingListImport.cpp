/*
 * Takes a list of addresses, typed or read from a text file, and hands it to the caller as text in
 * DialogStringSlot. A chosen file only fills the edit box, so typed and loaded lines take the same
 * way: cmdOK_Click has CheckManualAddressingErrors look at them and closes the dialog only if no
 * line is refused. Nothing is added to a mailing list here; the caller has to read the slot after
 * the dialog was accepted.
 */
#include "subscribers/KaInternetMailingListImport.h"

#include "frame/DivuDudezo.h"
#include "frame/FormTools.h"
#include "frame/IniFiles.h"
#include "frame/Lang.h"
#include "frame/Paths.h"
#include "frame/SaveFiles.h"
#include "platform/Cp1252Guard.h"
#include "platform/LineBreaks.h"
#include "platform/ProgramFolder.h"
#include "platform/Prompter.h"
#include "subscribers/AddressImport.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>

KaInternetMailingListImport::KaInternetMailingListImport(QWidget* parent)
    : PlainDialog(parent)
{
    setObjectName(QStringLiteral("KaInternetMailingListImport"));
    setFixedSize(460, 400);
    lblHelp[0] = new QLabel(this);
    lblHelp[0]->setObjectName(QStringLiteral("lblHelp(0)"));
    lblHelp[0]->setGeometry(12, 8, 436, 36);
    txtImpText = new QPlainTextEdit(this);
    txtImpText->setObjectName(QStringLiteral("txtImpText"));
    txtImpText->setGeometry(12, 48, 436, 250);
    txtImpText->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtImpText->setLineWrapMode(QPlainTextEdit::NoWrap);
    platform::guardCp1252(txtImpText);
    lblHelp[1] = new QLabel(this);
    lblHelp[1]->setObjectName(QStringLiteral("lblHelp(1)"));
    lblHelp[1]->setGeometry(12, 302, 436, 36);
    for (QLabel* label : lblHelp) {
        label->setWordWrap(true);
        SetHelpColor(label);
    }
    cmdOpenTextFile = plainButton("cmdOpenTextFile");
    cmdOpenTextFile->setGeometry(12, 356, 150, 30);
    cmdCancel = plainButton("cmdCancel");
    cmdCancel->setGeometry(264, 356, 88, 30);
    cmdOK = plainButton("cmdOK");
    cmdOK->setGeometry(360, 356, 88, 30);

    CenterForm(this);
    SetFormIcon(this);
    setWindowTitle(LangText(QStringLiteral("Cap"), QStringLiteral("1430")));
    cmdOpenTextFile->setText(LangText(QStringLiteral("Cap"), QStringLiteral("1431")));
    cmdOK->setText(LangText(QStringLiteral("Btn"), QStringLiteral("003")));
    cmdCancel->setText(LangText(QStringLiteral("Btn"), QStringLiteral("002")));
    lblHelp[0]->setText(LangLong(QStringLiteral("038")));
    lblHelp[1]->setText(LangLong(QStringLiteral("034")));

    connect(cmdOpenTextFile, &QPushButton::clicked, this,
            &KaInternetMailingListImport::cmdOpenTextFile_Click);
    connect(cmdOK, &QPushButton::clicked, this, &KaInternetMailingListImport::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &KaInternetMailingListImport::cmdCancel_Click);
    setKeyButtons(cmdOK, cmdCancel);
}

// Returns 0 when the text may be taken and -1 when a line was refused. Blank text counts as good,
// but the box is emptied so that stray spaces or line breaks are not handed on. For a bad line it
// shows a message and selects that line for correction.
qint16 KaInternetMailingListImport::CheckManualAddressingErrors()
{
    const QString text = txtImpText->toPlainText();
    const addressimport::LineCheck check = addressimport::checkAddressLines(text);
    if (check.blank) {
        txtImpText->clear();
        return 0;
    }
    if (check.badStart < 0)
        return 0;
    platform::messageBox(LangLong(QStringLiteral("037")), platform::Buttons::Ok, platform::Icon::None,
                         QString(), QStringLiteral("037"));
    QTextCursor cursor(txtImpText->document());
    // The offsets fit because toPlainText has one character for each line break, just as the
    // document counts one position per paragraph end.
    cursor.setPosition(int(check.badStart));
    // The end is held to the length of the text: with start 20, length 15 and 30 characters it
    // becomes 30. QTextCursor ignores a position beyond the document, and then nothing would be
    // selected.
    const int end = int(qMin<qsizetype>(check.badStart + check.badLength, text.size()));
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    txtImpText->setTextCursor(cursor);
    txtImpText->setFocus();
    return -1;
}

void KaInternetMailingListImport::cmdOpenTextFile_Click()
{
    QString folder = ReadIni(QStringLiteral("AddrTxt"), QStringLiteral("Path"), QString(), SettingsFile);
    // Until a folder has been remembered, the file dialog starts in the program folder.
    if (folder.isEmpty())
        folder = ProgramDir;
    platform::FileRequest request;
    request.mode = platform::FileRequest::Mode::Open;
    request.title = LangText(QStringLiteral("Cap"), QStringLiteral("1431"));
    request.code = QStringLiteral("1431");
    request.folder = platform::normalizeSeparators(folder);
    request.fileName = QStringLiteral("*.txt");
    request.filters = {LangLong(QStringLiteral("039")) + QStringLiteral(" (*.txt)")};
    const QString path = platform::prompter().file(request);
    // Without a chosen file, both the text in the box and the remembered folder stay as they were.
    if (path.isEmpty())
        return;
    WriteIni(QStringLiteral("AddrTxt"), QStringLiteral("Path"), GetFolderPart(path), SettingsFile);
    // Replaces whatever was in the box instead of adding to it. The lines are not checked until
    // OK.
    txtImpText->setPlainText(ReadTextFile(path, QStringLiteral("OpenM")));
}

void KaInternetMailingListImport::cmdOK_Click()
{
    if (CheckManualAddressingErrors() == -1)
        return;
    // The edit box separates lines with a bare line feed, while the slot is filled with CR LF line
    // ends.
    DialogStringSlot = platform::toCrLf(txtImpText->toPlainText());
    accept();
}

void KaInternetMailingListImport::cmdCancel_Click()
{
    // Empties the slot so that no text from an earlier use is taken for an answer. Since accepted
    // blank text leaves it empty too, the dialog result is what tells the two apart.
    DialogStringSlot.clear();
    reject();
}
