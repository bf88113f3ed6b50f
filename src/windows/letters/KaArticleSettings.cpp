/*
 * Dialog for the settings of the article CurrentArticle in the letter CurrentLetter, of which one
 * checkbox can be changed. The constructor loads the stored value into the box, and Save writes it
 * back to the article and to the global CurrentArticle. Both globals must name their article and
 * letter before construction and keep doing so until Save, since the IDs are read afresh each
 * time.
 */
#include "letters/KaArticleSettings.h"

#include "frame/FormTools.h"
#include "frame/Lang.h"
#include "frame/RecordFiles.h"
#include "frame/TextBasics.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

KaArticleSettings::KaArticleSettings(QWidget* parent)
    : LetterDialog(parent)
{
    setObjectName(QStringLiteral("KaArticleSettings"));
    setFixedSize(px(4200), px(2700));
    const QString cap = QStringLiteral("Cap");
    setWindowTitle(LangText(cap, QStringLiteral("1220")));
    frameA = new QGroupBox(LangText(cap, QStringLiteral("1221")), this);
    frameA->setObjectName(QStringLiteral("frameA(0)"));
    placeTwips(frameA, 135, 90, 3930, 1800);
    lblCaption = new QLabel(LangText(cap, QStringLiteral("1222")), frameA);
    lblCaption->setObjectName(QStringLiteral("lblCaption(0)"));
    placeTwips(lblCaption, 135, 300, 3600, 240);
    // Caption codes and positions follow from the index: box 2 takes text 1225 and sits at 630 + 2
    // * 360 = 1350 twips.
    for (int i = 0; i < 3; ++i) {
        chkTextField[i] = new QCheckBox(LangText(cap, QString::number(1223 + i)), frameA);
        chkTextField[i]->setObjectName(QStringLiteral("chkTextField(%1)").arg(i));
        placeTwips(chkTextField[i], 270, 630 + i * 360, 3500, 300);
    }
    // Boxes 0 and 2 are shown ticked and locked; neither is loaded or saved, so box 1 holds the
    // only choice.
    chkTextField[0]->setChecked(true);
    chkTextField[0]->setEnabled(false);
    chkTextField[2]->setChecked(true);
    chkTextField[2]->setEnabled(false);
    cmdCancel = new QPushButton(LangText(QStringLiteral("Btn"), QStringLiteral("002")), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    placeTwips(cmdCancel, 1080, 2070, 1410, 375);
    cmdSave = new QPushButton(LangText(QStringLiteral("Btn"), QStringLiteral("001")), this);
    cmdSave->setObjectName(QStringLiteral("cmdSave"));
    cmdSave->setDefault(true);
    placeTwips(cmdSave, 2595, 2070, 1410, 375);
    connect(cmdSave, &QPushButton::clicked, this, [this] {
        CurrentArticle.Status = 0;
        SaveValues();
        done(QDialog::Accepted);
    });
    connect(cmdCancel, &QPushButton::clicked, this, &KaArticleSettings::cancel);
    LoadValues();
    CurrentArticle.Status = -1;
    CenterForm(this);
    SetFormIcon(this);
}

void KaArticleSettings::LoadValues()
{
    const QString prea = LoadArticleValue(CurrentLetter.ID, CurrentArticle.ID, QStringLiteral("Prea"));
    // A stored number other than 0 ticks the box, and saving writes plain 1 or 0: a stored 2 would
    // come back as 1.
    chkTextField[1]->setChecked(leadingInt16(prea) != 0);
}

void KaArticleSettings::SaveValues()
{
    const qint16 value = chkTextField[1]->isChecked() ? 1 : 0;
    SaveArticleValue(CurrentLetter.ID, CurrentArticle.ID, QStringLiteral("Prea"), QString::number(value));
    // Keeps the global in step with the stored value, so code using CurrentArticle need not load
    // it again.
    CurrentArticle.Prea = value;
}
