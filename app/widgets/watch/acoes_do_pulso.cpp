/*
 * Runs the watch's booking actions: choices from pickers, or the state of the rooms, become a
 * request, and _chamar() sends it, buzzes, shows a notice and reports whether it succeeded. Before
 * that the rule functions, working in minutes of the day, decide which options, starts and
 * durations are offered. The request id comes from the PendingWatchAction that copies of an
 * AcoesDoPulso share, so repeating a failed action sends the same id again. The action coroutines
 * copy the object before their first wait and ask live() again between pickers, since the widget
 * may go meanwhile.
 */
#include "widgets/watch/acoes_do_pulso.h"

#include "l10n/l10n.h"
#include "platform/haptics.h"
#include "providers/auth_provider.h"
#include "services/api_exceptions.h"
#include "services/api_service.h"
#include "services/watch/hora.h"
#include "utils/error_message.h"
#include "utils/service_text.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>

using namespace PulsoTime;

namespace {

QString pulseText(const char *text)
{
    return L10n::tr(QString::fromUtf8(text));
}

// Makes text of whatever JSON value the service sent, so an id or a name may arrive as a number or
// a boolean; null and undefined become an empty string.
QString actionText(const QJsonValue &v)
{
    if (v.isString())
        return v.toString();
    if (v.isDouble()) {
        const double d = v.toDouble();
        // QString::number(double) keeps six significant digits, so an id of 1234567 would turn
        // into 1.23457e+06. Whole numbers go through qint64 instead, below 1e15, where a double
        // still holds them exactly.
        return d == std::floor(d) && std::abs(d) < 1e15 ? QString::number(qint64(d)) : QString::number(d);
    }
    if (v.isBool())
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    if (v.isNull() || v.isUndefined())
        return QString();
    return v.toVariant().toString();
}

// "+15 min", in the user's language.
QString extensionLabel(int minutes)
{
    return L10n::trArgs(QStringLiteral("+%s min"), {minutes});
}

} // namespace

// Hands out one id per action: asked again with the same key before done(), it returns the id
// already used; another key replaces both. Only the latest action is remembered, so after trying
// A, then B, a new try of A gets a fresh id.
QString PendingWatchAction::idFor(const QString &action)
{
    if (action != m_action || m_id.isEmpty()) {
        m_action = action;
        m_id = ApiService::newRequestId();
    }
    return m_id;
}

// Called on success, so that the same action done again later counts as a new one. If another
// action has taken the slot meanwhile, its id is left alone.
void PendingWatchAction::done(const QString &action)
{
    if (action != m_action)
        return;
    m_action.clear();
    m_id.clear();
}

AcoesDoPulso::AcoesDoPulso(QWidget *context, std::function<QDateTime()> now, AuthProvider *session,
                           std::shared_ptr<PendingWatchAction> pending)
    : m_ctx(context), m_now(std::move(now)), m_session(session),
      m_pending(pending ? std::move(pending) : std::make_shared<PendingWatchAction>())
{
}

// Two requests count as the same action only when kind, target and body agree. QJsonObject keeps
// its keys sorted, so the text does not depend on the order in which the fields were put in.
QString AcoesDoPulso::actionKey(const QString &kind, const QString &target, const QJsonObject &body)
{
    return kind + u'\n' + target + u'\n' + QString::fromUtf8(QJsonDocument(body).toJson(QJsonDocument::Compact));
}

// ---------------------------------------------------------------- rules

int AcoesDoPulso::_minutoDe(const QDateTime &t)
{
    const QTime time = t.time();
    return time.hour() * 60 + time.minute();
}

// Lists the possible starts, in minutes of the day, counted in slots from each window's own
// beginning rather than from the hour. With `agoraMin` set, earlier starts are left out and one at
// that very minute stays.
QList<int> AcoesDoPulso::_dasJanelas(const QList<PulsoWindow> &pulsoWindows, std::optional<int> agoraMin)
{
    QList<int> out;
    for (const PulsoWindow &j : pulsoWindows) {
        const int s = minutosDe(j.inicio);
        const int e = minutosDe(j.fim);
        // The whole slot has to fit: a window shorter than kSlotMinutes gives no start.
        for (int t = s; t + kSlotMinutes <= e; t += kSlotMinutes)
            if ((!agoraMin || t >= *agoraMin) && t >= kFirstStart && t <= kLastStart)
                out << t;
    }
    std::sort(out.begin(), out.end());
    return out;
}

// Returns the longest duration, in minutes, for a booking from `start`: to the end of the first
// open window that holds it, else to kLastEnd, and at most kMaxDuration. A window's end is not
// part of it, so a start at 10:00 belongs to a window from 10:00 and not to one that ends then.
int AcoesDoPulso::_tetoDaJanela(const SalaDoPulso &room, int start)
{
    int cap = kLastEnd - start;
    for (const PulsoWindow &j : room.abertas)
        if (minutosDe(j.inicio) <= start && start < minutosDe(j.fim)) {
            cap = minutosDe(j.fim) - start;
            break;
        }
    return std::clamp(cap, 0, kMaxDuration);
}

// Offers the extensions that fit in the open window found at the booking's end. A booking that
// ends at 10:00 beside a window from 10:00 to 10:40 has 40 free minutes, so each step of
// kExtensions up to 40 is listed. A booking not in progress, without an end or without a known
// room gets none.
QList<int> AcoesDoPulso::extensionMinutes(const ItemDoPulso &item, const std::optional<SalaDoPulso> &room,
                                   const QDateTime &now)
{
    if (!emCurso(item, now) || !item.fim || !room)
        return {};
    const int e = minutosDe(*item.fim);
    std::optional<int> free;
    for (const PulsoWindow &j : room->abertas)
        if (minutosDe(j.inicio) <= e && e < minutosDe(j.fim))
            free = minutosDe(j.fim) - e; // the last matching window decides
    QList<int> out;
    if (free)
        for (int m : kExtensions)
            if (m <= *free)
                out << m;
    return out;
}

// Builds the menu in the order shown. The first field of each option is what acoesDoItem()
// compares the choice with, so the two must change together. Rescheduling and cancelling are
// offered whatever the time.
QList<OpcaoDoPulso> AcoesDoPulso::itemOptions(const ItemDoPulso &item, const std::optional<SalaDoPulso> &room,
                                               const QDateTime &now)
{
    const bool inProgress = emCurso(item, now);
    const auto ate = minutosAte(item, now);
    // Presence is also offered shortly before the start, from kBeforeStart minutes down to 1; the
    // first test covers a booking for which no number of minutes is given.
    const bool logo = ate && *ate >= 1 && *ate <= kBeforeStart;
    const QList<int> ext = extensionMinutes(item, room, now);
    QList<OpcaoDoPulso> out;
    if (inProgress || logo)
        out << OpcaoDoPulso{QStringLiteral("presenca"), pulseText("I'm here"), std::nullopt, QStringLiteral("how_to_reg")};
    if (!ext.isEmpty())
        out << OpcaoDoPulso{QStringLiteral("esticar"), pulseText("Extend"),
                            extensionLabel(ext.first()), QStringLiteral("more_time"), false, true};
    // A booking that starts at 21:00 or later could not end a minute after its start
    // and by 21:00 both: it is not offered the early end.
    if (inProgress && minutosDe(item.inicio) < kLastEnd)
        out << OpcaoDoPulso{QStringLiteral("liberar"), pulseText("Free the room"), pulseText("Now"),
                            QStringLiteral("logout")};
    out << OpcaoDoPulso{QStringLiteral("remarcar"), pulseText("Reschedule"), std::nullopt, QStringLiteral("edit_calendar"),
                        false, true};
    out << OpcaoDoPulso{QStringLiteral("cancelar"), pulseText("Cancel"),
                        std::nullopt, QStringLiteral("close"), false, true};
    return out;
}

// 45 gives "45 min", 60 gives "1 h", 90 gives "1 h 30" and 65 gives "1 h 5", without a leading
// zero.
QString AcoesDoPulso::durationLabel(int minutes)
{
    if (minutes < 60)
        return QStringLiteral("%1 min").arg(minutes);
    const int h = minutes / 60;
    const int r = minutes % 60;
    return r == 0 ? QStringLiteral("%1 h").arg(h) : QStringLiteral("%1 h %2").arg(h).arg(r);
}

QString AcoesDoPulso::_rotuloDePapel(const QString &roleKey)
{
    if (roleKey == u"MANAGER")
        return pulseText("Manager");
    if (roleKey == u"ADMIN")
        return QStringLiteral("Admin");
    if (roleKey == u"KIOSK")
        return QStringLiteral("Kiosk");
    // Each further role by its own name: an account that is support staff and a user
    // must tell its two options apart.
    if (roleKey == u"SUPPORT")
        return pulseText("Support");
    return pulseText("User");
}

// After today and tomorrow a day is named by its short weekday and by day and month with two
// digits each, so the fifth of March ends in "05/03". Text that is not a date comes back as it is.
QString AcoesDoPulso::_rotuloDeDia(const QString &day, const QDateTime &now)
{
    if (day == diaISO(now))
        return pulseText("Today");
    if (day == dayPlus(now, 1))
        return pulseText("Tomorrow");
    const QDate d = QDate::fromString(day, QStringLiteral("yyyy-MM-dd"));
    if (!d.isValid())
        return day;
    return QStringLiteral("%1 · %2/%3")
        .arg(Hora::diaDaSemanaCurto(d))
        .arg(d.day(), 2, 10, QLatin1Char('0'))
        .arg(d.month(), 2, 10, QLatin1Char('0'));
}

// Picks the words for a failure: the short form after the last "|" of a service refusal, the text
// of mensagemDeErro() for other exceptions, and `reservation` when there is none or it is too
// long. "The room is taken|Taken" gives "Taken" as long as that fits; a refusal without a bar, or
// with nothing after it, gives the fallback.
QString AcoesDoPulso::failureMessage(const std::exception_ptr &failure, const QString &reservation)
{
    try {
        if (failure)
            std::rethrow_exception(failure);
    } catch (const ApiException &e) {
        // The service may end its refusal with a short form for small screens, after "|".
        const QString text = e.message();
        const qsizetype bar = text.lastIndexOf(u'|');
        if (bar < 0)
            return reservation;
        const QString shortLabel = text.mid(bar + 1).trimmed();
        return shortLabel.isEmpty() || shortLabel.size() > kLongestErrorText ? reservation : shortLabel;
    } catch (...) {
        // A lost session or a failed exchange says so, when it fits the watch.
        const QString text = mensagemDeErro(std::current_exception());
        return text.size() > kLongestErrorText ? reservation : text;
    }
    return reservation;
}

// ---------------------------------------------------------------- feedback

QCoro::Task<void> AcoesDoPulso::notice(QString text, bool ok) const
{
    if (!m_ctx)
        co_return;
    co_await avisoRapido(m_ctx, text, ok);
}

// The requests that change something all go through here. Success clears the pending id and
// failure keeps it, which makes a second try of the same action a repeat rather than a new
// request. The return value tells whether the request went through, even when no widget is left to
// show the notice.
QCoro::Task<bool> AcoesDoPulso::_chamar(QString action, Send send, QString reservation, QString success) const
{
    // The caller's object may be gone before the request ends; from here on the coroutine uses
    // this copy, which lives in its own frame.
    const AcoesDoPulso me = *this;
    std::exception_ptr failure;
    try {
        QCoro::Task<QJsonObject> request = send(me.m_pending->idFor(action));
        if (me.m_ctx)
            co_await comEspera(me.m_ctx.data(), std::move(request));
        else
            co_await std::move(request);
    } catch (...) {
        // Only kept here: C++ forbids co_await inside a catch handler, and the notice below has to
        // be awaited.
        failure = std::current_exception();
    }
    if (!failure) {
        me.m_pending->done(action);
        if (auto h = Haptics::instance())
            h->mediumImpact();
        if (me.live())
            co_await me.notice(success, true);
        co_return true;
    }
    // The device's strongest buzz stands for a vibration.
    if (auto h = Haptics::instance())
        h->heavyImpact();
    if (me.live())
        co_await me.notice(failureMessage(failure, reservation), false);
    co_return false;
}

// ---------------------------------------------------------------- own booking

QCoro::Task<bool> AcoesDoPulso::acoesDoItem(ItemPtr item, std::optional<SalaDoPulso> room) const
{
    const AcoesDoPulso me = *this;
    if (!item || !item->id)
        co_return false;
    const QString id = *item->id;
    // The clock is read once, so the extensions listed after the choice are the same ones that put
    // "Extend" in the menu.
    const QDateTime now = me.m_now();
    const QList<int> ext = extensionMinutes(*item, room, now);
    QString context = Hora::mostrar(item->inicio);
    if (item->fim)
        context += QStringLiteral(" – ") + Hora::mostrar(*item->fim);
    if (!me.live())
        co_return false;
    const QVariant choice = co_await abrirSeletor(me.m_ctx, itemOptions(*item, room, now),
                                                   item->sala.value_or(item->titulo), context);
    // An invalid choice means the picker closed without one. The widget may have gone during the
    // wait as well, hence live() again; the pickers below are followed by the same pair of checks.
    if (!choice.isValid() || !me.live())
        co_return false;
    const QString v = choice.toString();
    const QString unreserved = pulseText("Not booked");
    // The awaited calls take named values only: temporaries built inside an awaited
    // expression are not safe with this compiler's coroutines.
    if (v == u"presenca") {
        const QString action = actionKey(QStringLiteral("presenca"), id);
        const Send send = [id](const QString &rid) { return ApiService::instance().watchPresence(id, rid); };
        const QString success = pulseText("You're in");
        co_return co_await me._chamar(action, send, unreserved, success);
    }
    if (v == u"esticar") {
        // Extend is in the menu only when `ext` has entries, and that takes an end time, so
        // item->fim can be read without a check.
        QList<OpcaoDoPulso> options;
        for (int m : ext)
            options << OpcaoDoPulso{m, extensionLabel(m),
                                   Hora::mostrar(item->inicio) + QStringLiteral(" – ")
                                       + Hora::mostrar(hhmmDe(minutosDe(*item->fim) + m))};
        const QVariant m = co_await abrirSeletor(me.m_ctx, options, pulseText("Extend"));
        if (!m.isValid() || !me.live())
            co_return false;
        // An end of 10:00 and a choice of 15 make 10:15; day and start go out unchanged, as
        // extending is a reschedule.
        const QString end = hhmmDe(minutosDe(*item->fim) + m.toInt());
        const QString success = pulseText("Extended");
        co_return co_await me._reschedule(id, item->dia, item->inicio, end, unreserved, success);
    }
    if (v == u"liberar") {
        // Ends now, but at least a minute after the start and never after 21:00 (the
        // option is only offered to bookings that start before 21:00).
        const QString end = hhmmDe(std::min(std::max(_minutoDe(now), minutosDe(item->inicio) + 1), kLastEnd));
        const QString success = pulseText("Room freed");
        co_return co_await me._reschedule(id, item->dia, item->inicio, end, unreserved, success);
    }
    if (v == u"remarcar") {
        if (!room)
            co_return false;
        co_return co_await me._remarcar(id, *room, now);
    }
    if (v == u"cancelar") {
        QList<OpcaoDoPulso> options;
        for (const char *reasonText : {"Change of plans", "No longer needed", "Schedule conflict", "Other"})
            options << OpcaoDoPulso{pulseText(reasonText), pulseText(reasonText)};
        const QVariant reasonText = co_await abrirSeletor(me.m_ctx, options, pulseText("Why?"));
        if (!reasonText.isValid() || !me.live())
            co_return false;
        const QString reason = reasonText.toString();
        // Serves only the key: the same booking cancelled for another reason is another action
        // with its own id.
        const QJsonObject body{{QStringLiteral("cancellationReason"), reason}};
        const QString action = actionKey(QStringLiteral("cancel"), id, body);
        const Send send = [id, reason](const QString &rid) { return ApiService::instance().watchCancel(id, reason, rid); };
        const QString success = pulseText("Cancelled");
        co_return co_await me._chamar(action, send, unreserved, success);
    }
    co_return false;
}

// Extending, freeing and moving a booking all end here, each with its own success text. It is no
// coroutine itself: it returns the task of _chamar(), and the lambda holds copies of the values so
// that it does not lean on this call's arguments.
QCoro::Task<bool> AcoesDoPulso::_reschedule(QString id, QString day, QString start, QString end,
                                            QString reservation, QString success) const
{
    const QJsonObject body{{QStringLiteral("date"), day}, {QStringLiteral("startTime"), start},
                           {QStringLiteral("endTime"), end}};
    return _chamar(actionKey(QStringLiteral("reschedule"), id, body),
                   [id, day, start, end](const QString &rid) {
                       return ApiService::instance().watchReschedule(id, day, start, end, rid);
                   },
                   std::move(reservation), std::move(success));
}

// A start at 09:00 and a duration of 60 give "1 h" with the line from 09:00 to 10:00. The list is
// empty when none of the durations fits, and the callers deal with that differently.
QList<OpcaoDoPulso> AcoesDoPulso::durationOptions(const SalaDoPulso &room, int start) const
{
    const int cap = _tetoDaJanela(room, start);
    QList<OpcaoDoPulso> out;
    for (int d : kDurations)
        if (d <= cap)
            out << OpcaoDoPulso{d, durationLabel(d),
                                Hora::mostrar(hhmmDe(start)) + QStringLiteral(" – ") + Hora::mostrar(hhmmDe(start + d))};
    return out;
}

// Asks for day, start and duration in turn, as each step needs the one before; closing any picker
// leaves the booking as it was. The purpose is not asked, since the booking keeps its id and only
// its day and times are sent.
QCoro::Task<bool> AcoesDoPulso::_remarcar(QString id, SalaDoPulso room, QDateTime now) const
{
    const AcoesDoPulso me = *this;
    const std::optional<QString> day = co_await me._escolherDia(room, now);
    if (!day || !me.live())
        co_return false;
    const bool today = *day == diaISO(now);
    // Arguments of an awaited call are built beforehand: a conditional inside the
    // awaited expression is not safe with this compiler's coroutines.
    std::optional<QDateTime> nowIfToday;
    std::optional<QString> dayLine;
    if (today)
        nowIfToday = now;
    else
        dayLine = _rotuloDeDia(*day, now);
    // `nowIfToday` decides where the starts come from: set, the windows already in `room` are
    // used; empty, the chosen day is read from the service.
    const QList<int> startMinutes = co_await me._iniciosPossiveis(room, *day, nowIfToday);
    if (!me.live())
        co_return false;
    if (startMinutes.isEmpty()) {
        co_await me.notice(pulseText("No slot left today"), false);
        co_return false;
    }
    QList<OpcaoDoPulso> options;
    for (int s : startMinutes)
        options << OpcaoDoPulso{s, Hora::mostrar(hhmmDe(s))};
    const QVariant s = co_await abrirSeletor(me.m_ctx, options, room.rotulo,
                                             dayLine);
    if (!s.isValid() || !me.live())
        co_return false;
    const int start = s.toInt();
    // The picker opens even with no duration that fits; it then says so.
    const QVariant d = co_await abrirSeletor(me.m_ctx, me.durationOptions(room, start), room.rotulo,
                                             Hora::mostrar(hhmmDe(start)), pulseText("Nothing fits"));
    if (!d.isValid() || !me.live())
        co_return false;
    const QString from = hhmmDe(start);
    const QString to = hhmmDe(start + d.toInt());
    const QString reservation = pulseText("Not booked");
    const QString success = pulseText("Moved");
    co_return co_await me._reschedule(id, *day, from, to, reservation, success);
}

// Returns the chosen day as ISO text, or nothing when the picker is closed. The note on today only
// informs: the day can still be chosen, and before kFirstStart it may have starts later on.
QCoro::Task<std::optional<QString>> AcoesDoPulso::_escolherDia(SalaDoPulso room, QDateTime now) const
{
    const AcoesDoPulso me = *this;
    QList<OpcaoDoPulso> options;
    const int m = _minutoDe(now);
    for (int i = 0; i < kDays; ++i) {
        const QString day = dayPlus(now, i);
        OpcaoDoPulso o{day, _rotuloDeDia(day, now)};
        if (i == 0) {
            if (m < kFirstStart || m > kLastStart)
                o.detalhe = pulseText("Closed now");
            else if (_dasJanelas(room.abertas, m).isEmpty())
                o.detalhe = pulseText("No slot left today");
        }
        options << o;
    }
    if (!me.live())
        co_return std::nullopt;
    const QVariant choice = co_await abrirSeletor(me.m_ctx, options, room.rotulo);
    if (!choice.isValid())
        co_return std::nullopt;
    co_return choice.toString();
}

// Gives the starts for one day in `room`. With `now` the day is today and starts already past are
// dropped; without it the day's rooms are fetched and no start is dropped for being early.
QCoro::Task<QList<int>> AcoesDoPulso::_iniciosPossiveis(SalaDoPulso room, QString day,
                                                        std::optional<QDateTime> now) const
{
    const AcoesDoPulso me = *this;
    if (now)
        co_return _dasJanelas(room.abertas, _minutoDe(*now));
    try {
        QJsonObject reply;
        if (me.m_ctx)
            reply = co_await comEspera(me.m_ctx.data(), ApiService::instance().getWatchRooms(day));
        else
            reply = co_await ApiService::instance().getWatchRooms(day);
        for (const SalaDoPulso &s : SalaDoPulso::doPayload(reply))
            if (s.sala == room.sala)
                co_return _dasJanelas(s.abertas, std::nullopt);
    } catch (...) {
        // An unreadable day offers no start; the caller says so.
    }
    co_return QList<int>();
}

// ---------------------------------------------------------------- rooms

QCoro::Task<bool> AcoesDoPulso::salaAgora(QList<SalaDoPulso> salas, QDateTime now) const
{
    // Books without asking anything: the first free room of the list, from this minute on, for one
    // slot or less.
    const AcoesDoPulso me = *this;
    const QString timeOfDay = horaISO(now);
    QList<SalaDoPulso> freeList;
    for (const SalaDoPulso &s : salas)
        if (!s.ocupadaAte(timeOfDay))
            freeList << s;
    if (freeList.isEmpty()) {
        co_await me.notice(pulseText("No slot left today"), false);
        co_return false;
    }
    const int m = _minutoDe(now);
    if (m < kFirstStart || m > kLastStart) {
        co_await me.notice(pulseText("Closed now"), false);
        co_return false;
    }
    const SalaDoPulso room = freeList.first();
    // The slot is cut at livreAte() and at kLastEnd. At 10:00 with the room free until 10:10, a
    // longer slot shrinks to 10 minutes, and the check below turns it down if that is less than
    // kSmallerRoomNow.
    int end = m + kSlotMinutes;
    if (const auto ate = room.livreAte(timeOfDay); ate && minutosDe(*ate) < end)
        end = minutosDe(*ate);
    end = std::min(end, kLastEnd);
    if (end - m < kSmallerRoomNow) {
        co_await me.notice(pulseText("No slot left today"), false);
        co_return false;
    }
    const QJsonObject request{{QStringLiteral("room"), room.sala},
                             {QStringLiteral("date"), diaISO(now)},
                             {QStringLiteral("startTime"), hhmmDe(m)},
                             {QStringLiteral("endTime"), hhmmDe(end)},
                             {QStringLiteral("purpose"), pulseText("Meeting")},
                             {QStringLiteral("attendees"), 1}};
    // The key holds the whole request, start time included: the same request pressed again within
    // the minute repeats the id, while a minute later it is a new action.
    const QString action = actionKey(QStringLiteral("reserve"), QString(), request);
    const Send send = [request](const QString &rid) { return reserveOnce(request, rid); };
    const QString reservation = pulseText("Not booked");
    const QString success = room.rotulo + QStringLiteral(" · ") + Hora::mostrar(hhmmDe(m));
    co_return co_await me._chamar(action, send, reservation, success);
}

// Asks for day, start, duration and purpose, then books. Until the last answer the service is at
// most asked for another day's rooms, so closing a picker leaves nothing to undo.
QCoro::Task<bool> AcoesDoPulso::reservar(SalaDoPulso room) const
{
    const AcoesDoPulso me = *this;
    const QDateTime now = me.m_now();
    const std::optional<QString> day = co_await me._escolherDia(room, now);
    if (!day || !me.live())
        co_return false;
    const bool today = *day == diaISO(now);
    // Arguments of an awaited call are built beforehand: a conditional inside the
    // awaited expression is not safe with this compiler's coroutines.
    std::optional<QDateTime> nowIfToday;
    std::optional<QString> dayLine;
    if (today)
        nowIfToday = now;
    else
        dayLine = _rotuloDeDia(*day, now);
    const QList<int> startMinutes = co_await me._iniciosPossiveis(room, *day, nowIfToday);
    if (!me.live())
        co_return false;
    if (startMinutes.isEmpty()) {
        co_await me.notice(pulseText("No slot left today"), false);
        co_return false;
    }
    const int m = _minutoDe(now);
    QList<OpcaoDoPulso> options;
    for (int t : startMinutes) {
        // _dasJanelas() has dropped the starts before this minute, so `t <= m` holds only for one
        // that falls on it exactly; that one is shown as "Now" with its time beside it.
        if (today && t <= m)
            options << OpcaoDoPulso{t, pulseText("Now"), Hora::mostrar(hhmmDe(t))};
        else
            options << OpcaoDoPulso{t, Hora::mostrar(hhmmDe(t))};
    }
    const QVariant s = co_await abrirSeletor(me.m_ctx, options, room.rotulo,
                                             dayLine);
    if (!s.isValid() || !me.live())
        co_return false;
    const int start = s.toInt();
    const QList<OpcaoDoPulso> durations = me.durationOptions(room, start);
    if (durations.isEmpty())
        co_return false;
    const QVariant d = co_await abrirSeletor(me.m_ctx, durations, room.rotulo, Hora::mostrar(hhmmDe(start)));
    if (!d.isValid() || !me.live())
        co_return false;
    QList<OpcaoDoPulso> purposes;
    for (const char *p : {"Meeting", "Client visit", "Focus time", "Call"})
        purposes << OpcaoDoPulso{pulseText(p), pulseText(p)};
    const QVariant purpose = co_await abrirSeletor(me.m_ctx, purposes, pulseText("Booking purpose"));
    if (!purpose.isValid() || !me.live())
        co_return false;
    const QJsonObject request{{QStringLiteral("room"), room.sala},
                             {QStringLiteral("date"), *day},
                             {QStringLiteral("startTime"), hhmmDe(start)},
                             {QStringLiteral("endTime"), hhmmDe(start + d.toInt())},
                             {QStringLiteral("purpose"), purpose.toString()},
                             {QStringLiteral("attendees"), 1}};
    const QString action = actionKey(QStringLiteral("reserve"), QString(), request);
    const Send send = [request](const QString &rid) { return reserveOnce(request, rid); };
    const QString reservation = pulseText("Not booked");
    const QString success = pulseText("Booked");
    co_return co_await me._chamar(action, send, reservation, success);
}

// One booking is one request id. When its answer is lost on the way (time-out, broken
// connection), the room's day tells whether the service saved it; if it shows the
// booked stretch, the request goes again under the same id and the service answers
// with the booking it already made (or says the room is someone else's).
QCoro::Task<QJsonObject> AcoesDoPulso::reserveOnce(QJsonObject request, QString id)
{
    ApiService &api = ApiService::instance();
    std::exception_ptr lost;
    // Only a TransportException leads to the second look below. A refusal by the service is an
    // answer, so it goes straight to the caller.
    try {
        const QJsonObject outcome = co_await api.watchReserve(request, id);
        co_return QJsonObject(outcome);
    } catch (const TransportException &) {
        lost = std::current_exception();
    }
    // Stays false when the day cannot be read either, so the first error is the one that is passed
    // on.
    bool appears = false;
    try {
        const QJsonObject day = co_await api.getWatchRooms(request.value(QStringLiteral("date")).toString());
        for (const SalaDoPulso &s : SalaDoPulso::doPayload(day))
            if (s.sala == request.value(QStringLiteral("room")).toString())
                for (const PulsoWindow &j : s.ocupadas)
                    appears = appears
                        || (j.inicio == request.value(QStringLiteral("startTime")).toString()
                            && j.fim == request.value(QStringLiteral("endTime")).toString());
    } catch (...) {
    }
    // _chamar() sees the lost connection as a failure and keeps the id, so the user's next try
    // with the same request repeats it.
    if (!appears)
        std::rethrow_exception(lost);
    const QJsonObject confirmed = co_await api.watchReserve(request, id);
    co_return QJsonObject(confirmed);
}

// ---------------------------------------------------------------- approvals, sign-off, role

QCoro::Task<bool> AcoesDoPulso::aprovar() const
{
    const AcoesDoPulso me = *this;
    QJsonArray queue;
    try {
        QCoro::Task<QJsonObject> request = ApiService::instance().getWatchQueue();
        QJsonObject reply;
        if (me.m_ctx)
            reply = co_await comEspera(me.m_ctx.data(), std::move(request));
        else
            reply = co_await std::move(request);
        // The list is taken from "fila" and, failing that, from "queue"; a reply with neither
        // counts as empty.
        if (reply.value(QStringLiteral("fila")).isArray())
            queue = reply.value(QStringLiteral("fila")).toArray();
        else if (reply.value(QStringLiteral("queue")).isArray())
            queue = reply.value(QStringLiteral("queue")).toArray();
    } catch (...) {
        queue = QJsonArray();
    }
    if (!me.live())
        co_return false;
    if (queue.isEmpty()) {
        co_await me.notice(pulseText("Nothing to approve"), false);
        co_return false;
    }
    QList<OpcaoDoPulso> options;
    for (const QJsonValue &v : queue) {
        if (!v.isObject())
            continue;
        const QJsonObject o = v.toObject();
        const QJsonValue bookedBy = o.value(QStringLiteral("bookedBy"));
        const QJsonValue nameText = bookedBy.toObject().value(QStringLiteral("name"));
        const QString label = bookedBy.isObject() && !nameText.isUndefined() && !nameText.isNull()
            ? ServiceText::inStoredOrder(actionText(nameText))
            : rotuloDeSala(actionText(o.value(QStringLiteral("room"))));
        options << OpcaoDoPulso{actionText(o.value(QStringLiteral("id"))), label,
                               Hora::mostrar(actionText(o.value(QStringLiteral("startTime"))))};
    }
    const QString rowLine = QStringLiteral("%1 · %2").arg(queue.size()).arg(
        L10n::trIn(QStringLiteral("watch"), QStringLiteral("Pending")));
    const QVariant id = co_await abrirSeletor(me.m_ctx, options, pulseText("Approvals"), rowLine);
    if (!id.isValid() || !me.live())
        co_return false;
    const QString bookingId = id.toString();
    const QString action = actionKey(QStringLiteral("approve"), bookingId);
    const Send send = [bookingId](const QString &rid) { return ApiService::instance().watchApprove(bookingId, rid); };
    const QString reservation = pulseText("Not booked");
    const QString success = pulseText("Approved");
    co_return co_await me._chamar(action, send, reservation, success);
}

QCoro::Task<bool> AcoesDoPulso::assinar(QList<ItemPtr> items) const
{
    const AcoesDoPulso me = *this;
    if (items.isEmpty()) {
        co_await me.notice(pulseText("Nothing to approve"), false);
        co_return false;
    }
    QList<OpcaoDoPulso> options;
    // The option's value is the place in `items`, which is this coroutine's own copy and so cannot
    // shift while the picker is open.
    for (int i = 0; i < items.size(); ++i)
        options << OpcaoDoPulso{i, items[i]->titulo, Hora::mostrar(items[i]->inicio)};
    if (!me.live())
        co_return false;
    const QVariant choice = co_await abrirSeletor(me.m_ctx, options, pulseText("Sign"));
    if (!choice.isValid() || !me.live())
        co_return false;
    // value() gives an empty ItemPtr for an index out of range, which the check below catches
    // together with a missing id or area.
    const ItemPtr item = items.value(choice.toInt());
    if (!item || !item->id || !item->area)
        co_return false;
    const QString bookingId = *item->id;
    const QString area = *item->area;
    // The area belongs to the key: signing one booking for two areas is two actions with two ids.
    const QString action = actionKey(QStringLiteral("sign"), bookingId + u'/' + area);
    const Send send = [bookingId, area](const QString &rid) {
        return ApiService::instance().watchSignOff(bookingId, area, rid);
    };
    const QString reservation = pulseText("Not booked");
    const QString success = pulseText("Signed");
    co_return co_await me._chamar(action, send, reservation, success);
}

QCoro::Task<bool> AcoesDoPulso::trocarPapel(std::optional<QString> activeRole, QStringList roles) const
{
    const AcoesDoPulso me = *this;
    if (roles.size() < 2 || !me.live())
        co_return false;
    QList<OpcaoDoPulso> options;
    for (const QString &p : roles)
        options << OpcaoDoPulso{p, _rotuloDePapel(p), std::nullopt, std::nullopt, activeRole && *activeRole == p};
    const QVariant choice = co_await abrirSeletor(me.m_ctx, options, pulseText("Role"), pulseText("changes everywhere"));
    if (!choice.isValid() || !me.live())
        co_return false;
    const QString roleKey = choice.toString();
    // Choosing the role already active sends nothing; false here means no change, not a failure.
    if (activeRole && roleKey == *activeRole)
        co_return false;
    // The session may be destroyed while the request runs; the QPointer in the lambda then turns
    // null and swapRoleInAll() skips the update.
    const QPointer<AuthProvider> session = me.m_session;
    const QString action = actionKey(QStringLiteral("role"), roleKey);
    const Send send = [session, roleKey](const QString &rid) { return swapRoleInAll(session, roleKey, rid); };
    const QString reservation = pulseText("Not booked");
    const QString success = _rotuloDePapel(roleKey);
    co_return co_await me._chamar(action, send, reservation, success);
}

// The role is the session's, which the watch shares with the desktop when it runs
// inside it: the switch goes to the one session holder the watch was given (never one
// found by walking up the widgets: inside the preview's device the watch has no
// parent), so the desktop's pages follow at once instead of showing the old role's
// pages that the service now refuses.
QCoro::Task<QJsonObject> AcoesDoPulso::swapRoleInAll(QPointer<AuthProvider> session, QString roleKey,
                                                     QString requestId)
{
    // The service goes first: if it refuses, the exception leaves before the session is touched,
    // and the desktop keeps the old role.
    const QJsonObject reply = co_await ApiService::instance().watchSwapRole(roleKey, requestId);
    if (session && reply.value(QStringLiteral("user")).isObject()) {
        try {
            session->updateUser(reply.value(QStringLiteral("user")).toObject());
        } catch (...) {
            // An unreadable record leaves the desktop as it was; the next check of the
            // session brings it in line.
        }
    }
    co_return QJsonObject(reply);
}
