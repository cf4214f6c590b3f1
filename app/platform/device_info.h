#pragma once

#include <QCoroTask>
#include <QString>

#include <memory>

// What a support ticket says about the machine it was written on.
struct DeviceInfoData
{
    QString computerName;
    int numberOfCores = 0;
    qint64 systemMemoryInMegabytes = 0;
    QString productName;
    QString displayVersion;
};

// The machine's description. Reading may fail (throws std::exception); callers report
// the failure's text instead of the data.
class DeviceInfo
{
public:
    virtual ~DeviceInfo() = default;
    virtual QCoro::Task<DeviceInfoData> read() = 0;

    // The process-wide layer; the system one until a test sets another.
    static std::shared_ptr<DeviceInfo> instance();
    // Null restores the system layer.
    static void setInstance(std::shared_ptr<DeviceInfo> layer);
};

// Reads QSysInfo and the kernel's /proc files. `procRoot` lets tests feed sample files.
class SystemDeviceInfo : public DeviceInfo
{
public:
    explicit SystemDeviceInfo(QString procRoot = QStringLiteral("/proc"));
    QCoro::Task<DeviceInfoData> read() override;

    // Parsers of the /proc texts, kept apart so their rules can be checked on samples.
    static int countProcessors(const QByteArray &cpuinfo);
    static qint64 memTotalMegabytes(const QByteArray &meminfo);

private:
    QString m_procRoot;
};
