/*
 * Lets the user edit the values kept in NetSettingsFile. The constructor builds the widgets, then
 * loads the values and last the texts. A field number is both the index into txtSettings and the
 * index netsettings uses, so the array, the netsettings constants and the layout have to change
 * together. While the user types, a field losing the focus goes through eventFilter to leaveField,
 * which tidies or checks that one field. OK runs okClicked, which checks the home page and the
 * blank fields before SaveVariables collects the boxes and writes them.
 */
#include "sending/KaInternetSettings.h"

#include "frame/ArticleLists.h"
#include "frame/DivuDudezo.h"
#include "frame/FormTools.h"
#include "frame/Lang.h"
#include "frame/TextChecks.h"
#include "platform/Cp1252Guard.h"
#include "platform/Prompter.h"
#include "sending/Crypt.h"
#include "sending/NetSettings.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QFileInfo>
#include <QFocusEvent>
#include <QFont>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Fields whose value comes from the web host: marked with a red "*)".
bool fromProvider(int field)
{
    // True for fields 0 to 4 and 6 to 10; field 5 and fields 11 to 14 get no mark.
    return field <= 10 && field != 5;
}

} // namespace

KaInternetSettings::KaInternetSettings(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("KaInternetSettings"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    for (int i = 0; i < 17; ++i) {
        lblCaption[i] = new QLabel(this);
        lblCaption[i]->setObjectName(QStringLiteral("lblCaption(%1)").arg(i));
    }
    for (int i = 0; i < 5; ++i) {
        lblHelp[i] = new QLabel(this);
        lblHelp[i]->setObjectName(QStringLiteral("lblHelp(%1)").arg(i));
        lblHelp[i]->setWordWrap(true);
    }
    for (int n = 0; n < 15; ++n) {
        txtSettings[n] = new QLineEdit(this);
        txtSettings[n]->setObjectName(QStringLiteral("txtSettings(%1)").arg(n));
        // The dialog filters the events of its fields, which is how leaveField learns that one
        // lost the focus. A field without the filter would skip its tidying.
        txtSettings[n]->installEventFilter(this);
    }
    txtSettings[3]->setEchoMode(QLineEdit::Password);
    for (int n = 0; n < 15; ++n)
        if (n != 3) // the password is stored protected as UTF-8: any character
            platform::guardCp1252(txtSettings[n]);
    UseDigitKeyFilter(txtSettings[11]);
    UseDigitKeyFilter(txtSettings[12]);
    // The limits allow up to 99 in field 11 and 999 in field 12. QLineEdit also cuts text set by
    // code, so a longer stored value is shortened as soon as LoadVariables puts it in the box:
    // 1234 in field 12 would show as 123.
    txtSettings[11]->setMaxLength(2);
    txtSettings[12]->setMaxLength(3);
    chkP = new QCheckBox(this);
    chkP->setObjectName(QStringLiteral("chkP"));
    chkEMailDoubles = new QCheckBox(this);
    chkEMailDoubles->setObjectName(QStringLiteral("chkEMailDoubles"));
    cmdOK = new QPushButton(this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdHelp = new QPushButton(QStringLiteral("?"), this);
    cmdHelp->setObjectName(QStringLiteral("cmdHelp"));
    cmdHelp->setFixedWidth(28);

    // Puts one field on a grid row: caption in column 0, box in column 1, an optional unit text in
    // column 2 and the red mark in column 3. A negative label number means that the field has no
    // caption of its own, so column 0 stays empty.
    auto fieldRow = [this](QGridLayout* grid, int row, int field, QLabel* unit = nullptr) {
        const int label = netsettings::labelOfField(field);
        if (label >= 0) {
            grid->addWidget(lblCaption[label], row, 0);
            if (netsettings::isRequiredForSending(field)) {
                // Needed for sending: the caption in bold, as the note says.
                QFont bold = lblCaption[label]->font();
                bold.setBold(true);
                lblCaption[label]->setFont(bold);
            }
        }
        grid->addWidget(txtSettings[field], row, 1);
        if (unit)
            grid->addWidget(unit, row, 2);
        if (fromProvider(field)) {
            auto* mark = new QLabel(QStringLiteral("*)"), this);
            mark->setObjectName(QStringLiteral("lblAskProvider"));
            mark->setStyleSheet(QStringLiteral("color: red;"));
            grid->addWidget(mark, row, 3);
        }
    };
    // Creates group box i and returns its grid, with the box column taking the spare width. It has
    // to run for all six indexes before LoadLang, which sets a title on each frameA entry without
    // a null check.
    auto frame = [this](int i) {
        frameA[i] = new QGroupBox(this);
        frameA[i]->setObjectName(QStringLiteral("frameA(%1)").arg(i));
        auto* grid = new QGridLayout(frameA[i]);
        grid->setColumnStretch(1, 1);
        return grid;
    };

    QGridLayout* ftp = frame(0);
    for (int field : {0, 1, 2, 3, 4, 5, 6, 7})
        fieldRow(ftp, field, field);
    ftp->addWidget(chkP, 8, 0, 1, 4);
    ftp->addWidget(lblHelp[4], 9, 0, 1, 4);

    QGridLayout* batch = frame(1);
    // Caption 6 is passed as the unit, so it stands behind the box rather than in front of it;
    // caption 8 does the same for field 12.
    fieldRow(batch, 0, 11, lblCaption[6]);
    batch->addWidget(lblHelp[0], 1, 0, 1, 4);
    batch->addWidget(lblHelp[1], 2, 0, 1, 4);
    fieldRow(batch, 3, 12, lblCaption[8]);
    batch->addWidget(lblHelp[2], 4, 0, 1, 4);

    QGridLayout* sender = frame(2);
    fieldRow(sender, 0, 13);

    QGridLayout* server = frame(3);
    fieldRow(server, 0, 8);
    fieldRow(server, 1, 9);
    fieldRow(server, 2, 10);

    QGridLayout* doubles = frame(4);
    doubles->addWidget(chkEMailDoubles, 0, 0, 1, 4);

    QGridLayout* subject = frame(5);
    fieldRow(subject, 0, 14);
    subject->addWidget(lblHelp[3], 1, 0, 1, 4);

    auto* left = new QVBoxLayout;
    left->addWidget(frameA[0]);
    left->addWidget(frameA[3]);
    left->addStretch();
    auto* right = new QVBoxLayout;
    right->addWidget(frameA[1]);
    right->addWidget(frameA[2]);
    right->addWidget(frameA[4]);
    right->addWidget(frameA[5]);
    right->addStretch();
    auto* columns = new QHBoxLayout;
    columns->addLayout(left, 1);
    columns->addLayout(right, 1);
    auto* buttons = new QHBoxLayout;
    lblCaption[16]->setWordWrap(true);
    lblRequired = new QLabel(this);
    lblRequired->setObjectName(QStringLiteral("lblRequired"));
    lblRequired->setWordWrap(true);
    QFont bold = lblRequired->font();
    bold.setBold(true);
    lblRequired->setFont(bold);
    auto* notes = new QVBoxLayout;
    notes->addWidget(lblRequired);
    notes->addWidget(lblCaption[16]);
    buttons->addLayout(notes, 1);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    buttons->addWidget(cmdHelp);
    auto* all = new QVBoxLayout(this);
    all->addLayout(columns);
    all->addLayout(buttons);

    // Tab goes down the left column (the FTP fields, passive FTP, the server
    // paths), then down the right one, then to the buttons.
    QList<QWidget*> order;
    for (int field : {0, 1, 2, 3, 4, 5, 6, 7})
        order << txtSettings[field];
    order << chkP << txtSettings[8] << txtSettings[9] << txtSettings[10];
    order << txtSettings[11] << txtSettings[12] << txtSettings[13] << chkEMailDoubles << txtSettings[14];
    order << cmdOK << cmdCancel << cmdHelp;
    // setTabOrder links two widgets at a time, so the chain is made of neighbouring pairs: 0 to 1,
    // 1 to 2 and so on. A new input belongs in this list at its place on screen.
    for (int i = 1; i < order.size(); ++i)
        setTabOrder(order.at(i - 1), order.at(i));

    connect(cmdOK, &QPushButton::clicked, this, &KaInternetSettings::okClicked);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdHelp, &QPushButton::clicked, this,
            [this] { ShowNetHelp(this, QStringLiteral("InternetSettings")); });

    resize(900, 640);
    CenterForm(this);
    SetFormIcon(this);
    // Both calls need every widget in place: LoadVariables fills the boxes and ticks, and LoadLang
    // writes to the captions, frames, help texts and buttons.
    LoadVariables();
    LoadLang();
}

// Shows the stored values as they are. Setting text moves no focus, so leaveField does not run and
// nothing is tidied at this point. FieldCount must not exceed the 15 entries of txtSettings.
void KaInternetSettings::LoadVariables()
{
    const netsettings::Values values = netsettings::load(NetSettingsFile);
    for (int n = 0; n < netsettings::FieldCount; ++n)
        txtSettings[n]->setText(values.fields[n]);
    chkP->setChecked(values.passive);
    chkEMailDoubles->setChecked(values.skipDuplicates);
}

// Takes the boxes as they stand and checks nothing itself; okClicked does the checks first. A
// caller that comes here directly would save blank or refused values.
bool KaInternetSettings::SaveVariables()
{
    netsettings::Values values;
    for (int n = 0; n < netsettings::FieldCount; ++n)
        values.fields[n] = txtSettings[n]->text();
    values.passive = chkP->isChecked();
    values.skipDuplicates = chkEMailDoubles->isChecked();
    return netsettings::save(values, NetSettingsFile);
}

void KaInternetSettings::LoadLang()
{
    const QString cap = QStringLiteral("Cap");
    setWindowTitle(LangText(cap, QStringLiteral("1520")));
    // The titles have consecutive codes: frame 0 takes 1521 and frame 5 takes 1526.
    for (int i = 0; i < 6; ++i)
        frameA[i]->setTitle(LangText(cap, QString::number(1521 + i)));
    // The index is padded to two digits behind 1530, so caption 7 reads code 153007 and caption 16
    // reads 153016. Without the padding the codes for 0 to 9 would be one digit short.
    for (int i = 0; i < 17; ++i)
        lblCaption[i]->setText(LangText(cap, QStringLiteral("1530%1").arg(i, 2, 10, QLatin1Char('0'))));
    lblRequired->setText(LangText(cap, QStringLiteral("1533")));
    chkP->setText(LangText(cap, QStringLiteral("1531")));
    chkEMailDoubles->setText(LangText(cap, QStringLiteral("1532")));
    cmdOK->setText(LangText(QStringLiteral("Btn"), QStringLiteral("001")));
    cmdCancel->setText(LangText(QStringLiteral("Btn"), QStringLiteral("002")));
    cmdHelp->setToolTip(LangText(QStringLiteral("Btn"), QStringLiteral("007")));
    for (int i = 0; i < 5; ++i) {
        lblHelp[i]->setText(LangLong(QString::number(910 + i)));
        SetHelpColor(lblHelp[i]);
    }
}

// Only watches: the result is that of the base class, so the line edit still gets its own focus
// event and can hide its cursor.
bool KaInternetSettings::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut) {
        // The window losing the focus (another window, a message box, the
        // dialog closing) is no leaving of the field.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
            return QDialog::eventFilter(watched, event);
        for (int n = 0; n < 15; ++n)
            if (watched == txtSettings[n])
                leaveField(n);
    }
    return QDialog::eventFilter(watched, event);
}

// Applies the rule of the one field that was left. Batch size, pause and home page are only
// rewritten, while a sender address that CheckEMailAddress refuses takes the focus back. An empty
// address may be left, since okClicked deals with blank fields.
void KaInternetSettings::leaveField(int field)
{
    if (m_leaving || field < 0 || field >= 15)
        return;
    // focusField moves the focus while a focus change is still being handled, so the field just
    // entered loses it again and calls back into this method. The flag stops that nested call;
    // otherwise the other field's rule would run too, and two fields could fight over the focus.
    m_leaving = true;
    QLineEdit* box = txtSettings[field];
    if (field == netsettings::BatchSize)
        box->setText(netsettings::batchSizeAfterLeaving(box->text()));
    else if (field == netsettings::Pause)
        box->setText(netsettings::pauseAfterLeaving(box->text()));
    else if (field == netsettings::HomePage)
        box->setText(netsettings::homePageAfterLeaving(box->text()));
    else if (field == netsettings::SenderAddress && !box->text().isEmpty() && !leavingTheDialog()
             && CheckEMailAddress(box->text(), 1) != 0)
        focusField(field);
    m_leaving = false;
}

bool KaInternetSettings::leavingTheDialog() const
{
    // The focus has gone to Cancel already when the field hears that it
    // lost it: Cancel leaves without checking what was typed.
    return QApplication::focusWidget() == cmdCancel;
}

// Selects the whole text as well, so that typing replaces the value in question at once.
void KaInternetSettings::focusField(int field)
{
    txtSettings[field]->setFocus();
    txtSettings[field]->selectAll();
}

// Saves only after the checks have passed, and each early return leaves the dialog open with the
// typed text. The home page comes first because its rewritten text must be in the box before the
// values are collected for the blank check.
void KaInternetSettings::okClicked()
{
    QLineEdit* home = txtSettings[netsettings::HomePage];
    home->setText(netsettings::homePageBeforeSaving(home->text()));
    if (!netsettings::homePageAccepted(home->text())) {
        platform::messageBox(netsettings::homePageRefusal());
        focusField(netsettings::HomePage);
        return;
    }
    netsettings::Values values;
    for (int n = 0; n < netsettings::FieldCount; ++n)
        values.fields[n] = txtSettings[n]->text();
    for (int field : netsettings::blankAskedFields(values)) {
        // The text code follows from the field number: field 8 uses text 208. Adding a field that
        // can be asked about therefore needs a text at 200 plus its number.
        const QString code = QString::number(200 + field);
        if (netsettings::isRequiredForSending(field)) {
            // A send cannot do without it: nothing is saved blank.
            platform::messageBox(LangLong(code) + CrLf + LangLong(QStringLiteral("2400")), platform::Buttons::Ok,
                                 platform::Icon::Warning, QStringLiteral("Kestrum"), QStringLiteral("2400"));
            focusField(field);
            return;
        }
        const platform::Answer answer = platform::messageBox(
            LangLong(code) + CrLf + LangLong(QStringLiteral("220")), platform::Buttons::YesNo,
            platform::Icon::Question, QStringLiteral("Kestrum"), code);
        // Yes means going back to fill the field in. Otherwise the blank is accepted and the loop
        // goes on to the next blank field, so several questions can follow one another.
        if (answer == platform::Answer::Yes) {
            focusField(field);
            return;
        }
    }
    // On failure the dialog stays open, so the typed values are not lost and OK can be tried
    // again; the message is given the path of the key file.
    if (!SaveVariables()) {
        platform::messageBox(LangLong(QStringLiteral("2641")).arg(cryptKeyPath()), platform::Buttons::Ok,
                             platform::Icon::Warning, QString(), QStringLiteral("2641"));
        return;
    }
    accept();
}
