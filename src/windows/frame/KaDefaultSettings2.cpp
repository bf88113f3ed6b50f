/*
 * Lets the user edit the program's settings on two tabs, one for what new letters take and one for
 * the program itself. The constructor builds the controls, then fills them from the settings file,
 * lists the language files and sets the translated texts. Controls hold the edited values, except
 * the help colour, which is kept in m_helpColor; shownValues gathers them all into one
 * ProgramSettingsValues for Save. Restore lays the delivered settings over that same set and shows
 * only the letter defaults and help colour again. Picking or removing a sound works on the sound
 * folder at once, without waiting for Save.
 */
#include "frame/KaDefaultSettings2.h"

#include "frame/ProgramSettings.h"

#include "frame/Colors.h"
#include "frame/DivuDudezo.h"
#include "frame/FormTools.h"
#include "frame/IniFiles.h"
#include "frame/Lang.h"
#include "frame/LetIn.h"
#include "frame/MultiLineIni.h"
#include "frame/Paths.h"
#include "platform/Cp1252Guard.h"
#include "platform/FileSystem.h"
#include "platform/LineBreaks.h"
#include "platform/ProgramFolder.h"
#include "platform/Prompter.h"
#include "platform/Twips.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

namespace {

using platform::px;
// Controls on a tab are placed from the tab control's top edge, which the
// tab strip takes up to about 330 twips.
constexpr int kTabStrip = 330;

// Takes twips measured from the tab control's top edge and gives pixels within the tab page: a top
// of 390 becomes 60 twips below the page's own edge. Controls outside the pages, such as the
// bottom buttons, use px directly.
QRect onTab(int left, int top, int width, int height)
{
    return QRect(px(left), px(top - kTabStrip), px(width), px(height));
}

// A check box's state from a stored number: 0 clear, 1 ticked; other
// numbers as the program reads the setting (see the callers).
Qt::CheckState stateOf(qint16 value, bool anyNonZeroTicks)
{
    if (value == 1)
        return Qt::Checked;
    if (value == 0)
        return Qt::Unchecked;
    // A stored 2 or -1 gives a ticked box with anyNonZeroTicks and a clear one without. The odd
    // number itself is not kept: stateText later gives "1" or "0" for it.
    return anyNonZeroTicks ? Qt::Checked : Qt::Unchecked;
}

// Spelled out because Qt numbers the states differently: its PartiallyChecked is 1 and its Checked
// is 2, so a plain cast would swap the two stored numbers.
QString stateText(const QCheckBox* box)
{
    switch (box->checkState()) {
    case Qt::Checked:
        return QStringLiteral("1");
    case Qt::PartiallyChecked:
        return QStringLiteral("2");
    default:
        return QStringLiteral("0");
    }
}

// The rule runs from 135 to 8010 twips across the page, hence the width of 8010 - 135. The parent
// owns it, so callers can ignore the result.
QFrame* line(QWidget* parent, int top)
{
    auto* l = new QFrame(parent);
    l->setObjectName(QStringLiteral("Line1"));
    l->setFrameShape(QFrame::HLine);
    l->setFrameShadow(QFrame::Plain);
    l->setStyleSheet(QStringLiteral("color: palette(mid);"));
    l->setGeometry(onTab(135, top, 8010 - 135, 15));
    return l;
}

} // namespace

KaDefaultSettings2::KaDefaultSettings2(QWidget* parent)
    : QDialog(parent,
              Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                  | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("KaDefaultSettings2"));
    setFixedSize(px(8565), px(6405));
    setModal(true);

    tabS = new QTabWidget(this);
    tabS->setObjectName(QStringLiteral("tabS"));
    tabS->setGeometry(px(180), px(90), px(8250), px(5325));
    // Created without a parent: addTab hands the pages to the tab control, which then owns them.
    // Their titles stay empty until LoadLang.
    auto* tab0 = new QWidget;
    auto* tab1 = new QWidget;
    tabS->addTab(tab0, QString());
    tabS->addTab(tab1, QString());

    auto label = [](QWidget* parent, const QString& name, const QRect& at, bool wrap) {
        auto* l = new QLabel(parent);
        l->setObjectName(name);
        l->setGeometry(at);
        l->setWordWrap(wrap);
        l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        return l;
    };
    auto check = [](QWidget* parent, const QString& name, const QRect& at) {
        auto* c = new QCheckBox(parent);
        c->setObjectName(name);
        c->setGeometry(at);
        return c;
    };
    auto button = [this](QWidget* parent, const QString& name, const QRect& at) {
        auto* b = new QPushButton(parent);
        b->setObjectName(name);
        b->setGeometry(at);
        // Push buttons in a dialog are auto-default, so one with the focus would take Enter for
        // itself. Switched off here, Enter in a line or list goes to cmdSave, the default button
        // set below.
        b->setAutoDefault(false);
        Q_UNUSED(this);
        return b;
    };

    // Tab 0: what new letters take.
    // Ends above the correction list: a light help colour fills its ground.
    lblHelp[0] = label(tab0, QStringLiteral("lblHelp(0)"), onTab(135, 390, 7620, 495), true);
    // The left edges of this caption, the list and the caption after it are only provisional;
    // LoadLang lines them up once the text widths are known.
    lblCaption[1] = label(tab0, QStringLiteral("lblCaption(1)"), onTab(135, 945, 1000, 240), false);
    cmbAutoCorrection = new QComboBox(tab0);
    cmbAutoCorrection->setObjectName(QStringLiteral("cmbAutoCorrection"));
    cmbAutoCorrection->setGeometry(onTab(1300, 900, 900, 315));
    lblCaption[2] = label(tab0, QStringLiteral("lblCaption(2)"), onTab(2300, 945, 2400, 240), false);
    lblCaption[4] = label(tab0, QStringLiteral("lblCaption(4)"), onTab(135, 1320, 1485, 240), false);
    chkWrap = check(tab0, QStringLiteral("chkWrap"), onTab(1620, 1290, 6000, 300));
    line(tab0, 1680);
    lblCaption[3] = label(tab0, QStringLiteral("lblCaption(3)"), onTab(135, 1845, 1485, 600), true);
    txtCancelSubscription = new QPlainTextEdit(tab0);
    txtCancelSubscription->setObjectName(QStringLiteral("txtCancelSubscription"));
    txtCancelSubscription->setGeometry(onTab(1620, 1845, 6405, 1400));
    txtCancelSubscription->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab moves on to the next control instead of typing a tab into the text.
    txtCancelSubscription->setTabChangesFocus(true);
    platform::guardCp1252(txtCancelSubscription);
    chkNoCancelTxt = check(tab0, QStringLiteral("chkNoCancelTxt"), onTab(1620, 3330, 6405, 300));
    lblHelp[1] = label(tab0, QStringLiteral("lblHelp(1)"), onTab(180, 4545, 7890, 645), true);

    // Tab 1: the program itself.
    lblCaption[11] = label(tab1, QStringLiteral("lblCaption(11)"), onTab(135, 585, 1095, 240), true);
    lblHelpColor = label(tab1, QStringLiteral("lblHelpColor"), onTab(1260, 585, 4695, 870), true);
    cmdHelpColor = button(tab1, QStringLiteral("cmdHelpColor"), onTab(6075, 570, 1935, 375));
    line(tab1, 1560);
    chkBird[0] = check(tab1, QStringLiteral("chkBird(0)"), onTab(135, 1710, 7500, 300));
    chkBird[1] = check(tab1, QStringLiteral("chkBird(1)"), onTab(135, 2070, 7500, 300));
    // Two equal groups, 720 twips apart: caption, file name, pick and remove button. For i = 0 the
    // caption is at 2520 and the name box at 2790; the buttons start 15 higher and are 30 taller
    // (390 against 360), which centres them on the box.
    for (int i = 0; i < 2; ++i) {
        const int top = i == 0 ? 2520 : 3240;
        const int boxTop = top + 270;
        lblCaption[12 + i]
            = label(tab1, QStringLiteral("lblCaption(%1)").arg(12 + i), onTab(135, top, 6000, 240), false);
        txtSoundFile[i] = new QLineEdit(tab1);
        txtSoundFile[i]->setObjectName(QStringLiteral("txtSoundFile(%1)").arg(i));
        // The name is set by pickSoundClicked and emptied by killSoundClicked; typing could name a
        // file that was not copied to the sound folder.
        txtSoundFile[i]->setReadOnly(true);
        txtSoundFile[i]->setGeometry(onTab(135, boxTop, 3930, 360));
        cmdPickSound[i]
            = button(tab1, QStringLiteral("cmdPickSound(%1)").arg(i), onTab(4140, boxTop - 15, 1350, 390));
        cmdKillSound[i]
            = button(tab1, QStringLiteral("cmdKillSound(%1)").arg(i), onTab(5565, boxTop - 15, 1350, 390));
        // The index is captured by value, so each button keeps its own number after the loop has
        // ended.
        connect(cmdPickSound[i], &QPushButton::clicked, this, [this, i] { pickSoundClicked(i); });
        connect(cmdKillSound[i], &QPushButton::clicked, this, [this, i] { killSoundClicked(i); });
    }
    line(tab1, 4050);
    lblCaption[0] = label(tab1, QStringLiteral("lblCaption(0)"), onTab(135, 4170, 6000, 240), false);
    cmbUserLang = new QComboBox(tab1);
    cmbUserLang->setObjectName(QStringLiteral("cmbUserLang"));
    cmbUserLang->setGeometry(onTab(135, 4470, 3200, 345));

    cmdRestore = button(this, QStringLiteral("cmdRestore"), QRect(px(315), px(5640), px(2865), px(405)));
    cmdCancel = button(this, QStringLiteral("cmdCancel"), QRect(px(4815), px(5640), px(1620), px(405)));
    cmdSave = button(this, QStringLiteral("cmdSave"), QRect(px(6630), px(5640), px(1620), px(405)));
    cmdSave->setDefault(true);

    connect(cmdSave, &QPushButton::clicked, this, &KaDefaultSettings2::saveClicked);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdRestore, &QPushButton::clicked, this, &KaDefaultSettings2::restoreClicked);
    connect(cmdHelpColor, &QPushButton::clicked, this, &KaDefaultSettings2::helpColorClicked);
    // A click on the word-split box switches between on and off; the greyed
    // state only comes from the settings file.
    connect(chkWrap, &QCheckBox::clicked, this, [this] {
        if (chkWrap->checkState() == Qt::PartiallyChecked)
            chkWrap->setCheckState(Qt::Checked);
        // With the third state left on, a box clicked from ticked to clear would turn grey at the
        // next click.
        chkWrap->setTristate(false);
    });

    // Load.
    CenterForm(this);
    SetFormIcon(this);
    // Has to precede LoadValues, which selects an entry by position; in an empty list nothing
    // could be selected.
    cmbAutoCorrection->addItems({QStringLiteral("0"), QStringLiteral("-1"), QStringLiteral("-2"),
                                 QStringLiteral("-3"), QStringLiteral("-4"), QStringLiteral("-5")});
    SetHelpColor(lblHelp[0]);
    SetHelpColor(lblHelp[1]);
    SetHelpColor(lblHelpColor);
    LoadValues();
    LoadLangFileList();
    LoadLang();
    tabS->setCurrentIndex(0);
}

QString KaDefaultSettings2::audFolder() const
{
    return platform::joinPath(ProgramDir, QStringLiteral("aud"));
}

// Keeps the number as well as colouring the labels, because shownValues and the colour dialog need
// the value itself and do not read it back from a label. Unlike the shared SetHelpColor, it does
// not read the settings file.
void KaDefaultSettings2::setHelpColor(qint32 value)
{
    m_helpColor = value;
    const QColor colour = colorFromValue(value);
    for (QLabel* l : {lblHelpColor, lblHelp[0], lblHelp[1]})
        SetHelpTextColor(l, colour);
}

// Shared by LoadValues and LoadOriginalValues, so it touches just the settings that Restore may
// change. A control added here is also overwritten by Restore.
void KaDefaultSettings2::showLetterDefaults(const ProgramSettingsValues& values)
{
    setHelpColor(values.helpColor);
    txtCancelSubscription->setPlainText(platform::fromCrLf(values.unsubscribeText));
    // An absent key shows the box ticked: new letters split words then, and a
    // Save without changes keeps it so.
    chkWrap->setTristate(values.wrap == 2);
    // 2 is handled here because stateOf knows only clear and ticked. Any number other than 1 and 2
    // shows as clear.
    chkWrap->setCheckState(values.wrap == 2 ? Qt::PartiallyChecked : stateOf(values.wrap, false));
    // The setting is the entry's position, not its label: 3 selects "-3".
    cmbAutoCorrection->setCurrentIndex(values.fontCorrection);
}

void KaDefaultSettings2::LoadValues()
{
    const ProgramSettingsValues values = LoadProgramSettings(SettingsFile);
    showLetterDefaults(values);
    chkNoCancelTxt->setCheckState(stateOf(values.noCancelText, false));
    // The boxes show what the program does with the values: pictures stay
    // only for NoFly 1; sounds are off for any NoPlay other than 0.
    chkBird[0]->setCheckState(stateOf(values.noFly, false));
    // Ticks for any number but 0, unlike the boxes above: a NoPlay of 5 shows ticked and is
    // gathered as 1.
    chkBird[1]->setCheckState(stateOf(values.noPlay, true));
    txtSoundFile[0]->setText(values.userSound[0]);
    txtSoundFile[1]->setText(values.userSound[1]);
}

// Starts from the values now shown, so edits that the delivered settings do not replace survive.
// Sounds, the two picture and sound boxes, chkNoCancelTxt and the language list are not shown anew
// and keep the user's choice. The settings file changes only with Save.
void KaDefaultSettings2::LoadOriginalValues()
{
    ProgramSettingsValues values = shownValues();
    LoadDeliveredSettings(values, DeliveredSettingsFile());
    showLetterDefaults(values);
}

ProgramSettingsValues KaDefaultSettings2::shownValues() const
{
    ProgramSettingsValues v;
    v.helpColor = m_helpColor;
    // Raw text keeps no-break spaces, which toPlainText would turn into ordinary blanks. It also
    // marks paragraph ends with U+2029 instead of a line feed, so it goes through toCrLf.
    v.unsubscribeText = platform::toCrLf(txtCancelSubscription->document()->toRawText());
    v.wrap = stateText(chkWrap).toShort();
    v.noCancelText = stateText(chkNoCancelTxt).toShort();
    // A list with nothing selected reports -1, which is taken as 0, no correction.
    v.fontCorrection = qint16(qMax(0, cmbAutoCorrection->currentIndex()));
    v.noFly = stateText(chkBird[0]).toShort();
    v.noPlay = stateText(chkBird[1]).toShort();
    v.userSound[0] = txtSoundFile[0]->text();
    v.userSound[1] = txtSoundFile[1]->text();
    // isHidden() tells whether the list itself was hidden, as LoadLangFileList does when there are
    // no languages. isVisible() would also be false while the other tab is in front, and the
    // chosen language would then be left out.
    v.writeLanguage = !cmbUserLang->isHidden() && cmbUserLang->currentIndex() >= 0;
    if (v.writeLanguage)
        v.languageFile = cmbUserLang->currentData().toString();
    return v;
}

void KaDefaultSettings2::LoadLangFileList()
{
    // Only the name part is compared, since the entries carry bare file names as their data. The
    // comparison is exact, including case.
    const QString current = GetFileNamePart(LanguageFile);
    const QList<LanguageEntry> entries
        = LanguageFiles(platform::joinPath(ProgramDir, QStringLiteral("data")));
    cmbUserLang->clear();
    for (const LanguageEntry& e : entries)
        cmbUserLang->addItem(e.display, e.file);
    // With no language files there is nothing to choose: caption and list vanish, and shownValues
    // then leaves writeLanguage false.
    if (entries.isEmpty()) {
        lblCaption[0]->hide();
        cmbUserLang->hide();
        return;
    }
    // The first entry stands in when the language in use is not among the files found.
    int selected = 0;
    for (int i = 0; i < entries.size(); ++i) {
        if (entries[i].file == current) {
            selected = i;
            break;
        }
    }
    cmbUserLang->setCurrentIndex(selected);
}

// Sets the texts first and moves controls afterwards, because the places in the correction
// sentence depend on the translated widths.
void KaDefaultSettings2::LoadLang()
{
    const QString cap = QStringLiteral("Cap");
    setWindowTitle(LangText(cap, QStringLiteral("1300")));
    tabS->setTabText(0, LangText(cap, QStringLiteral("1301")));
    tabS->setTabText(1, LangText(cap, QStringLiteral("1302")));
    lblCaption[0]->setText(LangText(cap, QStringLiteral("13120")));
    lblCaption[1]->setText(LangText(cap, QStringLiteral("1312")));
    lblCaption[2]->setText(LangText(cap, QStringLiteral("1313")));
    lblCaption[3]->setText(LangText(cap, QStringLiteral("1314")));
    chkNoCancelTxt->setText(LangText(cap, QStringLiteral("1315")));
    cmdRestore->setText(LangText(cap, QStringLiteral("1316")));
    lblCaption[4]->setText(LangText(cap, QStringLiteral("1675")));
    chkWrap->setText(LangText(cap, QStringLiteral("1690")));
    lblHelp[0]->setText(platform::fromCrLf(LangLong(QStringLiteral("1300"))));
    lblHelp[1]->setText(platform::fromCrLf(LangLong(QStringLiteral("1301"))));
    cmdSave->setText(LangText(QStringLiteral("Btn"), QStringLiteral("001")));
    cmdCancel->setText(LangText(QStringLiteral("Btn"), QStringLiteral("002")));
    lblHelpColor->setText(platform::fromCrLf(LangLong(QStringLiteral("1303"))));
    lblCaption[11]->setText(LangText(cap, QStringLiteral("1321")));
    cmdHelpColor->setText(LangText(cap, QStringLiteral("1322")));
    chkBird[0]->setText(LangText(cap, QStringLiteral("1323")));
    chkBird[1]->setText(LangText(cap, QStringLiteral("1324")));
    lblCaption[12]->setText(LangText(cap, QStringLiteral("1325")));
    lblCaption[13]->setText(LangText(cap, QStringLiteral("1326")));
    for (int i = 0; i < 2; ++i) {
        cmdPickSound[i]->setText(LangText(cap, QStringLiteral("1327")));
        cmdKillSound[i]->setText(LangText(cap, QStringLiteral("1328")));
    }
    // The correction list stands in its sentence: caption, list, caption.
    const int gap = px(90);
    // Works from left to right, each step using the place the one before has settled. right() is
    // the last pixel inside a control, so 1 is added: a caption at 9 that is 100 wide ends at 108,
    // and the list starts at 109 plus the gap.
    lblCaption[1]->adjustSize();
    cmbAutoCorrection->move(lblCaption[1]->geometry().right() + 1 + gap, cmbAutoCorrection->y());
    lblCaption[2]->adjustSize();
    lblCaption[2]->move(cmbAutoCorrection->geometry().right() + 1 + gap, lblCaption[2]->y());
}

void KaDefaultSettings2::helpColorClicked()
{
    const qint32 chosen = ShowColorDialog(m_helpColor);
    // Black is 0 and a valid choice; only the -1 of a cancelled dialog is passed over.
    if (chosen >= 0)
        setHelpColor(chosen);
}

void KaDefaultSettings2::pickSoundClicked(int index)
{
    QString start = ReadIni(QStringLiteral("LastP"), QStringLiteral("Audio"), QString(), SettingsFile);
    // Falls back to the program folder when no folder was remembered or the remembered one is
    // gone.
    if (start.isEmpty() || !QFileInfo(platform::normalizeSeparators(start)).isDir())
        start = ProgramDir;
    platform::FileRequest request;
    request.mode = platform::FileRequest::Mode::Open;
    request.folder = platform::normalizeSeparators(start);
    request.fileName = QStringLiteral("*.wav");
    request.filters = {LangStr(QStringLiteral("5003"))};
    request.filterIndex = 0;
    const QString chosen = platform::prompter().file(request);
    // An empty answer means cancelled: name, remembered folder and sound files stay as they are.
    if (chosen.isEmpty())
        return;
    // The box gets the name of the program's own copy, not the path the user picked. The index is
    // passed along because there are two sounds.
    const QString copyName = OwnSoundName(index, chosen);
    // Written at once, so the next search starts in this folder even if the dialog is cancelled.
    WriteIni(QStringLiteral("LastP"), QStringLiteral("Audio"), GetFolderPart(chosen), SettingsFile);
    txtSoundFile[index]->setText(copyName);
    if (!CopyOwnSound(chosen, copyName, audFolder()))
        platform::messageBox(LangStr(QStringLiteral("025")), platform::Buttons::Ok, platform::Icon::None,
                             QString(), QStringLiteral("025"));
}

void KaDefaultSettings2::killSoundClicked(int index)
{
    // Comes before the clearing, as the name is read from the box.
    RemoveOwnSound(txtSoundFile[index]->text(), audFolder());
    txtSoundFile[index]->clear();
}

void KaDefaultSettings2::restoreClicked()
{
    const auto answer
        = platform::messageBox(LangStr(QStringLiteral("1390")), platform::Buttons::YesNo,
                               platform::Icon::None, QStringLiteral("Kestrum"), QStringLiteral("1390"));
    // Any answer but Yes leaves the controls alone.
    if (answer == platform::Answer::Yes)
        LoadOriginalValues();
}

void KaDefaultSettings2::saveClicked()
{
    // Passes on the complete set, changed or not; accept() then closes the dialog with a result
    // the caller can tell from Cancel.
    SaveProgramSettings(shownValues(), SettingsFile);
    accept();
}
