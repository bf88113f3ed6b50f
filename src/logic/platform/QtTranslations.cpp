#include "platform/QtTranslations.h"

#include <QCoreApplication>
#include <QDir>
#include <QHash>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <memory>
#include <vector>

namespace platform {

namespace {

QString key(const QString& context, const QString& source)
{
    return context + QChar(u'\u0004') + source;
}

// Qt's catalogues for a language, asked in turn, and the program's own texts
// for what none of them has. Some catalogues still file the standard
// buttons' texts ("&Yes", "Cancel", ...) under the button box, where older Qt
// versions looked them up; today's Qt asks the platform theme for them, so a
// text not found there is looked up under the button box too.
class QtCatalogue : public QTranslator {
public:
    QtCatalogue(std::vector<std::unique_ptr<QTranslator>> parts, const QList<QtOwnText>& own)
        : m_parts(std::move(parts))
    {
        for (const QtOwnText& t : own)
            if (!t.text.isEmpty())
                m_own.insert(key(t.context, t.source), t.text);
    }

    QString translate(const char* context, const char* sourceText, const char* disambiguation,
                      int n) const override
    {
        for (const auto& part : m_parts) {
            QString text = part->translate(context, sourceText, disambiguation, n);
            if (text.isEmpty() && qstrcmp(context, "QPlatformTheme") == 0)
                text = part->translate("QDialogButtonBox", sourceText, disambiguation, n);
            if (!text.isEmpty())
                return text;
        }
        return m_own.value(key(QString::fromUtf8(context), QString::fromUtf8(sourceText)));
    }

    bool isEmpty() const override { return m_parts.empty() && m_own.isEmpty(); }

private:
    std::vector<std::unique_ptr<QTranslator>> m_parts;
    QHash<QString, QString> m_own;
};

// The one translator the program installs; replaced on each change.
std::unique_ptr<QTranslator>& installed()
{
    static std::unique_ptr<QTranslator> translator;
    return translator;
}

// Qt writes dates, numbers and the names of file types in the default
// locale's language: the system's locale where it speaks the chosen
// language (its regional formats kept), else the language's own.
void useLocaleOf(const QString& code)
{
    const QLocale system = QLocale::system();
    const QLocale chosen(code.isEmpty() ? QStringLiteral("en") : code);
    QLocale::setDefault(system.language() == chosen.language() ? system : chosen);
}

} // namespace

QStringList qtCatalogueFiles(const QString& folder, const QString& language)
{
    // "qt_<code>" names (or holds) the texts of every module; "qtbase_<code>",
    // "qtmultimedia_<code>", ... hold one module's each. The tools' own
    // catalogues (assistant, designer, linguist) are not the program's.
    QStringList files = QDir(folder).entryList({QStringLiteral("qt*_") + language + QStringLiteral(".qm")},
                                               QDir::Files | QDir::Readable, QDir::Name);
    const QString all = QStringLiteral("qt_") + language + QStringLiteral(".qm");
    // The whole catalogue last: a module's own catalogue is the newer one.
    if (files.removeAll(all) > 0)
        files.append(all);
    return files;
}

bool useQtTranslations(const QString& language, const QList<QtOwnText>& ownTexts)
{
    if (!QCoreApplication::instance())
        return false;
    std::unique_ptr<QTranslator>& current = installed();
    if (current) {
        QCoreApplication::removeTranslator(current.get());
        current.reset();
    }
    const QString code = language.trimmed().toLower();
    useLocaleOf(code);
    if (code.isEmpty() || code == QLatin1String("en"))
        return true;
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    std::vector<std::unique_ptr<QTranslator>> parts;
    for (const QString& file : qtCatalogueFiles(folder, code)) {
        auto part = std::make_unique<QTranslator>();
        if (part->load(file, folder))
            parts.push_back(std::move(part));
    }
    const bool loaded = !parts.empty();
    if (!loaded && ownTexts.isEmpty())
        return false;
    auto translator = std::make_unique<QtCatalogue>(std::move(parts), ownTexts);
    QCoreApplication::installTranslator(translator.get());
    current = std::move(translator);
    return loaded;
}

} // namespace platform
