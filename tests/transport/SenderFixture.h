#pragma once
// What the send engine's tests share: a program folder with the shipped
// language file, web server settings aimed at local servers, a letter, a job
// in the upload folder made as the send preparation lays it out, and a
// window that records what the engine shows and answers its questions.
#include "common/ScriptedPrompter.h"
#include "common/Seams.h"
#include "common/TempProgramFolder.h"
#include "transport/KaSender.h"
#include "transport/SenderView.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>

namespace qptest {

class RecordingView : public SenderView {
public:
    QStringList statuses;
    QList<int> frames;
    bool cancelEnabled = false;
    int closes = 0;
    QStringList questions;
    QList<Countdown> answers; // countdown answers in order; GoOnByItself when they run out
    int passwordAsked = 0;
    QString typedPassword;
    bool storePassword = false;
    bool cancelPassword = false; // Cancel on the password prompt
    // The prompt for another host's account: "host/account" asked, and the
    // passwords typed (Cancel for any not given).
    QStringList passwordsAskedFor;
    QMap<QString, QString> otherHostPasswords;
    // Called after each status text, e.g. to press Cancel at a given one.
    std::function<void(const QString&)> onStatus;

    void showStatus(const QString& text) override
    {
        statuses << text;
        if (onStatus)
            onStatus(text);
    }
    void showImage(int frame) override { frames << frame; }
    void setImageIndex(int) override { }
    void setAnimation(Animation, bool) override { }
    void setCancelEnabled(bool enabled) override { cancelEnabled = enabled; }
    QString caption() const override { return QStringLiteral("Divududezo"); }
    Countdown askToGoOn(const QString& text, int) override
    {
        questions << text;
        return answers.isEmpty() ? Countdown::GoOnByItself : answers.takeFirst();
    }
    bool askPassword(QString& password, bool& store) override
    {
        ++passwordAsked;
        password = typedPassword;
        store = storePassword;
        return !cancelPassword;
    }
    bool askPasswordFor(const QString& host, const QString& account, QString& password) override
    {
        passwordsAskedFor << host + QLatin1Char('/') + account;
        password = otherHostPasswords.value(host + QLatin1Char('/') + account);
        return otherHostPasswords.contains(host + QLatin1Char('/') + account);
    }
    void jobEnded() override { ++closes; }
};

// Settings and job on disk.
class SenderSetup {
public:
    SenderSetup();
    TempProgramFolder home{true};
    QString letter = QStringLiteral("6B69C5");

    // kanet [FTP]: the keys given replace the defaults.
    void writeKanet(const QMap<QString, QString>& keys);
    // The job: page, pictures, `batches` batch files of `perBatch` addresses, packindex.
    void makeJob(int batches = 2, int perBatch = 3);
    QString upl() const { return home.file(QStringLiteral("web/upl")); }
    QString sav() const { return home.file(QStringLiteral("sav")); }
    QString letterValue(const char* key) const;
    QByteArray sendLog() const;
    // The stored password "plain:<pw>" decodes to <pw>.
    static void useTestCodec(KaSender& sender);

    QMap<QString, QString> kanet;
};

} // namespace qptest
