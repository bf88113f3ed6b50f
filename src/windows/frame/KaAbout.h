#pragma once
// The About box: the program's version and the user's name over a picture,
// closed by its picture button, by Enter and by Escape.
#include <QDialog>

class QLabel;

// The program's version number, as the build files give it ("1.6.0").
QString VersionNumber();
// "Version: " and the version number.
QString VersionLine();

class KaAbout : public QDialog {
    Q_OBJECT
public:
    explicit KaAbout(QWidget* parent = nullptr);

    QLabel* lblVer = nullptr;
    QLabel* lblA[2] = {};
    QLabel* imgOKBtn = nullptr;
    QPixmap imgOK[2]; // released, pressed

protected:
    void paintEvent(QPaintEvent* event) override;
    // The picture button is no push button: Enter closes the box for it.
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPixmap m_background;
};
