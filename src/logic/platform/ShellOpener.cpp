/*
 * Checks a web address or a page's path and hands it to a replaceable launcher only when it
 * passes. A false result means either a refusal here or a launcher that did not hand it on.
 */
#include "platform/ShellOpener.h"

#include "platform/FileSystem.h"
#include "platform/ProgramFolder.h"

#include <QDesktopServices>
#include <QFileInfo>

namespace platform {
namespace {

class DesktopLauncher : public UrlLauncher {
public:
    bool launch(const QUrl& url) override { return QDesktopServices::openUrl(url); }
};

UrlLauncher* g_launcher = nullptr;

UrlLauncher& launcher()
{
    static DesktopLauncher desktop;
    return g_launcher ? *g_launcher : desktop;
}

} // namespace

bool openWebAddress(const QString& address)
{
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    // A host name typed without a scheme parses as a relative path, so its host is empty and it is
    // refused.
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return false;
    return launcher().launch(url);
}

bool openPreviewPage(const QString& filePath, const QString& allowedFolder)
{
    const QString path = normalizeSeparators(filePath);
    const QString folder = normalizeSeparators(allowedFolder);
    if (path.isEmpty() || folder.isEmpty())
        return false;
    const QFileInfo info(path);
    if (!info.isFile())
        return false;
    // Resolve links on the whole path: the page itself must lie in the folder.
    const QString canonical = info.canonicalFilePath();
    const QString root = QFileInfo(folder).canonicalFilePath();
    // The added slash keeps out siblings with a similar name: root "/tmp/out" does not admit
    // "/tmp/output/a.html".
    if (canonical.isEmpty() || root.isEmpty() || !canonical.startsWith(root + QLatin1Char('/')))
        return false;
    // The resolved path is launched, so the file opened is the one just checked.
    return launcher().launch(QUrl::fromLocalFile(canonical));
}

void setUrlLauncher(UrlLauncher* l)
{
    g_launcher = l;
}

} // namespace platform
