#include "transport/KaSenderLoader.h"

#include "frame/DivuDudezo.h"
#include "frame/FormTools.h"
#include "frame/Lang.h"
#include "platform/Modal.h"
#include "platform/Timers.h"
#include "platform/Twips.h"
#include "printing/Gauge.h"
#include "transport/KaSender.h"
#include "transport/KaSenderAskPassword.h"
#include "transport/KaSenderMessageBox.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>

// The pictures live in the library's resources, which a static library must
// register itself.
static void initTransportArtwork()
{
    static bool done = false;
    if (!done) {
        Q_INIT_RESOURCE(transport_art);
        done = true;
    }
}

namespace {

using platform::px;

QPixmap framePixmap(int frame)
{
    initTransportArtwork();
    return QPixmap(QStringLiteral(":/transport/res/frame%1.png").arg(frame));
}

// The next picture of a moving run of frames first..last: the run starts over
// after its last frame, and from any frame outside it.
int nextFrame(int current, int first, int last)
{
    return current >= first && current < last ? current + 1 : first;
}

} // namespace

KaSenderLoader::KaSenderLoader(KaSender* engine, QWidget* parent)
    : QDialog(parent)
    , m_engine(engine)
{
    setObjectName(QStringLiteral("KaSenderLoader"));
    // A fixed border, no close box, no system menu.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                   | Qt::MSWindowsFixedSizeDialogHint);
    setModal(true);
    setFixedSize(px(4980), px(2725));

    const auto label = [this](const QString& name, int x, int y, int w, int h) {
        auto* l = new QLabel(this);
        l->setObjectName(name);
        l->setGeometry(px(x), px(y), px(w), px(h));
        l->setAttribute(Qt::WA_TranslucentBackground);
        return l;
    };
    lblCaptions << label(QStringLiteral("lblCaptions(0)"), 945, 60, 1545, 255)
                << label(QStringLiteral("lblCaptions(1)"), 945, 330, 2625, 255)
                << label(QStringLiteral("lblCaptions(2)"), 945, 765, 2220, 240);
    lblCaptions[0]->setStyleSheet(QStringLiteral("color: blue; font-weight: bold"));
    lblCaptions[1]->setStyleSheet(QStringLiteral("color: blue"));
    picUplStatus = new GaugeBox(this);
    picUplStatus->setObjectName(QStringLiteral("picUplStatus"));
    picUplStatus->move(px(945), px(1035));
    // The form's 4155 twips would take the status line past the window's
    // right edge: it ends 90 twips before the edge.
    picUplStatus->setSizeTwips(qMin(4155, 4980 - 945 - 90), 285);
    Image2 = label(QStringLiteral("Image2"), 405, 1035, 210, 225);
    Image1 = label(QStringLiteral("Image1(1)"), 450, 675, 330, 345);
    initTransportArtwork();
    Image1->setPixmap(QPixmap(QStringLiteral(":/transport/res/deco-envelope.png")));
    Image3 = label(QStringLiteral("Image3"), 90, 990, 330, 345);
    Image3->setPixmap(QPixmap(QStringLiteral(":/transport/res/deco-globe.png")));
    cmdCancel = new QPushButton(this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setGeometry(px(1845), px(1620), px(1545), px(330));
    cmdCancel->setVisible(false);
    cmdCancel->setEnabled(false);
    cmdClose = new QPushButton(this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    cmdClose->setGeometry(px(3555), px(1620), px(1545), px(330));
    cmdClose->setVisible(false);

    const auto timer = [this](const QString& name, int ms, bool once) {
        QTimer* t = platform::createTimer(this, ms, once);
        t->setObjectName(name);
        return t;
    };
    LoadTimer = timer(QStringLiteral("LoadTimer"), 500, true);
    UplLoginTimer = timer(QStringLiteral("UplLoginTimer"), 1000, false);
    UploadTimer = timer(QStringLiteral("UploadTimer"), 300, false);
    DownloadTimer = timer(QStringLiteral("DownloadTimer"), 300, false);
    tmrCancel = timer(QStringLiteral("tmrCancel"), 60000, true);

    connect(UplLoginTimer, &QTimer::timeout, this, [this]() {
        m_frameIndex = m_frameIndex != 0 ? 0 : 1;
        showImage(m_frameIndex);
    });
    connect(UploadTimer, &QTimer::timeout, this, [this]() {
        m_frameIndex = nextFrame(m_frameIndex, 8, 12);
        showImage(m_frameIndex);
    });
    connect(DownloadTimer, &QTimer::timeout, this, [this]() {
        if (m_frameIndex >= 8)
            return;
        m_frameIndex = nextFrame(m_frameIndex, 3, 7);
        showImage(m_frameIndex);
    });
    connect(tmrCancel, &QTimer::timeout, this, [this]() {
        tmrCancel->stop();
        cmdClose->setVisible(true);
    });
    connect(cmdCancel, &QPushButton::clicked, this, [this]() { m_engine->CancelSend(); });
    connect(cmdClose, &QPushButton::clicked, this, [this]() {
        m_mayClose = true;
        accept();
    });
    connect(LoadTimer, &QTimer::timeout, this, &KaSenderLoader::onLoadTimer);

    // The load handler.
    CenterForm(this);
    SetFormIcon(this);
    LoadSenderCaptions();
    m_engine->InitSender(this);
    m_frameIndex = 0;
    GaugeInit(picUplStatus, 0xFF0000);
    cmdCancel->setVisible(true);
    LoadTimer->start();
}

KaSenderLoader::~KaSenderLoader()
{
    tmrCancel->stop();
}

void KaSenderLoader::LoadSenderCaptions()
{
    setWindowTitle(LangText(QStringLiteral("Cap"), QStringLiteral("3000")));
    lblCaptions[0]->setText(ProductCaption(1));
    lblCaptions[1]->setText(LangText(QStringLiteral("Cap"), QStringLiteral("3001")));
    lblCaptions[2]->setText(LangText(QStringLiteral("Cap"), QStringLiteral("3002")));
    cmdCancel->setText(LangText(QStringLiteral("Cap"), QStringLiteral("3003")));
    cmdClose->setText(LangText(QStringLiteral("Cap"), QStringLiteral("3004")));
    // The captions keep their place but grow to show their whole text, up to
    // the window's right edge: the product name in bold is wider than the
    // form allows for it.
    for (QLabel* label : lblCaptions) {
        label->ensurePolished();
        const int wanted = label->fontMetrics().horizontalAdvance(label->text()) + 2;
        const int room = width() - label->x() - px(90);
        label->resize(qMin(qMax(label->width(), wanted), room), label->height());
    }
    m_engine->LoadStatusCaptions();
}

void KaSenderLoader::onLoadTimer()
{
    LoadTimer->stop();
    m_engine->RunSender();
}

void KaSenderLoader::showStatus(const QString& text)
{
    // The window's size is fixed: a status wider than the line (a fault
    // with the next try, an outcome) goes on in a second line below it, above
    // the buttons. The break follows a blank, which stays with the first line.
    const QFontMetrics metrics = picUplStatus->fontMetrics();
    const int room = picUplStatus->width() - px(60);
    QString shown = text;
    if (metrics.horizontalAdvance(text) > room) {
        qsizetype cut = -1;
        for (qsizetype i = text.indexOf(QLatin1Char(' ')); i >= 0;
             i = text.indexOf(QLatin1Char(' '), i + 1)) {
            if (metrics.horizontalAdvance(text.left(i)) > room)
                break;
            cut = i;
        }
        // Two lines at most: the rest of a longer text ends in an ellipsis.
        if (cut > 0)
            shown = text.left(cut + 1) + QLatin1Char('\n')
                + metrics.elidedText(text.mid(cut + 1), Qt::ElideRight, room);
    }
    const int lines = shown.contains(QLatin1Char('\n')) ? 2 : 1;
    const int lineTwips = platform::twipsOf(metrics.height());
    picUplStatus->setSizeTwips(picUplStatus->widthTwips(), qMax(285, 60 + lines * lineTwips));
    GaugeText(shown, 30, 30, picUplStatus);
}

void KaSenderLoader::showImage(int frame)
{
    m_shownFrame = frame;
    Image2->setPixmap(framePixmap(frame));
}

void KaSenderLoader::setAnimation(Animation animation, bool running)
{
    QTimer* t = animation == Animation::Login ? UplLoginTimer
        : animation == Animation::Upload      ? UploadTimer
                                              : DownloadTimer;
    if (running)
        platform::setTimerInterval(t, animation == Animation::Login ? 1000 : 300, true);
    else
        t->stop();
}

void KaSenderLoader::setCancelEnabled(bool enabled)
{
    cmdCancel->setEnabled(enabled);
}

SenderView::Countdown KaSenderLoader::askToGoOn(const QString& text, int seconds)
{
    // A child of this (modal) window, so that it can be answered.
    return KaSenderMessageBox::MessageBox(text, qint16(seconds), this);
}

bool KaSenderLoader::askPassword(QString& password, bool& store)
{
    DialogStringSlot.clear();
    KaSenderAskPassword prompt(this);
    platform::showModal(&prompt);
    password = DialogStringSlot;
    store = DialogNumberSlot == 1;
    DialogStringSlot.clear();
    return !prompt.cancelled();
}

bool KaSenderLoader::askPasswordFor(const QString& host, const QString& account, QString& password)
{
    DialogStringSlot.clear();
    KaSenderAskPassword prompt(this);
    prompt.askFor(host, account);
    platform::showModal(&prompt);
    password = DialogStringSlot;
    DialogStringSlot.clear();
    DialogNumberSlot = 0;
    return !prompt.cancelled();
}

void KaSenderLoader::jobEnded()
{
    // The job has ended: its last status (the counts, or why it stopped)
    // stays on screen until the user closes the window. Close takes Cancel's
    // place, which the window's right edge would otherwise cut.
    tmrCancel->stop();
    cmdCancel->setEnabled(false);
    cmdCancel->setVisible(false);
    cmdClose->setGeometry(cmdCancel->geometry());
    cmdClose->setVisible(true);
    cmdClose->setEnabled(true);
    cmdClose->setDefault(true);
    cmdClose->setFocus();
    m_mayClose = true;
}

void KaSenderLoader::closeEvent(QCloseEvent* event)
{
    if (!m_mayClose) {
        event->ignore();
        return;
    }
    tmrCancel->stop();
    QDialog::closeEvent(event);
}

void KaSenderLoader::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && !m_mayClose) {
        event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}

void KaSenderLoader::reject()
{
    if (m_mayClose)
        QDialog::reject();
}
