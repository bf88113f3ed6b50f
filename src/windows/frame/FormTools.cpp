#include "frame/FormTools.h"

#include "frame/Colors.h"
#include "frame/DivuDudezo.h"
#include "frame/IniFiles.h"
#include "frame/Lang.h"
#include "frame/Paths.h"
#include "frame/ProgramSettings.h"
#include "frame/TextBasics.h"
#include "platform/ProgramFolder.h"
#include "platform/Prompter.h"
#include "platform/Twips.h"

#include <QApplication>
#include <QColor>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QSqlTableModel>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>
#include <QValidator>
#include <QWidget>

#include <cmath>

namespace {

constexpr int kBackspace = 8;

// Refuses any text that holds a character the key filter drops, so that
// pasting cannot bring in what typing cannot.
class KeyFilterValidator : public QValidator {
public:
    KeyFilterValidator(int (*filter)(int), QObject* parent)
        : QValidator(parent)
        , m_filter(filter)
    {
    }

    State validate(QString& input, int&) const override
    {
        // Backspace passes the filters as a key but is no character of a
        // name or a number: pasted, it is refused like any control code.
        for (const QChar c : input) {
            if (c.unicode() == kBackspace || m_filter(c.unicode()) == 0)
                return Invalid;
        }
        return Acceptable;
    }

private:
    int (*m_filter)(int);
};

// Lines of a text: each CR LF ends a line (a lone CR or LF, as widgets give
// them, too). A last line without its break counts as a line.
QStringList linesOf(const QString& text)
{
    QStringList lines;
    QString line;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c == u'\r' || c == u'\n' || c == QChar(0x2029) || c == QChar(0x2028)) {
            lines.append(line);
            line.clear();
            if (c == u'\r' && i + 1 < n && text.at(i + 1) == u'\n')
                ++i;
        } else {
            line.append(c);
        }
    }
    if (!line.isEmpty())
        lines.append(line);
    return lines;
}

// Appends the text's non-empty lines that the box does not hold yet. The
// box's texts are put into a hash once, so adding many lines to a long list
// stays linear.
template <typename Box, typename TextAt, typename Add>
void addLines(Box* box, const QString& text, TextAt textAt, Add add)
{
    if (!box || text.trimmed().isEmpty())
        return;
    QSet<QString> held;
    held.reserve(box->count());
    for (int i = 0; i < box->count(); ++i)
        held.insert(textAt(box, i));
    QStringList fresh;
    for (const QString& line : linesOf(text)) {
        if (line.isEmpty() || held.contains(line))
            continue;
        held.insert(line);
        fresh.append(line);
    }
    add(box, fresh);
}

qint32 linesToTwips(int lines, const QFont& font)
{
    // The height of one line of text ("Xy": ascent and descent) in twips.
    const double lineTwips = QFontMetricsF(font).height() * platform::kTwipsPerPixel;
    const double height = std::round(lines * (lineTwips + 30.0));
    return height > 2147483647.0 ? 2147483647 : qint32(height);
}

// Width that the box wraps its text at: its viewport less the document
// margins. A box that has not been shown yet has not placed its viewport, so
// the width comes from the box's own contents area then.
qreal wrapWidth(QAbstractScrollArea* box, const QTextDocument* document)
{
    int width = box->viewport()->width();
    if (!box->isVisible()) {
        width = box->contentsRect().width();
        if (box->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn)
            width -= box->verticalScrollBar()->sizeHint().width();
    }
    return qMax<qreal>(1.0, width - 2 * document->documentMargin());
}

// Lines of the document's text as the box wraps them at `width`.
int wrappedLineCount(const QTextDocument* document, const QFont& font, qreal width,
                     QTextOption::WrapMode mode, bool wraps)
{
    QTextOption option;
    option.setWrapMode(wraps ? mode : QTextOption::NoWrap);
    int lines = 0;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        QTextLayout layout(block.text(), font);
        layout.setTextOption(option);
        layout.beginLayout();
        int blockLines = 0;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            ++blockLines;
        }
        layout.endLayout();
        lines += qMax(1, blockLines);
    }
    return lines;
}

} // namespace

void CenterForm(QWidget* window)
{
    if (!window)
        return;
    QScreen* screen = window->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QSize size = window->frameGeometry().size();
    window->move(area.x() + (area.width() - size.width()) / 2,
                 area.y() + (area.height() - size.height()) / 2);
}

qint16 CenterDialog(QWidget* window)
{
    CenterForm(window);
    return 0;
}

int FilterFileNameKey(int keyCode)
{
    if (keyCode == kBackspace)
        return keyCode;
    if (keyCode >= 0 && keyCode <= 0xFFFF && HasForbiddenFileChars(QString(QChar(char16_t(keyCode)))))
        return 0;
    return keyCode < 0 ? 0 : keyCode;
}

int FilterDigitKey(int keyCode)
{
    if (keyCode == kBackspace || (keyCode >= '0' && keyCode <= '9'))
        return keyCode;
    return 0;
}

void UseFileNameKeyFilter(QLineEdit* box)
{
    if (box)
        box->setValidator(new KeyFilterValidator(&FilterFileNameKey, box));
}

void UseDigitKeyFilter(QLineEdit* box)
{
    if (box)
        box->setValidator(new KeyFilterValidator(&FilterDigitKey, box));
}

void AddLinesToListBox(QListWidget* list, const QString& text)
{
    addLines(
        list, text, [](QListWidget* box, int i) { return box->item(i)->text(); },
        [](QListWidget* box, const QStringList& lines) { box->addItems(lines); });
}

void AddLinesToListBox(QComboBox* list, const QString& text)
{
    addLines(
        list, text, [](QComboBox* box, int i) { return box->itemText(i); },
        [](QComboBox* box, const QStringList& lines) { box->addItems(lines); });
}

void SetHelpColor(QLabel* label)
{
    if (!label)
        return;
    const QString value
        = ReadIni(QStringLiteral("Help"), QStringLiteral("Col"), QStringLiteral("NoCol"), SettingsFile);
    SetHelpTextColor(label, colorFromValue(HelpColorOf(value)));
}

void SetHelpTextColor(QLabel* label, const QColor& color)
{
    if (!label)
        return;
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    // A light help colour (the yellow of the delivered settings) is read on a
    // dark ground; a dark one on the window's own.
    const bool light = qGray(color.rgb()) > 128;
    label->setAutoFillBackground(light);
    if (light)
        palette.setColor(QPalette::Window, QColor(0x2b, 0x33, 0x3b));
    label->setPalette(palette);
    label->setMargin(light ? 2 : 0);
}

void DeleteSelectedListItems(QListWidget* list)
{
    if (!list || list->count() == 0 || list->currentRow() < 0)
        return;
    const auto answer
        = platform::messageBox(LangStr(QStringLiteral("013")), platform::Buttons::YesNo, platform::Icon::None,
                               QStringLiteral("Kestrum"), QStringLiteral("013"));
    if (answer != platform::Answer::Yes)
        return;
    if (list->selectedItems().isEmpty()) {
        platform::messageBox(LangLong(QStringLiteral("040")), platform::Buttons::Ok, platform::Icon::None,
                             QStringLiteral("Kestrum"), QStringLiteral("040"));
        return;
    }
    QStringList kept;
    for (int i = 0; i < list->count(); ++i) {
        if (!list->item(i)->isSelected())
            kept.append(list->item(i)->text());
    }
    list->clear();
    list->addItems(kept);
}

qint32 TextHeightOfTextBox(QTextEdit* box)
{
    if (!box)
        return 0;
    const int lines = wrappedLineCount(box->document(), box->font(), wrapWidth(box, box->document()),
                                       box->wordWrapMode(), box->lineWrapMode() != QTextEdit::NoWrap);
    return linesToTwips(lines, box->font());
}

qint32 TextHeightOfTextBox(QPlainTextEdit* box)
{
    if (!box)
        return 0;
    const int lines = wrappedLineCount(box->document(), box->font(), wrapWidth(box, box->document()),
                                       box->wordWrapMode(), box->lineWrapMode() != QPlainTextEdit::NoWrap);
    return linesToTwips(lines, box->font());
}

QString ProductCaption(qint16 code)
{
    return code == 1 ? QStringLiteral("Tarnvik Divududezo") : QString();
}

qint32 ShowColorDialog(qint32 startColor)
{
    platform::ColourRequest request;
    request.initial = colorFromValue(startColor);
    request.code = QStringLiteral("5000");
    request.title = LangStr(request.code);
    const QColor chosen = platform::prompter().colour(request);
    return chosen.isValid() ? valueFromColor(chosen) : -1;
}

void SetFormIcon(QWidget* form)
{
    if (form == nullptr)
        return;
    QIcon icon;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top->objectName() == QLatin1String("KaMDI")) {
            icon = top->windowIcon();
            break;
        }
    }
    if (icon.isNull())
        icon = QApplication::windowIcon();
    form->setWindowIcon(icon);
}
