#include "frame/KaLogo.h"

#include "frame/DivuDudezo.h"
#include "frame/FormTools.h"
#include "frame/FrameArtwork.h"
#include "platform/MdiMainWindow.h"
#include "platform/ProgramStyle.h"
#include "platform/SoundHost.h"
#include "platform/Timers.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>

// Resource registration has to happen outside any namespace.
namespace {

QPointer<KaLogo> g_logo;

// Places in pixels (the designed twips divided by 15).
struct Place {
    int x, y, w, h;
};
constexpr Place kImage1{51, 15, 360, 58};
constexpr Place kFlyIn[4]
    = {{15, 300, 29, 35}, {207, 357, 83, 58}, {411, 306, 166, 69}, {498, 195, 258, 117}};
constexpr Place kTarnvik{597, 60, 141, 147};
constexpr Place kFlyAway[3] = {{534, 72, 155, 73}, {507, 45, 95, 42}, {513, 21, 40, 18}};
constexpr int kWidth = 768;
constexpr int kHeight = 475;

// The property that names a picture's artwork until it is first painted.
constexpr char kArtwork[] = "artwork";

// A picture of the artwork. Its file is decoded when the picture is first
// painted, so the window shows before its artwork is read.
QLabel* picture(QWidget* parent, const QString& name, const QString& file, const Place& at, bool visible)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setProperty(kArtwork, QString(QStringLiteral(":/frame/res/") + file));
    label->installEventFilter(parent);
    label->setScaledContents(true);
    label->setGeometry(at.x, at.y, at.w, at.h);
    label->setAttribute(Qt::WA_TranslucentBackground);
    label->setVisible(visible);
    return label;
}

} // namespace

KaLogo::KaLogo(QWidget* parent)
    : QWidget(parent)
{
    InitFrameArtwork();
    setObjectName(QStringLiteral("KaLogo"));
    setFixedSize(kWidth, kHeight);
    SetFormIcon(this);

    Image1 = picture(this, QStringLiteral("Image1"), QStringLiteral("logo-title.png"), kImage1, true);
    for (int i = 0; i < 4; ++i)
        imgFlyIn[i] = picture(this, QStringLiteral("imgFlyIn(%1)").arg(i),
                              QStringLiteral("flyin%1.png").arg(i), kFlyIn[i], false);
    imgTarnvik = picture(this, QStringLiteral("imgTarnvik"), QStringLiteral("maker.png"), kTarnvik, false);
    imgTarnvik->setCursor(Qt::PointingHandCursor);
    for (int i = 0; i < 3; ++i)
        imgFlyAway[i] = picture(this, QStringLiteral("imgFlyAway(%1)").arg(i),
                                QStringLiteral("flyaway%1.png").arg(i), kFlyAway[i], false);

    lblC[0] = new QLabel(ProductTitle, this);
    lblC[0]->setObjectName(QStringLiteral("lblC(0)"));
    QFont small = lblC[0]->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    lblC[0]->setFont(small);
    lblC[0]->setStyleSheet(QStringLiteral("color: #808080; background: transparent;"));
    lblC[0]->adjustSize();
    lblC[0]->move(549, 0);

    tmrFlyIn = platform::createTimer(this, 50);
    tmrFlyIn->setObjectName(QStringLiteral("tmrFlyIn"));
    connect(tmrFlyIn, &QTimer::timeout, this, &KaLogo::flyInTick);
    tmrFlyAway = platform::createTimer(this, 50);
    tmrFlyAway->setObjectName(QStringLiteral("tmrFlyAway"));
    connect(tmrFlyAway, &QTimer::timeout, this, &KaLogo::flyAwayTick);
    tmrEnd = platform::createTimer(this, 300);
    tmrEnd->setObjectName(QStringLiteral("tmrEnd"));
    connect(tmrEnd, &QTimer::timeout, this, &KaLogo::endTick);

    connect(platform::soundHost(), &platform::SoundHost::done, this, &KaLogo::onSoundDone);

    // Load: the maker's picture stands in its place, at once when the
    // pictures do not fly.
    imgTarnvik->move(kTarnvik.x, kTarnvik.y);
    if (NoFlyIn == 1)
        imgTarnvik->show();
}

KaLogo::~KaLogo() = default;

bool KaLogo::closeSoundReady() const
{
    return SoundOff == 0 && m_closeSoundOpened;
}

void KaLogo::flyInTick()
{
    platform::SoundHost* sound = platform::soundHost();
    // Once the close request has opened the close sound, the start sound is
    // gone: the fly-in must not play the farewell's sound as its own.
    const bool startSound = SoundOff == 0 && !closeSoundReady();
    if (NoFlyIn == 1 && SoundOff == 0) {
        if (startSound)
            sound->play();
        tmrFlyIn->stop();
        return;
    }
    switch (FlyInState) {
    case 0:
        if (startSound)
            sound->play();
        imgFlyIn[0]->show();
        FlyInState = 1;
        break;
    case 1:
    case 2:
    case 3:
        imgFlyIn[FlyInState - 1]->hide();
        imgFlyIn[FlyInState]->show();
        ++FlyInState;
        break;
    case 4:
        imgFlyIn[3]->hide();
        FlyInState = 5;
        // A farewell that has begun meanwhile owns the maker's place and the
        // sound: the bird is not shown again and the close sound plays on.
        if (FlyAwayState == 0)
            imgTarnvik->show();
        if (!closeSoundReady())
            sound->close();
        tmrFlyIn->stop();
        break;
    default:
        tmrFlyIn->stop();
        break;
    }
}

void KaLogo::flyAwayTick()
{
    const bool ready = closeSoundReady();
    if (NoFlyIn == 1 && ready) {
        if (SoundFinished == 0) {
            playCloseSound();
        } else if (SoundFinished == 99) {
            FlyAwayState = 99;
            tmrFlyAway->stop();
            tmrEnd->start();
        }
        return;
    }
    if (NoFlyIn != 1 && ready && SoundFinished == 0) {
        playCloseSound();
        return;
    }
    if (SoundFinished == 1)
        return;
    switch (FlyAwayState) {
    case 0:
        imgTarnvik->hide();
        imgFlyAway[0]->show();
        FlyAwayState = 1;
        break;
    case 1:
    case 2:
        imgFlyAway[FlyAwayState - 1]->hide();
        imgFlyAway[FlyAwayState]->show();
        ++FlyAwayState;
        break;
    case 3:
        imgFlyAway[2]->hide();
        FlyAwayState = 99;
        tmrFlyAway->stop();
        tmrEnd->start();
        break;
    default:
        // A second close request after the pictures have flown: the sound
        // has played again, the end is already on its way.
        tmrFlyAway->stop();
        if (!tmrEnd->isActive() && !m_ended)
            tmrEnd->start();
        break;
    }
}

void KaLogo::endTick()
{
    tmrEnd->stop();
    if (m_ended)
        return;
    m_ended = true;
    if (m_endHandler)
        m_endHandler();
    else
        QCoreApplication::exit(0);
}

void KaLogo::playCloseSound()
{
    platform::SoundHost* sound = platform::soundHost();
    // Set before the play, so that an end notice that comes at once is kept.
    SoundFinished = 1;
    sound->play();
    endWaitWhenSilent();
}

void KaLogo::endWaitWhenSilent()
{
    // A farewell that waits for the close sound must not wait for one that
    // is not playing (its file gone or spoiled since the close request): that
    // counts as a sound that failed.
    if (SoundFinished == 1 && !platform::soundHost()->isPlaying())
        SoundFinished = 99;
}

void KaLogo::makerClicked()
{
    platform::SoundHost* sound = platform::soundHost();
    sound->close();
    if (sound->open())
        sound->play();
    endWaitWhenSilent();
}

void KaLogo::onSoundDone(int outcome)
{
    // A sound that has ended, or that could not be played at all, lets the
    // farewell go on; one that was stopped or restarted by the program does not.
    if (outcome == platform::SoundHost::Successful || outcome == platform::SoundHost::Failure)
        SoundFinished = 99;
}

void KaLogo::paintEvent(QPaintEvent*)
{
    if (m_background.isNull())
        m_background = platform::pngPixmap(QStringLiteral(":/frame/res/logo-back.png"));
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    p.drawPixmap(0, 0, m_background);
}

void KaLogo::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        sendBehind();
    QWidget::mouseReleaseEvent(event);
}

bool KaLogo::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Paint) {
        auto* label = qobject_cast<QLabel*>(watched);
        const QVariant artwork = watched->property(kArtwork);
        if (label && artwork.isValid()) {
            watched->setProperty(kArtwork, QVariant());
            label->setPixmap(platform::pngPixmap(artwork.toString()));
        }
        return false;
    }
    if (watched == imgTarnvik && event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton && imgTarnvik->rect().contains(mouse->position().toPoint()))
            makerClicked();
        return true;
    }
    if (watched == imgTarnvik && event->type() == QEvent::MouseButtonPress)
        return true;
    return QWidget::eventFilter(watched, event);
}

void KaLogo::closeEvent(QCloseEvent* event)
{
    if (FlyAwayState < 99)
        event->ignore();
    else
        event->accept();
}

void KaLogo::sendBehind()
{
    auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget());
    if (!sub)
        return lower();
    sub->lower();
    if (QMdiArea* area = sub->mdiArea()) {
        const auto stack = area->subWindowList(QMdiArea::StackingOrder);
        if (!stack.isEmpty() && stack.last() != sub)
            area->setActiveSubWindow(stack.last());
    }
}

KaLogo* LogoWindow()
{
    return g_logo;
}

void ShowLogo(qint16 mode)
{
    platform::MdiMainWindow* main = platform::MdiMainWindow::mainWindow();
    if (mode != 1) {
        if (g_logo) {
            if (auto* sub = qobject_cast<QMdiSubWindow*>(g_logo->parentWidget()))
                sub->close();
            else
                g_logo->close();
        }
        return;
    }
    if (!g_logo) {
        g_logo = new KaLogo;
        if (main) {
            QMdiSubWindow* sub = main->addChild(g_logo, Qt::FramelessWindowHint);
            sub->setObjectName(QStringLiteral("KaLogoFrame"));
            sub->setFixedSize(kWidth, kHeight);
            sub->setAttribute(Qt::WA_TranslucentBackground, false);
            // The client area maximises the child it activates after a
            // maximised one (the letter editor) closes: the artwork would
            // then sit in the top left corner with a blank band below it.
            // It stays a normal window in the middle.
            QObject::connect(sub, &QMdiSubWindow::windowStateChanged, sub,
                             [sub](Qt::WindowStates, Qt::WindowStates now) {
                                 if (now & (Qt::WindowMaximized | Qt::WindowMinimized))
                                     QTimer::singleShot(0, sub, [] { ShowLogo(1); });
                             });
        }
    }
    QWidget* frame = g_logo->parentWidget() ? g_logo->parentWidget() : static_cast<QWidget*>(g_logo);
    if (auto* sub = qobject_cast<QMdiSubWindow*>(frame);
        sub && (sub->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized)))
        sub->showNormal();
    if (main) {
        // Centred in the client area, and back in view after every resize.
        const QSize area = main->mdiArea()->viewport()->size();
        frame->move(qMax(0, (area.width() - frame->width()) / 2),
                    qMax(0, (area.height() - frame->height()) / 2));
    }
    frame->show();
    g_logo->show();
}
