#pragma once
// Opening web pages and the built preview page in the user's browser.
// Only two kinds of target are ever opened:
//   - http and https addresses (with a host);
//   - a local file that the caller marks as the built preview page, and that
//     lies inside the folder the caller names (no "..", no link out of it).
// Everything else is refused and nothing is started. Tests replace the
// launcher to record what would be opened.
#include <QString>
#include <QUrl>

namespace platform {

class UrlLauncher {
public:
    virtual ~UrlLauncher() = default;
    // Hands an already checked URL to the desktop. True when it was handed on.
    virtual bool launch(const QUrl& url) = 0;
};

// Opens an http or https address. False (nothing opened) for any other scheme,
// an address without a host, or text that is not an address.
bool openWebAddress(const QString& address);

// Opens the preview page `filePath`, which must be an existing file inside
// `allowedFolder` (checked after resolving links). False otherwise.
bool openPreviewPage(const QString& filePath, const QString& allowedFolder);

// The launcher in use (QDesktopServices by default). setUrlLauncher(nullptr)
// restores the default; the caller keeps ownership.
void setUrlLauncher(UrlLauncher* launcher);

} // namespace platform
