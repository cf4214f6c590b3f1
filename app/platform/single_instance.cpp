#include "platform/single_instance.h"

#include "services/badges/guest_links.h"

namespace {

constexpr QByteArrayView kShow = "show\n";
constexpr QByteArrayView kOpen = "open ";

std::optional<QString> firstGuestLink(const QStringList &arguments)
{
    // The first argument is the program itself.
    for (qsizetype i = 1; i < arguments.size(); ++i)
        if (GuestLinks::routeFor(arguments[i]))
            return arguments[i].trimmed();
    return std::nullopt;
}

} // namespace

QByteArray SingleInstance::requestFor(const QStringList &arguments)
{
    const auto link = firstGuestLink(arguments);
    if (!link)
        return kShow.toByteArray();
    QByteArray line = kOpen.toByteArray() + link->toUtf8().toPercentEncoding() + '\n';
    // A link too long to be read at the other end only brings the window forward.
    return line.size() <= kMaxRequestBytes ? line : kShow.toByteArray();
}

SingleInstance::Request SingleInstance::readRequest(const QByteArray &line)
{
    if (line.size() > kMaxRequestBytes || !line.endsWith('\n'))
        return {};
    if (line == kShow)
        return {true, {}};
    if (!line.startsWith(kOpen))
        return {};
    const QByteArray encoded = line.mid(kOpen.size(), line.size() - kOpen.size() - 1);
    const QString link = QString::fromUtf8(QByteArray::fromPercentEncoding(encoded));
    // The socket is the user's own, but what arrives is still outside input: only a link
    // that names a guest page is opened, through the same check as a first start's.
    if (!GuestLinks::routeFor(link))
        return {};
    return {true, link};
}

bool runOrHandOver(SingleInstance &instance, const QStringList &arguments)
{
    if (!instance.tryAcquire()) {
        instance.handOver(arguments);
        return false;
    }
    QObject::connect(&instance, &SingleInstance::linkReceived, IncomingLinks::instance(),
                     &IncomingLinks::deliver);
    return true;
}

IncomingLinks *IncomingLinks::instance()
{
    static IncomingLinks links;
    return &links;
}

void IncomingLinks::deliver(const QString &link)
{
    m_pending << link;
    Q_EMIT linkArrived();
}

QStringList IncomingLinks::takePending()
{
    return std::exchange(m_pending, {});
}
