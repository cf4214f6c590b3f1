/*
 * Gathers the machine's description for a support ticket. SystemDeviceInfo::read() loads two files
 * below m_procRoot and passes their text to static parsers, which answer 0 when they find nothing.
 * read() then decides what a 0 means: the core count has a fallback, the memory size does not.
 */
#include "platform/device_info.h"

#include <QFile>
#include <QRegularExpression>
#include <QSysInfo>
#include <QThread>

#include <stdexcept>

namespace {
std::shared_ptr<DeviceInfo> &deviceInfoSlot()
{
    static std::shared_ptr<DeviceInfo> layer;
    return layer;
}

// A file that cannot be opened gives empty bytes, which the parsers turn into 0 just like text
// without the wanted line.
QByteArray readProcFile(const QString &path)
{
    QFile f(path);
    // /proc files report a size of 0, so read until the end instead of by size.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}
} // namespace

std::shared_ptr<DeviceInfo> DeviceInfo::instance()
{
    if (!deviceInfoSlot())
        deviceInfoSlot() = std::make_shared<SystemDeviceInfo>();
    return deviceInfoSlot();
}

void DeviceInfo::setInstance(std::shared_ptr<DeviceInfo> layer)
{
    deviceInfoSlot() = std::move(layer);
}

SystemDeviceInfo::SystemDeviceInfo(QString procRoot) : m_procRoot(std::move(procRoot)) {}

int SystemDeviceInfo::countProcessors(const QByteArray &cpuinfo)
{
    // MultilineOption lets ^ match at each line start, so "processor : 0" and "processor : 1" on
    // two lines count as 2, while the word inside another line is ignored.
    static const QRegularExpression processorLine(QStringLiteral("^processor\\s*:"),
                                                  QRegularExpression::MultilineOption);
    int n = 0;
    auto it = processorLine.globalMatch(QString::fromLatin1(cpuinfo));
    while (it.hasNext()) {
        it.next();
        ++n;
    }
    return n;
}

qint64 SystemDeviceInfo::memTotalMegabytes(const QByteArray &meminfo)
{
    static const QRegularExpression memTotal(QStringLiteral("^MemTotal:\\s*(\\d+)\\s*kB"),
                                             QRegularExpression::MultilineOption);
    const auto m = memTotal.match(QString::fromLatin1(meminfo));
    if (!m.hasMatch())
        return 0;
    // The file gives kB and the division drops the remainder: 16318480 kB becomes 15936.
    return m.captured(1).toLongLong() / 1024;
}

QCoro::Task<DeviceInfoData> SystemDeviceInfo::read()
{
    DeviceInfoData d;
    d.computerName = QSysInfo::machineHostName();
    d.numberOfCores = countProcessors(readProcFile(m_procRoot + QStringLiteral("/cpuinfo")));
    if (d.numberOfCores <= 0)
        d.numberOfCores = QThread::idealThreadCount();
    d.systemMemoryInMegabytes =
        memTotalMegabytes(readProcFile(m_procRoot + QStringLiteral("/meminfo")));
    // There is no second source for the memory size, so the whole read fails, and the exception
    // reaches the caller through the Task.
    if (d.systemMemoryInMegabytes <= 0)
        throw std::runtime_error("The amount of memory cannot be read");
    d.productName = QSysInfo::prettyProductName();
    d.displayVersion = QSysInfo::productVersion();
    co_return d;
}
