#pragma once
// The logo window: a borderless child window behind the others in the main
// window. At start it plays the start sound and lets four pictures of the
// bird fly in, ending with the maker's picture; at the close it plays the
// close sound, lets the bird fly away and then ends the program.
//
// Switches (read once at start by the main window, see KaMDI.h): SoundOff
// (no sounds at all) and NoFlyIn (no flying pictures, honoured only while
// sounds play). SoundFinished follows the close sound: 0 not played yet,
// 1 playing, 99 ended.
#include <QPixmap>
#include <QWidget>
#include <functional>

class QLabel;
class QTimer;

class KaLogo : public QWidget {
    Q_OBJECT
public:
    explicit KaLogo(QWidget* parent = nullptr);
    ~KaLogo() override;

    QLabel* Image1 = nullptr;
    QLabel* imgFlyIn[4] = {};
    QLabel* imgTarnvik = nullptr;
    QLabel* imgFlyAway[3] = {};
    QLabel* lblC[1] = {};
    QTimer* tmrFlyIn = nullptr;   // 50 ms, started by the main window's first activation
    QTimer* tmrFlyAway = nullptr; // 50 ms, started by the close request
    QTimer* tmrEnd = nullptr;     // 300 ms after the fly-away

    // 0 to 4 while the fly-in runs, 5 when it is over.
    qint16 FlyInState = 0;
    // 0 before the first fly-away picture, 1 to 3 while they show, 99 over.
    qint16 FlyAwayState = 0;

    // Set by the close request: whether it has opened a close sound.
    void setCloseSoundOpened(bool opened) { m_closeSoundOpened = opened; }
    // Sounds on and a close sound opened by the close request.
    bool closeSoundReady() const;

    // What ends the program; by default the application's event loop ends
    // with status 0. Runs at most once.
    void setEndHandler(std::function<void()> handler) { m_endHandler = std::move(handler); }
    bool hasEnded() const { return m_ended; }

    // One tick of each timer, and the click on the maker's picture.
    void flyInTick();
    void flyAwayTick();
    void endTick();
    void makerClicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onSoundDone(int outcome);
    void playCloseSound();
    void endWaitWhenSilent();
    void sendBehind();

    QPixmap m_background;
    bool m_closeSoundOpened = false;
    bool m_ended = false;
    std::function<void()> m_endHandler;
};

// 1 shows the logo window in the main window (making it first when needed);
// any other value asks it to close (which it refuses before the farewell is
// over).
void ShowLogo(qint16 mode);

// The logo window once made, else nullptr.
KaLogo* LogoWindow();
