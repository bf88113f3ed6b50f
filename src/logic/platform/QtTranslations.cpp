#include "platform/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <memory>

namespace platform {

namespace {

// Qt's catalogue for a language. Some catalogues still file the standard
// buttons' texts ("&Yes", "Cancel", ...) under the button box, where older Qt
// versions looked them up; today's Qt asks the platform theme for them, so a
// text not found there is looked up under the button box too.
class QtCatalogue : public QTranslator {
public:
    QString translate(const char* context, const char* sourceText, const char* disambiguation,
                      int n) const override
    {
        QString text = QTranslator::translate(context, sourceText, disambiguation, n);
        if (text.isEmpty() && qstrcmp(context, "QPlatformTheme") == 0)
            text = QTranslator::translate("QDialogButtonBox", sourceText, disambiguation, n);
        return text;
    }
};

// The one translator the program installs; replaced on each change.
std::unique_ptr<QTranslator>& installed()
{
    static std::unique_ptr<QTranslator> translator;
    return translator;
}

} // namespace

bool useQtTranslations(const QString& language)
{
    if (!QCoreApplication::instance())
        return false;
    std::unique_ptr<QTranslator>& current = installed();
    if (current) {
        QCoreApplication::removeTranslator(current.get());
        current.reset();
    }
    const QString code = language.trimmed().toLower();
    if (code.isEmpty() || code == QLatin1String("en"))
        return true;
    auto translator = std::make_unique<QtCatalogue>();
    // "qt_<code>" is the catalogue that holds (or names) every Qt module's texts.
    if (!translator->load(QStringLiteral("qt_") + code, QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    QCoreApplication::installTranslator(translator.get());
    current = std::move(translator);
    return true;
}

} // namespace platform
