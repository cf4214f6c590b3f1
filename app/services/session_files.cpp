/*
 * Keeps files in a "session" folder under the user's cache, readable by the owner alone. Writing
 * makes the folder itself, so no set-up call has to come first, while clearing works out the same
 * path without making it. The base path is looked up again on each call, so a test override
 * applies from the next one.
 */
#include "services/session_files.h"

#include "utils/download_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace SessionFiles {

namespace {

constexpr QFileDevice::Permissions kOwnerOnlyFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
// The execute right is what lets the owner reach files inside a folder.
constexpr QFileDevice::Permissions kOwnerOnlyFolder =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

std::optional<QString> &baseForTesting()
{
    static std::optional<QString> base;
    return base;
}

QString wantedFolder()
{
    const QString base = baseForTesting().value_or(QStandardPaths::writableLocation(QStandardPaths::CacheLocation));
    return base.isEmpty() ? QString() : QDir(base).filePath(QStringLiteral("session"));
}

} // namespace

QString folder()
{
    const QString wanted = wantedFolder();
    if (wanted.isEmpty() || !QDir().mkpath(wanted))
        return {};
    // Made or found: either way only its owner may look inside, whatever the umask.
    if (!QFile::setPermissions(wanted, kOwnerOnlyFolder))
        return {};
    return wanted;
}

QString write(const QString &name, const QByteArray &bytes)
{
    const QString where = folder();
    if (where.isEmpty())
        throw FileSystemError("The session folder cannot be made");
    QFile file;
    const QString path = createNewFile(where, name, file);
    // Owner-only before a byte of it is written.
    if (!file.setPermissions(kOwnerOnlyFile) || file.write(bytes) != bytes.size() || !file.flush()) {
        // Taken before closing, which can reset the error text. The file is then removed, so a
        // failed write leaves no partial copy behind.
        const QString why = file.errorString();
        file.close();
        QFile::remove(path);
        throw FileSystemError(QStringLiteral("Cannot write %1: %2").arg(path, why).toStdString());
    }
    file.close();
    return path;
}

void restrict(const QString &path)
{
    QFile::setPermissions(path, kOwnerOnlyFile);
}

void setCacheFolderForTesting(std::optional<QString> folder)
{
    baseForTesting() = std::move(folder);
}

void clear()
{
    // An empty path would make QDir mean the working directory, and that would be deleted instead.
    if (const QString dir = wantedFolder(); !dir.isEmpty())
        QDir(dir).removeRecursively();
}

} // namespace SessionFiles
