#pragma once
// The JPEG compression dialog of the picture picker: a level from 0 (best
// quality, largest files) to 100 (smallest files), kept in [Jpeg] Q of the
// picker's settings file. Only OK writes it.
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;

class MIPJpegQuality : public QDialog {
    Q_OBJECT
public:
    explicit MIPJpegQuality(QWidget* parent = nullptr);

    QLineEdit* txtQ = nullptr;
    QScrollBar* scrQ = nullptr;
    QLabel* lblCaption[4] = {};
    QLabel* lblHelp = nullptr;
    QPushButton* cmdCancel = nullptr;
    QPushButton* cmdOK = nullptr;

    void okClicked();
};

// A stored level read as a whole number and held to 0 .. 100.
qint32 jpegLevelOf(const QString& stored);
// The stored level of the picker's settings file ("10" when missing).
QString storedJpegLevel();
// Shows the dialog modally.
void showJpegQuality(QWidget* parent = nullptr);
