// One language on each screen: every window of the program, and each of
// Qt's dialogs the program opens, shown in English and in Swedish. A text
// that a window shows the same in both languages is a text that did not come
// from the language: it must be one that the Swedish language file (or Qt's
// Swedish catalogue) itself gives, or the user's own data.
#include "EveryWindow.h"

#include "frame/DivuDudezo.h"
#include "frame/Lang.h"
#include "platform/FileDialogLanguage.h"
#include "platform/MdiMainWindow.h"
#include "platform/QtTranslations.h"

#include <QAbstractButton>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFontDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <QTabBar>
#include <QTabWidget>
#include <QTextDocument>
#include <QTimer>
#include <QTreeView>

using namespace looktest;

namespace {

// What a user reads of a text: no mnemonic "&", no tags, blanks made one.
QString readable(QString text)
{
    if (Qt::mightBeRichText(text)) {
        QTextDocument doc;
        doc.setHtml(text);
        text = doc.toPlainText();
    }
    text.replace(QLatin1String("&&"), QLatin1String("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return text.simplified();
}

void addMenu(QMap<QString, QString>& texts, const QString& key, const QMenu* menu)
{
    texts.insert(key + QStringLiteral(" title"), menu->title());
    int i = 0;
    for (const QAction* action : menu->actions()) {
        const QString at = key + QStringLiteral("/%1").arg(i++);
        if (action->menu())
            addMenu(texts, at, action->menu());
        else if (!action->isSeparator())
            texts.insert(at, action->text());
    }
}

// Every text the window shows (captions, buttons, titles, tool tips, tabs,
// the items of fixed lists, the window's menus), by a key that names the
// control the same way in every language.
QMap<QString, QString> shownTexts(QWidget* window)
{
    QMap<QString, QString> texts;
    texts.insert(QStringLiteral("(title)"), window->windowTitle());
    QMap<QString, int> seen;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(window) || w->isWindow())
            continue;
        QString key = QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(':') + w->objectName();
        key += QStringLiteral("#%1").arg(seen[key]++);
        if (!w->toolTip().isEmpty())
            texts.insert(key + QStringLiteral(" tip"), w->toolTip());
        if (auto* label = qobject_cast<QLabel*>(w))
            texts.insert(key, label->text());
        else if (auto* button = qobject_cast<QAbstractButton*>(w))
            texts.insert(key, button->text());
        else if (auto* box = qobject_cast<QGroupBox*>(w))
            texts.insert(key, box->title());
        else if (auto* edit = qobject_cast<QLineEdit*>(w))
            texts.insert(key + QStringLiteral(" placeholder"), edit->placeholderText());
        else if (auto* tabs = qobject_cast<QTabBar*>(w)) {
            for (int i = 0; i < tabs->count(); ++i)
                texts.insert(key + QStringLiteral(" tab %1").arg(i), tabs->tabText(i));
        } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
            if (!combo->isEditable())
                for (int i = 0; i < combo->count(); ++i)
                    texts.insert(key + QStringLiteral(" item %1").arg(i), combo->itemText(i));
        } else if (auto* header = qobject_cast<QHeaderView*>(w)) {
            for (int i = 0; header->model() && i < header->count(); ++i)
                texts.insert(key + QStringLiteral(" column %1").arg(i),
                             header->model()->headerData(i, header->orientation()).toString());
        }
    }
    if (auto* provider = dynamic_cast<platform::MdiMenuProvider*>(window)) {
        int i = 0;
        for (const QMenu* menu : provider->mdiMenus())
            if (menu)
                addMenu(texts, QStringLiteral("menu %1").arg(i++), menu);
    }
    QMap<QString, QString> out;
    for (auto it = texts.cbegin(); it != texts.cend(); ++it) {
        const QString text = readable(it.value());
        if (text.contains(QRegularExpression(QStringLiteral("[A-Za-zÀ-ÿ]{2,}"))))
            out.insert(it.key(), text);
    }
    return out;
}

// The texts of a language file, as a user reads them.
QSet<QString> languageTexts(const QString& file)
{
    QFile f(file);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << s(file);
    QStringDecoder cp1252("windows-1252");
    const QString text = cp1252(f.readAll());
    QSet<QString> out;
    for (const QString& line : text.split(QStringLiteral("\r\n"))) {
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq > 0 && !line.startsWith(QLatin1Char('[')))
            out.insert(readable(line.mid(eq + 1)));
    }
    return out;
}

// Texts the same in both runs that are the user's data, not the program's
// words: the fixture's letters, articles, subscribers and folders.
bool isUserData(const QString& text, const QStringList& data)
{
    for (const QString& d : data)
        if (text.contains(d))
            return true;
    return text.contains(QLatin1Char('/')) || text.contains(QLatin1Char('@'));
}

class OneLanguage : public EveryWindow {
protected:
    QMap<QString, QString> textsOfEveryWindow()
    {
        QMap<QString, QString> all;
        lookAtEveryWindow([&](const QString& window, QWidget* w) {
            const QMap<QString, QString> texts = shownTexts(w);
            for (auto it = texts.cbegin(); it != texts.cend(); ++it)
                all.insert(window + QStringLiteral(" ") + it.key(), it.value());
        });
        return all;
    }
};

TEST_F(OneLanguage, EveryWindowSpeaksTheChosenLanguageOnly)
{
    // The fixture's data: letters, articles, subscribers, the confirm
    // window's values, the label writer's font, the picture formats.
    const QStringList data{letterName,
                           caption,
                           QStringLiteral("Spring news"),
                           QStringLiteral("Second"),
                           QStringLiteral("Autumn"),
                           QStringLiteral("Harvest"),
                           QStringLiteral("Name "),
                           QStringLiteral("Street "),
                           QStringLiteral("Town"),
                           QStringLiteral("No 4"),
                           QStringLiteral("Register"),
                           QStringLiteral("Total"),
                           QStringLiteral("The server did not answer."),
                           QStringLiteral("Standard"),
                           QStringLiteral("look-"),
                           QStringLiteral("Kestrum"),
                           QStringLiteral("Tarnvik"),
                           QStringLiteral("Arial"),
                           QStringLiteral("Bold"),
                           QStringLiteral("send.log")};
    // Texts the program writes the same in every language: the languages'
    // own names, the version line, the template editor's design captions,
    // the text sample, the picture formats, and the check box caption of the
    // letter settings that keeps its English wording.
    const QSet<QString> everyLanguage{QStringLiteral("English"),
                                      QStringLiteral("Svenska"),
                                      QStringLiteral("Template Remover"),
                                      QStringLiteral("Times, Times N. Roman"),
                                      QStringLiteral("Helvetica, Arial"),
                                      QStringLiteral("ABC abc"),
                                      QStringLiteral("Link images to:"),
                                      QStringLiteral("jpg"),
                                      QStringLiteral("gif"),
                                      QStringLiteral("png"),
                                      QStringLiteral("bmp")};
    LanguageFile = folder.file(QStringLiteral("data/english.lng"));
    const QMap<QString, QString> english = textsOfEveryWindow();
    LanguageFile = folder.file(QStringLiteral("data/svenska.lng"));
    const QMap<QString, QString> swedish = textsOfEveryWindow();
    ASSERT_FALSE(swedish.isEmpty());
    const QSet<QString> swedishFile = languageTexts(LanguageFile);
    const QSet<QString> englishFile = languageTexts(folder.file(QStringLiteral("data/english.lng")));

    QStringList faults;
    for (auto it = swedish.cbegin(); it != swedish.cend(); ++it) {
        if (english.value(it.key()) != it.value() || isUserData(it.value(), data)
            || everyLanguage.contains(it.value()) || it.value().startsWith(QLatin1String("Version: ")))
            continue;
        // The same in both languages: the words both language files give
        // ("OK", "Internet") are fine; anything else came from elsewhere.
        if (swedishFile.contains(it.value()) && englishFile.contains(it.value()))
            continue;
        faults << it.key() + QStringLiteral(": \"") + it.value() + QLatin1Char('"');
    }
    EXPECT_TRUE(faults.isEmpty()) << s(faults.join(QLatin1Char('\n')));
}

// The texts of a Qt dialog's item views that are not the user's data: the
// file dialog's columns (type, date) and places ("Computer"), the names of the
// files and folders left out.
QMap<QString, QString> itemTexts(QWidget* dialog, const QStringList& names)
{
    QMap<QString, QString> texts;
    for (QAbstractItemView* view : dialog->findChildren<QAbstractItemView*>()) {
        const QAbstractItemModel* model = view->model();
        if (!view->isVisibleTo(dialog) || !model || qobject_cast<QHeaderView*>(view))
            continue;
        const QString key
            = QString::fromLatin1(view->metaObject()->className()) + QLatin1Char(':') + view->objectName();
        for (int row = 0; row < model->rowCount(view->rootIndex()); ++row)
            for (int column = 0; column < model->columnCount(view->rootIndex()); ++column) {
                const QString text = readable(model->index(row, column, view->rootIndex()).data().toString());
                if (!names.contains(text)
                    && text.contains(QRegularExpression(QStringLiteral("[A-Za-z]{2,}"))))
                    texts.insert(key + QStringLiteral(" row %1 column %2").arg(row).arg(column), text);
            }
    }
    return texts;
}

// Qt's own dialogs that the program opens (print with its printer
// properties, file, folder, font, colour), with the Swedish language: no
// English text is left in them.
TEST_F(OneLanguage, QtDialogsSpeakSwedish)
{
    // Words that Swedish writes as English does: names of paper sizes,
    // units, scripts and formats, and the samples of the font dialog.
    QSet<QString> same{QStringLiteral("OK"),      QStringLiteral("PDF"),  QStringLiteral("HTML:"),
                       QStringLiteral("Normal"),  QStringLiteral("Test"), QStringLiteral("AaBbYyZz"),
                       QStringLiteral("Standard")};
    for (const char* script :
         {"Bengali", "Devanagari", "Gujarati", "Gurmukhi", "Kannada", "Khmer", "Lao", "Malayalam", "Myanmar",
          "N'Ko", "Ogham", "Oriya", "Sinhala", "Tamil", "Telugu", "Thaana", "Thai"})
        same.insert(QLatin1String(script));
    const QRegularExpression sameName(
        QStringLiteral("^(JIS B\\d+|ANSI [A-E]|PRC \\d+K|(A\\d|B\\d|Legal|Letter|Tabloid) "
                       "(Extra|Plus)|Legal|Note|Quarto|Statement|"
                       "Super [AB]|Pica \\(.*\\)|Didot \\(DD\\)|Cicero \\(CC\\))$"));
    // The file dialogs look at a folder of the user's own: its names and the
    // user's home folder are data.
    const QString shown = folder.file(QStringLiteral("look"));
    ASSERT_TRUE(QDir().mkpath(shown + QStringLiteral("/Harvest")));
    folder.write(QStringLiteral("look/notes.txt"), "Harvest notes\n");
    const QStringList names{QStringLiteral("Harvest"), QStringLiteral("notes.txt"), QStringLiteral("look"),
                            QDir::home().dirName()};
    // As the program does: every file dialog, also those Qt opens itself.
    platform::installFileDialogLanguage();
    const auto open = [&](const char* which) -> std::unique_ptr<QDialog> {
        static QPrinter printer;
        if (qstrcmp(which, "print") == 0 || qstrcmp(which, "properties") == 0)
            return std::make_unique<QPrintDialog>(&printer);
        if (qstrcmp(which, "font") == 0)
            return std::make_unique<QFontDialog>();
        if (qstrcmp(which, "colour") == 0)
            return std::make_unique<QColorDialog>();
        auto dialog = std::make_unique<QFileDialog>(nullptr, QString(), shown);
        dialog->setOption(QFileDialog::DontUseNativeDialog);
        dialog->setViewMode(QFileDialog::Detail);
        if (qstrcmp(which, "save") == 0)
            dialog->setAcceptMode(QFileDialog::AcceptSave);
        if (qstrcmp(which, "folder") == 0)
            dialog->setFileMode(QFileDialog::Directory);
        return dialog;
    };
    // Each page of a dialog's tabs, and its item views.
    const auto everyPage = [&](QWidget* dialog) {
        QMap<QString, QString> texts = shownTexts(dialog);
        for (QTabWidget* tabs : dialog->findChildren<QTabWidget*>())
            for (int i = 0; i < tabs->count(); ++i) {
                tabs->setCurrentIndex(i);
                QApplication::processEvents();
                const QMap<QString, QString> page = shownTexts(dialog);
                for (auto it = page.cbegin(); it != page.cend(); ++it)
                    texts.insert(QStringLiteral("tab %1 ").arg(i) + it.key(), it.value());
            }
        if (qobject_cast<QFileDialog*>(dialog))
            texts.insert(itemTexts(dialog, names));
        return texts;
    };
    const auto texts = [&](const char* which) {
        std::unique_ptr<QDialog> dialog = open(which);
        dialog->show();
        QApplication::processEvents();
        if (auto* files = qobject_cast<QFileDialog*>(dialog.get())) {
            // The folder is read in the background: its folder and file listed.
            auto* view = files->findChild<QTreeView*>(QStringLiteral("treeView"));
            EXPECT_TRUE(view != nullptr);
            QElapsedTimer waited;
            waited.start();
            while (view
                   && view->model()->rowCount(view->rootIndex())
                       < (files->fileMode() == QFileDialog::Directory ? 1 : 2)
                   && waited.elapsed() < 30000)
                QApplication::processEvents(QEventLoop::AllEvents, 50);
        }
        QMap<QString, QString> shownTexts = everyPage(dialog.get());
        // The print dialog's options.
        if (auto* more = dialog->findChild<QAbstractButton*>(QStringLiteral("options"))) {
            more->click();
            QApplication::processEvents();
            shownTexts.insert(everyPage(dialog.get()));
        }
        // The printer's properties: a modal dialog of its own, looked at
        // while it is shown and then closed.
        if (qstrcmp(which, "properties") == 0) {
            auto* button = dialog->findChild<QAbstractButton*>(QStringLiteral("properties"));
            EXPECT_TRUE(button && button->isEnabled());
            bool seen = false;
            QTimer::singleShot(0, [&] {
                QWidget* properties = QApplication::activeModalWidget();
                if (!properties || properties == dialog.get())
                    return;
                seen = true;
                shownTexts = everyPage(properties);
                shownTexts.insert(QStringLiteral("(title)"), readable(properties->windowTitle()));
                properties->close();
            });
            if (button)
                button->click();
            EXPECT_TRUE(seen) << "the printer properties were shown";
        }
        return shownTexts;
    };
    QStringList faults;
    for (const char* which : {"print", "properties", "open", "save", "folder", "font", "colour"}) {
        LanguageFile = folder.file(QStringLiteral("data/english.lng"));
        ApplyQtLanguage();
        const QMap<QString, QString> english = texts(which);
        LanguageFile = folder.file(QStringLiteral("data/svenska.lng"));
        ApplyQtLanguage();
        const QMap<QString, QString> swedish = texts(which);
        ASSERT_FALSE(swedish.isEmpty()) << which;
        for (auto it = swedish.cbegin(); it != swedish.cend(); ++it)
            if (english.value(it.key()) == it.value() && !same.contains(it.value())
                && !sameName.match(it.value()).hasMatch() && !it.value().contains(QLatin1Char('/')))
                faults << QString::fromLatin1(which) + QLatin1Char(' ') + it.key() + QStringLiteral(": \"")
                        + it.value() + QLatin1Char('"');
    }
    LanguageFile = folder.file(QStringLiteral("data/english.lng"));
    ApplyQtLanguage();
    EXPECT_TRUE(faults.isEmpty()) << s(faults.join(QLatin1Char('\n')));
}

} // namespace
