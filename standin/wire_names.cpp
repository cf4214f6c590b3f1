#include "wire_names.h"

namespace standin::detail {

const QStringList &ticketStatuses()
{
    static const QStringList statuses = {QStringLiteral("OPEN"),         QStringLiteral("IN_PROGRESS"),
                                         QStringLiteral("WAITING_USER"), QStringLiteral("WAITING_ADMIN"),
                                         QStringLiteral("RESOLVED"),     QStringLiteral("CLOSED")};
    return statuses;
}

bool isClosedTicket(const QString &status)
{
    return status == u"RESOLVED" || status == u"CLOSED";
}

} // namespace standin::detail
