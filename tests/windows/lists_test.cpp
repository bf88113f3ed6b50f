// Lists whose items carry a hidden ID: each shows its caption whole (no ID,
// no padding, no ellipsis) while the code still finds the ID; and the
// printing window keeps its width when the progress text appears.
#include "WindowLook.h"
#include "common/ScriptedPrompter.h"
#include "letters/LetterFixture.h"

#include "frame/DivuDudezo.h"
#include "frame/Lang.h"
#include "letters/KaArticlesImport.h"
#include "letters/KaLetter.h"
#include "letters/KaOpen.h"
#include "platform/Timers.h"
#include "platform/WindowFont.h"
#include "printing/KaPrinter.h"

#include <QAbstractItemDelegate>
#include <QApplication>
#include <QComboBox>
#include <QFontInfo>
#include <QLabel>
#include <QListWidget>
#include <QStyledItemDelegate>

#include <functional>
#include <memory>

using namespace lettertest;

namespace {

// A letter name and an article caption of the longest kind the lists get
// (captions are cut to 40 characters).
const QByteArray kLetterName = "Newsletter of the garden society";
const QByteArray kCaption = "Opening hours of the greenhouses in May";

class IdLists : public LetterFolder {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(platform::windowFontIsMeasured())
            << "the windows are measured for DejaVu Sans 9 pt (fonts-dejavu-core), not "
            << QFontInfo(QApplication::font()).family().toStdString();
        letter(QStringLiteral("L1"), kLetterName, {"A1", "A2"});
        article(QStringLiteral("L1"), QStringLiteral("A1"), kCaption);
        article(QStringLiteral("L1"), QStringLiteral("A2"), "Short");
        letter(QStringLiteral("L2"), "Other", {"B1"});
        article(QStringLiteral("L2"), QStringLiteral("B1"), "Harvest");
        prompter.setFailOnUnexpected(false);
        prompter.setFailOnUnused(false);
    }

    // What the list draws for each item, and whether the drawn text has
    // the room it needs in the list (no ellipsis, nothing cut).
    static QStringList shown(QListWidget* list, QStringList& cut)
    {
        QStringList out;
        auto* delegate = qobject_cast<QStyledItemDelegate*>(list->itemDelegate());
        for (int i = 0; i < list->count(); ++i) {
            const QModelIndex index = list->model()->index(i, 0);
            const QString text = delegate ? delegate->displayText(index.data(), QLocale())
                                           : index.data().toString();
            out << text;
            QStyleOptionViewItem option;
            option.initFrom(list->viewport());
            option.font = list->font();
            const int needed = list->itemDelegate()->sizeHint(option, index).width();
            // A text wider than the list is whole when the list scrolls to it.
            const bool scrolls = list->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff
                && list->textElideMode() == Qt::ElideNone;
            if (needed > list->viewport()->width() && !scrolls)
                cut << QStringLiteral("%1 needs %2 px, has %3").arg(text).arg(needed).arg(list->viewport()->width());
        }
        return out;
    }
    static QStringList shown(QComboBox* box, QStringList& cut)
    {
        QStringList out;
        for (int i = 0; i < box->count(); ++i) {
            out << box->itemText(i);
            if (looktest::textWidth(box, box->itemText(i)) > box->view()->viewport()->width()
                && looktest::textWidth(box, box->itemText(i)) > box->width())
                cut << box->itemText(i);
        }
        // The open list is no wider than its texts need (not the padded field).
        if (box->view()->sizeHintForColumn(0) > box->window()->width())
            cut << QStringLiteral("open list %1 px wide").arg(box->view()->sizeHintForColumn(0));
        return out;
    }

    qptest::ScriptedPrompter prompter;
};

TEST_F(IdLists, ShowTheirCaptionsWholeAndKeepTheIds)
{
    const QString caption = QString::fromLatin1(kCaption);
    const QString name = QString::fromLatin1(kLetterName);
    const QString choose = LangStr(QStringLiteral("809"));

    {
        CurrentLetter.ID = QStringLiteral("L1");
        CurrentLetter.Name = name;
        CurrentLetter.Date = QStringLiteral("2026-03-05");
        DialogStringSlot.clear();
        KaLetter editor;
        editor.resize(editor.minimumSize());
        editor.show();
        platform::waitUntil([&] { return editor.LetterLoaded == 1; }, 5000);
        QStringList cut;
        EXPECT_EQ(s(shown(editor.cmbArticles, cut).join('|')), s(caption + "|Short"));
        EXPECT_TRUE(cut.isEmpty()) << s(cut.join('\n'));
        // The IDs stay with the items for the code.
        const QStringList items = editor.articleItems();
        ASSERT_EQ(items.size(), 2);
        EXPECT_EQ(IdOfListItem(items[0]), QStringLiteral("A1"));
        EXPECT_EQ(IdOfListItem(items[1]), QStringLiteral("A2"));
        // The open list stays under the box, not pushed off to the left.
        editor.cmbArticles->showPopup();
        QWidget* popup = editor.cmbArticles->view()->window();
        EXPECT_GE(popup->x(), editor.cmbArticles->mapToGlobal(QPoint(0, 0)).x() - 1);
        editor.cmbArticles->hidePopup();
    }
    {
        DialogStringSlot = QStringLiteral("L1");
        KaPrinter printer;
        printer.show();
        QStringList cut;
        EXPECT_EQ(s(shown(printer.cmbLetter, cut).join('|')), s(choose + "|" + name + "|Other"));
        EXPECT_EQ(s(shown(printer.lstArticles, cut).join('|')), s(caption + "|Short"));
        EXPECT_TRUE(cut.isEmpty()) << s(cut.join('\n'));
        EXPECT_EQ(printer.lblLetterName->text(), name);
        // The ID is still what the printing goes by.
        EXPECT_EQ(IdOfListItem(printer.lstArticles->item(0)->text()), QStringLiteral("A1"));
        DialogStringSlot.clear();
    }
    {
        KaArticlesImport import(QStringLiteral("L2"));
        import.show();
        import.lstLetters->setCurrentRow(0);
        QStringList cut;
        EXPECT_EQ(s(shown(import.lstLetters, cut).join('|')), s(name + "|Trash"));
        EXPECT_EQ(s(shown(import.lstArticles, cut).join('|')), s(caption + "|Short"));
        EXPECT_TRUE(cut.isEmpty()) << s(cut.join('\n'));
    }
    {
        KaOpen open;
        open.show();
        QStringList cut;
        EXPECT_TRUE(shown(open.lstLetters, cut).contains(name));
        for (const QString& text : shown(open.lstLetters, cut))
            EXPECT_EQ(s(text), s(text.trimmed())) << "padding shown";
    }
}

TEST(PrintWindow, KeepsItsWidthWhenTheProgressTextAppears)
{
    qptest::TempProgramFolder folder{true};
    folder.setPathGlobals();
    qptest::ScriptedPrompter prompter;
    prompter.setFailOnUnexpected(false);
    for (const char* language : {"english.lng", "svenska.lng"}) {
        LanguageFile = folder.file(QStringLiteral("data/") + QLatin1String(language));
        KaPrinter w;
        w.show();
        QApplication::processEvents();
        const int width = w.width();
        // The longest line the printing shows: the prefix and a page count.
        const QString prefix = LangLong(QStringLiteral("080")) + QStringLiteral(": ");
        for (const QString& text :
             {prefix + LangLong(QStringLiteral("079")), prefix + LangLong(QStringLiteral("078")) + " 120",
              prefix + LangLong(QStringLiteral("077")), LangLong(QStringLiteral("081"))}) {
            w.lblProgress->setText(text);
            QApplication::processEvents();
            EXPECT_EQ(w.width(), width) << language << ": " << s(text);
            EXPECT_LE(w.lblProgress->heightForWidth(w.lblProgress->width()), w.lblProgress->height())
                << language << ": " << s(text);
        }
    }
}

} // namespace
