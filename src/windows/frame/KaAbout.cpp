/*
 * Builds a fixed-size dialog that paints a picture as its ground and lays labels and a picture
 * button over it. The constructor prepares everything: resources first, then controls, then texts,
 * and last the sizes that depend on those texts. The button is a plain label, so its mouse events
 * reach the dialog through eventFilter, while Enter arrives in keyPressEvent; both end in
 * accept().
 */
#include "frame/KaAbout.h"

#include "frame/DivuDudezo.h"
#include "frame/FormTools.h"
#include "frame/FrameArtwork.h"
#include "frame/IniFiles.h"
#include "frame/KaLogo.h"
#include "frame/Lang.h"

#include "platform/Twips.h"
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

QString VersionNumber()
{
    return QStringLiteral("%1.%2.%3").arg(QP_VERSION_MAJOR).arg(QP_VERSION_MINOR).arg(QP_VERSION_PATCH);
}

QString VersionLine()
{
    return QStringLiteral("Version: ") + VersionNumber();
}

KaAbout::KaAbout(QWidget* parent)
    : QDialog(parent,
              Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                  | Qt::WindowCloseButtonHint)
{
    // Must come before the pixmaps below: they load from resource paths and would be null if the
    // resources were not registered.
    InitFrameArtwork();
    setObjectName(QStringLiteral("KaAbout"));
    setFixedSize(platform::px(4515), platform::px(5895));
    m_background = QPixmap(QStringLiteral(":/frame/res/about-back.png"));
    imgOK[0] = QPixmap(QStringLiteral(":/frame/res/ok-up.png"));
    imgOK[1] = QPixmap(QStringLiteral(":/frame/res/ok-down.png"));

    auto label = [this](const QString& name, int x, int y) {
        auto* l = new QLabel(this);
        l->setObjectName(name);
        l->move(x, y);
        // Transparent, so that the text stands on the picture.
        l->setAttribute(Qt::WA_TranslucentBackground);
        l->setAutoFillBackground(false);
        l->setStyleSheet(QStringLiteral("background: transparent; color: #2b333b;"));
        return l;
    };
    lblVer = label(QStringLiteral("lblVer"), 9, 267);
    lblA[0] = label(QStringLiteral("lblA(0)"), 9, 291);
    lblA[1] = label(QStringLiteral("lblA(1)"), 108, 291);
    QFont bold = lblA[1]->font();
    bold.setBold(true);
    lblA[1]->setFont(bold);

    imgOKBtn = new QLabel(this);
    imgOKBtn->setObjectName(QStringLiteral("imgOKBtn"));
    imgOKBtn->setGeometry(240, 363, 49, 24);
    imgOKBtn->setPixmap(imgOK[0]);
    imgOKBtn->setCursor(Qt::PointingHandCursor);
    imgOKBtn->installEventFilter(this);

    // Load.
    CenterForm(this);
    SetFormIcon(this);
    lblVer->setText(VersionLine());
    setWindowTitle(LangText(QStringLiteral("Cap"), QStringLiteral("1200")));
    QString heading = LangText(QStringLiteral("Cap"), QStringLiteral("1201"));
    // The colon is added only when the translated heading lacks one, so "Name" and "Name:" both
    // show as "Name:".
    if (!heading.endsWith(QLatin1Char(':')))
        heading += QLatin1Char(':');
    lblA[0]->setText(heading);
    lblA[1]->setText(UserName);
    // Runs after the texts and the bold font are set, since adjustSize measures both.
    for (QLabel* l : {lblVer, lblA[0], lblA[1]})
        l->adjustSize();
    // A long name keeps to the box.
    lblA[1]->resize(qMin(lblA[1]->width(), width() - lblA[1]->x() - 9), lblA[1]->height());
}

void KaAbout::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.drawPixmap(0, 0, m_background);
}

void KaAbout::keyPressEvent(QKeyEvent* event)
{
    // Enter on the number pad carries KeypadModifier, so it has to be let through; with Ctrl,
    // Shift or Alt the key goes on to QDialog.
    if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            accept();
            return;
        }
    }
    // Escape rejects, as in every dialog.
    QDialog::keyPressEvent(event);
}

bool KaAbout::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == imgOKBtn) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            imgOKBtn->setPixmap(imgOK[1]);
            return true;
        // Counts as a click only for the left button released over the picture: dragging off
        // before letting go brings the released picture back and leaves the box open.
        case QEvent::MouseButtonRelease: {
            imgOKBtn->setPixmap(imgOK[0]);
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::LeftButton && imgOKBtn->rect().contains(mouse->position().toPoint()))
                accept();
            return true;
        }
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}
