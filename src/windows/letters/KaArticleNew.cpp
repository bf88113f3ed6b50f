/*
 * Dialog that starts an article in the letter CurrentLetter, which must be set before construction
 * because the constructor already reads its ID and name. Building the dialog also fills the global
 * NewArticle with defaults, including a fresh file ID, while its Status stays -1. Save then checks
 * the caption, writes the article file under that ID and sets Status to 0 only once the write has
 * succeeded. Callers read the outcome from NewArticle.
 */
#include "letters/KaArticleNew.h"

#include "frame/DivuDudezo.h"
#include "frame/FileIds.h"
#include "frame/FormTools.h"
#include "frame/Lang.h"
#include "frame/RecordFiles.h"
#include "frame/SaveFiles.h"
#include "frame/TextBasics.h"
#include "letters/ArticleText.h"
#include "platform/Clock.h"
#include "platform/Cp1252Guard.h"
#include "platform/NameLabel.h"
#include "platform/ProgramFolder.h"
#include "platform/Prompter.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

KaArticleNew::KaArticleNew(QWidget* parent)
    : LetterDialog(parent)
{
    setObjectName(QStringLiteral("KaArticleNew"));
    setFixedSize(px(6150), px(2400));
    const QString cap = QStringLiteral("Cap");
    setWindowTitle(LangText(cap, QStringLiteral("1210")));
    // Maps the label index to its row on the form, since the indexes do not run from top to
    // bottom: label 0 goes to row 1, at 180 + 405 = 585 twips, beside lblDate, and label 2 goes to
    // row 0, at 180, beside lblParent.
    static const int kRowOf[] = {1, 2, 0}; // date, caption, letter
    static const char* const kCodes[] = {"1212", "1213", "1211"};
    for (int i = 0; i < 3; ++i) {
        lblCaption[i] = new QLabel(LangText(cap, QLatin1String(kCodes[i])), this);
        lblCaption[i]->setObjectName(QStringLiteral("lblCaption(%1)").arg(i));
        placeTwips(lblCaption[i], 135, 180 + kRowOf[i] * 405, 1320, 240);
    }
    // The letter's name, shortened in the middle where it is longer than the box.
    lblParent = new platform::NameLabel(this);
    lblParent->setObjectName(QStringLiteral("lblParent"));
    lblParent->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    placeTwips(lblParent, 1530, 135, 4455, 315);
    lblDate = new QLabel(this);
    lblDate->setObjectName(QStringLiteral("lblDate"));
    lblDate->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    placeTwips(lblDate, 1530, 540, 4455, 315);
    txtCaption = new QLineEdit(this);
    txtCaption->setObjectName(QStringLiteral("txtCaption"));
    platform::guardCp1252(txtCaption);
    placeTwips(txtCaption, 1530, 945, 4455, 330);
    cmdCancel = new QPushButton(LangText(QStringLiteral("Btn"), QStringLiteral("002")), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    placeTwips(cmdCancel, 2970, 1665, 1410, 375);
    cmdSave = new QPushButton(LangText(QStringLiteral("Btn"), QStringLiteral("001")), this);
    cmdSave->setObjectName(QStringLiteral("cmdSave"));
    cmdSave->setDefault(true);
    placeTwips(cmdSave, 4575, 1665, 1410, 375);
    connect(cmdSave, &QPushButton::clicked, this, &KaArticleNew::save);
    connect(cmdCancel, &QPushButton::clicked, this, &KaArticleNew::cancel);

    // Set before the defaults are made, so the early return there also leaves the answer at -1.
    NewArticle.Status = -1;
    MakeArticleDefaultValues();
    txtCaption->setFocus();
    // The default caption is selected, so the first key typed replaces it.
    txtCaption->selectAll();
    CenterForm(this);
    SetFormIcon(this);
}

void KaArticleNew::MakeArticleDefaultValues()
{
    NewArticle.Txt[0].clear();
    NewArticle.Date = platform::today().toString(QStringLiteral("yyyy-MM-dd"));
    // Also tested against the letter folder: an ID never overwrites a file.
    const QString id = MakeFileID(0, platform::joinPath(LettersDir, CurrentLetter.ID), ArticleFileExt);
    // Without an ID the remaining defaults and labels are not filled in, and NewArticle.ID keeps
    // its earlier value; failed() tells the caller not to use the dialog.
    if (id.isEmpty()) {
        m_failed = true;
        cmdSave->setEnabled(false);
        return;
    }
    NewArticle.ID = id;
    NewArticle.NetIma.clear();
    NewArticle.Parent = CurrentLetter.ID;
    NewArticle.Prea = leadingInt16(
        LoadLetterIndexValue(CurrentLetter.ID, QStringLiteral("Prea"), QStringLiteral("MaArDeVa")));
    NewArticle.Txt[1].clear();
    NewArticle.Txt[2].clear();
    lblParent->setText(CurrentLetter.Name);
    lblDate->setText(NewArticle.Date);
    txtCaption->setText(LangText(QStringLiteral("Cap"), QStringLiteral("1214")));
}

bool KaArticleNew::MakeArticleFile()
{
    const QString prea
        = LoadLetterIndexValue(CurrentLetter.ID, QStringLiteral("Prea"), QStringLiteral("MaArFi"));
    const QString time = platform::now().toString(QStringLiteral("HH:mm.ss"));
    // The date is the one shown since the dialog opened, the time is the moment of saving. The
    // caption goes into the file only; the Txt fields of NewArticle stay empty.
    const QString text
        = newArticleRecords(NewArticle.ID, NewArticle.Date, time, prea, txtCaption->text(), CurrentLetter.ID);
    return SaveTextFile(text, records::articlePath(CurrentLetter.ID, NewArticle.ID), QStringLiteral("MkLI"))
        == 0;
}

void KaArticleNew::save()
{
    // Status 0 means the file is already written, so a repeated Save does not write it again.
    if (m_failed || NewArticle.Status == 0)
        return;
    if (txtCaption->text().isEmpty()) {
        platform::messageBox(LangStr(QStringLiteral("004")), platform::Buttons::Ok, platform::Icon::None,
                             QString(), QStringLiteral("004"));
        return;
    }
    // A file that was not written makes no article: the dialog stays open.
    if (!MakeArticleFile())
        return;
    // Set only after the write, because callers take 0 as proof that the file exists.
    NewArticle.Status = 0;
    done(QDialog::Accepted);
}
