/*
 * Finds what looks wrong in an open window by comparing the room its controls have with what their
 * contents need. walk goes down through the visible controls that controlsIn picks out; cutTexts
 * hands them to the check for their kind, buttonsOutside compares them with their parents and an
 * area, and overlaps compares neighbours in pairs. windowOutside looks at the window alone. The
 * results are texts for a test's failure message, and an empty result means nothing was found.
 * Sizes are read as they stand, so the window should be laid out before it is checked.
 */
#include "WindowLook.h"

#include "printing/Gauge.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QTabWidget>
#include <QTextDocument>
#include <QToolBar>

#include <functional>

namespace looktest {
namespace {

// Falls back to the class name for a control without an object name. The exceptions given to
// overlaps are matched against this result, so an unnamed label goes by "QLabel" there.
QString nameOf(const QWidget* w)
{
    const QString name = w->objectName();
    return name.isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : name;
}

// Where the children of `parent` that a window's design places live: the
// page of a scroll area or tab, the central widget of a main window; a
// composite widget (list, text box, combo box, spin box) keeps its own.
QList<QWidget*> controlsIn(QWidget* parent)
{
    QList<QWidget*> out;
    if (auto* tabs = qobject_cast<QTabWidget*>(parent)) {
        // Only the page in front counts, so a caller who wants all pages has to switch the tabs
        // and check again.
        if (tabs->currentWidget())
            out << tabs->currentWidget();
        return out;
    }
    // Must come before the test for QAbstractScrollArea below: QScrollArea derives from it, and
    // its page would otherwise be skipped as the inside of a composite widget.
    if (auto* scroll = qobject_cast<QScrollArea*>(parent)) {
        if (scroll->widget())
            out << scroll->widget();
        return out;
    }
    if (qobject_cast<QAbstractScrollArea*>(parent) || qobject_cast<QComboBox*>(parent)
        || qobject_cast<QAbstractSpinBox*>(parent) || qobject_cast<QMenuBar*>(parent)
        || qobject_cast<QStatusBar*>(parent) || qobject_cast<QToolBar*>(parent))
        return out;
    // A main window's menu, status and tool bars are passed over here; only the central widget is
    // followed.
    if (auto* main = qobject_cast<QMainWindow*>(parent)) {
        if (main->centralWidget())
            out << main->centralWidget();
        return out;
    }
    for (QObject* child : parent->children()) {
        auto* w = qobject_cast<QWidget*>(child);
        // Dialogs and popups can be children of a control but are windows of their own, with their
        // own coordinates, so they do not belong to this layout.
        if (!w || w->isWindow())
            continue;
        // The splitter makes its handles itself, and they are not controls that the design placed.
        if (qobject_cast<QSplitterHandle*>(w))
            continue;
        out << w;
    }
    return out;
}

// Visits a control before its children. Skipping a hidden control also skips everything inside it.
void walk(QWidget* window, QWidget* parent, const std::function<void(QWidget*)>& visit)
{
    for (QWidget* w : controlsIn(parent)) {
        // Asks whether the control would show if the window did, so the walk does not depend on
        // the window itself being on screen.
        if (!w->isVisibleTo(window))
            continue;
        visit(w);
        walk(window, w, visit);
    }
}

// AutoText leaves the choice to Qt, so the same test is applied here that Qt offers for guessing
// the format.
bool isRichText(const QLabel* label)
{
    return label->textFormat() == Qt::RichText
        || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
}

QSize plainTextSize(const QWidget* widget, const QString& text, bool mnemonics)
{
    const QFontMetrics fm(widget->font());
    // With mnemonics on, the marker is not measured: "&Save" takes the width of "Save". Line
    // breaks count, so a text of two lines gets the height of two.
    const int flags = Qt::TextExpandTabs | (mnemonics ? Qt::TextShowMnemonic : 0);
    return fm.size(flags, text);
}

QString fault(const QWidget* w, const QString& what, const QString& text)
{
    QString shown = text;
    shown.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    // The three values go in with one arg call, so a "%1" inside the control's own text is not
    // taken for a placeholder. Long texts are cut to 60 characters, after line breaks have been
    // written out.
    return QStringLiteral("%1: %2 (\"%3\")").arg(nameOf(w), what, shown.left(60));
}

void checkLabel(QLabel* label, QStringList& faults)
{
    // A label showing a picture or a film has no text to cut.
    if (label->text().isEmpty() || !label->pixmap().isNull() || label->movie())
        return;
    // The margin is taken off on all four sides: a frameless label 100 px wide with a margin of 2
    // leaves 96 px.
    QRect room = label->contentsRect().adjusted(label->margin(), label->margin(), -label->margin(),
                                                -label->margin());
    int indent = label->indent();
    // Follows Qt's rule for a label with a frame and no indent set: half the width of an "x". If
    // that letter is 6 px wide, 3 px are lost.
    if (indent < 0 && label->frameWidth() > 0)
        indent = QFontMetrics(label->font()).horizontalAdvance(QLatin1Char('x')) / 2;
    if (indent > 0) {
        // The indent applies at the edge the text is aligned to, so a text centred across the
        // label keeps the full width.
        const Qt::Alignment align = label->alignment();
        if (align & Qt::AlignLeft || align & Qt::AlignRight)
            room.setWidth(room.width() - indent);
    }
    if (label->wordWrap()) {
        // Asks the label itself for the height, so its own margins and indent are already counted;
        // hence the full height and not room is the measure.
        const int needed = label->heightForWidth(label->width());
        if (needed > label->height())
            faults << fault(label, QStringLiteral("wrapped text needs %1 px of height, has %2")
                                       .arg(needed)
                                       .arg(label->height()),
                            label->text());
        // The height alone does not settle it: a word with no space in it can run past the side
        // although the lines fit in height. Each such word is reported by itself.
        if (!isRichText(label)) {
            const QFontMetrics fm(label->font());
            for (const QString& word : label->text().split(QRegularExpression(QStringLiteral("\\s+")),
                                                           Qt::SkipEmptyParts))
                if (fm.horizontalAdvance(word) > room.width())
                    faults << fault(label, QStringLiteral("word wider than the label"), word);
        }
        return;
    }
    QSize needed;
    if (isRichText(label)) {
        QTextDocument doc;
        doc.setDefaultFont(label->font());
        // A QTextDocument has a margin by default, which would make the text seem larger than the
        // label draws it.
        doc.setDocumentMargin(0);
        doc.setHtml(label->text());
        needed = doc.size().toSize();
    } else {
        // A label treats "&" as a mnemonic only when it has a buddy. Without one the sign is drawn
        // and has to be measured too.
        needed = plainTextSize(label, label->text(), label->buddy() != nullptr);
    }
    if (needed.width() > room.width() || needed.height() > room.height())
        faults << fault(label, QStringLiteral("text needs %1x%2 px, has %3x%4")
                                   .arg(needed.width())
                                   .arg(needed.height())
                                   .arg(room.width())
                                   .arg(room.height()),
                        label->text());
}

void checkButton(QAbstractButton* button, QStringList& faults)
{
    if (button->text().isEmpty())
        return;
    QStyleOptionButton option;
    // initFrom fills in only what all widgets share, such as the rectangle, the state and the
    // font, so text and icon are added by hand.
    option.initFrom(button);
    option.text = button->text();
    option.icon = button->icon();
    option.iconSize = button->iconSize();
    QStyle::SubElement contents;
    // Each kind keeps a different part of itself for the text: a check box loses the width of its
    // square, for example. Other buttons, such as tool buttons, are left unmeasured.
    if (qobject_cast<QCheckBox*>(button))
        contents = QStyle::SE_CheckBoxContents;
    else if (qobject_cast<QRadioButton*>(button))
        contents = QStyle::SE_RadioButtonContents;
    else if (qobject_cast<QPushButton*>(button))
        contents = QStyle::SE_PushButtonContents;
    else
        return;
    const QRect room = button->style()->subElementRect(contents, &option, button);
    QSize needed = plainTextSize(button, button->text(), true);
    // The icon stands beside the text, so its width and a gap of 4 px are added: 16 px of icon
    // make the need 20 px larger.
    if (!button->icon().isNull())
        needed.rwidth() += button->iconSize().width() + 4;
    if (needed.width() > room.width() || needed.height() > room.height())
        faults << fault(button, QStringLiteral("text needs %1x%2 px, has %3x%4")
                                    .arg(needed.width())
                                    .arg(needed.height())
                                    .arg(room.width())
                                    .arg(room.height()),
                        button->text());
}

// A combo box that is not typed into shows its chosen item in its field:
// every item must fit there, as any of them can be the chosen one. (The
// picture picker's folder box lists the machine's own folders, which
// are as long as they are, is not measured.)
void checkCombo(QComboBox* combo, QStringList& faults)
{
    if (combo->isEditable() || combo->objectName() == QLatin1String("Drive1"))
        return;
    QStyleOptionComboBox option;
    option.initFrom(combo);
    option.editable = false;
    option.frame = combo->hasFrame();
    // Only the edit field counts, without the frame and the arrow button.
    const QRect room
        = combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
    const QFontMetrics fm(combo->font());
    for (int i = 0; i < combo->count(); ++i) {
        const QString item = combo->itemText(i);
        // Measured without mnemonics, so an "&" in an item counts as an ordinary character.
        int needed = fm.horizontalAdvance(item);
        if (!combo->itemIcon(i).isNull())
            needed += combo->iconSize().width() + 4;
        if (needed > room.width() || fm.height() > room.height())
            faults << fault(combo,
                            QStringLiteral("item needs %1x%2 px, has %3x%4")
                                .arg(needed)
                                .arg(fm.height())
                                .arg(room.width())
                                .arg(room.height()),
                            item);
    }
}

void checkGroupTitle(QGroupBox* box, QStringList& faults)
{
    if (box->title().isEmpty())
        return;
    // The title starts a little in from the frame and needs the same room at its end.
    const int needed = textWidth(box, box->title()) + 16;
    if (needed > box->width())
        faults << fault(box, QStringLiteral("title needs %1 px, has %2").arg(needed).arg(box->width()),
                        box->title());
}

// A gauge's status lines, drawn from its left edge one under the other.
void checkGauge(GaugeBox* gauge, QStringList& faults)
{
    const QFontMetrics fm(gauge->font());
    const QStringList lines = gauge->texts();
    for (const QString& line : lines)
        if (fm.horizontalAdvance(line) > gauge->width())
            faults << fault(gauge, QStringLiteral("status line needs %1 px, has %2")
                                       .arg(fm.horizontalAdvance(line))
                                       .arg(gauge->width()),
                            line);
    // Checked apart from the widths, so one gauge can give both kinds of fault. Three lines in a
    // font 15 px high need 45 px.
    if (lines.size() * fm.height() > gauge->height())
        faults << fault(gauge, QStringLiteral("%1 status lines need %2 px of height, has %3")
                                   .arg(lines.size())
                                   .arg(lines.size() * fm.height())
                                   .arg(gauge->height()),
                        lines.join(QLatin1Char('\n')));
}

// The part of its parent a control paints: all of it, except for a label
// without background or frame, which paints only its text (or picture) where
// its alignment puts it. An empty such label paints nothing.
QRect paintedRect(QWidget* w)
{
    auto* label = qobject_cast<QLabel*>(w);
    if (!label || label->autoFillBackground() || label->frameShape() != QFrame::NoFrame
        || label->styleSheet().contains(QLatin1String("background")))
        return w->geometry();
    // These coordinates count from the label's own corner, whereas geometry() counts from the
    // parent's, so the result is moved by the label's position at the end.
    const QRect room = label->contentsRect();
    QSize size;
    if (!label->pixmap().isNull())
        size = label->pixmap().deviceIndependentSize().toSize();
    else if (label->text().isEmpty())
        return QRect();
    else if (label->wordWrap())
        size = QSize(room.width(), qMin(room.height(), label->heightForWidth(label->width())));
    else if (isRichText(label))
        return w->geometry();
    else
        size = plainTextSize(label, label->text(), label->buddy() != nullptr).boundedTo(room.size());
    // For a label of 100 by 20 at (10,5) with a text of 40 by 14, aligned left and centred in
    // height, the rectangle starts at (10,8) and measures 40 by 14.
    return QStyle::alignedRect(label->layoutDirection(), label->alignment(), size, room)
        .translated(label->pos());
}

} // namespace

// Leaves out the mnemonic marker, so the width is that of the text as a button or group title
// draws it.
int textWidth(const QWidget* widget, const QString& text)
{
    return plainTextSize(widget, text, true).width();
}

// A control goes to the first check whose type fits, and other kinds are passed over. The order of
// the result follows the walk, parents before their children.
QStringList cutTexts(QWidget* window)
{
    QStringList faults;
    walk(window, window, [&](QWidget* w) {
        if (auto* label = qobject_cast<QLabel*>(w))
            checkLabel(label, faults);
        else if (auto* button = qobject_cast<QAbstractButton*>(w))
            checkButton(button, faults);
        else if (auto* box = qobject_cast<QGroupBox*>(w))
            checkGroupTitle(box, faults);
        else if (auto* combo = qobject_cast<QComboBox*>(w))
            checkCombo(combo, faults);
        else if (auto* gauge = qobject_cast<GaugeBox*>(w))
            checkGauge(gauge, faults);
    });
    return faults;
}

QStringList buttonsOutside(QWidget* window, const QRect& area)
{
    QStringList faults;
    // Parents have different origins, so the rectangles are compared in screen coordinates.
    const auto globalRect = [](const QWidget* w) { return QRect(w->mapToGlobal(QPoint(0, 0)), w->size()); };
    walk(window, window, [&](QWidget* w) {
        if (!qobject_cast<QAbstractButton*>(w))
            return;
        const QRect button = globalRect(w);
        QStringList where;
        // Goes through all the parents, not just the nearest, because any of them can cut the
        // button off. The window is still tested before the loop ends, but nothing above it is.
        for (QWidget* p = w->parentWidget(); p; p = p->parentWidget()) {
            if (!globalRect(p).contains(button))
                where << nameOf(p);
            if (p == window)
                break;
        }
        // The area is in screen coordinates too. A button lying exactly along its edge still
        // counts as inside.
        if (!area.contains(button))
            where << QStringLiteral("the %1x%2 area at %3,%4")
                         .arg(area.width())
                         .arg(area.height())
                         .arg(area.x())
                         .arg(area.y());
        // One button gives one entry at most, which names all the places it sticks out of.
        if (!where.isEmpty())
            faults << QStringLiteral("%1 (%2,%3 %4x%5) lies outside %6")
                          .arg(nameOf(w))
                          .arg(button.x())
                          .arg(button.y())
                          .arg(button.width())
                          .arg(button.height())
                          .arg(where.join(QStringLiteral(", ")));
    });
    return faults;
}

QString windowOutside(const QWidget* window, const QRect& area)
{
    // A real window is measured with its title bar and borders, which must fit as well. A widget
    // inside another has none, so its own rectangle is moved to screen coordinates.
    const QRect frame = window->isWindow() ? window->frameGeometry()
                                           : QRect(window->mapToGlobal(QPoint(0, 0)), window->size());
    if (area.contains(frame))
        return QString();
    return QStringLiteral("%1 (%2,%3 %4x%5) lies outside the %6x%7 area at %8,%9")
        .arg(nameOf(window))
        .arg(frame.x())
        .arg(frame.y())
        .arg(frame.width())
        .arg(frame.height())
        .arg(area.width())
        .arg(area.height())
        .arg(area.x())
        .arg(area.y());
}

// Compares only controls with the same parent, since a control naturally lies over the one that
// contains it. The list of exceptions applies to this window's name alone.
QStringList overlaps(QWidget* window, const QList<Stacked>& stacked)
{
    const QString windowName = nameOf(window);
    const auto allowedNames = [&](const QString& na, const QString& nb) {
        for (const Stacked& s : stacked) {
            if (s.window != windowName)
                continue;
            const auto is = [](const QString& pattern, const QString& name) {
                return pattern == name || pattern == QLatin1String("*");
            };
            // The pair is tried both ways round, because the order of the controls does not tell
            // which one an exception names first. "*" stands for any name, but only in the second
            // place.
            if ((s.first == na && is(s.second, nb)) || (s.first == nb && is(s.second, na)))
                return true;
        }
        return false;
    };
    const auto allowed = [&](const QWidget* a, const QWidget* b) { return allowedNames(nameOf(a), nameOf(b)); };
    QStringList faults;
    // A std::function and not a plain lambda, because it calls itself by name for the next level
    // down.
    const std::function<void(QWidget*)> look = [&](QWidget* parent) {
        QList<QWidget*> shown;
        for (QWidget* w : controlsIn(parent))
            if (w->isVisibleTo(window))
                shown << w;
        // Starts at (0,0), which is what the children's geometry counts from, so the two can be
        // compared directly.
        const QRect inside = parent->rect();
        for (int i = 0; i < shown.size(); ++i) {
            QWidget* a = shown[i];
            // Pages and central widgets are the parent's own area.
            const bool page = qobject_cast<QTabWidget*>(parent) || qobject_cast<QScrollArea*>(parent)
                || qobject_cast<QMainWindow*>(parent);
            // Takes the control's whole rectangle, not just what it paints, so a label can stick
            // out even when its text does not. An entry with "(outside)" in the second place
            // permits it.
            if (!page && !inside.contains(a->geometry()) && !a->geometry().isEmpty()
                && !allowedNames(nameOf(a), QStringLiteral("(outside)")))
                faults << QStringLiteral("%1 sticks out of %2 (%3,%4 %5x%6 in %7x%8)")
                              .arg(nameOf(a), nameOf(parent))
                              .arg(a->x())
                              .arg(a->y())
                              .arg(a->width())
                              .arg(a->height())
                              .arg(inside.width())
                              .arg(inside.height());
            // Starting after i compares each pair once and never a control with itself.
            for (int j = i + 1; j < shown.size(); ++j) {
                QWidget* b = shown[j];
                // Works on the painted parts, so a wide label whose short text ends before its
                // neighbour begins is no overlap.
                const QRect common = paintedRect(a).intersected(paintedRect(b));
                // Controls placed edge to edge in twips may share one row or
                // column of pixels after rounding: they touch, they do not cover.
                if (common.width() > 1 && common.height() > 1 && !allowed(a, b))
                    faults << QStringLiteral("%1 and %2 overlap in %3 (%4x%5 px)")
                                  .arg(nameOf(a), nameOf(b), nameOf(parent))
                                  .arg(common.width())
                                  .arg(common.height());
            }
            // Goes into the control whether or not it had a fault, so one bad parent does not hide
            // what is wrong inside it.
            look(a);
        }
    };
    look(window);
    return faults;
}

} // namespace looktest
