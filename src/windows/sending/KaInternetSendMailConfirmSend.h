#pragma once
// The last question before a send job is prepared: what is about to go out
// (letter, subject, edition, articles, recipients per source and in total),
// with Send and Cancel. The answer is in DialogNumberSlot: 1 send, -1 not.
#include <QDialog>
#include <QStringList>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

struct ConfirmSendValues {
    QString letterName;
    QString subject;
    QString edition;
    QStringList articleItems; // as the send window lists them
    QString sourceCaptions;   // one line per counted source
    QString sourceCounts;     // the matching counts
    QString totalCaption;
    QString total;
};

class KaInternetSendMailConfirmSend : public QDialog {
    Q_OBJECT
public:
    explicit KaInternetSendMailConfirmSend(const ConfirmSendValues& values, QWidget* parent = nullptr);

    void LoadLang();

    QLabel* lblLetterName = nullptr;
    QLineEdit* txtSubject = nullptr;
    QLineEdit* txtEdition = nullptr;
    QListWidget* lstArticles = nullptr;
    QLabel* lblNumOfMailsInLists[2] = {};
    QLabel* lblNumOfMailAddrTotal[2] = {};
    QLabel* lblCaption[4] = {};
    QPushButton* cmdCancel = nullptr;
    QPushButton* cmdSend = nullptr;
};
