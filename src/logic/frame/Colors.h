#pragma once
// Colour values as the program stores them (red in the lowest byte) and their
// conversions to Qt colours and to HTML.
#include <QString>
#include <QtGlobal>

class QColor;

// A stored colour value (&HBBGGRR, red in the lowest byte) as six upper-case
// hex digits red, green, blue without "#". Negative values and values above
// &HFFFFFF give "000000".
QString ConvertColorToHTML(qint32 colorValue);

// A stored colour value as a Qt colour (values outside 0 to &HFFFFFF give
// black), and back.
QColor colorFromValue(qint32 value);
qint32 valueFromColor(const QColor& color);
