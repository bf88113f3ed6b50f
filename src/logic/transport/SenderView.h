#pragma once
// What the send engine needs of the window it runs in: the status line, the
// animation, the Cancel button, the countdown question, the password prompt
// and the close. The transfer window implements it; tests use a recording
// one.
#include <QString>

class SenderView {
public:
    virtual ~SenderView() = default;

    enum class Animation { Login, Upload, Download };
    // The countdown question's answers: stop, go on (OK), or went on by
    // itself because nobody answered in time.
    enum class Countdown { Stop = 0, GoOn = 1, GoOnByItself = 2 };

    // The status line: clears it and shows the text.
    virtual void showStatus(const QString& text) = 0;
    // Shows animation frame `frame` now (the frame index stays).
    virtual void showImage(int frame) = 0;
    // Sets the frame index the next animation tick starts from.
    virtual void setImageIndex(int frame) = 0;
    virtual void setAnimation(Animation animation, bool running) = 0;
    virtual void setCancelEnabled(bool enabled) = 0;
    // Title of the window's messages.
    virtual QString caption() const = 0;
    // The countdown box with `seconds` to go; waits (serving events) for the answer.
    virtual Countdown askToGoOn(const QString& text, int seconds) = 0;
    // The password prompt: false when the user cancelled it. `store` tells
    // whether the user wants the password kept.
    virtual bool askPassword(QString& password, bool& store) = 0;
    // The password of `account` on `host`, a job's host and account other
    // than today's settings name: the prompt names both and stores nothing.
    // False when the user cancelled it (a view without the prompt never
    // gives one: today's password is never the answer).
    virtual bool askPasswordFor(const QString& host, const QString& account, QString& password)
    {
        (void)host;
        (void)account;
        password.clear();
        return false;
    }
    // The job has ended: the window keeps its last status and offers to close.
    virtual void jobEnded() = 0;
};
