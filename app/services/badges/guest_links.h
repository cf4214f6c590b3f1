#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The public guest pages reached from a link the guest was sent: a badge ("/b/<code>"),
// an attendee page ("/attendee/<id>") or an event invitation ("/e/<code>"). The link
// may come whole (any web address whose path is one of those), as a bare path, or
// with the app's own scheme ("orvela://b/<code>"). The same way, "orvela://intro-loop"
// or the bare path "/intro-loop" opens the intro loop.
namespace GuestLinks {

// The app route of `link`, its code percent-encoded as one path segment; nothing for
// anything else (other paths, empty codes, more segments, other schemes).
std::optional<QString> routeFor(const QString &link);

// The first start argument that is a guest link, as its route.
std::optional<QString> routeFromArguments(const QStringList &arguments);

} // namespace GuestLinks
