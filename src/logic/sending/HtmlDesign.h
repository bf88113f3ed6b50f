#pragma once
// The letter page index.html: the three page parts of the letter's template
// filled with the letter's articles, text styles and settings, and every
// picture the page refers to copied beside it.
//
// Two builds: the send build writes into web/upl (which the send job has
// prepared) with a base reference to the letter's picture folder on the web
// server; the test build empties web/test first and writes there, for the
// browser.
#include "sending/LetterObject.h"

#include <QString>
#include <QtGlobal>

enum class HtmlBuild : qint16 { Test = 0, Send = 1 };

// Builds the page of `letter`. Messages about the template are shown and the
// build goes on; true when index.html was written. Only regular picture
// files of the template's img folder are copied. An article picture that is
// a link or has no picture name stops the build: its message is shown, or
// given in `refusal` when that is not null.
bool BuildLetterHtml(HtmlBuild mode, const LetterObject& letter = DesignLetter, QString* refusal = nullptr);

// Pieces of the build, for the page parts as text.

// CR LF followed by a blank: that blank becomes "&nbsp;"; then every CR LF
// becomes "<BR>". Nothing else changes, so HTML in an article stays HTML.
QString TextToHtml(const QString& text);

// Cuts from the first "<HTML>" through the first "</HTML>" (messages 043 and
// 044 when either is missing; that end is then not cut).
QString TrimToHtmlElement(const QString& page);

// Cuts the first block from `start` through the first `end` after it; when
// either is missing the text stays and the message `code` is shown.
QString RemoveMarkedBlock(const QString& text, const QString& start, const QString& end, const QString& code);

// Deletes every plain file of the test folder (sub-folders stay, links are
// removed as links and never followed).
void ClearTestFolder();
