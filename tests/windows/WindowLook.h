#pragma once
// What a user sees of a window's controls: texts cut by their control, and
// controls that cover each other or stick out of their frame.
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>

class QWidget;

namespace looktest {

// Two sibling controls that the window's design places one over the other
// ("*" as the second: the first is a backdrop for any sibling;
// "(outside)": the first reaches past its parent's edge by design).
struct Stacked {
    QString window, first, second, reason;
};

// Every label, check box, option button, push button and group box title of
// the window (and of the frames inside it) that is visible and whose text
// its font draws wider (or, for a label, taller) than the control leaves
// for it; a label that wraps must have the height its wrapped text needs.
// One line per fault: "<control>: <what>".
QStringList cutTexts(QWidget* window);

// Visible sibling controls that overlap (unless `stacked` names the pair for
// this window) and visible controls that stick out of their parent. Controls
// inside composite widgets (lists, combo boxes, spin boxes, tab widgets,
// main-window frames) are the widget's own business and are not looked at.
QStringList overlaps(QWidget* window, const QList<Stacked>& stacked);

// Visible buttons (push, tool, check and option buttons) of the window that
// do not lie whole inside the window, inside each frame they sit in, and
// inside `area` (global coordinates: the screen, or the main window's client
// area for a window inside it). Buttons of composite widgets are the
// widget's own business. One line per fault.
QStringList buttonsOutside(QWidget* window, const QRect& area);

// The window itself: "" when its frame lies whole inside `area` (global
// coordinates), else what sticks out.
QString windowOutside(const QWidget* window, const QRect& area);

// The width a text needs in the widget's font, mnemonics taken out and
// several lines measured by the longest.
int textWidth(const QWidget* widget, const QString& text);

} // namespace looktest
