#pragma once
// Line breaks between widgets and files. Files and all text kept in memory
// for comparing, counting and saving use CR LF; text widgets hand out "\n"
// (QPlainTextEdit, QLineEdit) or U+2029 (QTextCursor selections).
#include <QString>

namespace platform {

// Every line break a widget may give ("\r\n", a lone "\r", a lone "\n",
// U+2029 paragraph separator, U+2028 line separator) becomes CR LF.
QString toCrLf(const QString& widgetText);

// CR LF (and a lone CR or LF) becomes "\n", for putting text into a widget.
QString fromCrLf(const QString& text);

// The text with every CR and LF taken out, for values that must stay on one
// line (a command argument, a settings value).
QString withoutLineBreaks(QString text);

} // namespace platform
