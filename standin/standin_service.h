#pragma once

#include "http_types.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>
#include <QTimeZone>

#include <chrono>
#include <functional>
#include <memory>

namespace standin {

// What one account may put on the service's disk and into its conversations: far more
// than a person's working day asks, so only a caller filling the service meets them.
// Tests set small ones.
struct ServiceLimits
{
    static constexpr qint64 kGiB = 1024LL * 1024 * 1024;
    // Uploads (attachments and pictures): how many may be arriving at once, how many
    // may begin within `uploadWindow`, and how much the account's stored files may
    // hold in all.
    int uploadsAtOnce = 4;
    int uploadsPerWindow = 60;
    std::chrono::milliseconds uploadWindow{10 * 60 * 1000};
    qint64 storedBytes = 3 * kGiB;
    // Chat messages posted within `messageWindow`: a long conversation in one sitting
    // fits, a flood of them does not.
    int messagesPerWindow = 240;
    std::chrono::milliseconds messageWindow{10 * 60 * 1000};
};

namespace detail {
struct ServiceState;
}
class RequestIdMemory;

// The stateful stand-in of the scheduling service: accounts, sessions, bookings,
// notifications and tickets in memory, seeded from a JSON file; uploaded files in a
// temporary folder of its own, removed with it. It is a plain function of requests, so tests can drive it without sockets.
class StandinService : public RequestHandler
{
public:
    static constexpr const char *kSessionCookieName = "auth_session";
    static constexpr const char *kDefaultSeed = ":/standin/demo.json";

    // Throws std::runtime_error when the seed cannot be read.
    explicit StandinService(const QString &seedPath = QString::fromLatin1(kDefaultSeed));
    // From a seed already read (tests change the demo seed before starting on it).
    explicit StandinService(const QJsonObject &seed);
    // On a clock of the test's from the start, so the demo days are laid out around the
    // moment the test chose rather than around the real today.
    StandinService(const QJsonObject &seed, std::function<QDateTime()> clock);
    ~StandinService() override;

    // The demo seed with every feature's part merged in, as the default start reads it.
    static QJsonObject demoSeed();

    std::optional<HttpResponse> handle(const HttpRequest &request) override;
    // Uploads take files up to their routes' limits, written to the service's own
    // folder as they arrive; every other route takes the default.
    qint64 bodyLimit(const HttpRequest &head) const override;
    HttpResponse bodyTooLarge(const HttpRequest &head) const override;
    QString bodyFolder() const override;
    // An upload's head is checked before its body: the caller must be signed in with a
    // right to upload, within its rate, its uploads at once and its stored bytes.
    BodyAdmission admitBody(const HttpRequest &head) const override;

    // The accounts of the seed, for the start-up banner; passwords as the seed holds them.
    struct DemoAccount
    {
        QString login;
        QString password;
        QStringList roles;
        QString accessStatus;
        bool mustChangePassword = false;
        bool isActive = true;
    };
    QList<DemoAccount> demoAccounts() const;

    // Hooks for tests and demos; each answers false when the login is unknown.
    bool approveUser(const QString &login, const QStringList &roles = {});
    bool rejectUser(const QString &login, const QString &reason);
    // The user as the service would send it, or an empty object.
    QJsonObject userByLogin(const QString &login) const;
    // Adds a notification (an "id" and "createdAt" are filled in when missing); returns its id.
    QString pushNotification(const QJsonObject &notification);
    // The user of a live session token (present, not expired, account active).
    std::optional<QString> userIdForSession(const QString &token) const;
    // Receives every live event (new notifications, booking changes) with the id of
    // the user it is for; the websocket side sends it to that user's sockets.
    void setEventSink(std::function<void(const QString &userId, const QJsonObject &event)> sink);
    // The record GET /api/version/current answers with; until one is set the route is
    // unknown (404). The run command sets defaultVersionRecord().
    void setVersionRecord(const QJsonObject &record);
    QJsonObject versionRecord() const;
    static QJsonObject defaultVersionRecord();
    // Replaces the push tokens the service lists for a user (each like {"id", "token",
    // "platform", "isValid"}); false when the login is unknown.
    bool setFcmTokens(const QString &login, const QJsonArray &tokens);
    // A code a watch shows while it waits for approval (kept in capitals).
    void addPairingCode(const QString &code);
    // The id of the user who approved `code`, or empty while it is not approved.
    QString pairingApprovedBy(const QString &code) const;
    // The next request to a dashboard route (its path, such as "/api/fit/metrics") is
    // answered `delayMs` late, and with `failStatus` instead of its figures when that is
    // not 0. Plans queue up per path.
    void planDashboardReply(const QString &path, int delayMs, int failStatus = 0);
    // Clock used for session expiry and time stamps. A reading without a zone is the
    // venue's wall clock; others are instants.
    void setClock(std::function<QDateTime()> clock);
    // The venue's zone, which every "today", "now" and "past" of the rules reads
    // (default: the ORVELA_VENUE_TIME_ZONE setting, else the venue's own zone).
    void setVenueTimeZone(const QTimeZone &zone);
    // How many keys the throttles (sign-in, access requests) hold now.
    int throttleKeys() const;
    void setLimits(const ServiceLimits &limits);
    // Uploads of an account arriving now, and the bytes its stored files hold (for
    // tests); 0 for an unknown login.
    int uploadsArriving(const QString &login) const;
    qint64 storedBytesOf(const QString &login) const;
    // Serves `data` as "/uploads/<name>" to anyone (the venue film).
    void setPublicUpload(const QString &name, const QString &type, const QByteArray &data);

private:
    std::unique_ptr<detail::ServiceState> d;
    // Replies to POSTs by request id, for every route behind sign-in.
    std::unique_ptr<RequestIdMemory> m_requestIds;
};

} // namespace standin
