/*
 * Edits the settings of one letter: text styles with live samples, unsubscribe text, picture link,
 * long sides and template. The constructor builds the controls, fills them from the letter's index
 * and only then clears m_loading, the flag that makes the change handlers return at once. Edits
 * stay in the controls until saveClicked collects them with shownValues and writes them. Choosing
 * a template overwrites styles and colours and moves the m_ref values that decide whether the
 * reset button is enabled. showLetterSettings runs the dialog and has to set CurrentLetter first,
 * since the constructor reads it.
 */
#include "letters/KaLetterSettings.h"

#include "frame/Colors.h"
#include "frame/DivuDudezo.h"
#include "frame/FormTools.h"
#include "frame/HomePage.h"
#include "frame/IniFiles.h"
#include "frame/Lang.h"
#include "frame/LetIn.h"
#include "frame/RecordFiles.h"
#include "frame/SaveFiles.h"
#include "frame/TextStyles.h"
#include "letters/MIPArtwork.h"
#include "platform/Cp1252Guard.h"
#include "platform/FileSystem.h"
#include "platform/LineBreaks.h"
#include "platform/Modal.h"
#include "platform/NameLabel.h"
#include "platform/PictureFile.h"
#include "platform/Prompter.h"
#include "platform/ShellOpener.h"
#include "platform/Twips.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include <cmath>

namespace {

using platform::px;

// One picker for all instances of the dialog; while it is empty, the template button is disabled.
TemplatePicker g_templatePicker;

// Stored numbers are 0 off, 1 on, 2 third state; any other number, such as -1, shows as off.
Qt::CheckState stateOf(qint16 v)
{
    return v == 1 ? Qt::Checked : v == 2 ? Qt::PartiallyChecked : Qt::Unchecked;
}

// The reverse of stateOf. A stored 2 that the user never clicks is read back as 2, so saving does
// not turn it into a plain on or off.
qint16 numberOf(const QCheckBox* box)
{
    switch (box->checkState()) {
    case Qt::Checked:
        return 1;
    case Qt::PartiallyChecked:
        return 2;
    default:
        return 0;
    }
}

// A check box that may show the stored third state; a click makes it plain.
QCheckBox* checkBox(QWidget* parent, const QString& name, const QRect& place)
{
    auto* c = new QCheckBox(parent);
    c->setObjectName(name);
    c->setGeometry(place);
    // The clicked signal comes from the user and not from setCheckState, so a loaded third state
    // stays until the first click. That click takes 2 to 1; with tristate then off, further clicks
    // alternate between 0 and 1, and 2 cannot come back by hand.
    QObject::connect(c, &QCheckBox::clicked, c, [c] {
        if (c->checkState() == Qt::PartiallyChecked)
            c->setCheckState(Qt::Checked);
        c->setTristate(false);
    });
    return c;
}

// Tristate is also switched off for 0 and 1, so a box that showed 2 before becomes an ordinary
// two-state box again.
void setState(QCheckBox* box, qint16 v)
{
    box->setTristate(v == 2);
    box->setCheckState(stateOf(v));
}

QString cap(int key)
{
    return LangText(QStringLiteral("Cap"), QString::number(key));
}

} // namespace

// Must be called before a dialog is built: the constructor decides once whether the template
// button is enabled.
void setLetterSettingsTemplatePicker(TemplatePicker picker)
{
    g_templatePicker = std::move(picker);
}

// The letter's ID is copied here and used for both loading and saving, so a later change of
// CurrentLetter cannot redirect the save to another letter.
KaLetterSettings::KaLetterSettings(QWidget* parent)
    : QDialog(parent,
              Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_letterId(CurrentLetter.ID)
{
    setObjectName(QStringLiteral("KaLetterSettings"));
    setFixedSize(px(10860), px(8130));
    // The layout is measured for an 8-point dialog font.
    QFont dialogFont = font();
    dialogFont.setPointSize(8);
    setFont(dialogFont);
    setModal(true);
    // The index is the position in frameA, and LoadLang uses the same numbers for the titles.
    // Positions 1, 2, 5 and 7 get no group here, so a loop over the whole array would meet slots
    // that were never filled.
    const auto group = [this](int index, QWidget* parent, const QRect& place) {
        frameA[index] = new QGroupBox(parent);
        frameA[index]->setObjectName(QStringLiteral("frameA(%1)").arg(index));
        frameA[index]->setGeometry(place);
        return frameA[index];
    };
    const auto label = [this](int index, QWidget* parent, const QRect& place) {
        lblCaption[index] = new QLabel(parent);
        lblCaption[index]->setObjectName(QStringLiteral("lblCaption(%1)").arg(index));
        lblCaption[index]->setGeometry(place);
        lblCaption[index]->setWordWrap(true);
        return lblCaption[index];
    };
    const auto button = [](QWidget* parent, const QString& name, const QRect& place) {
        auto* b = new QPushButton(parent);
        b->setObjectName(name);
        b->setGeometry(place);
        // Push buttons in a QDialog are auto-default, so Enter would press whichever has the
        // focus. With this off, Enter goes to cmdSaveDocSet, the one default button.
        b->setAutoDefault(false);
        return b;
    };

    // Text fields: one row per part.
    QGroupBox* fields = group(0, this, px(90, 90, 7125, 6135));
    const char* const listNames[4] = {"cmbCaptionFS", "cmbPreambleFS", "cmbTextFS", "cmbImageTextFS"};
    // Addresses of the members, so that the loop can create each list and store it in its own
    // member. The order has to match sizeList and the sections read below.
    QComboBox** lists[4] = {&cmbCaptionFS, &cmbPreambleFS, &cmbTextFS, &cmbImageTextFS};
    // The tops are 945 twips apart, exactly the height of a row: row 0 covers 270 to 1215 with the
    // added 90, and row 1 starts at 1125 + 90 = 1215.
    const int rowTop[4] = {180, 1125, 2070, 3015};
    for (int n = 0; n < 4; ++n) {
        auto* row = new QWidget(fields);
        row->setGeometry(px(135, rowTop[n] + 90, 6810, 945));
        chkTextField[n] = checkBox(row, QStringLiteral("chkTextField(%1)").arg(n), px(0, 330, 1500, 300));
        chkBold[n] = checkBox(row, QStringLiteral("chkBold(%1)").arg(n), px(1560, 150, 1000, 300));
        chkItalic[n] = checkBox(row, QStringLiteral("chkItalic(%1)").arg(n), px(1560, 510, 1000, 300));
        label(n, row, px(2600, 150, 900, 240));
        *lists[n] = new QComboBox(row);
        (*lists[n])->setObjectName(QLatin1String(listNames[n]));
        (*lists[n])->setGeometry(px(2600, 420, 900, 315));
        picBgr[n] = new QLabel(row);
        picBgr[n]->setObjectName(QStringLiteral("picBgr(%1)").arg(n));
        picBgr[n]->setGeometry(px(3700, 120, 2400, 645));
        picBgr[n]->setAutoFillBackground(true);
        picBgr[n]->setFrameShape(QFrame::Box);
        picBgr[n]->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        // The sample is a child of the coloured box and has a translucent background, so the
        // colour or the tiles painted by the box show behind the letters.
        lblTextExample[n] = new QLabel(QStringLiteral("ABC abc"), picBgr[n]);
        lblTextExample[n]->setObjectName(QStringLiteral("lblTextExample(%1)").arg(n));
        lblTextExample[n]->setGeometry(4, 2, px(2400) - 8, px(645) - 4);
        lblTextExample[n]->setAttribute(Qt::WA_TranslucentBackground);
        // These handlers read controls that are created further down, such as optFN and chkWrap.
        // They depend on the m_loading test to return early if a signal comes before everything
        // exists.
        connect(chkBold[n], &QCheckBox::stateChanged, this, [this] { MakeExampleLabels(); });
        connect(chkItalic[n], &QCheckBox::stateChanged, this, [this] { MakeExampleLabels(); });
        connect(*lists[n], &QComboBox::currentIndexChanged, this, [this] { MakeExampleLabels(); });
    }
    // Only the preamble box is watched: LoadSettings ticks and disables the other three.
    connect(chkTextField[1], &QCheckBox::stateChanged, this, [this] { CheckIfReset(); });
    QGroupBox* font = group(4, fields, px(135, 4050 + 90, 4425, 1005));
    for (int i = 0; i < 2; ++i) {
        optFN[i] = new QRadioButton(font);
        optFN[i]->setObjectName(QStringLiteral("optFN(%1)").arg(i));
        optFN[i]->setGeometry(px(135, 300 + i * 330, 4200, 300));
        // A switch between the two buttons sends toggled twice, once for each. Reacting only to
        // the one turned on gives a single redraw.
        connect(optFN[i], &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                MakeExampleLabels();
        });
    }
    cmdReset = button(fields, QStringLiteral("cmdReset"), px(4770, 4140 + 90, 2100, 375));
    auto* link = new QWidget(fields);
    link->setGeometry(px(135, 5040 + 90, 6855, 960));
    chkAHREF = checkBox(link, QStringLiteral("chkAHREF"), px(0, 0, 3000, 300));
    txtAHREF = new QLineEdit(link);
    txtAHREF->setObjectName(QStringLiteral("txtAHREF"));
    txtAHREF->setGeometry(px(0, 360, 5400, 315));
    platform::guardCp1252(txtAHREF);
    cmdLinkTest = button(link, QStringLiteral("cmdLinkTest"), px(5520, 345, 1200, 345));

    QGroupBox* unsubscribe = group(3, this, px(90, 6300, 7125, 1725));
    txtCancelSubscription = new QPlainTextEdit(unsubscribe);
    txtCancelSubscription->setObjectName(QStringLiteral("txtCancelSubscription"));
    txtCancelSubscription->setGeometry(px(135, 300, 4300, 1000));
    txtCancelSubscription->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab moves to the next control instead of putting a tab character into the unsubscribe text.
    txtCancelSubscription->setTabChangesFocus(true);
    platform::guardCp1252(txtCancelSubscription);
    chkNoCancelTxt = checkBox(unsubscribe, QStringLiteral("chkNoCancelTxt"), px(135, 1350, 4300, 300));
    cmdResetCancelSubscription
        = button(unsubscribe, QStringLiteral("cmdResetCancelSubscription"), px(4550, 300, 2400, 375));
    lblHelp[1] = new QLabel(unsubscribe);
    lblHelp[1]->setGeometry(px(4550, 720, 2450, 950));

    QGroupBox* correction = group(6, this, px(7335, 90, 3390, 2130));
    label(4, correction, px(135, 330, 1700, 240));
    cmbAutoCorrection = new QComboBox(correction);
    cmbAutoCorrection->setObjectName(QStringLiteral("cmbAutoCorrection"));
    cmbAutoCorrection->setGeometry(px(1850, 290, 700, 315));
    label(5, correction, px(2650, 330, 700, 240));
    cmdResetAutoCorrection
        = button(correction, QStringLiteral("cmdResetAutoCorrection"), px(135, 700, 1500, 345));
    lblHelp[0] = new QLabel(correction);
    lblHelp[0]->setGeometry(px(135, 1110, 3150, 960));
    connect(cmbAutoCorrection, &QComboBox::currentIndexChanged, this, [this] { CheckAutoCorrectionReset(); });

    // Wider to the left than the frames above it: the Swedish caption needs the room.
    QGroupBox* wrap = group(8, this, px(7230, 2250, 3495, 735));
    chkWrap = checkBox(wrap, QStringLiteral("chkWrap"), px(105, 330, 3345, 300));
    connect(chkWrap, &QCheckBox::stateChanged, this, [this] { CheckIfReset(); });

    QGroupBox* sides = group(9, this, px(7335, 3015, 3390, 2310));
    label(11, sides, px(135, 270, 3150, 240));
    label(6, sides, px(135, 600, 1700, 240));
    label(7, sides, px(135, 960, 1700, 240));
    for (int i = 0; i < 2; ++i) {
        txtLongSide[i] = new QLineEdit(sides);
        txtLongSide[i]->setObjectName(QStringLiteral("txtLongSide(%1)").arg(i));
        txtLongSide[i]->setGeometry(px(1900, 570 + i * 360, 900, 315));
        platform::guardCp1252(txtLongSide[i]);
    }
    Image1 = new QLabel(sides);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(px(135, 1350, 1800, 900));
    Image1->setPixmap(pictureArt(QStringLiteral("sides")).scaled(px(1800), px(900), Qt::KeepAspectRatio));
    label(8, sides, px(1950, 1350, 1400, 240));
    label(9, sides, px(1950, 1800, 1400, 240));

    QGroupBox* templ = group(10, this, px(7335, 5355, 3345, 1230));
    txtTemplateName = new platform::NameField(templ);
    txtTemplateName->setObjectName(QStringLiteral("txtTemplateName"));
    txtTemplateName->setGeometry(px(135, 330, 3075, 315));
    cmdPickMeasures = button(templ, QStringLiteral("cmdPickMeasures"), px(135, 720, 3075, 375));
    // Stays hidden and holds the template picture untiled; the visible samples are tiled from
    // m_bgr.
    imgBgr = new QLabel(this);
    imgBgr->setObjectName(QStringLiteral("imgBgr"));
    imgBgr->hide();

    cmdCancel = button(this, QStringLiteral("cmdCancel"), px(7560, 6930, 1455, 330));
    cmdSaveDocSet = button(this, QStringLiteral("cmdSaveDocSet"), px(9135, 6930, 1455, 330));
    cmdSaveDocSet->setDefault(true);

    connect(cmdSaveDocSet, &QPushButton::clicked, this, &KaLetterSettings::saveClicked);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdReset, &QPushButton::clicked, this, &KaLetterSettings::resetClicked);
    connect(cmdResetAutoCorrection, &QPushButton::clicked, this,
            &KaLetterSettings::resetAutoCorrectionClicked);
    connect(cmdResetCancelSubscription, &QPushButton::clicked, this,
            &KaLetterSettings::resetCancelSubscriptionClicked);
    connect(cmdLinkTest, &QPushButton::clicked, this, &KaLetterSettings::linkTestClicked);
    connect(cmdPickMeasures, &QPushButton::clicked, this, &KaLetterSettings::pickMeasuresClicked);

    // Opening.
    CenterForm(this);
    SetFormIcon(this);
    SetHelpColor(lblHelp[0]);
    SetHelpColor(lblHelp[1]);
    const char* const sections[4] = {"CaptFS", "PreaFS", "TextFS", "ImaTextFS"};
    // Each list offers six sizes, and the letter stores the position, not the text. A text in the
    // settings file wins; an empty or absent one is replaced by the size FontSizeFromIndex gives
    // for that position.
    for (int n = 0; n < 4; ++n) {
        QComboBox* list = sizeList(n);
        // Adding the first item to an empty combo box selects it and emits currentIndexChanged;
        // the blocker keeps that from reaching the handler while the list is half filled.
        const QSignalBlocker block(list);
        for (int p = 0; p < 6; ++p) {
            QString text = ReadIni(QLatin1String(sections[n]), QString::number(p), QString(), SettingsFile);
            if (text.isEmpty())
                text = QString::number(FontSizeFromIndex(qint16(n), p));
            list->addItem(text);
        }
    }
    {
        const QSignalBlocker block(cmbAutoCorrection);
        // The position is the value that is stored: FontAC 3 selects the entry -3.
        cmbAutoCorrection->addItems({QStringLiteral("0"), QStringLiteral("-1"), QStringLiteral("-2"),
                                     QStringLiteral("-3"), QStringLiteral("-4"), QStringLiteral("-5")});
    }
    // Without a picker the template cannot be changed here.
    cmdPickMeasures->setEnabled(bool(g_templatePicker));
    // The order matters. The lists must be filled before their positions can be selected, and the
    // two checks must follow the clearing of m_loading or they would return without doing
    // anything. MakeExampleLabels also sets the state of cmdReset, through CheckIfReset.
    LoadSettings();
    m_loading = false;
    MakeExampleLabels();
    CheckAutoCorrectionReset();
    LoadLang();
    setWindowTitle(cap(1670) + QStringLiteral(" [") + CurrentLetter.Name + QLatin1Char(']'));
}

// Gives the size list of a field: 0 caption, 1 preamble, 2 body text, 3 picture caption. The same
// numbering runs through all the four-element arrays here; n is not checked, so it must be 0 to 3.
QComboBox* KaLetterSettings::sizeList(int n) const
{
    QComboBox* const lists[4] = {cmbCaptionFS, cmbPreambleFS, cmbTextFS, cmbImageTextFS};
    return lists[n];
}

void KaLetterSettings::LoadLang()
{
    frameA[0]->setTitle(cap(1671));
    frameA[3]->setTitle(cap(1672));
    frameA[4]->setTitle(cap(1673));
    frameA[6]->setTitle(cap(1674));
    frameA[8]->setTitle(cap(1675));
    frameA[9]->setTitle(cap(1691));
    frameA[10]->setTitle(cap(1695));
    // The field names have keys of their own, 1676 to 1679, while bold, italic and size share one
    // key each across the four rows.
    for (int n = 0; n < 4; ++n) {
        chkTextField[n]->setText(cap(1676 + n));
        chkBold[n]->setText(cap(1680));
        chkItalic[n]->setText(cap(1681));
        lblCaption[n]->setText(cap(1682));
    }
    optFN[0]->setText(QStringLiteral("Times / Times New Roman"));
    optFN[1]->setText(QStringLiteral("Helvetica / Arial (") + cap(1683) + QLatin1Char(')'));
    cmdReset->setText(cap(1684));
    chkAHREF->setText(QStringLiteral("Link images to:"));
    cmdLinkTest->setText(cap(16851));
    chkNoCancelTxt->setText(cap(1686));
    cmdResetCancelSubscription->setText(cap(1685));
    lblHelp[1]->setText(LangLong(QStringLiteral("821")));
    lblHelp[1]->setWordWrap(true);
    lblCaption[4]->setText(cap(1687));
    lblCaption[5]->setText(cap(1688));
    cmdResetAutoCorrection->setText(cap(1689));
    lblHelp[0]->setText(LangLong(QStringLiteral("820")));
    lblHelp[0]->setWordWrap(true);
    chkWrap->setText(cap(1690));
    lblCaption[11]->setText(cap(1692));
    lblCaption[6]->setText(cap(1693));
    lblCaption[7]->setText(cap(1694));
    lblCaption[8]->setText(cap(16961));
    lblCaption[9]->setText(cap(16962));
    cmdPickMeasures->setText(cap(1697));
    cmdSaveDocSet->setText(LangText(QStringLiteral("Btn"), QStringLiteral("001")));
    cmdCancel->setText(LangText(QStringLiteral("Btn"), QStringLiteral("002")));
}

void KaLetterSettings::LoadSettings()
{
    // The index is read once; the reset rule compares with this reading.
    m_indexText
        = ReadWholeFile(records::letterIndexPath(m_letterId), QStringLiteral("LoSet1"), LineRule::CrOnly);
    // Everything shown comes from this one set of values. The m_ref members filled below keep the
    // loaded numbers, so that CheckIfReset can later tell an edited control from an untouched one.
    const LetterSettingsValues v
        = letterSettingsFromIndex(m_indexText, homePageAddress(), LangLong(QStringLiteral("301")));
    // Caption, body text and picture caption are always on and locked; only the preamble can be
    // switched off, which is why shownValues reads just box 1.
    chkTextField[0]->setChecked(true);
    setState(chkTextField[1], v.Prea);
    m_refPrea = v.Prea;
    chkTextField[2]->setChecked(true);
    chkTextField[3]->setChecked(true);
    for (int n : {0, 2, 3})
        chkTextField[n]->setEnabled(false);
    setState(chkWrap, v.Wrap);
    m_refWrap = v.Wrap;
    for (int n = 0; n < 4; ++n) {
        sizeList(n)->setCurrentIndex(v.Size[n]);
        m_refSize[n] = v.Size[n];
        m_refBold[n] = v.Bold[n];
        setState(chkBold[n], v.Bold[n]);
        m_refItalic[n] = v.Italic[n];
        setState(chkItalic[n], v.Italic[n]);
        m_back[n] = v.Back[n];
        m_fore[n] = v.Fore[n];
    }
    applyColours();
    m_refFN = v.FN;
    // FN is used directly as an index into optFN, here and in CheckIfReset, so it must be 0 or 1.
    optFN[v.FN]->setChecked(true);
    cmbAutoCorrection->setCurrentIndex(v.FontAC);
    setState(chkNoCancelTxt, v.CSubscrNo);
    // The stored text has CR LF breaks and the edit box works with LF; shownValues converts back
    // before saving.
    txtCancelSubscription->setPlainText(platform::fromCrLf(v.CSubscr));
    setState(chkAHREF, v.AHREFAuto);
    txtAHREF->setText(v.AHREF);
    txtLongSide[0]->setText(v.DefLSInet);
    txtLongSide[1]->setText(v.DefLSPrnt);
    txtTemplateName->setText(v.DefTempla);
    // Takes only the picture and the transparency flags from the template. The letter's own styles
    // and colours, set above, remain.
    loadTemplateBackground(v.DefTempla);
}

// The background goes to the box and the text colour to the label inside it. The box paints its
// Window colour because autoFillBackground was turned on when it was built.
void KaLetterSettings::applyColours()
{
    for (int n = 0; n < 4; ++n) {
        QPalette back = picBgr[n]->palette();
        back.setColor(QPalette::Window, colorFromValue(m_back[n]));
        picBgr[n]->setPalette(back);
        QPalette fore = lblTextExample[n]->palette();
        fore.setColor(QPalette::WindowText, colorFromValue(m_fore[n]));
        lblTextExample[n]->setPalette(fore);
    }
}

// Enables the reset button when the index text read at opening differs from the defaults or a
// control has moved from its reference. With nothing else different and m_refWrap at 1, clearing
// chkWrap gives 0 and enables the button; ticking it again gives 1 and disables it.
void KaLetterSettings::CheckIfReset()
{
    if (m_loading)
        return;
    bool differs = storedDiffersFromDefaults(m_indexText, SettingsFile);
    differs = differs || numberOf(chkTextField[1]) != m_refPrea || numberOf(chkWrap) != m_refWrap
        || !optFN[m_refFN]->isChecked();
    // Stops at the first difference, since one is enough.
    for (int n = 0; n < 4 && !differs; ++n)
        differs = sizeList(n)->currentIndex() != m_refSize[n] || numberOf(chkBold[n]) != m_refBold[n]
            || numberOf(chkItalic[n]) != m_refItalic[n];
    cmdReset->setEnabled(differs);
}

// Compares with the default from the settings file, not with the value the letter was loaded with,
// so the button can be enabled before the user has touched anything.
void KaLetterSettings::CheckAutoCorrectionReset()
{
    if (m_loading)
        return;
    cmdResetAutoCorrection->setEnabled(cmbAutoCorrection->currentIndex()
                                       != ReadDocSetDefaults(SettingsFile).FontAC);
}

// Redraws all four samples from the controls, whichever one changed, and ends with CheckIfReset.
// Style, size and font signals therefore need no second connection for the reset button.
void KaLetterSettings::MakeExampleLabels()
{
    if (m_loading)
        return;
    const QString family
        = optFN[0]->isChecked() ? QStringLiteral("Times New Roman") : QStringLiteral("Arial");
    for (int n = 0; n < 4; ++n) {
        QFont f(family);
        f.setPointSize(FontSizeFromIndex(qint16(n), sizeList(n)->currentIndex()));
        // Only a full tick counts: a stored third state is drawn as not bold, and likewise not
        // italic.
        f.setBold(chkBold[n]->checkState() == Qt::Checked);
        f.setItalic(chkItalic[n]->checkState() == Qt::Checked);
        lblTextExample[n]->setFont(f);
    }
    CheckIfReset();
}

// Used at opening, when the letter already has its own values. ReadValuesFromTemplate is the
// counterpart for a newly chosen template and overwrites those values too.
void KaLetterSettings::loadTemplateBackground(const QString& name)
{
    const TemplateSettings t = ReadTemplateValues(name);
    for (int n = 0; n < 4; ++n)
        m_transparent[n] = t.flagOf(n);
    if (t.PicBgr.isEmpty()) {
        // A null image tells PaintBgrImage to clear the boxes.
        m_bgr = QImage();
    } else {
        const platform::LoadedPicture p
            = platform::loadPicture(templateFolder(name) + QStringLiteral("/img/") + t.PicBgr);
        if (p.ok())
            m_bgr = p.image; // a picture that cannot be loaded leaves the former one
    }
    PaintBgrImage();
}

// Copies the template's styles, colours, font, picture and long sides into the controls and moves
// the matching references along, so the new values count as the unedited state. Preamble,
// wrapping, link, unsubscribe text and auto correction stay as the user left them.
void KaLetterSettings::ReadValuesFromTemplate(const QString& name)
{
    const TemplateSettings t = ReadTemplateValues(name);
    for (int n = 0; n < 4; ++n) {
        setState(chkBold[n], t.Bold[n]);
        // Read back from the box rather than copied from the template, so an unexpected number
        // that setState shows as off is also remembered as 0.
        m_refBold[n] = numberOf(chkBold[n]);
        setState(chkItalic[n], t.Italic[n]);
        m_refItalic[n] = numberOf(chkItalic[n]);
        QComboBox* list = sizeList(n);
        for (int p = 0; p < list->count(); ++p) {
            // The template gives its size as text, so it is looked up among the entries: if entry
            // 3 reads 12 and the template says 12, position 3 becomes both selection and
            // reference. An empty size, or one that is not in the list, leaves both unchanged.
            if (!t.Size[n].isEmpty() && list->itemText(p) == t.Size[n]) {
                list->setCurrentIndex(p);
                m_refSize[n] = qint16(p);
                break;
            }
        }
        m_back[n] = t.backOf(n);
        m_transparent[n] = t.flagOf(n);
        m_fore[n] = t.Fore[n];
    }
    applyColours();
    m_refFN = t.FN;
    optFN[t.FN]->setChecked(true);
    if (t.PicBgr.isEmpty()) {
        m_bgr = QImage();
    } else {
        const platform::LoadedPicture p
            = platform::loadPicture(templateFolder(name) + QStringLiteral("/img/") + t.PicBgr);
        if (p.ok())
            m_bgr = p.image;
    }
    PaintBgrImage();
    txtLongSide[0]->setText(t.FDW);
    txtLongSide[1]->setText(t.SDW);
    // The setters above have already fired the change handlers while the references were only
    // partly moved. This last pass brings samples and reset button in line with the final values.
    MakeExampleLabels();
}

// Without a picture all four boxes are cleared and show their plain colour. With one, tiles are
// painted in the boxes whose m_transparent flag is 1.
void KaLetterSettings::PaintBgrImage()
{
    imgBgr->setPixmap(m_bgr.isNull() ? QPixmap() : QPixmap::fromImage(m_bgr));
    for (int n = 0; n < 4; ++n) {
        if (m_bgr.isNull()) {
            m_drawn[n] = QImage();
            picBgr[n]->setPixmap(QPixmap());
            continue;
        }
        if (m_transparent[n] != 1)
            continue;
        // Tiles laid out in pixels from the box's top-left corner.
        const int w = m_bgr.width(), h = m_bgr.height();
        const int W = picBgr[n]->width(), H = picBgr[n]->height();
        // The added 1 covers the remainder: a box 160 wide and a tile 50 wide give 3.2 + 1,
        // rounded to 4 columns or 200 pixels, and the surplus is cut off at the image edge.
        // Dividing as double matters, because whole numbers would lose the fraction before
        // rounding.
        const int columns = int(std::lround(double(W) / w + 1));
        const int rows = int(std::lround(double(H) / h + 1));
        QImage drawn(W, H, QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds undefined pixels. Clearing it first lets the box colour show through
        // wherever the template picture is transparent.
        drawn.fill(Qt::transparent);
        QPainter p(&drawn);
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c)
                p.drawImage(c * w, r * h, m_bgr);
        // The painter has to finish before the image is shared with m_drawn and turned into a
        // pixmap.
        p.end();
        m_drawn[n] = drawn;
        picBgr[n]->setPixmap(QPixmap::fromImage(drawn));
    }
}

void KaLetterSettings::pickMeasuresClicked()
{
    if (!g_templatePicker)
        return;
    bool closedByBox = false;
    // The close box is reported through its own flag, because the returned text alone need not
    // tell it from a real answer.
    const QString answer = g_templatePicker(txtTemplateName->text(), &closedByBox);
    TakeTemplateAnswer(answer, closedByBox);
}

// An empty answer is not a refusal: it passes the test, becomes the template name and is read like
// any other.
void KaLetterSettings::TakeTemplateAnswer(const QString& answer, bool closedByBox)
{
    // Cancel, the close box and a name that cannot be a template folder
    // change nothing: re-reading would undo the user's edits.
    if (closedByBox || answer == QLatin1String("Cancel")
        || (!answer.isEmpty() && !platform::isBareName(answer))) {
        // These slots are shared between dialogs, so they are emptied to keep the refused answer
        // from being read by the next one.
        DialogStringSlot.clear();
        DialogResultSlot.clear();
        DialogStrings[2].clear();
        return;
    }
    txtTemplateName->setText(answer);
    ReadValuesFromTemplate(answer);
    DialogStringSlot.clear();
}

// Collects the controls into the same structure that LoadSettings reads from, without changing
// anything. Colours come from m_back and m_fore, as no control here edits them.
LetterSettingsValues KaLetterSettings::shownValues() const
{
    LetterSettingsValues v;
    v.Prea = numberOf(chkTextField[1]);
    v.Wrap = numberOf(chkWrap);
    for (int n = 0; n < 4; ++n) {
        // A combo box with nothing selected reports -1, which is saved as position 0.
        v.Size[n] = qint16(std::max(0, sizeList(n)->currentIndex()));
        v.Bold[n] = numberOf(chkBold[n]);
        v.Italic[n] = numberOf(chkItalic[n]);
        v.Back[n] = m_back[n];
        v.Fore[n] = m_fore[n];
    }
    v.FN = optFN[1]->isChecked() ? 1 : 0;
    v.FontAC = qint16(std::max(0, cmbAutoCorrection->currentIndex()));
    v.CSubscrNo = numberOf(chkNoCancelTxt);
    v.CSubscr = platform::toCrLf(txtCancelSubscription->toPlainText());
    v.AHREFAuto = numberOf(chkAHREF);
    v.AHREF = txtAHREF->text();
    v.DefLSInet = txtLongSide[0]->text();
    v.DefLSPrnt = txtLongSide[1]->text();
    v.DefTempla = txtTemplateName->text();
    return v;
}

void KaLetterSettings::saveClicked()
{
    SaveLetterSettings(m_letterId, shownValues());
    accept();
}

// Puts the defaults for preamble, styles, sizes, font and wrapping into the controls. Nothing is
// written until the user saves, and colours, link, long sides and template are not touched.
void KaLetterSettings::resetClicked()
{
    const DocSetDefaults d = ReadDocSetDefaults(SettingsFile);
    m_loading = true; // one redraw at the end
    chkTextField[0]->setChecked(true);
    chkTextField[2]->setChecked(true);
    setState(chkTextField[1], d.Prea);
    for (int n = 0; n < 4; ++n) {
        sizeList(n)->setCurrentIndex(d.Size[n]);
        setState(chkBold[n], d.Bold[n]);
        setState(chkItalic[n], d.Italic[n]);
    }
    optFN[d.FN]->setChecked(true);
    setState(chkWrap, d.Wrap);
    m_loading = false;
    // Has to follow the clearing of m_loading, or it would return at once and leave the old
    // samples on screen.
    MakeExampleLabels();
}

void KaLetterSettings::resetAutoCorrectionClicked()
{
    cmbAutoCorrection->setCurrentIndex(ReadDocSetDefaults(SettingsFile).FontAC);
    // Setting the position the list already has emits no signal, so the button is updated directly
    // as well.
    CheckAutoCorrectionReset();
}

void KaLetterSettings::resetCancelSubscriptionClicked()
{
    // Replaces only the text in the box; chkNoCancelTxt keeps its state and the letter is
    // unchanged until saving.
    txtCancelSubscription->setPlainText(platform::fromCrLf(ReadUnsubscribeText(SettingsFile)));
}

void KaLetterSettings::linkTestClicked()
{
    const QString address = txtAHREF->text();
    // Tests the address as typed, whether or not chkAHREF is ticked. One that fails the check
    // brings up a message and is not opened.
    if (!isLinkAddress(address)) {
        platform::messageBox(QStringLiteral("Invalid URL - \"http://\" missing."));
        return;
    }
    platform::openWebAddress(address);
}

void showLetterSettings(const QString& letterId, const QString& name, QWidget* parent)
{
    // CurrentLetter names this letter while the dialog is open, and the
    // caller's letter again afterwards, however the dialog closes.
    struct Restore {
        // The whole record is saved, though only ID and name are replaced below. As restore is
        // declared before the dialog, it is destroyed after it, so CurrentLetter names this letter
        // until the dialog is gone.
        LetterRecord saved = CurrentLetter;
        ~Restore() { CurrentLetter = saved; }
    } restore;
    // Both must be set before the dialog is constructed: its constructor takes the ID for all file
    // work and the name for the window title.
    CurrentLetter.ID = letterId;
    CurrentLetter.Name = name;
    KaLetterSettings dialog(parent);
    platform::showModal(&dialog);
}
