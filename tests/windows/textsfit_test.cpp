// Every window of the program, opened offscreen with the English and with the
// Swedish language file: no text is cut by its control, and no two controls
// cover each other unless the window is designed to stack them.
#include "EveryWindow.h"

#include "frame/DivuDudezo.h"

using namespace looktest;

namespace {

using TextsFitTest = EveryWindow;

TEST_F(TextsFitTest, EveryTextFitsItsControlInEnglishAndSwedish)
{
    for (const char* language : {"english.lng", "svenska.lng"}) {
        LanguageFile = folder.file(QStringLiteral("data/") + QLatin1String(language));
        QStringList faults;
        lookAtEveryWindow([&](const QString& window, QWidget* w) {
            for (const QString& f : looktest::cutTexts(w))
                faults << window + QStringLiteral(": ") + f;
        });
        EXPECT_TRUE(faults.isEmpty()) << language << ":\n" << s(faults.join(QLatin1Char('\n')));
    }
}

TEST_F(TextsFitTest, NoTwoControlsOverlapUnlessTheWindowStacksThem)
{
    for (const char* language : {"english.lng", "svenska.lng"}) {
        LanguageFile = folder.file(QStringLiteral("data/") + QLatin1String(language));
        QStringList faults;
        lookAtEveryWindow([&](const QString& window, QWidget* w) {
            for (const QString& f : looktest::overlaps(w, kStacked))
                faults << window + QStringLiteral(": ") + f;
        });
        EXPECT_TRUE(faults.isEmpty()) << language << ":\n" << s(faults.join(QLatin1Char('\n')));
    }
}

} // namespace
