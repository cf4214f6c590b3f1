/*
 * Holds one user's working copy of an area's approval checklist: it loads the record, takes edits,
 * saves them and keeps unsaved work as a local draft. loadAll() takes a snapshot of the server's
 * state before it lays a differing draft on top; closeSession() compares the checklist with that
 * snapshot to choose between storing and clearing the draft. The object may be destroyed while a
 * service call is pending, so loadAll() and save() check for that before they touch members again.
 */
#include "services/areas/area_approval_session.h"
#include "utils/error_message.h"
#include "utils/session_end.h"

#include "services/api_service.h"
#include "services/booking/draft_store.h"

#include <QJsonDocument>
#include <QPointer>

#include <cmath>

namespace {

// Gives two snapshots a comparable form: QJsonObject keeps its keys sorted, so equal content
// yields equal bytes.
QByteArray textJson(const QJsonObject &o)
{
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

// Gives nothing when the value is no object or its name is no string.
std::optional<QString> nameIn(const QJsonValue &v)
{
    const QJsonValue name = v.toObject().value(QStringLiteral("name"));
    return name.isString() ? std::optional(name.toString()) : std::nullopt;
}

} // namespace

AreaApprovalSession::AreaApprovalSession(QString bookingId, AreaAprovacao area, QString userId, QObject *parent)
    : QObject(parent)
    , m_bookingId(std::move(bookingId))
    , m_userId(std::move(userId))
    , m_checklist(area)
{
    // Built from the members, because the bookingId and userId parameters have already been moved
    // from.
    m_draftId = draftIdFor(m_userId, m_bookingId, area);
}

AreaApprovalSession::~AreaApprovalSession()
{
    closeSession();
}

void AreaApprovalSession::closeSession()
{
    // The destructor calls this again after an explicit close; the flag keeps the draft from being
    // handled twice.
    if (m_closed)
        return;
    m_closed = true;
    // Drafts are written only here, never while typing.
    if (!m_serverSnapshot)
        return;
    const QJsonObject now = m_checklist.snapshot();
    if (textJson(now) == textJson(*m_serverSnapshot))
        DraftStore::limpar(m_draftId);
    else
        DraftStore::salvar(m_draftId, now);
}

// The user id keeps drafts of different users on one device apart. With no user and booking "b7"
// the key starts "area:anon:b7:" and ends with the area's code.
QString AreaApprovalSession::draftIdFor(const QString &userId, const QString &bookingId, AreaAprovacao area)
{
    return QStringLiteral("area:") + (userId.isEmpty() ? QStringLiteral("anon") : userId) + u':' + bookingId + u':'
         + AreaAprovacaoX::code(area);
}

void AreaApprovalSession::toggleItem(const QString &key)
{
    // Ticks made while a save is running are dropped, and no change is signalled for them.
    if (m_saving)
        return;
    m_checklist.toggleKey(key);
    Q_EMIT changed();
}

void AreaApprovalSession::setField(const QString &key, const QString &value)
{
    m_checklist.setFieldValue(key, value);
    Q_EMIT changed();
}

void AreaApprovalSession::setNotes(const QString &notes)
{
    // Notes change nothing else on screen, so no one is told.
    m_checklist.setNotes(notes);
}

// Replaces the state taken from the record; missing keys fall back to empty, zero or false. It
// emits nothing, so the caller signals the change once its own steps are done.
void AreaApprovalSession::apply(const QJsonObject &record)
{
    m_brief = record.value(QStringLiteral("brief")).toObject();
    m_checklist.applyRecord(record.value(QStringLiteral("checklist")).toObject());
    m_statusReady = record.value(QStringLiteral("status")).toString() == u"READY";
    const QJsonObject progress = record.value(QStringLiteral("progresso")).toObject();
    m_signers = progress.value(QStringLiteral("assinaram")).toArray();
    m_waiting = progress.value(QStringLiteral("faltam")).toArray();
    const QJsonValue total = progress.value(QStringLiteral("total"));
    // A fraction is cut off, so 2.9 becomes 2, and anything but a number counts as 0.
    m_total = total.isDouble() ? int(std::trunc(total.toDouble())) : 0;
    m_noHolder = progress.value(QStringLiteral("semResponsavel")) == QJsonValue(true);
    m_signedByMe = false;
    // A signer without an id reads as an empty string, which would match an empty user id and show
    // an unknown user as having signed.
    if (!m_userId.isEmpty())
        for (const QJsonValue &s : std::as_const(m_signers))
            if (s.toObject().value(QStringLiteral("id")).toString() == m_userId)
                m_signedByMe = true;
    m_confirmedBy = nameIn(record.value(QStringLiteral("confirmedBy")));
    m_requester = nameIn(record.value(QStringLiteral("requester")));
    m_loading = false;
}

QCoro::Task<void> AreaApprovalSession::loadAll()
{
    const QPointer<AreaApprovalSession> self(this);
    try {
        auto task = ApiService::instance().getAreaApprovals(m_bookingId);
        const QJsonArray records = co_await std::move(task);
        // The pointer has to be tested first, since reading m_closed on a destroyed object is
        // invalid.
        if (!self || m_closed)
            co_return;
        QJsonObject record;
        const QString code = AreaAprovacaoX::code(area());
        for (const QJsonValue &v : records) {
            if (v.toObject().value(QStringLiteral("area")).toString() == code) {
                record = v.toObject();
                break;
            }
        }
        // The record is still empty if the reply has none for this area, which resets the fields
        // to their defaults.
        apply(record);
        m_error.reset();
        // Has to be taken before the draft is applied; otherwise the draft would pass for the
        // server's state and be cleared on close.
        m_serverSnapshot = m_checklist.snapshot();
        if (const auto draft = DraftStore::ler(m_draftId)) {
            // A draft equal to the server's state holds no unsaved work, so it is removed and not
            // reported as restored.
            if (textJson(*draft) == textJson(*m_serverSnapshot)) {
                DraftStore::limpar(m_draftId);
            } else {
                m_checklist.applyDraft(*draft);
                m_restored = true;
            }
        }
        Q_EMIT changed();
    } catch (const std::exception &e) {
        if (!self || m_closed)
            co_return;
        m_error = mensagemDeErro(e);
        m_loading = false;
        Q_EMIT changed();
    }
}

QCoro::Task<void> AreaApprovalSession::discard()
{
    // The draft has to go before the reload, or loadAll() would find it and apply it again.
    DraftStore::limpar(m_draftId);
    m_restored = false;
    m_loading = true;
    Q_EMIT changed();
    auto load = loadAll();
    co_await std::move(load);
}

// Gives true only when the service accepted the call and the session is still open. A second call
// during a running save returns false at once and sends nothing.
QCoro::Task<bool> AreaApprovalSession::save(std::optional<QString> status)
{
    if (m_saving || m_closed)
        co_return false;
    const QPointer<AreaApprovalSession> self(this);
    m_saving = true;
    m_saveError.clear();
    Q_EMIT changed();
    try {
        auto task = ApiService::instance().updateAreaApproval(m_bookingId, AreaAprovacaoX::code(area()), status,
                                                              m_checklist.itemsForSending(),
                                                              m_checklist.fieldsForSending(),
                                                              m_checklist.scores().trimmed());
        co_await std::move(task);
        if (!self || m_closed)
            co_return false;
        m_saving = false;
        // Without a status the sign-off was not part of the request, so the flag keeps its value.
        if (status)
            m_signedByMe = *status == u"READY";
        m_serverSnapshot = m_checklist.snapshot();
        m_restored = false;
        DraftStore::limpar(m_draftId);
        Q_EMIT changed();
        co_return true;
    } catch (const std::exception &e) {
        if (!self || m_closed)
            co_return false;
        m_saving = false;
        // A failure that ended the sign-in has no message: the sign-in page says it all.
        if (!sessionEnd(e))
            m_saveError = mensagemDeErro(e);
        Q_EMIT changed();
        co_return false;
    }
}
