#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <array>
#include <optional>

// What the product landing page shows that does not need a window.
namespace Landing {

// What a platform card's press does.
enum class CardAction { signIn, download, nothing };

struct PlatformCard
{
    const char *title;       // English source text
    bool translateTitle;
    const char *icon;        // icon name
    const char *description; // English source text
    const char *size;        // not translated
    const char *requirement; // translated only when `translateRequirement`
    bool translateRequirement;
    bool available;
    CardAction action;
    const char *path;        // the download under the API base address
};

inline constexpr int kPlatforms = 6;
const std::array<PlatformCard, kPlatforms> &platformCards();

// The card's texts in the current language.
QString cardTitle(const PlatformCard &card);
QString cardDescription(const PlatformCard &card);
QString cardRequirement(const PlatformCard &card);

// The address a card downloads from: the service's base address and the card's path.
QString downloadAddress(const QString &baseUrl, const PlatformCard &card);

// The most of the version reply's body the landing page reads: a version document is a
// few dozen bytes; a body that runs past this is dropped, since the request has no
// time limit that would end an endless one.
inline constexpr qint64 kMaxVersionBody = 8 * 1024;

// The service's version reply, kept only when it is exactly a 200 whose body is a JSON
// object.
std::optional<QJsonObject> versionFromReply(int status, const QByteArray &body);
// "v1.4.2 • production"; a missing part is left out ("v1.4.2", "production").
QString versionBadge(const QJsonObject &version);

} // namespace Landing

// The outcome lines of an intro GIF export, in the user's language:
// "orvela-intro.gif downloaded · 3.0 MB".
namespace IntroExport {
inline constexpr const char *kFileName = "orvela-intro.gif";
inline constexpr int kFrames = 62;
inline constexpr int kSize = 640;
inline constexpr int kDelayCentiseconds = 5;
// The megabytes of a byte count, with one decimal (half away from zero).
QString megabytes(qint64 bytes);
// Names the file as it was written.
QString doneMessage(const QString &fileName, qint64 bytes);
QString noFileMessage();
QString failedMessage(const QString &why);
// Film time of frame i of the export.
inline double frameTime(int i) { return double(i) / (kFrames - 1); }
} // namespace IntroExport
