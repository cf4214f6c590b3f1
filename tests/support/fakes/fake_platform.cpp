/*
 * Stands in for device info, permissions, file opening and standard folders, logging requests and
 * answering from fields the test sets. The folder fake also creates real directories on disk, so
 * code under test can write into them.
 */
#include "support/fakes/fake_platform.h"

#include <QDir>

namespace fakes {

QCoro::Task<DeviceInfoData> FakeDeviceInfo::read()
{
    ++reads;
    if (failure)
        throw std::runtime_error(failure->toStdString());
    co_return data;
}

QCoro::Task<PermissionStatus> FakePermissions::status(Permission permission)
{
    calls.emplace_back(QStringLiteral("status"), permission);
    const auto it = statuses.find(permission);
    co_return it == statuses.end() ? PermissionStatus::granted : it->second;
}

QCoro::Task<PermissionStatus> FakePermissions::request(Permission permission)
{
    calls.emplace_back(QStringLiteral("request"), permission);
    // Later status() calls for this permission return this answer, replacing whatever the test had
    // put there.
    statuses[permission] = answerToRequest;
    co_return answerToRequest;
}

std::vector<Permission> FakePermissions::requested() const
{
    // Keeps call order and repeats, and leaves out status queries.
    std::vector<Permission> out;
    for (const auto &[kind, permission] : calls) {
        if (kind == QLatin1String("request"))
            out.push_back(permission);
    }
    return out;
}

OpenResult FakeFileOpener::openFile(const QString &path)
{
    openedFiles << path;
    return answer;
}

OpenResult FakeFileOpener::openUrl(const QString &url)
{
    // Thrown before recording, so openedUrls holds only addresses that got an answer; openFile
    // ignores failure.
    if (failure)
        throw std::runtime_error(failure->toStdString());
    openedUrls << url;
    return answer;
}

FakeStandardFolders::FakeStandardFolders(const QString &root) : root(root)
{
    // mkpath also creates missing parents, so root itself need not exist yet; the downloads folder
    // is made whatever hasDownloads says later.
    for (const char *sub : {"tmp", "support", "documents", "downloads"})
        QDir(root).mkpath(QString::fromLatin1(sub));
}

QString FakeStandardFolders::temporary() const
{
    return root + QStringLiteral("/tmp");
}

QString FakeStandardFolders::applicationSupport() const
{
    return root + QStringLiteral("/support");
}

QString FakeStandardFolders::documents() const
{
    return root + QStringLiteral("/documents");
}

std::optional<QString> FakeStandardFolders::downloads() const
{
    if (!hasDownloads)
        return std::nullopt;
    return root + QStringLiteral("/downloads");
}

} // namespace fakes
