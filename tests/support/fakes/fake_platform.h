#pragma once

// Fakes of the platform layers that record what the code asked of them. Install one
// with the layer's setInstance() and reset with setInstance(nullptr) in cleanup().

#include "platform/device_info.h"
#include "platform/haptics.h"
#include "platform/permissions.h"
#include "platform/reduced_motion.h"
#include "platform/standard_folders.h"
#include "platform/ui/file_opener.h"

#include <QHash>
#include <QStringList>

#include <map>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

namespace fakes {

class FakeDeviceInfo : public DeviceInfo
{
public:
    DeviceInfoData data{QStringLiteral("DESK-01"), 8, 16384, QStringLiteral("Test OS 1"),
                        QStringLiteral("24H2")};
    // When set, read() fails with this text.
    std::optional<QString> failure;
    int reads = 0;

    QCoro::Task<DeviceInfoData> read() override;
};

class FakePermissions : public Permissions
{
public:
    std::map<Permission, PermissionStatus> statuses; // missing → granted
    // What a request turns a permission into.
    PermissionStatus answerToRequest = PermissionStatus::granted;
    std::vector<std::pair<QString, Permission>> calls; // ("status"|"request", permission)

    QCoro::Task<PermissionStatus> status(Permission permission) override;
    QCoro::Task<PermissionStatus> request(Permission permission) override;
    std::vector<Permission> requested() const;
};

class FakeFileOpener : public FileOpener
{
public:
    QStringList openedFiles;
    QStringList openedUrls;
    OpenResult answer{true, {}};
    // What canOpenUrl answers; when `failure` is set, openUrl throws it.
    bool canOpen = true;
    std::optional<QString> failure;

    OpenResult openFile(const QString &path) override;
    OpenResult openUrl(const QString &url) override;
    bool canOpenUrl(const QString &) override { return canOpen; }
};

// Every folder under one root (a QTemporaryDir of the test).
class FakeStandardFolders : public StandardFolders
{
public:
    explicit FakeStandardFolders(const QString &root);
    QString root;
    bool hasDownloads = true;

    QString temporary() const override;
    QString applicationSupport() const override;
    QString documents() const override;
    std::optional<QString> downloads() const override;
};

class FakeReducedMotion : public ReducedMotion
{
public:
    bool value = false;
    bool enabled() const override { return value; }
};

class FakeHaptics : public Haptics
{
public:
    QStringList calls;
    void selectionClick() override { calls << QStringLiteral("selectionClick"); }
    void lightImpact() override { calls << QStringLiteral("lightImpact"); }
    void mediumImpact() override { calls << QStringLiteral("mediumImpact"); }
    void heavyImpact() override { calls << QStringLiteral("heavyImpact"); }
};

} // namespace fakes
