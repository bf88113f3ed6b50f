/*
 * Lets the user pick a letter and, within it, an article, and runs the commands on them: open,
 * create, delete, restore and show the send log. Choosing a row stores its ID in SelectedLetterId
 * or SelectedArticleId and sets the buttons to match; the commands then work from these shared
 * IDs. A command that changes the folders calls LoadLetters() to rebuild the list and, if a letter
 * should stay chosen, selectLetter() after it. The trash is listed as a letter with a reserved ID,
 * for which the two delete buttons change their meaning. The result goes to the caller in
 * LetterChoice when the dialog closes through done().
 */
#include "letters/KaOpen.h"

#include "frame/ArticleLists.h"
#include "frame/DivuDudezo.h"
#include "frame/FileIds.h"
#include "frame/FormTools.h"
#include "frame/Lang.h"
#include "frame/RecordFiles.h"
#include "frame/TextBasics.h"
#include "letters/ArticleMoves.h"
#include "letters/KaNewLetter.h"
#include "letters/LetterWindows.h"
#include "platform/Modal.h"
#include "platform/NameLabel.h"
#include "platform/ProgramFolder.h"
#include "platform/Prompter.h"
#include "platform/Timers.h"

#include <QCollator>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <memory>

namespace {

const QString kKestrum = QStringLiteral("Kestrum");
// Width of the name part at the front of a letter's list item, with the ID behind it.
// LoadLetters() builds items with this width and the choosing methods cut names out with
// left(256), so both sides must use the same number.
constexpr int kLetterNameField = 256;

// Asks a yes/no question whose text is looked up by code; extra is appended as it is, so the
// caller supplies the blank before it, as restoreArticle() does with a letter's name.
platform::Answer ask(const QString& code, const QString& extra = QString())
{
    return platform::messageBox(LangStr(code) + extra, platform::Buttons::YesNo, platform::Icon::None,
                                kKestrum, code);
}

QPushButton* pictureButton(QWidget* parent, const char* name, int l, int t, int w, int h)
{
    auto* b = new QPushButton(parent);
    b->setObjectName(QLatin1String(name));
    // In a dialog, push buttons are auto-default unless told otherwise, and Enter could then press
    // one of them, a delete button included.
    b->setAutoDefault(false);
    placeTwips(b, l, t, w, h);
    return b;
}

// Enter and Return on a list run its double click.
class EnterToActivate : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                // The cast is unchecked, so this filter may be installed on a QListWidget and
                // nothing else.
                auto* list = static_cast<QListWidget*>(watched);
                if (list->currentItem())
                    Q_EMIT list->itemActivated(list->currentItem());
                // The key is swallowed even when the list has no current item, so it never travels
                // on to the dialog's own handling of Enter.
                return true;
            }
        }
        return false;
    }
};

} // namespace

KaOpen::KaOpen(QWidget* parent)
    : LetterDialog(parent)
{
    setObjectName(QStringLiteral("KaOpen"));
    setFixedSize(px(7635), px(6090));
    for (int i = 0; i < 3; ++i) {
        lblCaption[i] = new QLabel(this);
        lblCaption[i]->setObjectName(QStringLiteral("lblCaption(%1)").arg(i));
    }
    placeTwips(lblCaption[0], 180, 135, 1905, 240);
    placeTwips(lblCaption[1], 3330, 135, 1905, 240);
    placeTwips(lblCaption[2], 3330, 720, 1905, 240);
    lstLetters = new QListWidget(this);
    lstLetters->setObjectName(QStringLiteral("lstLetters"));
    placeTwips(lstLetters, 180, 360, 2985, 3570);
    txtLetterName = new platform::NameField(this);
    txtLetterName->setObjectName(QStringLiteral("txtLetterName"));
    txtLetterName->setFocusPolicy(Qt::NoFocus);
    placeTwips(txtLetterName, 3330, 360, 4110, 285);
    lstArticles = new QListWidget(this);
    lstArticles->setObjectName(QStringLiteral("lstArticles"));
    // Stays off until letterChosen() has filled it, as there are no articles to pick before that.
    lstArticles->setEnabled(false);
    placeTwips(lstArticles, 3330, 945, 4110, 2985);
    // Shows the chosen letter's (and article's) name, shortened at its end when long.
    lblHelp = new platform::NameLabel(this);
    lblHelp->setObjectName(QStringLiteral("lblHelp"));
    lblHelp->setAlignment(Qt::AlignCenter);
    placeTwips(lblHelp, 180, 4005, 7260, 240);
    cmdDelLetter = pictureButton(this, "cmdDelLetter", 180, 4230, 1140, 465);
    cmdDelArticle = pictureButton(this, "cmdDelArticle", 1395, 4230, 1140, 465);
    cmdRestore = pictureButton(this, "cmdRestore", 3375, 4230, 1455, 465);
    cmdNewLetter = pictureButton(this, "cmdNewLetter", 4905, 4230, 1185, 465);
    cmdOpen = pictureButton(this, "cmdOpen", 6165, 4230, 1275, 465);
    cmdHelp = pictureButton(this, "cmdHelp", 180, 4860, 285, 285);
    cmdCancel = pictureButton(this, "cmdCancel", 6975, 4860, 465, 420);
    cmdLogFile = pictureButton(this, "cmdLogFile", 6165, 5445, 1275, 465);
    setButtonPictures(cmdRestore, QStringLiteral("restore"), QStringLiteral("restore-off"));
    setButtonPictures(cmdNewLetter, QStringLiteral("new-letter"), QStringLiteral("new-letter-off"));
    setButtonPictures(cmdOpen, QStringLiteral("open-letter"), QStringLiteral("open-letter-off"));
    setButtonPictures(cmdHelp, QStringLiteral("help-small"));
    setButtonPictures(cmdCancel, QStringLiteral("close"));
    setButtonPictures(cmdLogFile, QStringLiteral("send-log"), QStringLiteral("send-log-off"));
    setButtonPictures(cmdDelLetter, QStringLiteral("remove-letter"), QStringLiteral("remove-letter-off"));
    setButtonPictures(cmdDelArticle, QStringLiteral("remove-article"), QStringLiteral("remove-article-off"));
    lblSent = new QLabel(this);
    lblSent->setObjectName(QStringLiteral("lblSent"));
    lblSent->setAlignment(Qt::AlignCenter);
    lblSent->setStyleSheet(QStringLiteral("color: #0000ff;"));
    placeTwips(lblSent, 3735, 5670, 1725, 195);
    lblSent->hide();
    imgSent = new QLabel(this);
    imgSent->setObjectName(QStringLiteral("imgSent(0)"));
    imgSent->setPixmap(letterPicture(QStringLiteral("sent")));
    placeTwips(imgSent, 5535, 5400, 450, 480);
    imgSent->hide();

    Timer1 = platform::createTimer(this, 1, true);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    tmrSent = platform::createTimer(this, 300);
    tmrSent->setObjectName(QStringLiteral("tmrSent"));
    // Goes through the same newLetter() as the button, so its guard against running twice covers
    // both.
    connect(Timer1, &QTimer::timeout, this, [this] { newLetter(); });
    connect(tmrSent, &QTimer::timeout, this, &KaOpen::sentTick);

    // Choosing by keys is choosing by click (the focus alone chooses nothing).
    for (QListWidget* list : {lstLetters, lstArticles}) {
        // The items carry their IDs far to the right, out of sight: a long
        // name shows its start and "…" (and whole as the item's tool tip).
        list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        list->setTextElideMode(Qt::ElideRight);
        ShowIdListCaptions(list);
    }
    // The signal also comes when a selection is removed, and a row can be current without being
    // selected; in both cases nothing has been chosen.
    connect(lstLetters, &QListWidget::itemSelectionChanged, this, [this] {
        if (lstLetters->currentItem() && lstLetters->currentItem()->isSelected())
            letterChosen();
    });
    connect(lstArticles, &QListWidget::itemSelectionChanged, this, [this] {
        if (lstArticles->currentItem() && lstArticles->currentItem()->isSelected())
            articleChosen();
    });
    // Opening from the letter list empties DialogStringSlot so that no article is named along with
    // the letter; the article list below puts the article's ID there instead.
    connect(lstLetters, &QListWidget::itemActivated, this, [this] {
        DialogStringSlot.clear();
        open();
    });
    connect(lstArticles, &QListWidget::itemActivated, this, [this] {
        if (QListWidgetItem* item = lstArticles->currentItem())
            DialogStringSlot = IdOfListItem(item->text());
        open();
    });
    // Each filter is a child of the list it watches and is deleted with it.
    lstLetters->installEventFilter(new EnterToActivate(lstLetters));
    lstArticles->installEventFilter(new EnterToActivate(lstArticles));
    connect(cmdOpen, &QPushButton::clicked, this, &KaOpen::open);
    connect(cmdNewLetter, &QPushButton::clicked, this, &KaOpen::newLetter);
    connect(cmdDelLetter, &QPushButton::clicked, this, &KaOpen::deleteLetter);
    connect(cmdDelArticle, &QPushButton::clicked, this, &KaOpen::deleteArticle);
    connect(cmdRestore, &QPushButton::clicked, this, &KaOpen::restoreArticle);
    connect(cmdLogFile, &QPushButton::clicked, this, &KaOpen::showLog);
    connect(cmdHelp, &QPushButton::clicked, this,
            [this] { ShowNetHelp(this, QStringLiteral("LetterControl")); });
    connect(cmdCancel, &QPushButton::clicked, this, &KaOpen::cancel);

    CenterForm(this);
    SetFormIcon(this);
    LoadLetters();
    SetHelpColor(lblHelp);
    // Nothing is chosen after loading, so the commands that need a letter or an article start
    // disabled; letterChosen() and articleChosen() turn them on.
    cmdDelLetter->setEnabled(false);
    cmdDelArticle->setEnabled(false);
    cmdRestore->setEnabled(false);
    cmdOpen->setEnabled(false);
    cmdLogFile->setEnabled(false);
    // The timer holds the new-letter dialog back until this constructor has returned and events
    // are being served.
    if (NewLetterMode == 1)
        Timer1->start();
    // Must follow the setButtonPictures() calls, because it gives a text to the buttons whose icon
    // is still null.
    LoadLang();
    lstLetters->setFocus();
}

void KaOpen::LoadLang()
{
    const QString cap = QStringLiteral("Cap");
    setWindowTitle(LangText(cap, QStringLiteral("1800")));
    for (int i = 0; i < 3; ++i)
        lblCaption[i]->setText(LangText(cap, QString::number(1801 + i)));
    cmdDelLetter->setToolTip(LangText(cap, QStringLiteral("1804")));
    cmdDelArticle->setToolTip(LangText(cap, QStringLiteral("1805")));
    cmdRestore->setToolTip(LangText(cap, QStringLiteral("1806")));
    cmdNewLetter->setToolTip(LangText(cap, QStringLiteral("1807")));
    cmdOpen->setToolTip(LangText(cap, QStringLiteral("1808")));
    cmdCancel->setToolTip(LangText(cap, QStringLiteral("1809")));
    cmdLogFile->setToolTip(LangText(cap, QStringLiteral("1810")));
    cmdHelp->setToolTip(LangText(QStringLiteral("Btn"), QStringLiteral("007")));
    lblSent->setText(LangText(cap, QStringLiteral("1619")));
    // Buttons without a picture show their tool tip as text.
    for (QPushButton* b : {cmdDelLetter, cmdDelArticle, cmdRestore, cmdNewLetter, cmdOpen, cmdLogFile}) {
        if (b->icon().isNull())
            b->setText(RemoveAmpersands(b->toolTip()));
    }
}

bool KaOpen::isTrash() const
{
    // Tests the stored ID and not the list row, so SelectedLetterId must be up to date before this
    // is asked; letterChosen() sets it first for that reason.
    return SelectedLetterId == TrashNames.TrashFolderName;
}

// Rebuilds the letter list and leaves nothing selected. SelectedLetterId and the buttons keep
// their earlier state, so a caller must follow up with selectLetter() or clear them itself, as
// deleteLetter() does.
void KaOpen::LoadLetters()
{
    // Clearing and refilling would otherwise run the choosing handlers on half-built lists.
    const QSignalBlocker blockLetters(lstLetters);
    const QSignalBlocker blockArticles(lstArticles);
    lstLetters->clear();
    lstArticles->clear();
    txtLetterName->clear();
    QStringList items;
    for (const QString& id : letterFolders()) {
        // A folder whose index is gone is listed without a read error.
        QString name;
        if (QFileInfo(records::letterIndexPath(id)).isFile())
            name = trimBlanks(LoadLetterIndexValue(id, QStringLiteral("Name"), QStringLiteral("OpenLoLet")));
        // A missing index, a missing name and a name of blanks all end here and get the same
        // substitute text, so the letter can still be picked and deleted.
        if (name.isEmpty())
            name = LangLong(QStringLiteral("011"));
        items.append(MakeIdListItem(name, id, kLetterNameField));
    }
    // Sorted without regard to case, as the user reads the names.
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Whole items are compared, ID included, so letters with the same name fall in the order of
    // their IDs.
    std::stable_sort(items.begin(), items.end(),
                     [&collator](const QString& a, const QString& b) { return collator.compare(a, b) < 0; });
    lstLetters->addItems(items);
    for (int i = 0; i < lstLetters->count(); ++i)
        lstLetters->item(i)->setToolTip(DisplayOfListItem(lstLetters->item(i)->text()));
    lstLetters->setCurrentRow(-1);
    lstLetters->clearSelection();
    lblHelp->clear();
}

// Brings the right side of the dialog and the buttons in line with the current letter. It runs
// from the selection signal and directly from selectLetter().
void KaOpen::letterChosen()
{
    QListWidgetItem* item = lstLetters->currentItem();
    if (!item)
        return;
    txtLetterName->setText(item->text().left(kLetterNameField).trimmed());
    cmdOpen->setEnabled(true);
    SelectedLetterId = IdOfListItem(item->text());
    {
        // Filling the list must not count as choosing an article, and the selection is dropped
        // afterwards for the same reason.
        const QSignalBlocker block(lstArticles);
        ListArticlesInBox(lstArticles, SelectedLetterId);
        lstArticles->setCurrentRow(-1);
        lstArticles->clearSelection();
    }
    // In an ordinary letter the delete buttons move things to the trash or remove the letter; in
    // the trash they empty it or delete one article for good. Tool tips and pictures are set in
    // both branches, since the previously chosen letter may have been of the other kind.
    if (!isTrash()) {
        lblHelp->setText(item->text().left(kLetterNameField).trimmed());
        cmdDelLetter->setToolTip(LangStr(QStringLiteral("018")));
        cmdDelArticle->setToolTip(LangLong(QStringLiteral("023b")));
        setButtonPictures(cmdDelLetter, QStringLiteral("remove-letter"), QStringLiteral("remove-letter-off"));
        setButtonPictures(cmdDelArticle, QStringLiteral("remove-article"),
                          QStringLiteral("remove-article-off"));
        cmdDelLetter->setEnabled(true);
    } else {
        lblHelp->setText(LangStr(QStringLiteral("014")));
        cmdDelLetter->setToolTip(LangStr(QStringLiteral("019")));
        cmdDelArticle->setToolTip(LangLong(QStringLiteral("023a")));
        setButtonPictures(cmdDelLetter, QStringLiteral("empty-trash"), QStringLiteral("empty-trash-off"));
        setButtonPictures(cmdDelArticle, QStringLiteral("delete-for-good"),
                          QStringLiteral("delete-for-good-off"));
        // An empty trash has nothing to clear, whereas an ordinary letter can be deleted even
        // without articles.
        cmdDelLetter->setEnabled(lstArticles->count() > 0);
    }
    // The text LoadLang() gave these two would no longer fit, as their tool tips have just
    // changed.
    for (QPushButton* b : {cmdDelLetter, cmdDelArticle}) {
        if (b->icon().isNull())
            b->setText(b->toolTip());
    }
    // The number 9 marks a sent letter.
    if (leadingInt64(LoadLetterIndexValue(SelectedLetterId, QStringLiteral("Send"), QStringLiteral("LdLet")))
        == 9) {
        lblSent->show();
        imgSent->setPixmap(letterPicture(QStringLiteral("sent")));
        imgSent->show();
        // Reset before the start, so switching from one sent letter to another gives the second
        // its full run of blinks.
        BlinkCount = 0;
        tmrSent->start();
    } else {
        lblSent->hide();
        imgSent->hide();
        tmrSent->stop();
    }
    // The log button needs both a registered viewer and a send.log file in this letter's folder.
    cmdLogFile->setEnabled(bool(letterWindows().sendLogViewer)
                           && QFileInfo(platform::joinPath(platform::joinPath(LettersDir, SelectedLetterId),
                                                           QStringLiteral("send.log")))
                                  .isFile());
    lstArticles->setEnabled(true);
    // SelectedArticleId still holds the article chosen last, perhaps from another letter. These
    // buttons therefore have to stay off until articleChosen() has set a new one.
    cmdDelArticle->setEnabled(false);
    cmdRestore->setEnabled(false);
    DialogStringSlot.clear();
}

void KaOpen::articleChosen()
{
    QListWidgetItem* article = lstArticles->currentItem();
    QListWidgetItem* letter = lstLetters->currentItem();
    if (!article || !letter)
        return;
    DialogStringSlot = IdOfListItem(article->text());
    if (!isTrash()) {
        lblHelp->setText(letter->text().left(kLetterNameField).trimmed() + QStringLiteral(" \\ ")
                         + DisplayOfListItem(article->text()));
    } else {
        // An empty answer means there is no letter to restore to. Text 017 is then shown in place
        // of a name and the restore button is off.
        const QString parent = restoreTarget(DialogStringSlot);
        QString help;
        if (!parent.isEmpty()) {
            help = LoadLetterIndexValue(parent, QStringLiteral("Name"), QStringLiteral("OpenLstA"));
            cmdRestore->setEnabled(true);
        } else {
            help = LangStr(QStringLiteral("017"));
            cmdRestore->setEnabled(false);
        }
        lblHelp->setText(LangStr(QStringLiteral("014")) + QStringLiteral(" - ")
                         + LangStr(QStringLiteral("016")) + QStringLiteral(": ") + help);
    }
    // Kept apart from DialogStringSlot, which other steps reuse: showLog() overwrites it with a
    // letter's ID.
    SelectedArticleId = DialogStringSlot;
    cmdDelArticle->setEnabled(true);
}

void KaOpen::selectLetter(const QString& id)
{
    if (lstLetters->count() == 0)
        return;
    // An ID that is not in the list selects the first row. With rows X, Y and Z, asking for Z
    // gives row 2 and asking for a deleted W gives row 0.
    int row = 0;
    for (int i = 0; i < lstLetters->count(); ++i) {
        if (IdOfListItem(lstLetters->item(i)->text()) == id) {
            row = i;
            break;
        }
    }
    // With the signal blocked, the direct call below runs letterChosen() exactly once, whether or
    // not the row was already current.
    const QSignalBlocker block(lstLetters);
    lstLetters->setCurrentRow(row);
    lstLetters->item(row)->setSelected(true);
    letterChosen();
}

void KaOpen::open()
{
    QListWidgetItem* item = lstLetters->currentItem();
    // After LoadLetters() or a cleared selection a row may have the focus without being chosen,
    // and such a row must not be opened.
    if (!item || !item->isSelected())
        return;
    SelectedLetterId = IdOfListItem(item->text());
    LetterChoice.Cancelled = 0;
    // Date and name are read from the index and not from the list, where a letter without a name
    // carries the substitute text.
    LetterChoice.Date
        = LoadLetterIndexValue(SelectedLetterId, QStringLiteral("Date"), QStringLiteral("OpenOpen1"));
    LetterChoice.ID = SelectedLetterId;
    LetterChoice.Name
        = LoadLetterIndexValue(SelectedLetterId, QStringLiteral("Name"), QStringLiteral("OpenOpen2"));
    done(QDialog::Accepted);
}

void KaOpen::newLetter()
{
    // The modal dialog below serves events, so a timer tick or another call could arrive here
    // while it is open and make a second letter.
    if (m_inNewLetter)
        return;
    m_inNewLetter = true;
    Timer1->stop();
    {
        KaNewLetter dialog(this);
        // A failed dialog has already set Cancelled to 1 with an empty ID, so the code below has
        // no folder to remove.
        if (!dialog.failed())
            platform::showModal(&dialog);
    }
    m_inNewLetter = false;
    if (LetterChoice.Cancelled == 1) {
        // The folder was made when the dialog was constructed, so a cancelled letter has to be
        // removed again. The ID must still be there at this point; it is emptied only afterwards.
        if (!LetterChoice.ID.isEmpty())
            KillLetterDir(LetterChoice.ID);
        if (NewLetterMode == 1) {
            LetterChoice.ID.clear();
            return;
        }
        ResetLetterChoice();
        // Set after the reset, so that the choice counts as cancelled whatever value the reset
        // leaves.
        LetterChoice.Cancelled = 1;
        NewLetterMode = 0;
        return;
    }
    // The new letter is not yet in the list, and open() works on the selected row; so the list is
    // loaded, the letter selected and then, in new-letter mode, opened, in this order.
    LoadLetters();
    selectLetter(LetterChoice.ID);
    if (NewLetterMode == 1)
        open();
    NewLetterMode = 0;
}

// Deletes the chosen letter or, when the trash is chosen, empties it; the trash itself stays in
// the list.
void KaOpen::deleteLetter()
{
    if (!lstLetters->currentItem())
        return;
    if (!isTrash()) {
        if (ask(QStringLiteral("020")) != platform::Answer::Yes)
            return;
        KillLetterDir(SelectedLetterId);
        LoadLetters();
        // No letter is chosen after this, so everything letterChosen() had turned on or shown is
        // switched off by hand below.
        SelectedLetterId.clear();
        lstArticles->setEnabled(false);
        cmdOpen->setEnabled(false);
        cmdDelLetter->setEnabled(false);
        cmdDelArticle->setEnabled(false);
        cmdRestore->setEnabled(false);
        cmdLogFile->setEnabled(false);
        lblSent->hide();
        imgSent->hide();
        tmrSent->stop();
        lstLetters->setFocus();
        return;
    }
    if (lstArticles->count() == 0)
        return;
    if (ask(QStringLiteral("021")) != platform::Answer::Yes)
        return;
    emptyTrash();
    LoadLetters();
    // Choosing the trash again runs letterChosen(), which refills the article list and disables
    // the button once the trash is empty.
    selectLetter(TrashNames.TrashFolderName);
    lstLetters->setFocus();
}

void KaOpen::deleteArticle()
{
    if (lstArticles->count() == 0 || SelectedArticleId.isEmpty())
        return;
    // Copied because events are served before the letter is selected again, and a handler could
    // change SelectedLetterId in between.
    const QString letter = SelectedLetterId;
    if (!isTrash()) {
        if (ask(QStringLiteral("022")) != platform::Answer::Yes)
            return;
        // In an ordinary letter the article is moved into the trash, from where restoreArticle()
        // can bring it back; deletion from the trash below is final.
        MoveArticle(ArticleMove{letter, TrashNames.TrashFolderName, SelectedArticleId,
                                QStringLiteral("DelA2"), QStringLiteral("OpenDelA3"), false});
    } else {
        if (ask(QStringLiteral("023")) != platform::Answer::Yes)
            return;
        deleteTrashArticle(SelectedArticleId);
    }
    platform::serveEventsOnce();
    LoadLetters();
    selectLetter(letter);
    // The button pressed may be disabled now: the keyboard goes back to the list.
    lstLetters->setFocus();
}

void KaOpen::restoreArticle()
{
    if (lstArticles->count() == 0 || SelectedArticleId.isEmpty())
        return;
    // Looked up again instead of relying on the button state; without a target the article stays
    // in the trash and no question is asked.
    const QString parent = restoreTarget(SelectedArticleId);
    if (parent.isEmpty())
        return;
    const QString name = LoadLetterIndexValue(parent, QStringLiteral("Name"), QStringLiteral("OpenRes"));
    if (ask(QStringLiteral("024"), QStringLiteral(" ") + name) != platform::Answer::Yes)
        return;
    // The reverse of the move in deleteArticle(): the trash is the source and the target letter
    // the destination.
    MoveArticle(ArticleMove{TrashNames.TrashFolderName, parent, SelectedArticleId, QStringLiteral("OpenRes2"),
                            QStringLiteral("OpenRes3"), true});
    // Raises the mode to at least 1 and never lowers it: 0 becomes 1, while 2 stays 2. Closing the
    // dialog sets it back to 0.
    if (OrderNoticeMode < 1)
        OrderNoticeMode = 1;
    platform::serveEventsOnce();
    LoadLetters();
    // The trash stays chosen, not the letter that got the article, so several articles can be
    // restored one after another.
    selectLetter(TrashNames.TrashFolderName);
    lstLetters->setFocus();
}

void KaOpen::showLog()
{
    if (!letterWindows().sendLogViewer)
        return;
    // Set before the viewer is made, so the letter's ID is in place while it is constructed and
    // shown.
    DialogStringSlot = SelectedLetterId;
    // The factory hands over ownership and may return null; the viewer is deleted when this method
    // ends.
    std::unique_ptr<QWidget> viewer(letterWindows().sendLogViewer());
    if (viewer)
        platform::showModal(viewer.get());
}

void KaOpen::sentTick()
{
    ++BlinkCount;
    // Visibility is asked relative to the dialog, so the label's own state counts even while the
    // dialog is not on screen.
    const bool show = !lblSent->isVisibleTo(this);
    lblSent->setVisible(show);
    imgSent->setVisible(show);
    // letterChosen() starts with the sign shown, so tick 1 hides it, tick 2 shows it and so on.
    // The tenth tick shows it explicitly and stops, which leaves it visible for good.
    if (BlinkCount >= 10) {
        lblSent->show();
        imgSent->show();
        tmrSent->stop();
    }
}

void KaOpen::cancel()
{
    LetterChoice.Cancelled = 1;
    done(QDialog::Rejected);
}

// Unlike cancel(), this leaves LetterChoice as it is and reports the closing through the Rejected
// result alone.
void KaOpen::closeByBox()
{
    done(QDialog::Rejected);
}

void KaOpen::done(int result)
{
    // Every way of closing resets the notice of a rebuilt order.
    OrderNoticeMode = 0;
    tmrSent->stop();
    // A new-letter tick still waiting would otherwise open its dialog after this one has closed.
    Timer1->stop();
    LetterDialog::done(result);
}
