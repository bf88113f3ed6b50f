#pragma once
// The transfer window as the send window starts it: a fresh send engine in
// the window, the job taken from the prepared letter (DesignLetter), the FTP
// password kept protected. And the question, when the send window opens,
// whether to finish a send that an interruption left.
#include "transport/KaSender.h"

#include <QtGlobal>

class QWidget;
struct LetterObject;

// The engine's job for a prepared letter (its name as the letter index has it).
SendJob SendJobOf(const LetterObject& letter, const QString& letterName);

// The transfer window for the job just prepared (mode 1).
QWidget* MakeTransferWindow();

// When the upload folder holds the record of an unfinished send, asks
// whether to resume it: Yes runs the transfer window in resume mode, No runs
// it to end the job on the server (the record goes once the server holds
// nothing of the job; else it stays and the question comes again). True when
// a record was found.
bool OfferToResumeSend();

// Send while an unfinished send is recorded: the same question. Yes resumes
// it (and no new send follows); No ends it on its host. True when no
// unfinished send is left afterwards, so the new send may be prepared.
bool SettleUnfinishedSend();
