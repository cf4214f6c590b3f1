#pragma once

#include <QString>
#include <QUrl>

#include <optional>

// Where a booking's attachments may be fetched from. A requester writes the list, so a
// reviewer's app must never contact a host the requester chose: only the service's own
// address is used, over https (plain http only on the machine itself), and a picture is
// read up to a fixed size.
namespace Attachments {

// Pictures larger than this are not read (the preview shows the file's icon instead).
inline constexpr qint64 kMaxPictureBytes = 20 * 1024 * 1024;

// The attachment's address resolved against the service (relative ones included); none
// when it points elsewhere or the exchange would not be protected.
std::optional<QUrl> serviceAddress(const QString &address);

} // namespace Attachments
