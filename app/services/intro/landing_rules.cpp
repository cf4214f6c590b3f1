/*
 * Supplies the landing page's platform cards, turns the service's version reply into a badge, and
 * words the outcome of an intro GIF export. The cards are constant rows of source text; the card
 * functions take one row and decide from its flags which texts go through L10n, so the table
 * itself holds nothing translated. versionFromReply comes before versionBadge, which takes the
 * object it lets through.
 */
#include "services/intro/landing_rules.h"

#include "l10n/l10n.h"

#include <QJsonDocument>
#include <QJsonParseError>

#include <cmath>

namespace Landing {

const std::array<PlatformCard, kPlatforms> &platformCards()
{
    // The rows fill PlatformCard in field order, so a new field in the middle must be placed in
    // every row. kPlatforms must grow with the list, or the extra row does not compile.
    static const std::array<PlatformCard, kPlatforms> cards = {{
        {ORV_TR_NOOP("Web Application"), true, "public", ORV_TR_NOOP("Access instantly from any browser"),
         "12.5 MB", ORV_TR_NOOP("Available Now"), true, true, CardAction::signIn, ""},
        {ORV_TR_NOOP("Android"), true, "android", ORV_TR_NOOP("Download APK directly"), "97 MB",
         "Android 8.0+", false, true, CardAction::download, "/uploads/orvela-scheduler-latest.apk"},
        {ORV_TR_NOOP("Windows"), true, "desktop_windows", ORV_TR_NOOP("Download installer (.exe)"),
         "17 MB", "Windows 10+", false, true, CardAction::download,
         "/uploads/orvela-scheduler-windows-latest.exe"},
        {ORV_TR_NOOP("Linux"), true, "computer", ORV_TR_NOOP("Download tar.gz"), "28 MB",
         "Ubuntu 20.04+", false, true, CardAction::download,
         "/uploads/orvela-scheduler-linux-latest.tar.gz"},
        {"macOS", false, "laptop_mac", ORV_TR_NOOP("Coming soon"), "TBA", "macOS 12+", false, false,
         CardAction::nothing, ""},
        {"iOS", false, "phone_iphone", ORV_TR_NOOP("Coming soon"), "TBA", "iOS 14+", false, false,
         CardAction::nothing, ""},
    }};
    return cards;
}

QString cardTitle(const PlatformCard &card)
{
    const QString title = QString::fromUtf8(card.title);
    return card.translateTitle ? L10n::get(title) : title;
}

QString cardDescription(const PlatformCard &card)
{
    return L10n::get(QString::fromUtf8(card.description));
}

QString cardRequirement(const PlatformCard &card)
{
    const QString requirement = QString::fromUtf8(card.requirement);
    return card.translateRequirement ? L10n::get(requirement) : requirement;
}

QString downloadAddress(const QString &baseUrl, const PlatformCard &card)
{
    return baseUrl + QString::fromLatin1(card.path);
}

std::optional<QJsonObject> versionFromReply(int status, const QByteArray &body)
{
    if (status != 200)
        return std::nullopt;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    // A body such as [1, 2] parses without error but is no object, so it is refused like broken
    // JSON.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

QString versionBadge(const QJsonObject &version)
{
    // Numbers are accepted as well as text, so 1.5 gives "1.5"; a missing key, null, true or a
    // list gives an empty string, which drops that part of the badge.
    auto text = [&version](const char *key) {
        const QJsonValue v = version.value(QLatin1String(key));
        if (v.isString())
            return v.toString().trimmed();
        if (v.isDouble())
            return QString::number(v.toDouble());
        return QString();
    };
    const QString number = text("version");
    const QString environment = text("environment");
    QStringList parts;
    if (!number.isEmpty())
        parts << QStringLiteral("v") + number;
    if (!environment.isEmpty())
        parts << environment;
    return parts.join(QStringLiteral(" • "));
}

} // namespace Landing

namespace IntroExport {

QString megabytes(qint64 bytes)
{
    // Rounding to whole tenths first settles ties before the text is made: 1310720 bytes are 1.25
    // MB, or 12.5 tenths, rounded to 13 and shown as "1.3".
    const double tenths = std::round(double(bytes) / 1048576.0 * 10.0);
    return QString::number(tenths / 10.0, 'f', 1);
}

QString doneMessage(const QString &fileName, qint64 bytes)
{
    return L10n::trArgs(QStringLiteral("%s downloaded · %s MB"), {fileName, megabytes(bytes)});
}

QString noFileMessage()
{
    return L10n::tr(QStringLiteral("Couldn't encode the GIF."));
}

QString failedMessage(const QString &why)
{
    return L10n::trArgs(QStringLiteral("Failed: %s"), {why});
}

} // namespace IntroExport
