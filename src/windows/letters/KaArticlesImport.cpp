/*
 * Dialog that brings an article from another letter into the open one. Choosing a letter fills the
 * article list, choosing an article enables the copy button, and that button hands both IDs and
 * the chosen mode to ImportArticle. The IDs travel inside the list item texts and are taken out
 * again on selection. The answer is left in the globals DialogStringSlot and DialogResultSlot,
 * which outlive the dialog.
 */
#include "letters/KaArticlesImport.h"

#include "frame/ArticleLists.h"
#include "frame/DivuDudezo.h"
#include "frame/FormTools.h"
#include "frame/Lang.h"
#include "frame/RecordFiles.h"
#include "frame/TextBasics.h"
#include "letters/KaArticlesImportFiles.h"
#include "platform/FileSystem.h"
#include "platform/Modal.h"
#include "platform/Twips.h"

#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

namespace {

using platform::px;

} // namespace

KaArticlesImport::KaArticlesImport(const QString& openLetterId, QWidget* parent)
    : QDialog(parent,
              Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_openLetter(openLetterId)
{
    setObjectName(QStringLiteral("KaArticlesImport"));
    setFixedSize(px(6165), px(5940));
    // The layout is measured for an 8-point dialog font.
    QFont dialogFont = font();
    dialogFont.setPointSize(8);
    setFont(dialogFont);
    setModal(true);
    // Index 1 is the lower right caption, above the name box, and index 2 the upper right one,
    // above the article list.
    const QRect captions[3] = {px(270, 135, 1905, 240), px(3015, 3195, 1905, 240), px(3015, 135, 1905, 240)};
    for (int i = 0; i < 3; ++i) {
        lblCaption[i] = new QLabel(this);
        lblCaption[i]->setObjectName(QStringLiteral("lblCaption(%1)").arg(i));
        lblCaption[i]->setGeometry(captions[i]);
    }
    lstLetters = new QListWidget(this);
    lstLetters->setObjectName(QStringLiteral("lstLetters"));
    lstLetters->setGeometry(px(270, 360, 2625, 5325));
    // Sorting moves items away from the order they were added in, so a row number says nothing
    // about the folder; the ID must come from the item's text.
    lstLetters->setSortingEnabled(true);
    lstArticles = new QListWidget(this);
    lstArticles->setObjectName(QStringLiteral("lstArticles"));
    lstArticles->setGeometry(px(3015, 360, 2805, 2790));
    lstArticles->setEnabled(false);
    // The lists draw the names and captions alone, uncut: a long one can be
    // scrolled to.
    for (QListWidget* list : {lstLetters, lstArticles}) {
        list->setTextElideMode(Qt::ElideNone);
        ShowIdListCaptions(list);
    }
    txtLetterName = new QLineEdit(this);
    txtLetterName->setObjectName(QStringLiteral("txtLetterName"));
    txtLetterName->setReadOnly(true);
    txtLetterName->setGeometry(px(3015, 3420, 2805, 285));
    for (int i = 0; i < 2; ++i) {
        optCopyMode[i] = new QRadioButton(this);
        optCopyMode[i]->setObjectName(QStringLiteral("optCopyMode(%1)").arg(i));
        optCopyMode[i]->setGeometry(px(i == 0 ? 3015 : 4500, 3825, 1400, 240));
        connect(optCopyMode[i], &QRadioButton::clicked, this, &KaArticlesImport::CheckCopyMode);
    }
    lblHelp = new QLabel(this);
    lblHelp->setObjectName(QStringLiteral("lblHelp"));
    lblHelp->setGeometry(px(3015, 4095, 2850, 915));
    lblHelp->setWordWrap(true);
    lblHelp->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    cmdCancel = new QPushButton(this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setGeometry(px(3015, 5130, 1320, 375));
    cmdCopy = new QPushButton(this);
    cmdCopy->setObjectName(QStringLiteral("cmdCopy"));
    cmdCopy->setGeometry(px(4500, 5130, 1320, 375));
    cmdCopy->setEnabled(false);
    connect(lstLetters, &QListWidget::currentRowChanged, this, &KaArticlesImport::letterClicked);
    connect(lstArticles, &QListWidget::currentRowChanged, this, &KaArticlesImport::articleClicked);
    connect(cmdCopy, &QPushButton::clicked, this, &KaArticlesImport::copyClicked);
    connect(cmdCancel, &QPushButton::clicked, this, &KaArticlesImport::cancelClicked);

    CenterForm(this);
    SetFormIcon(this);
    optCopyMode[0]->setChecked(true);
    // setChecked() does not emit clicked(), so the button and help texts for the starting mode are
    // set by a direct call.
    CheckCopyMode();
    SetHelpColor(lblHelp);
    LoadLetters();
    setWindowTitle(LangText(QStringLiteral("Cap"), QStringLiteral("1230")));
    lblCaption[0]->setText(LangText(QStringLiteral("Cap"), QStringLiteral("1231")));
    lblCaption[2]->setText(LangText(QStringLiteral("Cap"), QStringLiteral("1233")));
    lblCaption[1]->setText(LangText(QStringLiteral("Cap"), QStringLiteral("1232")));
    optCopyMode[0]->setText(LangText(QStringLiteral("Cap"), QStringLiteral("1234")));
    optCopyMode[1]->setText(LangText(QStringLiteral("Cap"), QStringLiteral("1235")));
    cmdCancel->setText(LangText(QStringLiteral("Btn"), QStringLiteral("002")));
}

void KaArticlesImport::LoadLetters()
{
    // Keeps currentRowChanged from reaching letterClicked while the list is being filled.
    const QSignalBlocker block(lstLetters);
    lstLetters->clear();
    for (const QString& id : platform::listFolders(LettersDir)) {
        // The open letter is left out, as it is the target of the import, and so are folders that
        // are symbolic links.
        if (id == m_openLetter || QFileInfo(LettersDir + QLatin1Char('/') + id).isSymLink())
            continue;
        // A letter whose name is missing or blank still gets a row, under a substitute text, so it
        // can be chosen.
        QString name = trimBlanks(LoadLetterIndexValue(id, QStringLiteral("Name"), QStringLiteral("LoLet")));
        if (name.isEmpty())
            name = LangLong(QStringLiteral("011"));
        lstLetters->addItem(MakeIdListItem(name, id));
    }
    // Starts with no current row, so that choosing even the first letter counts as a change and
    // loads its articles.
    lstLetters->setCurrentRow(-1);
}

void KaArticlesImport::CheckCopyMode()
{
    const bool copy = optCopyMode[0]->isChecked();
    cmdCopy->setText(LangStr(copy ? QStringLiteral("101") : QStringLiteral("102")));
    lblHelp->setText(LangStr(copy ? QStringLiteral("103") : QStringLiteral("104")));
}

void KaArticlesImport::letterClicked(int row)
{
    // Row -1 means that no item is current; item(-1) would give a null pointer.
    if (row < 0)
        return;
    SourceLetterId = IdOfListItem(lstLetters->item(row)->text());
    // Clearing and refilling would otherwise run articleClicked for rows the user never chose.
    const QSignalBlocker block(lstArticles);
    lstArticles->clear();
    ListArticlesInBox(lstArticles, SourceLetterId);
    lstArticles->setCurrentRow(-1);
    lstArticles->setEnabled(lstArticles->count() > 0);
    // SelectedArticleId still holds the article picked under the previous letter. The button stays
    // off until articleClicked replaces it, so an old article ID is never paired with the new
    // letter.
    cmdCopy->setEnabled(false);
}

void KaArticlesImport::articleClicked(int row)
{
    if (row < 0)
        return;
    const QString item = lstArticles->item(row)->text();
    txtLetterName->setText(DisplayOfListItem(item));
    SelectedArticleId = IdOfListItem(item);
    // A second check, besides the one in LoadLetters, that source and target differ.
    cmdCopy->setEnabled(SourceLetterId != m_openLetter);
}

void KaArticlesImport::CopyInfo(qint16 mode)
{
    const ArticleImportResult r = ImportArticle(mode, m_openLetter, SourceLetterId, SelectedArticleId);
    // The slots change only when the import was done; otherwise they keep what they held before.
    if (r.done) {
        DialogStringSlot = r.articleId;
        DialogResultSlot = QStringLiteral("Done");
    }
}

void KaArticlesImport::copyClicked()
{
    // Mode 0 is the first radio button, 1 the second. The dialog closes as accepted whatever the
    // import returned, so success is to be read from DialogResultSlot, not from the dialog's
    // result code.
    CopyInfo(optCopyMode[0]->isChecked() ? 0 : 1);
    accept();
}

void KaArticlesImport::cancelClicked()
{
    DialogStringSlot.clear();
    DialogResultSlot = QStringLiteral("Cancel");
    reject();
}

void showArticlesImport(const QString& openLetterId, QWidget* parent)
{
    // The dialog lives on the stack and is gone on return; callers find the answer in the two
    // slots.
    KaArticlesImport dialog(openLetterId, parent);
    platform::showModal(&dialog);
}
