#pragma once
// FTP control-connection replies as RFC 959 defines them, and the client's
// error numbers for reply codes and socket errors.
//
// A reply is one line "ddd text" or a multi-line reply that opens with
// "ddd-text" and ends at the first later line that begins with the same code
// and a blank (the lines between may be anything, blank ones too). Lines end
// with CR LF; a lone LF is accepted as well. A line that does not begin with
// a code is taken as a reply of its own with the code 0.
#include <QByteArray>
#include <QString>
#include <QStringList>

struct FtpReply {
    int code = 0;
    QStringList lines; // every line of the reply, without line ends
    // Text of the lines before the final one (their code and hyphen removed),
    // joined by CR LF: the welcome message of a multi-line greeting.
    QString continuation() const;
    // The final line's text after the code and blank.
    QString finalText() const;
    bool isPreliminary() const { return code >= 100 && code < 200; }
};

// Takes the first complete reply from the front of `buffer` into `reply` and
// removes it from the buffer. False (buffer untouched) when no complete reply
// is there yet.
bool takeFtpReply(QByteArray& buffer, FtpReply& reply);

// The client's error number for a reply code; -1 for a positive reply or an
// unknown code (the error stays as it was). `text` receives the error text.
int ftpErrorForReply(int code, QString* text = nullptr);

// The client's error number (0 to 36) for a Winsock error number; -1 when the
// table has none.
int ftpErrorForSocket(int winsockNumber);
