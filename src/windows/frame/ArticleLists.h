#pragma once
// Listing a letter's articles in list and combo boxes (repairing a damaged
// article order on the way), list items that carry an ID, tool tips from menu
// captions and the on-line help (the picture links of the built page are in
// frame/ImageLinks.h).
#include "frame/ImageLinks.h"

#include <QString>
#include <QtGlobal>

class QAbstractItemView;
class QComboBox;
class QListWidget;
class QWidget;

// Chooses the notice after ListArticlesInBox has rebuilt an article order:
// 0 "007" every time, 1 "060" once (then 2), 2 or anything else none.
extern qint16 OrderNoticeMode;

// Widths of the two fields of a list item that carries an ID.
constexpr int kArticleCaptionField = 256;
constexpr int kListIdField = 50;

// The display text left-aligned in a field of `displayWidth` characters (cut
// when longer) followed by the ID left-aligned in 50.
QString MakeIdListItem(const QString& display, const QString& id, int displayWidth = kArticleCaptionField);
// The ID of such an item: its last 50 characters, trimmed.
QString IdOfListItem(const QString& item);
// The display text of such an item: all but the last 50 characters, trimmed.
QString DisplayOfListItem(const QString& item);

// Makes the list draw each item that carries an ID as its display text alone
// (the ID stays in the item's text for the code). Other items show as they are.
void ShowIdListCaptions(QAbstractItemView* list);
// A combo box shows the display text as the item's text and keeps the whole
// item (display field and ID) as its data: this adds such an item, and gives
// back the whole item at `index` (the item's text when it has no data; empty
// outside the list).
void AddIdListItem(QComboBox* box, const QString& item);
QString IdListItemAt(const QComboBox* box, int index);

// Fills the box with the articles of the letter in the order of its AOrd:
// one item per article, the one-line caption in 256 characters followed by
// the article ID in 50 (a combo box keeps that item as its data and shows the
// caption; a list draws the caption alone). An article without a caption gets "008 - <ID>" as
// its caption, in the list and in its file. When AOrd is empty or names an
// article whose file is gone, the order is rebuilt from the article files
// (once per call) and the notice of OrderNoticeMode is shown.
// 1 when the box holds the letter's articles, 0 when the letter has none.
qint16 ListArticlesInBox(QListWidget* box, const QString& letterId);
qint16 ListArticlesInBox(QComboBox* box, const QString& letterId);

// A caption as one line: every CR LF becomes a blank; more than 40
// characters become the first 37 and "...".
QString MakeListCaption(const QString& caption);

// Writes a new AOrd from the article files of the letter folder, in file-name
// order. 1 when written, 0 when the folder holds no article file (AOrd is then
// left as it was).
qint16 RebuildArticleOrder(const QString& letterId);

// The text with every "&" taken out.
QString RemoveAmpersands(const QString& text);

// The title of the window a command opens, made from the command's text:
// "&Font..." gives "Font" (no "&", no closing dots or blanks).
QString WindowTitleOfCommand(const QString& command);

// Opens the on-line help for a window's help context ("LetterWin",
// "SubScribers", "InternetSettings", "LetterControl", "SendLetter"; exact
// case) in the browser; any other context opens the help address alone.
void ShowNetHelp(QWidget* owner, const QString& context);
// The page code of a help context ("01".."05"), or the empty text.
QString HelpPageCode(const QString& context);
