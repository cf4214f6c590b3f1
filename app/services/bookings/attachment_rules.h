#pragma once

#include <QString>
#include <QUrl>

#include <optional>

// Where a booking's attachments may be fetched from. A requester writes the list, so a
// reviewer's app must never contact a host the requester chose: only the service's own
// address is used, over https (plain http only on the machine itself). Pictures are read
// within the caps every shown picture has (PictureDownload).
namespace Attachments {

// The attachment's address resolved against the service (relative ones included); none
// when it points elsewhere or the exchange would not be protected.
std::optional<QUrl> serviceAddress(const QString &address);

} // namespace Attachments
