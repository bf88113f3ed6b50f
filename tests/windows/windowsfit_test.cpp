// Every window of the program with the longest names it accepts (a letter
// name of 125 characters, long template and address list names), in English
// and in Swedish, on a 1024 x 768 screen: every button lies inside its window
// and its frames, every window on the screen, and every window that opens
// inside the main window inside the main window's client area.
#include "EveryWindow.h"

#include "frame/DivuDudezo.h"
#include "frame/KaMDI.h"
#include "platform/NameLabel.h"

#include <QDialog>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScreen>

using namespace looktest;

namespace {

// The windows of this folder's tests are shown on a 1024 x 768 screen: the
// offscreen platform reads its screen from a file named before the
// application starts.
const bool kScreen1024x768 = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" QP_SOURCE_DIR "/tests/windows/screen-1024x768.json");
    return true;
}();

// The screen the windows must fit: 1024 x 768, less the window manager's
// title bar and borders.
constexpr int kScreenWidth = 1024;
constexpr int kScreenHeight = 768;
constexpr int kTitleBar = 30;
constexpr int kBorder = 4;

// The windows that open inside the main window.
bool opensInMainWindow(const QString& name)
{
    const QString window = name.section(QLatin1Char(' '), 0, 0);
    return window == QLatin1String("KaLetter") || window == QLatin1String("KaSubscribers")
        || window == QLatin1String("KaInternetSendMail");
}

// A window's frame as the window manager adds it must fit the screen
// (where the platform gives no frame, a title bar and borders are added).
QString tooLargeForScreen(const QWidget* window)
{
    QSize frame = window->frameGeometry().size();
    if (frame == window->size())
        frame = frame.grownBy(QMargins(kBorder, kTitleBar + kBorder, kBorder, kBorder));
    if (frame.width() <= kScreenWidth && frame.height() <= kScreenHeight)
        return QString();
    return QStringLiteral("%1 needs %2x%3 px with its frame, the screen has %4x%5")
        .arg(window->objectName())
        .arg(frame.width())
        .arg(frame.height())
        .arg(kScreenWidth)
        .arg(kScreenHeight);
}

QRect globalRect(const QWidget* w)
{
    return QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
}

// How a window shows the long names: every read-only one-line field and
// every label that shows one shows its start, with "…" where it is cut and
// the whole name as the tool tip; every list that lists one cuts it with "…"
// unless it can be scrolled to the name's end. (A field the user types in
// shows where its cursor stands.) One line per fault.
QStringList nameStartFaults(QWidget* window, const QStringList& names)
{
    const auto showsAName = [&](const QString& text) {
        for (const QString& name : names)
            if (!name.isEmpty() && text.contains(name.left(24)))
                return true;
        return false;
    };
    const auto id = [](const QWidget* w) {
        return QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(':') + w->objectName();
    };
    QStringList faults;
    // `shown` is what the control draws of `text`.
    const auto check = [&](QWidget* w, const QString& text, const QString& shown) {
        if (shown == text)
            return;
        if (!shown.endsWith(QChar(0x2026)) || shown.size() < 2 || !text.startsWith(shown.chopped(1)))
            faults << id(w) + QStringLiteral(": shows \"") + shown + QStringLiteral("\", not the start of \"")
                    + text + QLatin1Char('"');
        if (w->toolTip() != text)
            faults << id(w) + QStringLiteral(": its tool tip is \"") + w->toolTip()
                    + QStringLiteral("\", not the whole name");
    };
    for (QLineEdit* edit : window->findChildren<QLineEdit*>()) {
        if (!edit->isVisibleTo(window) || !edit->isReadOnly() || !showsAName(edit->text()))
            continue;
        if (auto* field = dynamic_cast<platform::NameField*>(edit))
            check(edit, edit->text(), field->shownText());
        else if (textWidth(edit, edit->text()) > edit->contentsRect().width())
            faults << id(edit) + QStringLiteral(": a field that shows a long name where its cursor stands");
    }
    for (QLabel* label : window->findChildren<QLabel*>()) {
        if (!label->isVisibleTo(window) || label->wordWrap() || !showsAName(label->text()))
            continue;
        if (auto* name = dynamic_cast<platform::NameLabel*>(label))
            check(label, label->text(), name->shownText());
        else if (textWidth(label, label->text()) > label->contentsRect().width())
            faults << id(label) + QStringLiteral(": a label that cuts a long name");
    }
    for (QListView* list : window->findChildren<QListView*>()) {
        const QAbstractItemModel* model = list->model();
        if (!list->isVisibleTo(window) || !model)
            continue;
        for (int row = 0; row < model->rowCount(list->rootIndex()); ++row) {
            const QModelIndex item = model->index(row, list->modelColumn(), list->rootIndex());
            if (!showsAName(item.data().toString()))
                continue;
            const bool scrolls = list->textElideMode() == Qt::ElideNone
                && list->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff;
            if (list->textElideMode() != Qt::ElideRight && !scrolls)
                faults << id(list)
                        + QStringLiteral(": row %1 cuts a long name without \"…\" at its end").arg(row);
        }
    }
    return faults;
}

class WindowsFit : public EveryWindow {
protected:
    WindowsFit()
    {
        // As long as the program lets a user make them.
        letterName = QStringLiteral("The big autumn newsletter of the allotment garden society with all news "
                                    "from the board and the members ")
                         .leftJustified(125, QLatin1Char('W'), true);
        caption = QStringLiteral("WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW");
        templateName = QStringLiteral("Autumn template of the garden society with wide MMMMMMMMMMMMM");
        listName = QStringLiteral("Board members and everybody else who helps at the WWWWWWWWWWW");
    }

    // Opens every window; the main window's own children inside a main
    // window. Returns the faults, each with the window's name.
    QStringList lookAtAll()
    {
        QStringList faults;
        for (const WindowCase& c : windows()) {
            const QString name = QString::fromLatin1(c.name);
            QWidget* w = c.open();
            if (!w) {
                faults << name + QStringLiteral(": did not open");
                continue;
            }
            std::unique_ptr<KaMDI> main;
            std::unique_ptr<QWidget> own;
            QMdiSubWindow* sub = nullptr;
            QSize mainSize;
            if (opensInMainWindow(name)) {
                main = std::make_unique<KaMDI>();
                main->show();
                QApplication::processEvents();
                mainSize = main->size();
                sub = main->addChild(w);
                w->show();
            } else {
                own.reset(w);
                w->show();
            }
            QApplication::processEvents();
            const auto look = [&](const QString& state) {
                QStringList found;
                if (sub) {
                    // The child's frame (title bar and borders) counts.
                    const QRect area = globalRect(main->mdiArea()->viewport());
                    found << buttonsOutside(sub, area) << windowOutside(sub, area);
                    // A window squeezed below the room its controls need
                    // has them cut or piled up, wherever its buttons are.
                    const QSize least = w->minimumSizeHint().expandedTo(w->minimumSize());
                    if (w->width() < least.width() || w->height() < least.height())
                        found << QStringLiteral("%1 is squeezed to %2x%3 but needs %4x%5")
                                     .arg(name)
                                     .arg(w->width())
                                     .arg(w->height())
                                     .arg(least.width())
                                     .arg(least.height());
                    // At the main window's own size: only the letter editor,
                    // whose design is wider, makes the main window grow.
                    if (name != QLatin1String("KaLetter") && main->size() != mainSize)
                        found << QStringLiteral("the main window had to grow from %1x%2 to %3x%4")
                                     .arg(mainSize.width())
                                     .arg(mainSize.height())
                                     .arg(main->width())
                                     .arg(main->height());
                    found << tooLargeForScreen(main.get());
                } else {
                    found << buttonsOutside(w, globalRect(w));
                    found << tooLargeForScreen(w);
                }
                for (const QString& f : found)
                    if (!f.isEmpty())
                        faults << name + state + QStringLiteral(": ") + f;
            };
            look(QString());
            for (int i = 0; i < c.others.size(); ++i) {
                c.others[i](w);
                QApplication::processEvents();
                look(QStringLiteral(" (state %1)").arg(i + 2));
            }
        }
        return faults;
    }
};

TEST_F(WindowsFit, LongNamesKeepEveryButtonInside)
{
    ASSERT_TRUE(kScreen1024x768);
    ASSERT_EQ(QGuiApplication::primaryScreen()->geometry(), QRect(0, 0, kScreenWidth, kScreenHeight));
    for (const char* language : {"english.lng", "svenska.lng"}) {
        LanguageFile = folder.file(QStringLiteral("data/") + QLatin1String(language));
        const QStringList faults = lookAtAll();
        EXPECT_TRUE(faults.isEmpty()) << language << ":\n" << s(faults.join(QLatin1Char('\n')));
    }
}

TEST_F(WindowsFit, LongNamesShowTheirStart)
{
    const QStringList names{letterName, templateName, listName};
    for (const char* language : {"english.lng", "svenska.lng"}) {
        LanguageFile = folder.file(QStringLiteral("data/") + QLatin1String(language));
        QStringList faults;
        lookAtEveryWindow([&](const QString& window, QWidget* w) {
            for (const QString& f : nameStartFaults(w, names))
                faults << window + QStringLiteral(": ") + f;
        });
        EXPECT_TRUE(faults.isEmpty()) << language << ":\n" << s(faults.join(QLatin1Char('\n')));
    }
}

// A name field draws what a line edit scrolled to the name's start draws,
// with the cut marked and the whole name as its tool tip; a name set again
// (its cursor put at the end) still shows its start, also to a field with
// the focus; a short name shows whole.
TEST_F(WindowsFit, ANameFieldDrawsTheStartOfItsName)
{
    QWidget window;
    auto* field = new platform::NameField(&window);
    field->setGeometry(10, 10, 240, 26);
    auto* plain = new QLineEdit(&window);
    plain->setReadOnly(true);
    plain->setGeometry(10, 50, 240, 26);
    // Drawn without the focus (no text cursor) to be compared.
    field->setFocusPolicy(Qt::NoFocus);
    plain->setFocusPolicy(Qt::NoFocus);
    window.show();
    QApplication::processEvents();
    field->setText(letterName);
    field->setText(letterName);
    plain->setText(letterName);
    const auto left = [](QWidget* w) { return w->grab().toImage().copy(0, 0, w->width() / 2, w->height()); };
    const QImage drawn = left(field);
    EXPECT_NE(drawn, left(plain)) << "a line edit shows the end of a name set last";
    plain->setCursorPosition(0);
    EXPECT_EQ(drawn, left(plain)) << "the name field shows the start";
    EXPECT_TRUE(field->shownText().endsWith(QChar(0x2026))) << s(field->shownText());
    EXPECT_TRUE(letterName.startsWith(field->shownText().chopped(1))) << s(field->shownText());
    EXPECT_EQ(field->toolTip(), letterName);
    EXPECT_EQ(field->text(), letterName);
    // With the focus the field draws as a line edit, at its cursor.
    EXPECT_EQ(field->cursorPosition(), 0);

    // Reached by Tab: the whole name selected, its start in sight.
    QFocusEvent tab(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(field, &tab);
    EXPECT_EQ(field->selectedText(), letterName);
    EXPECT_EQ(field->cursorPosition(), 0);

    field->setText(QStringLiteral("Spring news"));
    EXPECT_EQ(field->shownText(), QStringLiteral("Spring news"));
    EXPECT_TRUE(field->toolTip().isEmpty());
}

// The checks find what they are there to find: a label too narrow for its
// text, a word too long for a wrapping label, a button beyond its window's
// edge, a window beyond the screen and one beyond the main window.
TEST_F(WindowsFit, TheChecksCatchACutLabelAndAButtonOffTheWindow)
{
    QDialog window;
    window.setObjectName(QStringLiteral("BadWindow"));
    window.resize(300, 120);
    auto* cut = new QLabel(QStringLiteral("Utskriftsbild och internetbild"), &window);
    cut->setObjectName(QStringLiteral("cutLabel"));
    cut->setGeometry(10, 10, 60, 20);
    auto* wrapped = new QLabel(QStringLiteral("Utskriftsbild"), &window);
    wrapped->setObjectName(QStringLiteral("wrappedLabel"));
    wrapped->setWordWrap(true);
    wrapped->setGeometry(10, 40, 40, 60);
    auto* off = new QPushButton(QStringLiteral("Send"), &window);
    off->setObjectName(QStringLiteral("offButton"));
    off->setGeometry(260, 80, 80, 25);
    window.show();
    QApplication::processEvents();

    const QString texts = cutTexts(&window).join(QLatin1Char('\n'));
    EXPECT_TRUE(texts.contains(QLatin1String("cutLabel"))) << s(texts);
    EXPECT_TRUE(texts.contains(QLatin1String("wrappedLabel: word wider than the label"))) << s(texts);

    const QStringList outside = buttonsOutside(&window, globalRect(&window));
    ASSERT_EQ(outside.size(), 1) << s(outside.join(QLatin1Char('\n')));
    EXPECT_TRUE(outside[0].startsWith(QLatin1String("offButton"))) << s(outside[0]);

    // A button that lies inside its window but off the screen's area.
    const QRect narrow(globalRect(&window).topLeft(), QSize(200, 200));
    off->setGeometry(220, 80, 70, 25);
    QApplication::processEvents();
    EXPECT_TRUE(buttonsOutside(&window, globalRect(&window)).isEmpty());
    const QStringList offScreen = buttonsOutside(&window, narrow);
    ASSERT_EQ(offScreen.size(), 1);
    EXPECT_TRUE(offScreen[0].contains(QLatin1String("the 200x200 area"))) << s(offScreen[0]);

    // A window wider than the screen, and a window inside the main window
    // that reaches past its client area.
    window.resize(kScreenWidth, 200);
    EXPECT_FALSE(tooLargeForScreen(&window).isEmpty());
    KaMDI main;
    main.show();
    auto* child = new QWidget;
    child->setObjectName(QStringLiteral("wideChild"));
    child->setMinimumSize(main.width() + 50, 100);
    QMdiSubWindow* sub = main.addChild(child);
    sub->setObjectName(QStringLiteral("wideChildFrame"));
    child->show();
    QApplication::processEvents();
    EXPECT_TRUE(windowOutside(sub, globalRect(main.mdiArea()->viewport()))
                    .startsWith(QLatin1String("wideChildFrame")));
}

} // namespace
