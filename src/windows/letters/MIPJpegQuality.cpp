/*
 * Lets the user choose a JPEG compression level with a scroll bar and keeps it in the picker's
 * settings file. The constructor reads the stored level, holds it to the bar's range and shows it;
 * from then on the bar drives the read-only text box, and okClicked() stores that text. Cancel
 * leaves the file as it was. PickerIniPath must be set before the dialog is built, because it
 * names the file both read and written.
 */
#include "letters/MIPJpegQuality.h"

#include "frame/FormTools.h"
#include "frame/IniFiles.h"
#include "frame/Lang.h"
#include "frame/TextBasics.h"
#include "letters/PictureRequest.h"
#include "platform/Modal.h"
#include "platform/Twips.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>

using platform::px;

// The number is clamped as 64 bits and narrowed afterwards, so a stored 5000000000 becomes 100
// instead of wrapping round in qint32.
qint32 jpegLevelOf(const QString& stored)
{
    return std::clamp<qint64>(leadingInt64(stored), 0, 100);
}

QString storedJpegLevel()
{
    return ReadIni(QStringLiteral("Jpeg"), QStringLiteral("Q"), QStringLiteral("10"), PickerIniPath);
}

MIPJpegQuality::MIPJpegQuality(QWidget* parent)
    : QDialog(parent,
              Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("MIPJpegQuality"));
    setFixedSize(px(4290), px(2370));
    setModal(true);
    txtQ = new QLineEdit(this);
    txtQ->setObjectName(QStringLiteral("txtQ"));
    txtQ->setReadOnly(true);
    txtQ->setAlignment(Qt::AlignCenter);
    txtQ->setGeometry(px(1710, 135, 825, 285));
    scrQ = new QScrollBar(Qt::Horizontal, this);
    scrQ->setObjectName(QStringLiteral("scrQ"));
    scrQ->setGeometry(px(135, 540, 4020, 240));
    scrQ->setRange(0, 100);
    scrQ->setSingleStep(1);
    scrQ->setPageStep(5);
    const QRect places[4] = {px(135, 855, 1140, 645), px(3015, 855, 1140, 645), px(135, 90, 1500, 450),
                             px(2610, 90, 1545, 450)};
    for (int i = 0; i < 4; ++i) {
        lblCaption[i] = new QLabel(this);
        lblCaption[i]->setObjectName(QStringLiteral("lblCaption(%1)").arg(i));
        lblCaption[i]->setGeometry(places[i]);
        lblCaption[i]->setWordWrap(true);
        // Even captions stand on the left and odd ones on the right, so each text is aligned to
        // its outer edge.
        lblCaption[i]->setAlignment((i % 2 ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignTop);
    }
    lblCaption[2]->lower();
    lblCaption[3]->lower();
    lblHelp = new QLabel(this);
    lblHelp->setObjectName(QStringLiteral("lblHelp"));
    lblHelp->setGeometry(px(1395, 855, 1500, 780));
    lblHelp->setWordWrap(true);
    lblHelp->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    cmdCancel = new QPushButton(this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setGeometry(px(540, 1755, 1455, 330));
    cmdOK = new QPushButton(this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setGeometry(px(2295, 1755, 1455, 330));
    cmdOK->setDefault(true);
    connect(scrQ, &QScrollBar::valueChanged, this, [this](int v) { txtQ->setText(QString::number(v)); });
    connect(cmdOK, &QPushButton::clicked, this, &MIPJpegQuality::okClicked);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);

    CenterForm(this);
    SetFormIcon(this);
    const QString stored = storedJpegLevel();
    txtQ->setText(stored);
    // A stored 0 equals the bar's starting value, so no valueChanged follows here; that is why the
    // text is set once more below.
    scrQ->setValue(jpegLevelOf(stored));
    // The text always shows the level the bar stands at (a stored level
    // outside 0 .. 100 is held to it).
    txtQ->setText(QString::number(scrQ->value()));
    SetHelpColor(lblHelp);
    setWindowTitle(LangText(QStringLiteral("Cap"), QStringLiteral("1110")));
    for (int i = 0; i < 4; ++i)
        lblCaption[i]->setText(LangText(QStringLiteral("Cap"), QString::number(1111 + i)));
    lblHelp->setText(LangText(QStringLiteral("Cap"), QStringLiteral("1115")));
    cmdOK->setText(LangText(QStringLiteral("Btn"), QStringLiteral("001")));
    cmdCancel->setText(LangText(QStringLiteral("Btn"), QStringLiteral("002")));
}

void MIPJpegQuality::okClicked()
{
    // The box cannot be typed into and mirrors the bar, so the text written is a whole number from
    // 0 to 100.
    WriteIni(QStringLiteral("Jpeg"), QStringLiteral("Q"), txtQ->text(), PickerIniPath);
    accept();
}

void showJpegQuality(QWidget* parent)
{
    // Nothing is returned: a caller that shows the level has to read storedJpegLevel() again
    // afterwards.
    MIPJpegQuality dialog(parent);
    platform::showModal(&dialog);
}
