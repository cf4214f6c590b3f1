#pragma once

// The watch's quick actions: on one of the user's own room bookings (check in, extend,
// free the room, reschedule, cancel), a room for the next half hour, a chosen room step
// by step, approving a room booking, signing off an area, switching the active role.
// Each asks its choices with the watch's picker, sends at most one changing request
// under the spinner veil and confirms or reports with the short toast; it completes
// with true only when that request succeeded.
//
// An AcoesDoPulso is a small value: every action copies it when it starts, so the
// caller may drop it at once.

#include "services/watch/pulso.h"
#include "utils/venue_clock.h"
#include "widgets/watch/watch_overlays.h"

#include <QCoroTask>
#include <QDateTime>
#include <QJsonObject>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

class AuthProvider;

// The request id of the watch action under way. It is kept until that action succeeds
// or the user starts a different one, so pressing the same action again after its
// answer was lost (a time-out, a broken connection) sends the same request under the
// same id, and the service answers with what it already did instead of doing it twice
// or refusing it as done. The watch keeps one for all its actions.
class PendingWatchAction
{
public:
    // The id for `action` (what it does and to what, e.g. its path and body): the kept
    // one when it is the action under way, else a new one that replaces it.
    QString idFor(const QString &action);
    // The action succeeded: its next press is a new action.
    void done(const QString &action);

private:
    QString m_action;
    QString m_id;
};

class AcoesDoPulso
{
public:
    // `session` is the one owner of the signed-in session the watch acts in (the
    // desktop's own when the watch runs inside it): a role switched on the watch is
    // handed to it, so every page that follows the session takes the new role at once.
    // `pending` is the watch's memory of the action under way, shared by every
    // AcoesDoPulso the watch makes; without one, this value and its copies keep their own.
    explicit AcoesDoPulso(QWidget *context,
                          std::function<QDateTime()> now = [] { return VenueClock::now(); },
                          AuthProvider *session = nullptr,
                          std::shared_ptr<PendingWatchAction> pending = {});

    // ---- The venue's rules (minutes of the day).
    static constexpr int kFirstStart = 480;  // 08:00
    static constexpr int kLastStart = 1200;   // 20:00, also the last moment for "Room now"
    static constexpr int kLastEnd = 1260;      // 21:00
    static constexpr int kSlotMinutes = 30; // starts fall every slot; "Room now" takes one
    static constexpr int kMaxDuration = 240;
    static constexpr int kSmallerRoomNow = 10;
    static constexpr int kDays = 30;
    static constexpr int kBeforeStart = 10;
    static constexpr int kLongestErrorText = 60; // characters; a longer refusal shows the fallback
    static constexpr int kDurations[] = {30, 60, 90, 120};
    static constexpr int kExtensions[] = {15, 30, 60};

    // ---- Actions.
    QCoro::Task<bool> acoesDoItem(ItemPtr item, std::optional<SalaDoPulso> room) const;
    QCoro::Task<bool> salaAgora(QList<SalaDoPulso> salas, QDateTime now) const;
    QCoro::Task<bool> reservar(SalaDoPulso room) const;
    QCoro::Task<bool> aprovar() const;
    QCoro::Task<bool> assinar(QList<ItemPtr> items) const;
    QCoro::Task<bool> trocarPapel(std::optional<QString> activeRole, QStringList roles) const;

    // ---- Rules, open to tests.
    static int _minutoDe(const QDateTime &t);
    // Half-hour starts inside the windows, from each window's own start; with
    // `agoraMin`, none before it. Sorted, duplicates kept.
    static QList<int> _dasJanelas(const QList<PulsoWindow> &pulsoWindows, std::optional<int> agoraMin);
    // The longest stay from `start` within today's windows of the room, 0..240.
    static int _tetoDaJanela(const SalaDoPulso &room, int start);
    // The extensions an item in progress may take (15, 30, 60 that fit the free window
    // after its end); empty when it is not in progress or has no end or no room.
    static QList<int> extensionMinutes(const ItemDoPulso &item, const std::optional<SalaDoPulso> &room,
                                const QDateTime &now);
    // The options of an own booking, in menu order (values "presenca", "esticar",
    // "liberar", "remarcar", "cancelar").
    static QList<OpcaoDoPulso> itemOptions(const ItemDoPulso &item, const std::optional<SalaDoPulso> &room,
                                            const QDateTime &now);
    // 30 min, 1 h, 1 h 30, 2 h.
    static QString durationLabel(int minutes);
    static QString _rotuloDePapel(const QString &roleKey);
    static QString _rotuloDeDia(const QString &day, const QDateTime &now);
    // The toast text for a failed request.
    static QString failureMessage(const std::exception_ptr &failure, const QString &reservation);

private:
    bool live() const { return !m_ctx.isNull(); }
    using Send = std::function<QCoro::Task<QJsonObject>(const QString &requestId)>;
    // Sends `action`'s one request under its id (see PendingWatchAction) and reports.
    QCoro::Task<bool> _chamar(QString action, Send send, QString reservation, QString success) const;
    // What tells one action from another: its kind, what it acts on and what it sends.
    // Moves or shortens an own booking (extend, free the room, reschedule).
    QCoro::Task<bool> _reschedule(QString id, QString day, QString start, QString end, QString reservation,
                                  QString success) const;
    static QString actionKey(const QString &kind, const QString &target, const QJsonObject &body = {});
    static QCoro::Task<QJsonObject> swapRoleInAll(QPointer<AuthProvider> session, QString roleKey, QString requestId);
    static QCoro::Task<QJsonObject> reserveOnce(QJsonObject request, QString requestId);
    QCoro::Task<bool> _remarcar(QString id, SalaDoPulso room, QDateTime now) const;
    QCoro::Task<std::optional<QString>> _escolherDia(SalaDoPulso room, QDateTime now) const;
    QCoro::Task<QList<int>> _iniciosPossiveis(SalaDoPulso room, QString day, std::optional<QDateTime> now) const;
    QCoro::Task<void> notice(QString text, bool ok) const;
    QList<OpcaoDoPulso> durationOptions(const SalaDoPulso &room, int start) const;

    QPointer<QWidget> m_ctx;
    std::function<QDateTime()> m_now;
    QPointer<AuthProvider> m_session;
    std::shared_ptr<PendingWatchAction> m_pending;
};
