#include "letters/KaLetter.h"

#include "frame/ArticleLists.h"
#include "frame/DivuDudezo.h"
#include "frame/FileIds.h"
#include "frame/FormTools.h"
#include "frame/KaMDI.h"
#include "frame/Lang.h"
#include "frame/RecordFiles.h"
#include "frame/SaveFiles.h"
#include "frame/TextBasics.h"
#include "frame/TextStyles.h"
#include "letters/ArticleMoves.h"
#include "letters/ArticleText.h"
#include "letters/FormatTime.h"
#include "letters/KaArticleNew.h"
#include "letters/KaArticleSettings.h"
#include "letters/KaArticlesOrganize.h"
#include "letters/KaDate.h"
#include "letters/KaLetterChangeName.h"
#include "letters/LetterForms.h"
#include "letters/LetterWindows.h"
#include "platform/Cp1252Guard.h"
#include "platform/LineBreaks.h"
#include "platform/Modal.h"
#include "platform/NameLabel.h"
#include "platform/PictureFile.h"
#include "platform/ProgramFolder.h"
#include "platform/Prompter.h"
#include "platform/Timers.h"

#include <QAbstractItemView>
#include <QAction>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimer>
#include <algorithm>
#include <memory>

namespace {

const QString kKestrum = QStringLiteral("Kestrum");
constexpr int kColumnWidth = 5550;       // picContainer
constexpr int kCaptionTop = 45;          // txtTextB(0)
constexpr int kPictureCaptionTop = 3510; // txtPictureText
constexpr int kMinBoxHeight = 285;       // one line at least
// Pictures beyond this size are not loaded (the box stays empty).
constexpr qint64 kMaxPicturePixels = 40LL * 1000 * 1000;

QPushButton* toolButton(QWidget* parent, const char* name, int left, int top, int width, int height)
{
    auto* b = new QPushButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setFocusPolicy(Qt::NoFocus);
    b->setFlat(true);
    placeTwips(b, left, top, width, height);
    return b;
}

QLabel* label(QWidget* parent, const QString& name)
{
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    return l;
}

void setFontOf(QWidget* w, const QString& family, bool bold, bool italic, int size)
{
    QFont f = w->font();
    if (!family.isEmpty())
        f.setFamily(family);
    f.setBold(bold);
    f.setItalic(italic);
    if (size > 0)
        f.setPointSize(size);
    w->setFont(f);
}

// Gives a label `room` pixels of width for the widest of `pieces` (the
// words of a wrapping label, which cannot wrap within a word; the longest
// line of one that does not wrap); a piece that still does not fit makes
// the font smaller.
void fitPieces(QLabel* label, const QStringList& pieces, int room)
{
    label->setFont(QFont());
    label->resize(room, label->height());
    QFont font = label->font();
    const auto widest = [&pieces](const QFontMetrics& fm) {
        int width = 0;
        for (const QString& piece : pieces)
            width = std::max(width, fm.horizontalAdvance(piece));
        return width;
    };
    while (widest(QFontMetrics(font)) > label->contentsRect().width() && font.pointSizeF() > 6.0)
        font.setPointSizeF(font.pointSizeF() - 0.5);
    label->setFont(font);
}

} // namespace

KaLetter::KaLetter(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("KaLetter"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    m_letterId = CurrentLetter.ID;
    m_letterDate = CurrentLetter.Date;
    m_letterName = CurrentLetter.Name;
    m_trash = m_letterId == TrashNames.TrashFolderName;

    buildControls();
    buildMenus();

    // Load
    setWindowTitle(m_letterName);
    SetFormIcon(this);
    LetterLoaded = 0;
    lblImagesMissing->clear();
    lblCharacters->clear();
    if (!DialogStringSlot.isEmpty())
        ArticleToOpen = DialogStringSlot;
    DialogStringSlot.clear();
    lblHelp->setText(LangLong(QStringLiteral("902")));
    LoadLang();
    SetLetterComponents();
    // A caption longer than its place pushes the article list to the right.
    lblCaption[3]->resize(std::max(lblCaption[3]->width(), lblCaption[3]->sizeHint().width()),
                          lblCaption[3]->height());
    const int listLeft = std::max(cmbArticles->x(), lblCaption[3]->x() + lblCaption[3]->width() + 4);
    cmbArticles->setGeometry(listLeft, cmbArticles->y(), cmbArticles->geometry().right() - listLeft + 1,
                             cmbArticles->height());
    Timer1->start();
}

KaLetter::~KaLetter() = default;

void KaLetter::buildControls()
{
    setMinimumSize(px(12200), px(7500));
    auto* bgr = label(this, QStringLiteral("lblBgr"));
    bgr->setAutoFillBackground(true);
    bgr->setStyleSheet(QStringLiteral("background: white;"));
    bgr->lower();
    // Two-tone border lines round the working area: Line1(0) and Line2(0) in
    // the 3D dark shadow colour, Line1(1) and Line2(1) a pixel above and to
    // the left of them in the button shadow colour.
    for (const char* name : {"Line1(0)", "Line1(1)", "Line2(0)", "Line2(1)"}) {
        auto* line = new QFrame(this);
        line->setObjectName(QLatin1String(name));
        line->setAutoFillBackground(true);
        line->setBackgroundRole(name[6] == '0' ? QPalette::Shadow : QPalette::Dark);
    }

    for (int i = 1; i <= 3; ++i)
        lblCaption[i] = label(this, QStringLiteral("lblCaption(%1)").arg(i));
    placeTwips(lblCaption[2], 90, 90, 1320, 240);
    txtName = new platform::NameField(this);
    txtName->setObjectName(QStringLiteral("txtName"));
    txtName->setFocusPolicy(Qt::NoFocus);
    placeTwips(txtName, 1170, 45, 2985, 315);
    cmdChangeLetterName = toolButton(this, "cmdChangeLetterName", 4185, 45, 150, 150);
    placeTwips(lblCaption[1], 4410, 90, 735, 240);
    lblDate = label(this, QStringLiteral("lblDate"));
    lblDate->setFrameStyle(QFrame::Box | QFrame::Plain);
    lblDate->setAutoFillBackground(true);
    lblDate->setAlignment(Qt::AlignCenter);
    placeTwips(lblDate, 5085, 45, 1095, 315);
    cmdDate = toolButton(this, "cmdDate", 6210, 45, 150, 150);
    placeTwips(lblCaption[3], 6660, 90, 645, 240);
    cmbArticles = new QComboBox(this);
    cmbArticles->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cmbArticles->setMinimumContentsLength(10);
    cmbArticles->view()->setTextElideMode(Qt::ElideNone);
    cmbArticles->setObjectName(QStringLiteral("cmbArticles"));
    placeTwips(cmbArticles, 7290, 45, 4425, 315);
    for (int i = 0; i < 3; ++i) {
        imgPaperBin[i] = label(this, QStringLiteral("imgPaperBin(%1)").arg(i));
        imgPaperBin[i]->setPixmap(letterPicture(QStringLiteral("paperbin")));
        imgPaperBin[i]->resize(px(360), px(360));
        imgPaperBin[i]->hide();
    }

    cmdClose = toolButton(this, "cmdClose", 45, 495, 420, 420);
    cmdLetterControl = toolButton(this, "cmdLetterControl", 45, 990, 420, 420);
    cmdNewArticle = toolButton(this, "cmdNewArticle", 45, 1485, 420, 420);
    cmdSaveArticle = toolButton(this, "cmdSaveArticle", 45, 1980, 420, 420);
    cmdOrganizeArticles = toolButton(this, "cmdOrganizeArticles", 45, 2475, 420, 420);
    cmdMoveArticles = toolButton(this, "cmdMoveArticles", 45, 2970, 420, 420);
    cmdArticleSettings = toolButton(this, "cmdArticleSettings", 45, 3465, 420, 420);
    cmdDelArticle = toolButton(this, "cmdDelArticle", 45, 3960, 420, 420);
    cmdPrint = toolButton(this, "cmdPrint", 45, 4455, 420, 420);
    cmdPreview = toolButton(this, "cmdPreview", 45, 4950, 420, 420);
    cmdHelp = toolButton(this, "cmdHelp", 180, 5895, 285, 285);
    const struct {
        QPushButton* button;
        const char* picture;
    } pictures[] = {
        {cmdClose, "tb-close"},
        {cmdLetterControl, "tb-letters"},
        {cmdNewArticle, "tb-new-article"},
        {cmdSaveArticle, "tb-save"},
        {cmdOrganizeArticles, "tb-order"},
        {cmdMoveArticles, "tb-import"},
        {cmdArticleSettings, "tb-article-settings"},
        {cmdDelArticle, "tb-trash"},
        {cmdPrint, "tb-print"},
        {cmdPreview, "tb-preview"},
        {cmdHelp, "help-small"},
        {cmdChangeLetterName, "pen-small"},
        {cmdDate, "calendar-small"},
    };
    for (const auto& p : pictures)
        setButtonPictures(p.button, QLatin1String(p.picture),
                          QLatin1String(p.picture) + QStringLiteral("-off"));

    picBgr = new QFrame(this);
    picBgr->setObjectName(QStringLiteral("picBgr"));
    placeTwips(picBgr, 585, 450, 11355, 6495);
    picContainer = new QFrame(picBgr);
    picContainer->setObjectName(QStringLiteral("picContainer"));
    placeTwips(picContainer, 45, 0, kColumnWidth, 6450);
    for (int i = 0; i < 4; ++i) {
        lblTextFrame[i] = label(i == 3 ? picBgr : picContainer, QStringLiteral("lblTextFrame(%1)").arg(i));
        lblTextFrame[i]->setAutoFillBackground(true);
        lblTextFrame[i]->setStyleSheet(QStringLiteral("background: #e0e0e0;"));
    }
    for (int i = 0; i < 2; ++i) {
        txtTextB[i] = new QPlainTextEdit(picContainer);
        txtTextB[i]->setObjectName(QStringLiteral("txtTextB(%1)").arg(i));
    }
    txtText = new QTextEdit(picContainer);
    txtText->setObjectName(QStringLiteral("txtText"));
    // Pasted text comes in as plain text: what is stored is what is shown.
    txtText->setAcceptRichText(false);
    txtPictureText = new QPlainTextEdit(picBgr);
    txtPictureText->setObjectName(QStringLiteral("txtPictureText"));
    for (int n = 0; n < 4; ++n) {
        auto* b = qobject_cast<QAbstractScrollArea*>(box(n));
        b->setFrameStyle(QFrame::NoFrame);
        b->setAutoFillBackground(true);
        b->setStyleSheet(QStringLiteral("background: white;"));
        if (n != 2)
            b->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        b->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        platform::guardCp1252(b);
        b->installEventFilter(this);
        b->raise();
    }
    txtTextB[0]->setGeometry(px(90), px(kCaptionTop), px(5280), px(kMinBoxHeight));
    txtTextB[1]->setGeometry(px(90), px(kCaptionTop), px(5280), px(kMinBoxHeight));
    txtText->setGeometry(px(90), px(kCaptionTop), px(5325), px(kMinBoxHeight));
    txtPictureText->setGeometry(px(5715), px(kPictureCaptionTop), px(4515), px(kMinBoxHeight));
    for (int i = 0; i < 2; ++i)
        connect(txtTextB[i], &QPlainTextEdit::textChanged, this, [this, i] { boxChanged(i); });
    connect(txtText, &QTextEdit::textChanged, this, [this] { boxChanged(2); });
    connect(txtPictureText, &QPlainTextEdit::textChanged, this, [this] { boxChanged(3); });

    lblFrame = label(picBgr, QStringLiteral("lblFrame(0)"));
    lblFrame->setAutoFillBackground(true);
    lblFrame->setStyleSheet(QStringLiteral("background: #e0e0e0;"));
    picArticle = label(picBgr, QStringLiteral("picArticle"));
    picArticle->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    picArticle->setAutoFillBackground(true);
    picArticle->setStyleSheet(QStringLiteral("background: white;"));
    placeTwips(picArticle, 5715, 45, 4500, 3390);
    picArticle->installEventFilter(this);
    for (int i = 0; i < 2; ++i) {
        imgNoPicture[i] = label(picArticle, QStringLiteral("imgNoPicture(%1)").arg(i));
        imgNoPicture[i]->setPixmap(
            letterPicture(i == 0 ? QStringLiteral("no-internet") : QStringLiteral("no-print")));
        placeTwips(imgNoPicture[i], i == 0 ? 1755 : 2385, 2700, 480, 480);
        imgNoPicture[i]->hide();
    }

    picImageControls = new QFrame(picBgr);
    picImageControls->setObjectName(QStringLiteral("picImageControls"));
    placeTwips(picImageControls, 5715, 3900, 5100, 2265);
    lblImagesMissing = label(picImageControls, QStringLiteral("lblImagesMissing"));
    lblImagesMissing->setStyleSheet(QStringLiteral("color: #ff0000;"));
    placeTwips(lblImagesMissing, 0, 0, 4515, 285);
    lblHelp = label(picImageControls, QStringLiteral("lblHelp(0)"));
    lblHelp->setWordWrap(true);
    lblHelp->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblHelp->setStyleSheet(QStringLiteral("color: #008000;"));
    placeTwips(lblHelp, 0, 270, 3795, 1320);
    for (int i = 0; i < 2; ++i) {
        cmdPicture[i] = toolButton(picImageControls, i == 0 ? "cmdPicture(0)" : "cmdPicture(1)", 3960,
                                   i == 0 ? 90 : 675, 555, 510);
        connect(cmdPicture[i], &QPushButton::clicked, this, [this, i] { pictureCommand(i); });
    }
    imgPaperBin[1]->setParent(picImageControls);
    lblSent = label(picImageControls, QStringLiteral("lblSent"));
    lblSent->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblSent->setStyleSheet(QStringLiteral("color: #0000ff;"));
    placeTwips(lblSent, 2160, 1575, 1725, 195);
    lblSent->hide();
    imgSent = label(picImageControls, QStringLiteral("imgSent(0)"));
    imgSent->setPixmap(letterPicture(QStringLiteral("sent")));
    placeTwips(imgSent, 4005, 1260, 450, 480);
    imgSent->hide();
    lblCharacters = label(picImageControls, QStringLiteral("lblCharacters"));
    placeTwips(lblCharacters, 0, 1845, 4515, 240);

    ImgTypeShow = label(picBgr, QStringLiteral("ImgTypeShow"));
    placeTwips(ImgTypeShow, 10305, 45, 390, 255);
    lblPictureType = label(picBgr, QStringLiteral("lblPictureType"));
    lblPictureType->setWordWrap(true);
    lblPictureType->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    placeTwips(lblPictureType, 10305, 405, 900, 420);
    lblPictureMeasures = label(picBgr, QStringLiteral("lblPictureMeasures"));
    placeTwips(lblPictureMeasures, 10305, 855, 1005, 240);
    cmdShowImage[0] = toolButton(picBgr, "cmdShowImage(0)", 10305, 1935, 555, 420);
    cmdShowImage[1] = toolButton(picBgr, "cmdShowImage(1)", 10305, 2430, 555, 375);
    cmdShowImageInNewWindow = toolButton(picBgr, "cmdShowImageInNewWindow", 10305, 2925, 555, 510);
    setButtonPictures(cmdShowImage[0], QStringLiteral("show-internet"), QStringLiteral("show-internet-off"));
    setButtonPictures(cmdShowImage[1], QStringLiteral("show-print"), QStringLiteral("show-print-off"));
    setButtonPictures(cmdShowImageInNewWindow, QStringLiteral("show-window"),
                      QStringLiteral("show-window-off"));
    for (int i = 0; i < 2; ++i)
        connect(cmdShowImage[i], &QPushButton::clicked, this, [this, i] { showPicture(i); });
    connect(cmdShowImageInNewWindow, &QPushButton::clicked, this, &KaLetter::showPictureInViewer);

    for (QWidget* w : {static_cast<QWidget*>(picBgr), static_cast<QWidget*>(picContainer),
                       static_cast<QWidget*>(picImageControls)}) {
        w->setAutoFillBackground(true);
        QPalette pal = w->palette();
        pal.setColor(QPalette::Window, Qt::white);
        w->setPalette(pal);
    }
    lblTextFrame[3]->lower();
    lblFrame->lower();

    Timer1 = platform::createTimer(this, 1, true);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    connect(Timer1, &QTimer::timeout, this, &KaLetter::loadStep);
    tmrSent = platform::createTimer(this, 300);
    tmrSent->setObjectName(QStringLiteral("tmrSent"));
    connect(tmrSent, &QTimer::timeout, this, &KaLetter::sentTick);

    connect(cmbArticles, &QComboBox::activated, this, &KaLetter::articleChosen);
    connect(cmdClose, &QPushButton::clicked, this, &KaLetter::closeLetter);
    connect(cmdLetterControl, &QPushButton::clicked, this, &KaLetter::goToLetterControl);
    connect(cmdNewArticle, &QPushButton::clicked, this, &KaLetter::newArticle);
    connect(cmdSaveArticle, &QPushButton::clicked, this, &KaLetter::saveArticle);
    connect(cmdOrganizeArticles, &QPushButton::clicked, this, &KaLetter::organizeArticles);
    connect(cmdMoveArticles, &QPushButton::clicked, this, &KaLetter::importArticle);
    connect(cmdArticleSettings, &QPushButton::clicked, this, &KaLetter::articleSettings);
    connect(cmdDelArticle, &QPushButton::clicked, this, &KaLetter::sendToTrash);
    connect(cmdPrint, &QPushButton::clicked, this, &KaLetter::printLetter);
    connect(cmdPreview, &QPushButton::clicked, this, &KaLetter::preview);
    connect(cmdHelp, &QPushButton::clicked, this, [this] { ShowNetHelp(this, QStringLiteral("LetterWin")); });
    connect(cmdChangeLetterName, &QPushButton::clicked, this, &KaLetter::renameLetter);
    connect(cmdDate, &QPushButton::clicked, this, &KaLetter::changeDate);
    setSaveEnabled(false);
}

void KaLetter::buildMenus()
{
    mnuFile = new QMenu(this);
    mnuFile->setObjectName(QStringLiteral("mnuFile"));
    mnuEdit = new QMenu(this);
    mnuEdit->setObjectName(QStringLiteral("mnuEdit"));
    auto add = [this](QMenu* menu, QAction*& action, const char* name, const QKeySequence& keys = {}) {
        action = menu->addAction(QString());
        action->setObjectName(QLatin1String(name));
        action->setShortcut(keys);
        // Only while the editor is the active child window.
        action->setShortcutContext(Qt::WindowShortcut);
    };
    auto line = [](QMenu* menu, QAction*& action, const char* name) {
        action = menu->addSeparator();
        action->setObjectName(QLatin1String(name));
    };
    add(mnuFile, mnuNewArticle, "mnuNewArticle", QKeySequence(Qt::CTRL | Qt::Key_N));
    line(mnuFile, mnuLine1, "mnuLine1");
    add(mnuFile, mnuSaveArticle, "mnuSaveArticle", QKeySequence(Qt::CTRL | Qt::Key_S));
    add(mnuFile, mnuSaveArticleAs, "mnuSaveArticleAs", QKeySequence(Qt::CTRL | Qt::Key_E));
    line(mnuFile, mnuLine4, "mnuLine4");
    add(mnuFile, mnuMoveArticles, "mnuMoveArticles", QKeySequence(Qt::CTRL | Qt::Key_I));
    add(mnuFile, mnuSendToBin, "mnuSendToBin", QKeySequence(Qt::CTRL | Qt::Key_R));
    line(mnuFile, mnuLine12, "mnuLine12");
    add(mnuFile, mnuPrintLetter, "mnuPrintLetter");
    line(mnuFile, mnuLine3, "mnuLine3");
    add(mnuFile, mnuLetterControl, "mnuLetterControl");
    line(mnuFile, mnuLine7, "mnuLine7");
    add(mnuFile, mnuExitLetter, "mnuExitLetter");
    add(mnuEdit, mnuCopyToClipboard, "mnuCopyToClipboard");
    line(mnuEdit, mnuEditLine1, "mnuEditLine1");
    add(mnuEdit, mnuArticleSettings, "mnuArticleSettings");
    add(mnuEdit, mnuLetterSettings, "mnuLetterSettings");
    mnuSaveArticle->setEnabled(cmdSaveArticle && cmdSaveArticle->isEnabled());

    connect(mnuNewArticle, &QAction::triggered, this, &KaLetter::newArticle);
    connect(mnuSaveArticle, &QAction::triggered, this, &KaLetter::saveArticle);
    connect(mnuSaveArticleAs, &QAction::triggered, this, &KaLetter::exportArticle);
    connect(mnuMoveArticles, &QAction::triggered, this, &KaLetter::importArticle);
    connect(mnuSendToBin, &QAction::triggered, this, &KaLetter::sendToTrash);
    connect(mnuPrintLetter, &QAction::triggered, this, &KaLetter::printLetter);
    connect(mnuLetterControl, &QAction::triggered, this, &KaLetter::goToLetterControl);
    connect(mnuExitLetter, &QAction::triggered, this, &KaLetter::closeLetter);
    connect(mnuCopyToClipboard, &QAction::triggered, this, &KaLetter::copyToClipboard);
    connect(mnuArticleSettings, &QAction::triggered, this, &KaLetter::articleSettings);
    connect(mnuLetterSettings, &QAction::triggered, this, &KaLetter::letterSettings);
}

QList<QMenu*> KaLetter::mdiMenus() const
{
    if (m_trash)
        return {mnuFile};
    return {mnuFile, mnuEdit};
}

QWidget* KaLetter::box(int n) const
{
    switch (n) {
    case 0:
        return txtTextB[0];
    case 1:
        return txtTextB[1];
    case 2:
        return txtText;
    default:
        return txtPictureText;
    }
}

QString KaLetter::boxText(int n) const
{
    const QTextDocument* doc
        = n == 2 ? txtText->document() : static_cast<QPlainTextEdit*>(box(n))->document();
    return platform::toCrLf(doc->toRawText());
}

QString KaLetter::storedText(int n) const
{
    const QString& text = n < 3 ? CurrentArticle.Txt[n] : CurrentArticle.ImaTxt;
    return platform::toCrLf(text);
}

void KaLetter::LoadLang()
{
    const QString cap = QStringLiteral("Cap");
    QAction* const captioned[] = {nullptr,          mnuNewArticle, mnuSaveArticle,     mnuSaveArticleAs,
                                  mnuMoveArticles,  mnuSendToBin,  mnuPrintLetter,     mnuLetterControl,
                                  mnuExitLetter,    nullptr,       mnuCopyToClipboard, mnuArticleSettings,
                                  mnuLetterSettings};
    mnuFile->setTitle(LangText(cap, QStringLiteral("1601")));
    mnuEdit->setTitle(LangText(cap, QStringLiteral("1610")));
    for (int i = 0; i < 13; ++i) {
        if (captioned[i])
            captioned[i]->setText(LangText(cap, QString::number(1601 + i)));
    }
    const struct {
        QPushButton* button;
        QAction* twin;
    } twins[] = {{cmdClose, mnuExitLetter},          {cmdLetterControl, mnuLetterControl},
                 {cmdNewArticle, mnuNewArticle},     {cmdSaveArticle, mnuSaveArticle},
                 {cmdMoveArticles, mnuMoveArticles}, {cmdArticleSettings, mnuArticleSettings},
                 {cmdDelArticle, mnuSendToBin},      {cmdPrint, mnuPrintLetter}};
    for (const auto& t : twins)
        t.button->setToolTip(RemoveAmpersands(t.twin->text()));
    cmdOrganizeArticles->setToolTip(LangText(cap, QStringLiteral("1614")));
    cmdPreview->setToolTip(LangText(cap, QStringLiteral("1615")));
    lblCaption[1]->setText(LangText(cap, QStringLiteral("1616")));
    lblCaption[2]->setText(LangText(cap, QStringLiteral("1617")));
    lblCaption[3]->setText(LangText(cap, QStringLiteral("1618")));
    lblSent->setText(LangText(cap, QStringLiteral("1619")));
    cmdShowImage[0]->setToolTip(LangText(cap, QStringLiteral("1620")));
    cmdShowImage[1]->setToolTip(LangText(cap, QStringLiteral("1621")));
    cmdShowImageInNewWindow->setToolTip(LangText(cap, QStringLiteral("1622")));
    imgNoPicture[0]->setToolTip(LangText(cap, QStringLiteral("1623")));
    imgNoPicture[1]->setToolTip(LangText(cap, QStringLiteral("1624")));
    cmdHelp->setToolTip(LangText(QStringLiteral("Btn"), QStringLiteral("007")));
    cmdChangeLetterName->setToolTip(LangStr(QStringLiteral("5004")));
    cmdDate->setToolTip(LangStr(QStringLiteral("5005")));

    // The picture's type ("Internet picture", "Print picture") beside the
    // picture: the label reaches to the working area's right edge.
    const QString types = LangStr(QStringLiteral("805")) + QLatin1Char(' ') + LangStr(QStringLiteral("806"));
    fitPieces(lblPictureType, types.split(QLatin1Char(' '), Qt::SkipEmptyParts),
              picBgr->width() - lblPictureType->x());
    // Below it the picture's size in pixels, up to "8888 x 8888".
    fitPieces(lblPictureMeasures, {QStringLiteral("8888 x 8888")}, picBgr->width() - lblPictureMeasures->x());
    // The date caption ends a little before the date's box.
    const int captionLeft = cmdChangeLetterName->geometry().right() + 2;
    lblCaption[1]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblCaption[1]->setGeometry(captionLeft, lblCaption[1]->y(), lblDate->x() - 3 - captionLeft,
                               lblCaption[1]->height());
}

void KaLetter::SetLetterComponents()
{
    const bool trash = m_trash;
    txtName->setVisible(!trash);
    for (QWidget* w : {static_cast<QWidget*>(cmdChangeLetterName), static_cast<QWidget*>(lblCaption[1]),
                       static_cast<QWidget*>(lblDate), static_cast<QWidget*>(cmdDate)})
        w->setVisible(!trash);
    for (int i = 0; i < 3; ++i)
        imgPaperBin[i]->setVisible(trash);
    imgPaperBin[0]->move(px(90), px(15));
    imgPaperBin[1]->move(px(4050), 0);
    imgPaperBin[2]->move(px(45), px(990));
    if (trash) {
        imgPaperBin[2]->raise();
        cmdLetterControl->move(px(45), px(1485));
    }
    lblCaption[2]->move(px(trash ? 540 : 90), px(90));
    lblCaption[2]->setText(LangStr(trash ? QStringLiteral("808") : QStringLiteral("807")));
    for (QWidget* w : {static_cast<QWidget*>(cmdNewArticle), static_cast<QWidget*>(cmdOrganizeArticles),
                       static_cast<QWidget*>(cmdMoveArticles), static_cast<QWidget*>(cmdArticleSettings),
                       static_cast<QWidget*>(cmdDelArticle), static_cast<QWidget*>(cmdPicture[0]),
                       static_cast<QWidget*>(cmdPicture[1]), static_cast<QWidget*>(cmdSaveArticle),
                       static_cast<QWidget*>(cmdPreview), static_cast<QWidget*>(cmdPrint)})
        w->setVisible(!trash);
    for (int n = 0; n < 4; ++n) {
        if (n == 2)
            txtText->setReadOnly(trash);
        else
            static_cast<QPlainTextEdit*>(box(n))->setReadOnly(trash);
    }
    for (QAction* a : {mnuNewArticle, mnuSaveArticle, mnuSaveArticleAs, mnuMoveArticles, mnuSendToBin,
                       mnuLine1, mnuLine3, mnuLine4})
        a->setVisible(!trash);
    mnuEdit->menuAction()->setVisible(!trash);
    for (QAction* a : mnuEdit->actions())
        a->setVisible(!trash);
}

void KaLetter::MakeControlModes(qint16 mode)
{
    const bool article = mode == 1;
    const LetterWindows& windows = letterWindows();
    cmdNewArticle->setEnabled(true);
    mnuNewArticle->setEnabled(true);
    cmdMoveArticles->setEnabled(bool(windows.articlesImport));
    mnuMoveArticles->setEnabled(bool(windows.articlesImport));
    setSaveEnabled(false);
    for (QWidget* w : {static_cast<QWidget*>(cmdOrganizeArticles), static_cast<QWidget*>(cmdDelArticle),
                       static_cast<QWidget*>(cmdArticleSettings)})
        w->setEnabled(article);
    for (QAction* a : {mnuSendToBin, mnuSaveArticleAs, mnuArticleSettings, mnuCopyToClipboard})
        a->setEnabled(article);
    mnuFile->setEnabled(true);
    mnuExitLetter->setEnabled(true);
    mnuEdit->setEnabled(true);
    mnuLetterSettings->setEnabled(bool(windows.letterSettings));
    mnuPrintLetter->setEnabled(bool(windows.printer));
    mnuLetterControl->setEnabled(true);
    picBgr->setVisible(article);
}

void KaLetter::updateWindowCommands()
{
    const bool any = cmbArticles->count() > 0;
    cmdPreview->setEnabled(any && bool(letterWindows().preview));
    cmdPrint->setEnabled(any && bool(letterWindows().printer));
}

void KaLetter::LoadLetterIndexSettings()
{
    auto key = [this](const QString& k, const char* tag) {
        return LoadLetterIndexValue(m_letterId, k, QLatin1String(tag));
    };
    const QString font = FontNameFromIndex(leadingInt16(key(QStringLiteral("FN"), "LoLeInSe")));
    for (int n = 0; n < 4; ++n) {
        m_styles[n].name = font;
        m_styles[n].bold = leadingInt64(key(QStringLiteral("B%1").arg(n),
                                            QStringLiteral("LoLeInSeFB_%1").arg(n).toLatin1().constData()))
            == 1;
        m_styles[n].italic = leadingInt64(key(QStringLiteral("I%1").arg(n),
                                              QStringLiteral("LoLeInSeFI_%1").arg(n).toLatin1().constData()))
            == 1;
    }
    m_styles[0].size = FontSizeFromIndex(0, leadingInt32(key(QStringLiteral("CFS"), "LoLeInSe2")));
    m_styles[1].size = FontSizeFromIndex(1, leadingInt32(key(QStringLiteral("PFS"), "LoLeInSe3")));
    m_styles[2].size = FontSizeFromIndex(2, leadingInt32(key(QStringLiteral("TFS"), "LoLeInSe4")));
    // The picture caption is shown in the body text's size.
    m_styles[3].size = m_styles[2].size;
    for (int n : {0, 1, 3})
        setFontOf(box(n), m_styles[n].name, m_styles[n].bold, m_styles[n].italic, m_styles[n].size);
    const bool wasLoading = LoadingArticle;
    LoadingArticle = 1;
    setFontOf(txtText, m_styles[2].name, m_styles[2].bold, m_styles[2].italic, m_styles[2].size);
    txtText->document()->setDefaultFont(txtText->font());
    const int pos = txtText->textCursor().position();
    QTextCursor all(txtText->document());
    all.setPosition(0);
    txtText->setTextCursor(all);
    ResetTextBoxProperties(2);
    QTextCursor back = txtText->textCursor();
    back.setPosition(std::min(pos, txtText->document()->characterCount() - 1));
    txtText->setTextCursor(back);
    LoadingArticle = wasLoading;
    for (int n = 0; n < 4; ++n)
        MakeTextBoxes(n);
}

void KaLetter::ResetTextBoxProperties(int n)
{
    if (n != 2)
        return;
    const bool wasLoading = LoadingArticle;
    LoadingArticle = 1;
    QTextCursor cursor = txtText->textCursor();
    const int start = cursor.selectionStart();
    cursor.setPosition(start);
    cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    QTextCharFormat format;
    format.setFontFamilies({m_styles[2].name});
    format.setFontPointSize(m_styles[2].size);
    format.setFontWeight(m_styles[2].bold ? QFont::Bold : QFont::Normal);
    format.setFontItalic(m_styles[2].italic);
    format.setFontUnderline(false);
    format.setForeground(palette().color(QPalette::WindowText));
    cursor.setCharFormat(format);
    QTextBlockFormat block;
    block.setAlignment(Qt::AlignLeft);
    cursor.setBlockFormat(block);
    QTextCursor none = txtText->textCursor();
    none.clearSelection();
    txtText->setTextCursor(none);
    txtText->setCurrentCharFormat(format);
    LoadingArticle = wasLoading;
}

int KaLetter::boxTop(int n) const
{
    return platform::twipsOf(box(n)->y());
}

int KaLetter::boxHeight(int n) const
{
    return platform::twipsOf(box(n)->height());
}

void KaLetter::setBoxGeometry(int n, int top, int height)
{
    QWidget* b = box(n);
    b->setGeometry(b->x(), px(top), b->width(), std::max(px(kMinBoxHeight), px(height)));
}

void KaLetter::MakeTextBoxes(int n)
{
    if (n == 2) {
        PlaceBoxes();
        const int containerHeight = platform::twipsOf(picContainer->height());
        setBoxGeometry(2, boxTop(2), containerHeight - boxTop(2) - 90);
    } else {
        auto* plain = static_cast<QPlainTextEdit*>(box(n));
        // The lines and the document's margins above and below them.
        const int margins = platform::twipsOf(int(2 * plain->document()->documentMargin()));
        setBoxGeometry(n, boxTop(n), TextHeightOfTextBox(plain) + margins);
        // Tall enough for all its lines: nothing is scrolled out of sight.
        plain->verticalScrollBar()->setValue(0);
        // The boxes below follow the caption and the preamble as they grow.
        if (n < 2)
            PlaceBoxes();
    }
    MakeTextLabelFrames();
    if (n == 3)
        picImageControls->move(picImageControls->x(), px(boxTop(3) + boxHeight(3) + 90));
}

void KaLetter::PlaceBoxes()
{
    int above = 0;
    if (!txtTextB[1]->isHidden()) {
        setBoxGeometry(1, boxTop(0) + boxHeight(0) + 90, boxHeight(1));
        above = 1;
    }
    if (!txtText->isHidden()) {
        const int top = boxTop(above) + boxHeight(above) + 90;
        const int bottom = platform::twipsOf(picContainer->height()) - 90;
        setBoxGeometry(2, top, std::max(bottom - top, boxHeight(2) > 0 ? kMinBoxHeight : kMinBoxHeight));
    }
    MakeTextLabelFrames();
}

void KaLetter::MakeTextLabelFrames()
{
    for (int n = 0; n < 4; ++n) {
        const QRect r = box(n)->geometry();
        lblTextFrame[n]->setGeometry(r.adjusted(-1, -1, 1, 1));
        lblTextFrame[n]->setVisible(!box(n)->isHidden());
        lblTextFrame[n]->lower();
    }
    const QRect pic = picArticle->geometry();
    lblFrame->setGeometry(pic.adjusted(-1, -1, 1, 1));
    lblFrame->lower();
}

void KaLetter::MakePreambleTextBox()
{
    const QString prea = LoadArticleValue(m_letterId, CurrentArticle.ID, QStringLiteral("Prea"));
    const bool show = leadingInt64(prea) != 0;
    txtTextB[1]->setVisible(show);
    lblTextFrame[1]->setVisible(show);
    MakeTextBoxes(1);
    PlaceBoxes();
}

void KaLetter::MakeArticleImage()
{
    const bool trash = m_trash;
    const bool command = bool(letterWindows().pictureCommand) && !trash;
    const struct {
        int n;
        QString name;
        const char* importPicture;
        const char* presentPicture;
        const char* importTip;
        const char* presentTip;
    } pictures[] = {{1, CurrentArticle.PrnIma, "import-print", "print-present", "803", "804"},
                    {0, CurrentArticle.NetIma, "import-internet", "internet-present", "801", "802"}};
    for (const auto& p : pictures) {
        // A name that is not a bare file name cannot be one of the letter's pictures.
        const bool present = isPictureName(p.name);
        m_missing[p.n] = !present;
        imgNoPicture[p.n]->setVisible(!present);
        const QString picture = QLatin1String(present ? p.presentPicture : p.importPicture);
        setButtonPictures(cmdPicture[p.n], picture, picture + QStringLiteral("-off"));
        cmdPicture[p.n]->setToolTip(LangStr(QLatin1String(present ? p.presentTip : p.importTip)));
        cmdPicture[p.n]->setEnabled(command);
    }
    MakeArticleImageShow();
}

void KaLetter::MakeArticleImageShow()
{
    const qint16 shown = !m_missing[0] ? 0 : (!m_missing[1] ? 1 : 2);
    LoadArticleImage(shown);
    const bool viewer = bool(letterWindows().imageView);
    if (m_missing[0] && m_missing[1]) {
        lblImagesMissing->setText(LangStr(QStringLiteral("905")));
        cmdShowImageInNewWindow->setEnabled(false);
        return;
    }
    if (m_missing[1])
        lblImagesMissing->setText(LangStr(QStringLiteral("904")));
    else if (m_missing[0])
        lblImagesMissing->setText(LangStr(QStringLiteral("903")));
    else
        lblImagesMissing->clear();
    cmdShowImageInNewWindow->setEnabled(viewer);
}

void KaLetter::LoadArticleImage(qint16 n)
{
    QString file;
    if (n == 0 || n == 1) {
        const QString name = n == 0 ? CurrentArticle.NetIma : CurrentArticle.PrnIma;
        if (isPictureName(name))
            file = platform::joinPath(platform::joinPath(LettersDir, m_letterId), name);
        cmdShowImage[0]->setEnabled(n == 1);
        cmdShowImage[1]->setEnabled(n == 0);
        lblPictureType->setText(LangStr(n == 0 ? QStringLiteral("805") : QStringLiteral("806")));
        ShownPicture = n;
    } else {
        cmdShowImage[0]->setEnabled(false);
        cmdShowImage[1]->setEnabled(false);
        lblPictureType->clear();
    }
    static const char* const kTypes[] = {"type-internet", "type-print", "type-none"};
    ImgTypeShow->setPixmap(letterPicture(QLatin1String(kTypes[std::clamp<int>(n, 0, 2)])));

    picArticle->setPixmap(QPixmap());
    lblPictureMeasures->clear();
    if (file.isEmpty())
        return;
    // The program's one picture reader (formats by content, EXIF turns,
    // Photoshop files); the editor keeps its lower pixel limit.
    const QSize size = platform::pictureHeaderSize(file);
    if (size.isValid() && qint64(size.width()) * size.height() > kMaxPicturePixels)
        return;
    const platform::LoadedPicture loaded = platform::loadPicture(file);
    if (!loaded.ok())
        return;
    const QImage& image = loaded.image;
    // Drawn at its own size from the top-left corner, cut at the box's edges.
    picArticle->setPixmap(QPixmap::fromImage(image.copy(0, 0, std::min(image.width(), picArticle->width()),
                                                        std::min(image.height(), picArticle->height()))));
    lblPictureMeasures->setText(QStringLiteral("%1 x %2").arg(image.width()).arg(image.height()));
}

void KaLetter::loadStep()
{
    if (LetterLoaded == 1)
        return;
    LetterLoaded = 1;
    Timer1->stop();
    LoadLetter();
    if (LoadLetterIndexValue(m_letterId, QStringLiteral("Send"), QStringLiteral("LdLet"))
        == QLatin1String("9")) {
        lblSent->show();
        imgSent->setPixmap(letterPicture(QStringLiteral("sent")));
        imgSent->show();
        SentBlinks = 0;
        tmrSent->start();
    } else {
        lblSent->hide();
        imgSent->hide();
        tmrSent->stop();
    }
    if (cmbArticles->count() == 0 && !m_trash)
        newArticle();
}

void KaLetter::sentTick()
{
    ++SentBlinks;
    const bool show = lblSent->isHidden();
    lblSent->setVisible(show);
    imgSent->setVisible(show);
    if (SentBlinks >= 30) {
        imgSent->setPixmap(letterPicture(QStringLiteral("sent-done")));
        imgSent->show();
        lblSent->show();
        tmrSent->stop();
    }
}

void KaLetter::LoadLetter()
{
    ResetArticle();
    m_shownArticleId.clear();
    lblDate->setText(m_letterDate);
    txtName->setText(m_letterName);
    LoadLetterIndexSettings();
    MakeControlModes(0);
    ListArticles(ArticleToOpen);
    ArticleToOpen.clear();
}

QString KaLetter::articleIdAt(int index) const
{
    return index >= 0 && index < cmbArticles->count() ? IdOfListItem(IdListItemAt(cmbArticles, index))
                                                      : QString();
}

QStringList KaLetter::articleItems() const
{
    QStringList items;
    for (int i = 0; i < cmbArticles->count(); ++i)
        items << IdListItemAt(cmbArticles, i);
    return items;
}

void KaLetter::ListArticles(const QString& articleId)
{
    {
        const QSignalBlocker block(cmbArticles);
        ListArticlesInBox(cmbArticles, m_letterId);
    }
    if (cmbArticles->count() > 0) {
        int index = 0;
        if (!articleId.isEmpty()) {
            for (int i = 0; i < cmbArticles->count(); ++i) {
                if (articleIdAt(i) == articleId) {
                    index = i;
                    break;
                }
            }
        }
        {
            const QSignalBlocker block(cmbArticles);
            cmbArticles->setCurrentIndex(index);
        }
        articleChosen(index);
    }
    updateWindowCommands();
}

void KaLetter::articleChosen(int index)
{
    const QString id = articleIdAt(index);
    if (cmdSaveArticle->isEnabled() && !m_trash) {
        ++m_dialogDepth;
        const platform::Answer answer
            = platform::messageBox(LangStr(QStringLiteral("006")), platform::Buttons::YesNo,
                                   platform::Icon::None, kKestrum, QStringLiteral("006"));
        --m_dialogDepth;
        if (answer == platform::Answer::Yes) {
            if (!saveArticle()) {
                // Nothing written: back to the article shown, its text kept.
                const QSignalBlocker block(cmbArticles);
                for (int i = 0; i < cmbArticles->count(); ++i) {
                    if (articleIdAt(i) == m_shownArticleId)
                        cmbArticles->setCurrentIndex(i);
                }
                return;
            }
        } else {
            dropChanges();
        }
    }
    MakeControlModes(1);
    LoadArticleFile(id);
}

void KaLetter::LoadArticleFile(const QString& articleId)
{
    LoadingArticle = 1;
    LoadArticle(m_letterId, articleId);
    m_shownArticleId = articleId;
    txtTextB[0]->setPlainText(platform::fromCrLf(CurrentArticle.Txt[0]));
    txtTextB[1]->setPlainText(platform::fromCrLf(CurrentArticle.Txt[1]));
    txtText->setPlainText(platform::fromCrLf(CurrentArticle.Txt[2]));
    txtPictureText->setPlainText(platform::fromCrLf(CurrentArticle.ImaTxt));
    QTextCursor start(txtText->document());
    txtText->setTextCursor(start);
    ResetTextBoxProperties(2);
    MakePreambleTextBox();
    MakeArticleImage();
    for (int n = 0; n < 4; ++n)
        MakeTextBoxes(n);
    PlaceBoxes();
    CountTextLen();
    ArticleChanged = 0;
    LoadingArticle = 0;
}

bool KaLetter::SaveArticleFile()
{
    CurrentArticle.Txt[0] = boxText(0);
    CurrentArticle.Txt[1] = boxText(1);
    CurrentArticle.Txt[2] = boxText(2);
    CurrentArticle.ImaTxt = boxText(3);
    return SaveArticle(m_letterId, CurrentArticle.ID);
}

bool KaLetter::saveArticle()
{
    if (m_trash || CurrentArticle.ID.isEmpty())
        return false;
    if (!SaveArticleFile())
        return false;
    ArticleChanged = 0;
    setSaveEnabled(false);
    showSavedCaption();
    return true;
}

void KaLetter::setSaveEnabled(bool on)
{
    // The toolbar button, the menu command and its Ctrl+S are one command.
    if (cmdSaveArticle)
        cmdSaveArticle->setEnabled(on);
    if (mnuSaveArticle)
        mnuSaveArticle->setEnabled(on);
}

void KaLetter::showSavedCaption()
{
    // The list names the articles by their captions: list them again as
    // saved, with the same entry chosen (a save asked for on a change of
    // article has the new one chosen already).
    const QString chosen = articleIdAt(cmbArticles->currentIndex());
    const QSignalBlocker block(cmbArticles);
    ListArticlesInBox(cmbArticles, m_letterId);
    for (int i = 0; i < cmbArticles->count(); ++i) {
        if (articleIdAt(i) == chosen) {
            cmbArticles->setCurrentIndex(i);
            break;
        }
    }
}

void KaLetter::CheckIfChanged()
{
    if (LoadingArticle == 1 || m_trash || CurrentArticle.ID.isEmpty())
        return;
    for (int n = 0; n < 4; ++n) {
        if (boxText(n) != storedText(n)) {
            setSaveEnabled(true);
            ArticleChanged = 1;
            return;
        }
    }
}

void KaLetter::CountTextLen()
{
    lblCharacters->setText(characterCountText(boxText(2).size()));
}

void KaLetter::boxChanged(int n)
{
    if (LoadingArticle == 1)
        return;
    MakeTextBoxes(n);
    if (ArticleChanged == 0)
        CheckIfChanged();
    if (n == 2)
        CountTextLen();
}

void KaLetter::boxLeft(int n)
{
    MakeTextBoxes(n);
    PlaceBoxes();
    CheckIfChanged();
    if (n == 2) {
        QTextCursor start(txtText->document());
        txtText->setTextCursor(start);
        ResetTextBoxProperties(2);
    }
}

bool KaLetter::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == picArticle && event->type() == QEvent::MouseButtonDblClick) {
        if (cmdShowImageInNewWindow->isEnabled())
            showPictureInViewer();
        return true;
    }
    if (event->type() == QEvent::FocusOut || event->type() == QEvent::FocusIn) {
        for (int n = 0; n < 4; ++n) {
            if (watched != box(n))
                continue;
            if (event->type() == QEvent::FocusOut)
                boxLeft(n);
            else
                MakeTextBoxes(n);
        }
    }
    return QWidget::eventFilter(watched, event);
}

void KaLetter::dropChanges()
{
    setSaveEnabled(false);
    ArticleChanged = 0;
}

KaLetter::Go KaLetter::askToSave(bool withCancel)
{
    if (!cmdSaveArticle->isEnabled())
        return Go::On;
    ++m_dialogDepth;
    const platform::Answer answer
        = platform::messageBox(LangStr(QStringLiteral("006")),
                               withCancel ? platform::Buttons::YesNoCancel : platform::Buttons::YesNo,
                               platform::Icon::None, kKestrum, QStringLiteral("006"));
    --m_dialogDepth;
    if (answer == platform::Answer::Cancel)
        return Go::Stop;
    if (answer == platform::Answer::Yes)
        return saveArticle() ? Go::On : Go::Stop;
    // No: the commands that go on drop the changes once they close the
    // window or list the articles again.
    return Go::On;
}

void KaLetter::pointCurrentLetter()
{
    CurrentLetter.ID = m_letterId;
    CurrentLetter.Date = m_letterDate;
    CurrentLetter.Name = m_letterName;
}

int KaLetter::runModal(QWidget* window)
{
    pointCurrentLetter();
    ++m_dialogDepth;
    const int result = platform::showModal(window);
    --m_dialogDepth;
    return result;
}

void KaLetter::closeEditor()
{
    auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget());
    if (sub)
        sub->close();
    else
        close();
}

// --- commands ---------------------------------------------------------------

void KaLetter::newArticle()
{
    if (m_trash || m_dialogDepth > 0)
        return;
    if (askToSave(true) == Go::Stop)
        return;
    pointCurrentLetter();
    {
        KaArticleNew dialog(this);
        if (!dialog.failed())
            runModal(&dialog);
    }
    if (NewArticle.Status == -1) {
        ResetNewArticle();
        return;
    }
    const QString id = NewArticle.ID;
    SaveLetterIndexValue(
        m_letterId, QStringLiteral("AOrd"),
        idListAdd(LoadLetterIndexValue(m_letterId, QStringLiteral("AOrd"), QStringLiteral("LetNArt")), id));
    dropChanges();
    ListArticles(id);
    ResetNewArticle();
    for (int n = 0; n < 4; ++n)
        MakeTextBoxes(n);
    if (cmbArticles->count() > 0)
        picBgr->show();
    PlaceBoxes();
    txtTextB[0]->setFocus();
    txtTextB[0]->moveCursor(QTextCursor::End);
}

void KaLetter::sendToTrash()
{
    if (m_trash || CurrentArticle.ID.isEmpty() || m_dialogDepth > 0)
        return;
    if (askToSave(true) == Go::Stop)
        return;
    ++m_dialogDepth;
    const platform::Answer answer
        = platform::messageBox(LangStr(QStringLiteral("015")), platform::Buttons::YesNo, platform::Icon::None,
                               kKestrum, QStringLiteral("015"));
    --m_dialogDepth;
    if (answer != platform::Answer::Yes)
        return;
    ++m_dialogDepth;
    const bool moved
        = MoveArticle(ArticleMove{m_letterId, TrashNames.TrashFolderName, CurrentArticle.ID,
                                  QStringLiteral("LetSeToBi"), QStringLiteral("LetSeToBi2"), false});
    --m_dialogDepth;
    if (!moved)
        return;
    dropChanges();
    LoadLetter();
}

void KaLetter::importArticle()
{
    if (m_trash || !letterWindows().articlesImport || m_dialogDepth > 0)
        return;
    if (askToSave(true) == Go::Stop)
        return;
    DialogStringSlot.clear();
    DialogResultSlot = QStringLiteral("Cancel");
    pointCurrentLetter();
    std::unique_ptr<QWidget> window(letterWindows().articlesImport(this));
    if (window)
        runModal(window.get());
    if (DialogResultSlot != QLatin1String("Cancel")) {
        dropChanges();
        ListArticles(DialogStringSlot);
    }
    DialogStringSlot.clear();
    DialogResultSlot.clear();
}

void KaLetter::organizeArticles()
{
    if (m_trash || CurrentArticle.ID.isEmpty() || m_dialogDepth > 0)
        return;
    // The close box leaves the answer as it stands: nothing to list again.
    CurrentArticle.Status = 1;
    pointCurrentLetter();
    {
        KaArticlesOrganize dialog(this);
        runModal(&dialog);
    }
    if (CurrentArticle.Status == 0)
        ListArticles(CurrentArticle.ID);
    CurrentArticle.Status = 0;
}

void KaLetter::articleSettings()
{
    if (m_trash || CurrentArticle.ID.isEmpty() || m_dialogDepth > 0)
        return;
    pointCurrentLetter();
    {
        KaArticleSettings dialog(this);
        runModal(&dialog);
    }
    CurrentArticle.Status = 0;
    MakePreambleTextBox();
}

void KaLetter::letterSettings()
{
    if (m_trash || !letterWindows().letterSettings || m_dialogDepth > 0)
        return;
    pointCurrentLetter();
    std::unique_ptr<QWidget> window(letterWindows().letterSettings());
    if (window)
        runModal(window.get());
    LoadLetterIndexSettings();
}

void KaLetter::renameLetter()
{
    if (m_trash || m_dialogDepth > 0)
        return;
    DialogStringSlot = txtName->text();
    pointCurrentLetter();
    {
        KaLetterChangeName dialog(this);
        runModal(&dialog);
    }
    if (!DialogStringSlot.isEmpty()) {
        m_letterName = DialogStringSlot;
        txtName->setText(m_letterName);
        setWindowTitle(m_letterName); // the frame and the Window menu follow
        CurrentLetter.Name = m_letterName;
        SaveLetterIndexValue(m_letterId, QStringLiteral("Name"), m_letterName);
    }
    DialogStringSlot.clear();
}

void KaLetter::changeDate()
{
    if (m_trash || m_dialogDepth > 0)
        return;
    DateMode = 0;
    pointCurrentLetter();
    {
        KaDate dialog(this);
        runModal(&dialog);
    }
    if (DateResult == QLatin1String("Cancel"))
        return;
    m_letterDate = DateResult;
    lblDate->setText(m_letterDate);
    CurrentLetter.Date = m_letterDate;
    SaveLetterIndexValue(m_letterId, QStringLiteral("Date"), m_letterDate);
}

QString KaLetter::exportText() const
{
    return articleExportText(boxText(0), boxText(1), boxText(2));
}

void KaLetter::exportArticle()
{
    if (m_trash || CurrentArticle.ID.isEmpty() || m_dialogDepth > 0)
        return;
    platform::FileRequest request;
    request.mode = platform::FileRequest::Mode::Save;
    request.title = WindowTitleOfCommand(mnuSaveArticleAs->text());
    request.code = QStringLiteral("1604");
    request.folder = ProgramDir;
    request.filters = {LangLong(QStringLiteral("039")) + QStringLiteral(" (*.txt)"),
                       LangStr(QStringLiteral("5099")) + QStringLiteral(" (*)")};
    request.filterIndex = 0;
    request.confirmOverwrite = false;
    ++m_dialogDepth;
    const QString chosen = platform::prompter().file(request);
    if (!chosen.isEmpty())
        SaveTextFile(exportText(), exportFileName(chosen), QStringLiteral("ShowAs"));
    --m_dialogDepth;
}

void KaLetter::copyToClipboard()
{
    if (m_trash || CurrentArticle.ID.isEmpty())
        return;
    QGuiApplication::clipboard()->setText(platform::fromCrLf(exportText()));
}

void KaLetter::printLetter()
{
    if (!letterWindows().printer || m_dialogDepth > 0)
        return;
    DialogStringSlot = m_letterId;
    pointCurrentLetter();
    std::unique_ptr<QWidget> window(letterWindows().printer());
    if (window)
        runModal(window.get());
    DialogStringSlot.clear();
}

void KaLetter::preview()
{
    if (m_trash || !letterWindows().preview || cmbArticles->count() == 0 || m_dialogDepth > 0)
        return;
    if (askToSave(true) == Go::Stop)
        return;
    pointCurrentLetter();
    std::unique_ptr<QWidget> window(letterWindows().preview(this));
    if (window)
        runModal(window.get());
}

void KaLetter::goToLetterControl()
{
    if (m_dialogDepth > 0)
        return;
    if (askToSave(true) == Go::Stop)
        return;
    dropChanges();
    if (KaMDI* main = MainWindow())
        main->timerOpenLetterControl->start();
    closeEditor();
}

void KaLetter::closeLetter()
{
    if (m_dialogDepth > 0)
        return;
    if (askToSave(false) == Go::Stop)
        return;
    dropChanges();
    closeEditor();
}

void KaLetter::showPicture(int n)
{
    if (n == ShownPicture)
        return;
    if (m_missing[n]) {
        // The trash offers no import, nor does a program without the picture command.
        if (m_trash || !letterWindows().pictureCommand || m_dialogDepth > 0)
            return;
        ++m_dialogDepth;
        const platform::Answer answer
            = platform::messageBox(LangLong(QStringLiteral("071")), platform::Buttons::YesNo,
                                   platform::Icon::None, kKestrum, QStringLiteral("071"));
        --m_dialogDepth;
        if (answer == platform::Answer::Yes)
            pictureCommand(n);
        return;
    }
    LoadArticleImage(n);
    ShownPicture = n;
}

void KaLetter::pictureCommand(int n)
{
    if (m_trash || !letterWindows().pictureCommand || CurrentArticle.ID.isEmpty() || m_dialogDepth > 0)
        return;
    pointCurrentLetter();
    ++m_dialogDepth;
    letterWindows().pictureCommand(this, n);
    --m_dialogDepth;
    MakeArticleImage();
}

void KaLetter::showPictureInViewer()
{
    if (!letterWindows().imageView || m_dialogDepth > 0)
        return;
    const QString name = ShownPicture == 0 ? CurrentArticle.NetIma : CurrentArticle.PrnIma;
    if (!isPictureName(name))
        return;
    DialogStringSlot = platform::joinPath(platform::joinPath(LettersDir, m_letterId), name);
    pointCurrentLetter();
    std::unique_ptr<QWidget> window(letterWindows().imageView());
    if (window)
        runModal(window.get());
}

// --- window events ----------------------------------------------------------

void KaLetter::closeEvent(QCloseEvent* event)
{
    // Never closed under one of its own dialogs or questions.
    if (m_dialogDepth > 0) {
        event->ignore();
        return;
    }
    if (cmdSaveArticle->isEnabled()) {
        ++m_dialogDepth;
        const platform::Answer answer
            = platform::messageBox(LangStr(QStringLiteral("006")), platform::Buttons::YesNo,
                                   platform::Icon::None, kKestrum, QStringLiteral("006"));
        --m_dialogDepth;
        if (answer == platform::Answer::Yes) {
            if (!saveArticle()) {
                // Nothing written: the editor stays open with the text.
                event->ignore();
                return;
            }
        } else {
            dropChanges();
        }
    }
    LetterLoaded = 0;
    Timer1->stop();
    tmrSent->stop();
    event->accept();
}

void KaLetter::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const int w = width();
    const int h = height();
    if (auto* bgr = findChild<QLabel*>(QStringLiteral("lblBgr"))) {
        bgr->setGeometry(px(540), px(405), w, h);
        bgr->lower();
    }
    const struct {
        const char* name;
        int x, y, width, height;
    } lines[] = {{"Line1(0)", 0, px(405), w + px(45), 1},
                 {"Line1(1)", 0, px(390), w + px(45), 1},
                 {"Line2(0)", px(540), px(405), 1, h + px(45)},
                 {"Line2(1)", px(525), px(405), 1, h + px(45)}};
    for (const auto& l : lines)
        if (auto* line = findChild<QFrame*>(QLatin1String(l.name)))
            line->setGeometry(l.x, l.y, l.width, l.height);
    const int area = std::max(px(5000), h - px(900));
    picBgr->resize(picBgr->width(), area);
    picContainer->resize(picContainer->width(), area);
    if (LetterLoaded == 1 && !CurrentArticle.ID.isEmpty())
        MakeTextBoxes(2);
}

void KaLetter::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) {
        // Always maximised.
        if (!sub->isMaximized())
            sub->showMaximized();
        static const char* kWatched = "qp_maximise_watch";
        if (!sub->property(kWatched).toBool()) {
            sub->setProperty(kWatched, true);
            connect(sub, &QMdiSubWindow::windowStateChanged, this,
                    [sub](Qt::WindowStates, Qt::WindowStates now) {
                        if (!(now & Qt::WindowMaximized))
                            QTimer::singleShot(0, sub, [sub] { sub->showMaximized(); });
                    });
        }
    }
}
