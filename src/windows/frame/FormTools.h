#pragma once
// Helpers that windows of every subsystem share: centring, the window icon,
// key filters for name and number boxes, list boxes, help label colours,
// text measuring, the product caption and the colour dialog.
// None of them keeps state.
#include "frame/RecordCount.h"

#include <QString>
#include <QtGlobal>

class QColor;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QTextEdit;
class QWidget;

// Centres the window on its screen's available area.
void CenterForm(QWidget* window);
// The same; always 0.
qint16 CenterDialog(QWidget* window);

// Gives the window the main window's icon.
void SetFormIcon(QWidget* form);

// Key filters for key-press handling: the key code, or 0 to drop the key.
// File names: backspace passes, control codes and  " * / : < > ? \ |  drop.
int FilterFileNameKey(int keyCode);
// Numbers: backspace and the digits pass, all else drops.
int FilterDigitKey(int keyCode);
// Attach the filters to a line edit: typed and pasted characters that the
// filter drops are refused.
void UseFileNameKeyFilter(QLineEdit* box);
void UseDigitKeyFilter(QLineEdit* box);

// Adds every non-empty line of the text (lines end at CR LF; a lone LF or CR
// from a widget counts too) that the list does not hold yet, exact comparison.
void AddLinesToListBox(QListWidget* list, const QString& text);
void AddLinesToListBox(QComboBox* list, const QString& text);

// Text colour of a help label from let.in [Help] Col: "NoCol" (or no key)
// yellow, else the decimal colour value (&HBBGGRR); not a number is black.
void SetHelpColor(QLabel* label);
// The help label's text colour; a light colour gets a dark ground so that it
// can be read.
void SetHelpTextColor(QLabel* label, const QColor& color);

// Asks "013" and removes the selected items, keeping the others in order;
// "040" when nothing is selected. Nothing happens for an empty list or one
// without a current item.
void DeleteSelectedListItems(QListWidget* list);

// The height in twips that the box's text needs as the box wraps it: the
// number of lines times (the height of "Xy" in the box's font + 30 twips).
qint32 TextHeightOfTextBox(QTextEdit* box);
qint32 TextHeightOfTextBox(QPlainTextEdit* box);

// "Tarnvik Divududezo" for code 1, the empty text for any other code.
QString ProductCaption(qint16 code);

// The colour dialog, opened with the start colour (&HBBGGRR). The chosen
// colour, or -1 when cancelled.
qint32 ShowColorDialog(qint32 startColor);
