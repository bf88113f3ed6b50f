// The About box: version line, the user's name under its heading, the
// picture button that shows its pressed picture and closes the box, and the
// keys that close it.
#include "common/TempProgramFolder.h"
#include "frame/DivuDudezo.h"
#include "frame/KaAbout.h"
#include "frame/KaMDI.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <gtest/gtest.h>

namespace {

// Turns a QString into a std::string, so that EXPECT_EQ compares it with a plain C string and a
// failure prints readable text.
std::string s(const QString& text)
{
    return text.toStdString();
}

// Builds one left-button event and hands it straight to the widget. sendEvent returns only after
// the handler has run, so a test can check the result on its next line without running an event
// loop.
void mouse(QWidget* target, QEvent::Type type)
{
    const QPointF inside(5, 5);
    // Qt names the button that changed and, separately, the buttons still held afterwards: a press
    // holds the left button, a release holds none.
    QMouseEvent event(type, inside, target->mapToGlobal(inside), Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

} // namespace

// A heading without a colon gets one, a heading that ends in a colon gets no second, and an empty
// heading shows the colon alone.
TEST(AboutBox, HeadingGetsOneColonAndTheNameMayBeEmpty)
{
    qptest::TempProgramFolder folder;
    struct Row {
        const char* heading;
        const char* user;
        const char* shown;
    };
    const Row rows[] = {
        {"Licensed to", "Ada Lovelace", "Licensed to:"},
        {"Licensed to:", "", "Licensed to:"},
        {"", "", ":"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.heading);
        folder.write(QStringLiteral("data/english.lng"),
                     QByteArray("[Cap]\r\n1200=About it\r\n1201=") + row.heading + "\r\n");
        // The language file and the user's name must be in place before the box is constructed,
        // because the labels are checked without showing it.
        LanguageFile = folder.file(QStringLiteral("data/english.lng"));
        UserName = QString::fromLatin1(row.user);
        KaAbout about;
        EXPECT_EQ(s(about.lblA[0]->text()), row.shown);
        EXPECT_EQ(s(about.lblA[1]->text()), row.user);
        EXPECT_EQ(s(about.windowTitle()), "About it");
        EXPECT_EQ(s(about.lblVer->text()), "Version: " QP_PROJECT_VERSION);
    }
}

TEST(AboutBox, ThePictureButtonShowsItsPressedPictureAndCloses)
{
    qptest::TempProgramFolder folder(true);
    KaAbout about;
    about.show();
    const QImage released = about.imgOK[0].toImage();
    const QImage pressed = about.imgOK[1].toImage();
    // Two pictures that both failed to load would be equal, and the comparisons below would then
    // prove nothing.
    ASSERT_NE(released, pressed);
    EXPECT_EQ(about.imgOKBtn->pixmap().toImage(), released);
    mouse(about.imgOKBtn, QEvent::MouseButtonPress);
    EXPECT_EQ(about.imgOKBtn->pixmap().toImage(), pressed);
    EXPECT_TRUE(about.isVisible());
    mouse(about.imgOKBtn, QEvent::MouseButtonRelease);
    EXPECT_EQ(about.imgOKBtn->pixmap().toImage(), released);
    EXPECT_FALSE(about.isVisible());
    EXPECT_EQ(about.result(), QDialog::Accepted);
}

// The keyboard closes the box as the picture button does: Enter (the main
// keyboard's and the keypad's) and Escape; other keys leave it open.
TEST(AboutBox, EnterAndEscapeCloseIt)
{
    qptest::TempProgramFolder folder(true);
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool closes;
    } keys[] = {
        {Qt::Key_Return, Qt::NoModifier, true}, {Qt::Key_Enter, Qt::KeypadModifier, true},
        {Qt::Key_Escape, Qt::NoModifier, true}, {Qt::Key_Space, Qt::NoModifier, false},
        {Qt::Key_A, Qt::NoModifier, false},
    };
    for (const auto& k : keys) {
        SCOPED_TRACE(int(k.key));
        // Each key gets a new box, since one closed by an earlier key would already be hidden.
        KaAbout about;
        about.show();
        QKeyEvent press(QEvent::KeyPress, k.key, k.modifiers);
        QApplication::sendEvent(&about, &press);
        EXPECT_EQ(about.isVisible(), !k.closes);
    }
}
