#pragma once

#include "models/invitation.h"
#include "services/api_exceptions.h"

#include <QCoroTask>
#include <QDate>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <chrono>
#include <exception>
#include <functional>
#include <optional>

class Booking;
class Ticket;
class DayAvailability;
class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;

// The one client of the scheduling service. Every request goes through the verbs, the
// uploads or the endpoint methods below; each completes with the decoded reply (a JSON
// object; any other JSON value arrives wrapped as {"data": value}) or fails with
// ApiException, UnauthorizedException or a TransportException.
class ApiService : public QObject
{
public:
    static ApiService &instance();

    // Filled by the session provider: ends the session everywhere when the service
    // answers 401. Called synchronously before UnauthorizedException is raised.
    static std::function<void()> sessionExpiredHandler;

    // Loads the persisted session cookie once per process.
    QCoro::Task<void> initialize();
    // Holds and persists the cookie; none clears it and deletes the stored copy.
    QCoro::Task<void> setSessionCookie(std::optional<QString> cookie);
    // Exactly what goes out in the "Cookie" header ("name=value; name=value").
    std::optional<QString> sessionCookie() const { return m_cookie; }

    // Verbs. `path` begins with "/api/" and may carry a query the caller built with
    // UrlEncoding. Each takes the cookies that its reply sets.
    QCoro::Task<QJsonObject> get(const QString &path);
    QCoro::Task<QJsonObject> post(const QString &path, const QJsonObject &body);
    // The changes take the id of the user's action (see below); without one each call
    // makes its own.
    QCoro::Task<QJsonObject> put(const QString &path, const QJsonObject &body, const QString &requestId = {});
    QCoro::Task<QJsonObject> patch(const QString &path, const QJsonObject &body, const QString &requestId = {});
    QCoro::Task<QJsonObject> deleteResource(const QString &path, const QString &requestId = {});

    // ---- Request ids. Every change (POST, PUT, PATCH, DELETE) carries one in the
    // "Idempotency-Key" header, and the service answers a repeat of an id with its first
    // result instead of doing the work twice: Qt sends a request again by itself when a
    // kept-alive connection closes before any answer (whatever its method), and a user
    // may retry after a time-out that hid a success. A call that changes something
    // takes the id of the user's action (a retry of that action passes the same id);
    // without one each call makes its own. The header carries the action's id joined
    // with a digest of the body (requestIdFor): the same body goes out under the same
    // id, and a body the user changed after a refusal under a new one.
    static constexpr const char *kRequestIdHeader = "Idempotency-Key";
    static QString newRequestId();
    static QByteArray requestIdFor(const QString &actionId, const QByteArray &body);
    static bool changesThings(const QByteArray &method);
    QCoro::Task<QJsonObject> post(const QString &path, const QJsonObject &body,
                                  const QString &requestId);

    // Multipart uploads of one part named "file". The time limit covers the wait for
    // the reply's status and headers only; cookies of the reply are not taken.
    QCoro::Task<QJsonObject> uploadAttachment(const QByteArray &bytes, const QString &fileName);
    QCoro::Task<QJsonObject> uploadAvatar(const QByteArray &bytes, const QString &fileName);
    static QString attachmentContentType(const QString &fileName);
    static QString avatarContentType(const QString &fileName);

    // The user's text for a failure is mensagemDeErro (utils/error_message.h).

    // ---- Notifications
    QCoro::Task<QJsonObject> getNotifications(std::optional<bool> isRead, int limit, int offset);
    QCoro::Task<QJsonObject> markAllNotificationsAsRead();
    QCoro::Task<QJsonObject> markNotificationAsRead(const QString &id);
    QCoro::Task<QJsonObject> deleteNotification(const QString &id);

    // ---- Account and users
    QCoro::Task<QJsonObject> changePassword(const QJsonObject &data);
    QCoro::Task<QJsonObject> updateProfile(const QJsonObject &data);
    QCoro::Task<void> deleteAccount();
    QCoro::Task<QList<QJsonObject>> listarTokensFCM();
    // Approves the pairing code a watch shows, so the watch signs in as this account.
    QCoro::Task<QJsonObject> approveWatchPairing(const QString &code);
    QCoro::Task<QJsonObject> getUsers();
    QCoro::Task<QJsonObject> getPendingUsers();
    QCoro::Task<QJsonObject> approveUser(const QString &id, const QStringList &roles);
    QCoro::Task<QJsonObject> rejectAccessRequest(const QString &id,
                                                 std::optional<QString> reason = std::nullopt);
    QCoro::Task<QJsonObject> deleteUser(const QString &id);
    QCoro::Task<QJsonObject> resetUserPassword(const QString &id, const QString &password);

    // ---- Administration (defined in services/admin/api_service_admin.cpp)
    // Creates an account with one role; the reply holds the account under "user" and
    // its one-time password under "temporaryPassword".
    QCoro::Task<QJsonObject> createUser(const QString &name, const QString &nickname, const QString &role);
    // Replaces an account's roles or approval areas (administrators only).
    QCoro::Task<QJsonObject> setUserRoles(const QString &id, const QStringList &roles);
    QCoro::Task<QJsonObject> setUserAreas(const QString &id, const QStringList &areas);

    // ---- Bookings and availability
    QCoro::Task<QJsonObject> getBookings(std::optional<QString> month = std::nullopt,
                                         std::optional<QString> status = std::nullopt);
    QCoro::Task<QJsonObject> getConfirmedBookings(std::optional<QString> month = std::nullopt);
    QCoro::Task<QJsonObject> getBookingById(const QString &id);
    QCoro::Task<QJsonObject> getBookingsAvailability();
    QCoro::Task<QJsonObject> getBookingsAvailabilityForAdmins();
    QCoro::Task<QJsonObject> checkAvailability(const QDate &date,
                                               std::optional<QString> engagementType = std::nullopt);
    QCoro::Task<QJsonObject> getQuestionnaire(std::optional<QString> eventType = std::nullopt);
    QCoro::Task<QJsonObject> createBooking(const QJsonObject &booking,
                                            const QString &requestId = {});
    QCoro::Task<QJsonObject> updateBooking(const QString &id, const QJsonObject &changes);
    // The review decisions take the id of the reviewer's action too: a decision that was
    // carried out but whose answer was lost is, when tried again, the same decision.
    QCoro::Task<QJsonObject> approveBooking(const QString &id, const QString &requestId = {});
    QCoro::Task<QJsonObject> requestReschedule(const QString &id,
                                               std::optional<QString> message = std::nullopt,
                                               const QString &requestId = {});
    QCoro::Task<QJsonObject> requestEdit(const QString &id,
                                         std::optional<QString> message = std::nullopt,
                                         const QString &requestId = {});
    QCoro::Task<QJsonObject> cancelBooking(const QString &id,
                                           std::optional<QString> cancellationReason = std::nullopt,
                                           const QString &requestId = {});
    QCoro::Task<QJsonObject> userRescheduleBooking(const QString &id, const QString &date,
                                                   const QString &startTime,
                                                   const QString &duration,
                                                   const QString &requestId = {});
    // `requestId` is the delete action's, reused by its retry.
    QCoro::Task<QJsonObject> excluirAgendamentoDefinitivo(const QString &id, const QString &requestId = {});
    // The approved booking's calendar file as the service wrote it, fetched with the
    // session (a browser handed the address would have none).
    QCoro::Task<QByteArray> getBookingCalendarFile(const QString &id);

    // ---- Availability calendar: records straight from the reply text, so no screen
    // walks the JSON of a booking list.
    // The "bookings" list of the availability reply: the reviewers' one (every field of
    // every booking) or the requesters' one (other people's bookings without their
    // company and personal fields).
    QCoro::Task<QList<Booking>> getAvailabilityBookings(bool forReviewers);
    QCoro::Task<DayAvailability> getDayAvailability(const QDate &date,
                                                    std::optional<QString> engagementType = std::nullopt);
    QCoro::Task<Booking> getBookingRecord(const QString &id);

    // ---- Fit assessment
    QCoro::Task<QJsonObject> previewFitAssessment(const QJsonObject &answers);
    // Saving creates an assessment: `requestId` is the step's save action, kept across a
    // failed save and its retry so that the service records one assessment.
    QCoro::Task<QJsonObject> saveFitAssessment(const QString &organizationName,
                                               const QJsonObject &answers,
                                               std::optional<QString> vertical = std::nullopt,
                                               const QString &requestId = {});
    QCoro::Task<QJsonObject> getFitMetrics(int days);

    // ---- Areas, feedback, day agenda and budget. `area` is the wire code
    // ("BUSINESS", "MARKETING", "TECH_DESIGN").
    QCoro::Task<QJsonObject> getMyAreaQueue();
    QCoro::Task<QJsonArray> getAreaApprovals(const QString &bookingId);
    QCoro::Task<QJsonObject> updateAreaApproval(const QString &bookingId, const QString &area,
                                                std::optional<QString> status,
                                                const QJsonObject &items,
                                                const QJsonObject &fieldValues,
                                                const QString &scores);
    QCoro::Task<QJsonObject> getAreaJourney(const QString &bookingId);
    QCoro::Task<QJsonObject> getAreaFeedback(const QString &bookingId);
    QCoro::Task<QJsonObject> rateArea(const QString &bookingId, const QString &area, int rating,
                                      std::optional<QString> comment = std::nullopt);
    QCoro::Task<QJsonObject> getAreaMetrics(int days);
    QCoro::Task<QJsonObject> getAgenda(const QString &bookingId);
    QCoro::Task<QJsonObject> addAgendaBlock(const QString &bookingId, const QString &date,
                                            const QString &startTime, const QString &endTime,
                                            const QString &title, const QString &room,
                                            const QString &requestId = {});
    QCoro::Task<QJsonObject> updateAgendaBlock(const QString &bookingId, const QString &blockId,
                                               const QJsonObject &data);
    QCoro::Task<QJsonObject> deleteAgendaBlock(const QString &bookingId, const QString &blockId);
    QCoro::Task<QJsonObject> suggestAgenda(const QString &bookingId, bool replace = false);
    // `requestId` is the publish action's (see AgendaBuilder).
    QCoro::Task<QJsonObject> publishAgenda(const QString &bookingId, const QString &requestId = {});
    QCoro::Task<QJsonObject> getBudget(const QString &bookingId);
    QCoro::Task<QJsonObject> addBudgetItem(const QString &bookingId, const QString &requestedBy,
                                           const QString &description, int quantity,
                                           bool needsPartner,
                                           std::optional<QString> partnerName = std::nullopt,
                                           std::optional<qint64> unitCents = std::nullopt,
                                           const QString &requestId = {});
    QCoro::Task<QJsonObject> deleteBudgetItem(const QString &bookingId, const QString &itemId);
    QCoro::Task<QJsonObject> quoteBudgetItem(const QString &bookingId, const QString &itemId,
                                             qint64 unitCents, const QString &currency,
                                             const QString &partnerName);
    QCoro::Task<QJsonObject> decideBudgetItem(const QString &bookingId, const QString &itemId,
                                              bool approved);
    // `requestId` is the send dialog's: a second press after a lost answer is the same request.
    QCoro::Task<QJsonObject> submitBudget(const QString &bookingId, const QString &tavexAccount,
                                          const QString &requestId = {});
    QCoro::Task<QJsonObject> reopenBudget(const QString &bookingId);

    // ---- Other
    QCoro::Task<QJsonObject> getDashboardStats(std::optional<QString> period = std::nullopt,
                                               std::optional<QString> kind = std::nullopt);
    QCoro::Task<QJsonObject> getActivityLogs(std::optional<QString> action = std::nullopt,
                                             std::optional<QString> resource = std::nullopt,
                                             std::optional<QString> search = std::nullopt,
                                             int offset = 0);
    QCoro::Task<QJsonObject> getTicketMetrics(int days);
    QCoro::Task<QJsonObject> getInvitations();
    QCoro::Task<QJsonObject> createInvitation(std::optional<QString> email = std::nullopt,
                                              const QString &requestId = {});
    QCoro::Task<QJsonObject> getKioskAgenda();

    // ---- Dashboards: the statistics and metrics replies as their JSON text, so the
    // dashboards can show a number in the form the service wrote it (4.0 and 4 read
    // alike once decoded). Failures are raised as by the verbs.
    QCoro::Task<QByteArray> getDashboardStatsText(const QString &period, const QString &kind);
    QCoro::Task<QByteArray> getFitMetricsText(int days);
    QCoro::Task<QByteArray> getTicketMetricsText(int days);
    QCoro::Task<QByteArray> getAreaMetricsText(int days);
    // ---- Watch companion (defined in services/watch/api_service_watch.cpp)
    // The day's digest ("mine", "office", "waiting", "queue").
    QCoro::Task<QJsonObject> getWatchAgenda();
    // Every room's free and booked windows on `day` ("yyyy-MM-dd").
    QCoro::Task<QJsonObject> getWatchRooms(const QString &day);
    // The user's latest notifications under "avisos".
    QCoro::Task<QJsonObject> getWatchNotices();
    // The four counters of the day summary.
    QCoro::Task<QJsonObject> getWatchSummary();
    // The room bookings waiting for approval, under "fila" (reviewers only).
    QCoro::Task<QJsonObject> getWatchQueue();
    // Quick actions on one room booking (ids are sent as single path segments). Every
    // change takes the id of the watch action it carries out, reused by its retry.
    QCoro::Task<QJsonObject> watchPresence(const QString &roomBookingId, const QString &requestId = {});
    QCoro::Task<QJsonObject> watchReschedule(const QString &roomBookingId, const QString &date,
                                           const QString &startTime, const QString &endTime,
                                           const QString &requestId = {});
    QCoro::Task<QJsonObject> watchCancel(const QString &roomBookingId, const QString &reason,
                                         const QString &requestId = {});
    QCoro::Task<QJsonObject> watchApprove(const QString &roomBookingId, const QString &requestId = {});
    // A new room booking made on the watch ("source": "watch" is added).
    QCoro::Task<QJsonObject> watchReserve(const QJsonObject &booking, const QString &requestId = {});
    // Marks the caller's approval area of an engagement ready.
    QCoro::Task<QJsonObject> watchSignOff(const QString &bookingId, const QString &area,
                                          const QString &requestId = {});
    QCoro::Task<QJsonObject> watchSwapRole(const QString &role, const QString &requestId = {});
    // Ends the session of a watch paired to this account; `requestId` is the press of
    // "Disconnect", reused by its retry.
    QCoro::Task<QJsonObject> endWatchSession(const QString &watchId, const QString &requestId = {});
    // Pairing, from the watch's side: a new code ("codigo", "segredo", "validadeMs"),
    // then its state ("estado", and "cookie" once approved), asked with the code and its
    // one-time secret in the query (inside HTTPS; the secret lapses with the code).
    QCoro::Task<QJsonObject> askWatchCode();
    QCoro::Task<QJsonObject> askPairing(const QString &code, const QString &secret);

    // ---- Ticket chat (defined in services/tickets/api_service_ticket_chat.cpp)
    // The ticket with its whole conversation, as the reply's UTF-8 text (a long
    // conversation is read from the text page by page).
    QCoro::Task<QByteArray> loadTicketChatText(const QString &ticketId);
    // A message: {"content"} and, for files, voice messages and GIFs, "attachments".
    QCoro::Task<QJsonObject> postTicketMessage(const QString &ticketId, const QJsonObject &message);
    QCoro::Task<QJsonObject> markTicketMessagesRead(const QString &ticketId, const QStringList &messageIds);
    QCoro::Task<QJsonObject> sendTicketTyping(const QString &ticketId, bool isTyping);
    QCoro::Task<QJsonObject> sendTicketRecording(const QString &ticketId, bool isRecording);
    // Staff only; the reply is the updated ticket. A note goes only with a closing status.
    // `requestId` is the change's action, reused by its retry.
    QCoro::Task<QJsonObject> changeTicketStatus(const QString &ticketId, const QString &status,
                                                std::optional<QString> resolutionNote,
                                                const QString &requestId = {});

    // ---- Guest invitations and badges
    // The latest 50 invitations as records; one that does not decode is left out and
    // logged, so the others still show.
    QCoro::Task<QList<Invitation>> listInvitations();

    // ---- Support tickets (defined in services/tickets/api_service_tickets.cpp)
    // The tickets the signed-in user may see, as records; `search` goes out as the
    // "search" query when it holds a character. A reply that is no list fails the call
    // with DecodeError; a ticket that does not decode is left out and logged.
    QCoro::Task<QList<Ticket>> getTickets(const QString &search = {});
    QCoro::Task<Ticket> getTicket(const QString &id);
    // Opens a ticket; `body` holds the form's fields and the uploaded attachments.
    QCoro::Task<QJsonObject> createTicket(const QJsonObject &body, const QString &requestId = {});

    // ---- Tests
    // Shortens the three limits (each exchange, attachment upload, avatar upload).
    void setTimeoutsForTesting(std::chrono::milliseconds request,
                               std::chrono::milliseconds attachment,
                               std::chrono::milliseconds avatar);
    // Forgets the held cookie and the loaded flag (storage untouched) and restores
    // the default limits.
    void resetForTesting();

    static constexpr std::chrono::milliseconds kRequestTimeout{30'000};
    static constexpr std::chrono::milliseconds kAttachmentTimeout{300'000};
    static constexpr std::chrono::milliseconds kAvatarTimeout{120'000};

private:
    ApiService();

    enum class Mode { Verb, HandBuilt };
    QCoro::Task<QJsonObject> send(QByteArray method, QString path,
                                  std::optional<QJsonObject> body, Mode mode,
                                  QString requestId = {});
    QCoro::Task<QJsonObject> upload(QString path, QByteArray bytes, QString fileName,
                                    QString contentType, std::chrono::milliseconds limit);
    QNetworkRequest jsonRequest(const QString &path) const;
    QCoro::Task<void> finishExchange(QNetworkReply *reply, std::chrono::milliseconds limit,
                                     bool untilHeaders);
    QCoro::Task<void> takeCookies(QNetworkReply *reply);
    // A GET whose successful reply comes back as its UTF-8 text, for decoders that read
    // the text directly; failures are raised as by the verbs.
    QCoro::Task<QByteArray> getText(QString path);
    // A GET whose successful reply comes back as its bytes, whatever their type (files
    // the service writes); failures are raised as by the verbs.
    QCoro::Task<QByteArray> getBytes(QString path);

    QNetworkAccessManager *client();

    QNetworkAccessManager *m_client = nullptr;
    std::optional<QString> m_cookie;
    bool m_loaded = false;
    std::chrono::milliseconds m_requestTimeout = kRequestTimeout;
    std::chrono::milliseconds m_attachmentTimeout = kAttachmentTimeout;
    std::chrono::milliseconds m_avatarTimeout = kAvatarTimeout;
};
