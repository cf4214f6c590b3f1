/*
 * Hands files and addresses to the desktop through one shared layer, created on first use. Both
 * routes turn their argument into a QUrl and meet in one function, which reports failure as a
 * message in the result instead of throwing.
 */
#include "platform/ui/file_opener.h"

#include <QDesktopServices>
#include <QUrl>

namespace {
std::shared_ptr<FileOpener> &fileOpenerSlot()
{
    static std::shared_ptr<FileOpener> layer;
    return layer;
}

OpenResult open(const QUrl &url)
{
    if (!url.isValid())
        return {false, QStringLiteral("Invalid address")};
    // The desktop's opener only says whether it could start a handler.
    if (QDesktopServices::openUrl(url))
        return {true, {}};
    return {false, QStringLiteral("No application available to open %1").arg(url.toDisplayString())};
}
} // namespace

bool FileOpener::canOpenUrl(const QString &url)
{
    const QUrl parsed(url);
    // A relative address has no scheme to judge, so it is refused before the scheme is looked at.
    if (!parsed.isValid() || parsed.isRelative())
        return false;
    const QString scheme = parsed.scheme().toLower();
    if (scheme == QLatin1String("file"))
        return true;
    // A web address also needs a host; other schemes, mailto for one, end here as false.
    return (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !parsed.host().isEmpty();
}

std::shared_ptr<FileOpener> FileOpener::instance()
{
    if (!fileOpenerSlot())
        fileOpenerSlot() = std::make_shared<DesktopFileOpener>();
    return fileOpenerSlot();
}

void FileOpener::setInstance(std::shared_ptr<FileOpener> layer)
{
    fileOpenerSlot() = std::move(layer);
}

OpenResult DesktopFileOpener::openFile(const QString &path)
{
    // An empty path becomes an empty QUrl, which open() answers with "Invalid address".
    return open(QUrl::fromLocalFile(path));
}

OpenResult DesktopFileOpener::openUrl(const QString &url)
{
    return open(QUrl(url));
}
