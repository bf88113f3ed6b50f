#pragma once
// The per-user settings store: the few values kept outside the program folder
// (the program records its folder there). Kept with QSettings in an INI file
// under the user's configuration folder (or the folder set for tests).
#include <QString>

namespace platform {

// Writes one value under application, section and key.
void saveUserSetting(const QString& app, const QString& section, const QString& key, const QString& value);

// Reads one value; `defaultValue` when it is absent.
QString readUserSetting(const QString& app, const QString& section, const QString& key,
                        const QString& defaultValue = QString());

// Keeps the store in `folder` instead of the user's configuration folder
// (tests). An empty folder goes back to the default.
void setUserSettingsFolder(const QString& folder);

} // namespace platform
