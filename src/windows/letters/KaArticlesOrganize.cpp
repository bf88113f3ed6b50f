#include "letters/KaArticlesOrganize.h"

#include "frame/ArticleLists.h"
#include "frame/FileIds.h"
#include "frame/FormTools.h"
#include "frame/Lang.h"
#include "frame/RecordFiles.h"

#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

KaArticlesOrganize::KaArticlesOrganize(QWidget* parent)
    : LetterDialog(parent)
{
    setObjectName(QStringLiteral("KaArticlesOrganize"));
    setFixedSize(px(6000), px(4650));
    const QString cap = QStringLiteral("Cap");
    setWindowTitle(LangText(cap, QStringLiteral("1240")));
    Frame1 = new QGroupBox(LangText(cap, QStringLiteral("1241")), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    placeTwips(Frame1, 135, 90, 5715, 3150);
    lstArticles = new QListWidget(Frame1);
    lstArticles->setObjectName(QStringLiteral("lstArticles"));
    placeTwips(lstArticles, 135, 315, 4770, 2700);
    cmdUp = new QPushButton(Frame1);
    cmdUp->setObjectName(QStringLiteral("cmdUp"));
    placeTwips(cmdUp, 5040, 900, 540, 540);
    setButtonPictures(cmdUp, QStringLiteral("up"), QStringLiteral("up-off"));
    cmdUp->setToolTip(LangText(cap, QStringLiteral("1242")));
    cmdDown = new QPushButton(Frame1);
    cmdDown->setObjectName(QStringLiteral("cmdDown"));
    placeTwips(cmdDown, 5040, 1575, 540, 540);
    setButtonPictures(cmdDown, QStringLiteral("down"), QStringLiteral("down-off"));
    cmdDown->setToolTip(LangText(cap, QStringLiteral("1243")));
    if (cmdUp->icon().isNull()) {
        cmdUp->setText(QStringLiteral("\u25B2"));
        cmdDown->setText(QStringLiteral("\u25BC"));
    }
    lblHelp = new QLabel(LangText(cap, QStringLiteral("1244")), this);
    lblHelp->setObjectName(QStringLiteral("lblHelp"));
    lblHelp->setWordWrap(true);
    placeTwips(lblHelp, 135, 3330, 5715, 480);
    SetHelpColor(lblHelp);
    cmdCancel = new QPushButton(LangText(QStringLiteral("Btn"), QStringLiteral("002")), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    placeTwips(cmdCancel, 2835, 3960, 1410, 375);
    cmdSave = new QPushButton(LangText(QStringLiteral("Btn"), QStringLiteral("001")), this);
    cmdSave->setObjectName(QStringLiteral("cmdSave"));
    placeTwips(cmdSave, 4440, 3960, 1410, 375);
    cmdUp->setEnabled(false);
    cmdDown->setEnabled(false);
    cmdSave->setEnabled(false);
    // A chosen item is a selected one: the list also gets a current row
    // (without a selection) when it merely takes the focus as the dialog opens.
    connect(lstArticles, &QListWidget::itemSelectionChanged, this, [this] { itemChosen(); });
    connect(cmdUp, &QPushButton::clicked, this, [this] { move(-1); });
    connect(cmdDown, &QPushButton::clicked, this, [this] { move(1); });
    connect(cmdSave, &QPushButton::clicked, this, &KaArticlesOrganize::save);
    connect(cmdCancel, &QPushButton::clicked, this, &KaArticlesOrganize::cancel);
    CenterForm(this);
    SetFormIcon(this);
    LoadArticlesFromLetterIndex();
}

void KaArticlesOrganize::LoadArticlesFromLetterIndex()
{
    const QSignalBlocker block(lstArticles);
    ListArticlesInBox(lstArticles, CurrentLetter.ID);
}

void KaArticlesOrganize::itemChosen()
{
    const QListWidgetItem* chosen = lstArticles->currentItem();
    const bool several = lstArticles->count() > 1 && chosen && chosen->isSelected();
    cmdUp->setEnabled(several);
    cmdDown->setEnabled(several);
}

void KaArticlesOrganize::move(int step)
{
    QPushButton* button = step < 0 ? cmdUp : cmdDown;
    const int row = lstArticles->currentRow();
    const int last = lstArticles->count() - 1;
    const int target = row + step;
    if (row < 0 || lstArticles->count() < 2 || target < 0 || target > last) {
        button->setEnabled(false);
        return;
    }
    QStringList items;
    for (int i = 0; i <= last; ++i)
        items.append(lstArticles->item(i)->text());
    items.swapItemsAt(row, target);
    {
        const QSignalBlocker block(lstArticles);
        lstArticles->clear();
        lstArticles->addItems(items);
    }
    lstArticles->setCurrentRow(target);
    itemChosen();
    if (target == 0)
        cmdUp->setEnabled(false);
    if (target == last)
        cmdDown->setEnabled(false);
    cmdSave->setEnabled(true);
}

void KaArticlesOrganize::save()
{
    QString order;
    for (int i = 0; i < lstArticles->count(); ++i)
        order = idListAdd(order, IdOfListItem(lstArticles->item(i)->text()));
    SaveLetterIndexValue(CurrentLetter.ID, QStringLiteral("AOrd"), order);
    CurrentArticle.Status = 0;
    done(QDialog::Accepted);
}

void KaArticlesOrganize::cancel()
{
    CurrentArticle.Status = 1;
    done(QDialog::Rejected);
}
