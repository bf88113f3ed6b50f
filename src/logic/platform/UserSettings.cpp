/*
 * Each save or read opens its own QSettings on the application's INI file; the calls share only
 * the folder override.
 */
#include "platform/UserSettings.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>

namespace platform {
namespace {

// Empty selects the default folder. Looked up on every call, so a change takes effect at the next
// one.
QString g_folder;

QString storeFile(const QString& app)
{
    QString folder = g_folder;
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
            + QStringLiteral("/quillpost");
    // Reads come through here too, so even a lookup creates the folder.
    QDir().mkpath(folder);
    QString name = app;
    // Keeps the name a single file inside the folder: "a/b" becomes "a_b.ini".
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    name.replace(QLatin1Char('\\'), QLatin1Char('_'));
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        name = QStringLiteral("_");
    return folder + QLatin1Char('/') + name + QStringLiteral(".ini");
}

QString settingsKey(const QString& section, const QString& key)
{
    // QSettings reads "/" as a group separator: keep section and key whole.
    QString s = section;
    QString k = key;
    s.replace(QLatin1Char('/'), QLatin1Char('_'));
    k.replace(QLatin1Char('/'), QLatin1Char('_'));
    // Section "x/y" with key "k" gives "x_y/k", the same entry as section "x_y".
    return s + QLatin1Char('/') + k;
}

} // namespace

void saveUserSetting(const QString& app, const QString& section, const QString& key, const QString& value)
{
    QSettings store(storeFile(app), QSettings::IniFormat);
    store.setValue(settingsKey(section, key), value);
    store.sync();
}

QString readUserSetting(const QString& app, const QString& section, const QString& key,
                        const QString& defaultValue)
{
    QSettings store(storeFile(app), QSettings::IniFormat);
    // A value saved as empty counts as present, so the default is not used.
    return store.value(settingsKey(section, key), defaultValue).toString();
}

void setUserSettingsFolder(const QString& folder)
{
    g_folder = folder;
}

} // namespace platform
