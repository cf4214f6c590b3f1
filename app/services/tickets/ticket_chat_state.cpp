#include "services/tickets/ticket_chat_state.h"

#include "app_start.h"
#include "models/json_read.h"
#include "services/api_service.h"
#include "services/tickets/attachment_upload.h"
#include "models/decode_error.h"
#include "services/web_socket_service.h"
#include "utils/error_message.h"
#include "utils/session_end.h"
#include "utils/url_encoding.h"
#include "l10n/l10n.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QTimer>

#include <algorithm>

using ticketchat::PendingMessage;

namespace {

// Coroutines are free functions rather than lambdas: parameters of coroutine lambdas
// are not kept reliably by the compiler in use.
QCoro::Task<void> postRead(QString ticketId, QString messageId)
{
    try {
        auto pending = ApiService::instance().markTicketMessagesRead(ticketId, {messageId});
        co_await std::move(pending);
    } catch (...) {
    }
}

QCoro::Task<void> postTyping(QString ticketId, bool on)
{
    try {
        auto pending = ApiService::instance().sendTicketTyping(ticketId, on);
        co_await std::move(pending);
    } catch (...) {
    }
}

QCoro::Task<void> postRecording(QString ticketId, bool on)
{
    try {
        auto pending = ApiService::instance().sendTicketRecording(ticketId, on);
        co_await std::move(pending);
    } catch (...) {
    }
}

} // namespace

TicketChatState::TicketChatState(QString ticketId, UserSource user, QObject *parent)
    : QObject(parent), m_ticketId(std::move(ticketId)), m_user(std::move(user)), m_typingRepeat(new QTimer(this)),
      m_typingIdle(new QTimer(this)), m_recordingIndicator(new QTimer(this))
{
    m_typingIdle->setSingleShot(true);
    connect(m_typingRepeat, &QTimer::timeout, this, [this] {
        if (!m_lastText.trimmed().isEmpty())
            sendTypingIndicator(true);
    });
    connect(m_typingIdle, &QTimer::timeout, this, [this] {
        m_typingRepeat->stop();
        sendTypingIndicator(false);
    });
    connect(m_recordingIndicator, &QTimer::timeout, this, [this] {
        if (m_recording)
            sendRecordingIndicator(true);
    });
}

TicketChatState::~TicketChatState()
{
    QObject::disconnect(m_channel);
    QObject::disconnect(m_reopen);
    // The other side's indicators must not stay on after the chat is gone.
    if (m_started) {
        sendTypingIndicator(false);
        sendRecordingIndicator(false);
    }
}

void TicketChatState::start()
{
    if (m_started)
        return;
    m_started = true;
    m_typingRepeat->setInterval(m_timing.typingRepeatMs);
    m_typingIdle->setInterval(m_timing.typingIdleMs);
    m_recordingIndicator->setInterval(m_timing.recordingIndicatorMs);
    const auto id = userId();
    if (!id) {
        AppStart::runDetached(loadTicketAndMessages());
        return;
    }
    // The load goes first and never waits for the channel, whose opening may take as
    // long as the network lets it; events heard while the load runs are merged into its
    // result.
    m_subscribed = true;
    m_channel = connect(&WebSocketService::instance(), &WebSocketService::messageReceived, this,
                        &TicketChatState::handleEvent);
    AppStart::runDetached(loadTicketAndMessages());
    AppStart::runDetached([](QPointer<TicketChatState> self, QString user) -> QCoro::Task<void> {
        co_await WebSocketService::instance().connect(user);
        if (!self)
            co_return;
        // Events sent while the channel was down are lost: a channel that opens again
        // reloads the conversation (merging by id keeps nothing twice). Its first
        // opening is not such a return: the load above covers it.
        self->m_reopen = connect(&WebSocketService::instance(), &WebSocketService::opened, self.data(),
                                 [raw = self.data()] {
                                     if (raw->m_ticket)
                                         AppStart::runDetached(raw->loadTicketAndMessages());
                                 });
    }(QPointer<TicketChatState>(this), *id));
}

std::optional<QString> TicketChatState::userId() const
{
    const auto user = m_user ? m_user() : std::nullopt;
    if (!user || user->id().isEmpty())
        return std::nullopt;
    return user->id();
}

bool TicketChatState::isOwn(const TicketMessage &m) const
{
    const auto id = userId();
    return id && m.author().id() == *id;
}

// ---- Sending

// Every post of a message carries the id of the user's action; a retry sends it again,
// so the service stores the message once.
QCoro::Task<QJsonObject> TicketChatState::postMessage(const QString &ticketId, const QJsonObject &message,
                                                      const QString &requestId)
{
    const QString path = QStringLiteral("/api/tickets/") + UrlEncoding::component(ticketId)
                         + QStringLiteral("/messages");
    if (requestId.isEmpty())
        return ApiService::instance().post(path, message);
    return ApiService::instance().post(path, message, requestId);
}

// ---- Loading and paging

QCoro::Task<void> TicketChatState::loadTicketAndMessages()
{
    QPointer<TicketChatState> self(this);
    // Only the latest of overlapping loads is taken; messages that arrive meanwhile are
    // kept aside and merged into its result.
    const quint64 mine = ++m_loadsStarted;
    if (!m_loading)
        m_arrivedDuringLoad.clear();
    m_loading = true;
    m_loadError.reset();
    Q_EMIT reloaded();
    std::optional<ticketchat::ChatReply> loaded;
    QList<TicketMessage> kept;
    int first = 0;
    std::optional<QString> failure;
    try {
        auto pending = ApiService::instance().loadTicketChatText(m_ticketId);
        const QByteArray text = co_await std::move(pending);
        if (!self)
            co_return;
        // Only the newest page is decoded now; older ones when they are needed.
        loaded = ticketchat::ChatReply::read(text);
        first = ticketchat::firstKeptIndex(loaded->messageCount());
        kept = loaded->messages(first, loaded->messageCount());
    } catch (...) {
        failure = mensagemDeErro(std::current_exception());
    }
    if (!self || mine != m_loadsStarted)
        co_return;
    if (failure) {
        m_loadError = failure;
        m_loading = false;
        m_arrivedDuringLoad.clear();
        Q_EMIT reloaded();
        co_return;
    }
    const quint64 load = ++m_loadGeneration;
    m_reply = loaded;
    const bool whole = first == 0;
    if (whole) {
        Q_EMIT ticketUpdated(loaded->whole());
        if (!self)
            co_return;
    }
    m_ticket = loaded->head().withMessages(kept);
    m_messages = kept;
    for (const TicketMessage &m : std::as_const(m_arrivedDuringLoad)) {
        if (std::any_of(m_messages.cbegin(), m_messages.cend(), [&](const TicketMessage &k) { return k.id() == m.id(); }))
            continue;
        const auto pos = std::upper_bound(m_messages.begin(), m_messages.end(), m,
                                          [](const TicketMessage &a, const TicketMessage &b) {
                                              return a.createdAt() < b.createdAt();
                                          });
        m_messages.insert(pos, m);
    }
    m_arrivedDuringLoad.clear();
    m_loading = false;
    m_hasOlder = first > 0;
    m_loadedCount = int(kept.size());
    m_loadingOlder = false;
    // A sent message whose echo was missed (the channel was down) is in the reply now.
    const qsizetype before = m_pending.size();
    const bool settled = std::any_of(m_pending.begin(), m_pending.end(),
                                     [](const PendingMessage &p) { return !p.isUploading; });
    if (settled) {
        QList<TicketMessage> all;
        try {
            all = loaded->messages(0, loaded->messageCount());
        } catch (...) {
            all = kept;
        }
        m_pending.removeIf([&](const PendingMessage &p) {
            return !p.isUploading
                && std::any_of(all.begin(), all.end(), [&](const TicketMessage &m) { return ticketchat::isTwin(p, m); });
        });
    }
    Q_EMIT reloaded();
    if (!self)
        co_return;
    if (m_pending.size() != before)
        Q_EMIT pendingChanged();
    if (!whole)
        readRestOfConversation(load, 0);
    co_await markAllMessagesAsRead();
}

void TicketChatState::readRestOfConversation(quint64 load, int from)
{
    // A slice per turn of the event loop, so the first page is drawn and the window
    // stays responsive while the older thousands are read; then the embedding screen
    // hears of the ticket with its whole conversation.
    constexpr int kSlice = 250;
    QTimer::singleShot(0, this, [this, load, from] {
        if (load != m_loadGeneration || !m_reply)
            return;
        const int count = m_reply->messageCount();
        const int to = std::min(count, from + kSlice);
        try {
            m_reply->messages(from, to);
        } catch (...) {
            failUnreadable(std::current_exception());
            return;
        }
        if (to < count) {
            readRestOfConversation(load, to);
            return;
        }
        Q_EMIT ticketUpdated(m_reply->whole());
    });
}

void TicketChatState::failUnreadable(std::exception_ptr error)
{
    // A reply read a page at a time fails as the same reply read whole would: with the
    // error view and its Retry, never a list that stops paging half-way.
    m_loadError = mensagemDeErro(error);
    m_loading = false;
    m_loadingOlder = false;
    m_reply.reset();
    ++m_loadGeneration;
    Q_EMIT reloaded();
}

bool TicketChatState::loadMoreMessages()
{
    if (!m_ticket || m_loadingOlder || !m_hasOlder)
        return false;
    m_loadingOlder = true;
    const auto page = ticketchat::olderPage(m_reply ? m_reply->messageCount() : 0, m_loadedCount);
    if (!page) {
        m_hasOlder = false;
        m_loadingOlder = false;
        Q_EMIT olderAdded(0);
        return false;
    }
    QList<TicketMessage> older;
    try {
        older = m_reply->messages(page->start, page->end);
    } catch (...) {
        failUnreadable(std::current_exception());
        return false;
    }
    m_messages = older + m_messages;
    m_loadedCount += int(older.size());
    m_hasOlder = page->hasOlder;
    m_loadingOlder = false;
    Q_EMIT olderAdded(int(older.size()));
    return true;
}

QCoro::Task<void> TicketChatState::markAllMessagesAsRead()
{
    const auto me = userId();
    if (!me)
        co_return;
    QStringList ids;
    for (const TicketMessage &m : std::as_const(m_messages))
        if (m.author().id() != *me && !m.readAt())
            ids << m.id();
    if (ids.isEmpty())
        co_return;
    try {
        auto pending = ApiService::instance().markTicketMessagesRead(m_ticketId, ids);
        co_await std::move(pending);
    } catch (...) {
        // A lost read mark is sent again with the next load.
    }
}

void TicketChatState::markSingleMessageAsRead(const QString &id)
{
    AppStart::runDetached(postRead(m_ticketId, id));
}

// ---- Channel

void TicketChatState::handleEvent(const QJsonObject &event)
{
    const QString type = event.value(QStringLiteral("type")).toString();
    const QJsonValue dataValue = event.value(QStringLiteral("data"));
    const QJsonObject data = dataValue.toObject();
    const bool ours = dataValue.isObject() && data.value(QStringLiteral("ticketId")).toString() == m_ticketId;
    if (type == u"ticket_updated") {
        AppStart::runDetached(loadTicketAndMessages());
        return;
    }
    if (!ours)
        return;
    if (type == u"ticket_message") {
        std::optional<TicketMessage> message;
        try {
            message = TicketMessage::fromJson(data);
        } catch (const std::exception &e) {
            qDebug().noquote() << "TicketChatWidget: failed to parse malformed ticket_message payload: " << e.what();
            return;
        }
        addMessageToList(*message);
        if (!isOwn(*message) && userId())
            markSingleMessageAsRead(message->id());
    } else if (type == u"message_read") {
        const QString id = data.value(QStringLiteral("messageId")).toString();
        const QJsonValue readAt = data.value(QStringLiteral("readAt"));
        if (id.isEmpty() || !readAt.isString())
            return;
        const QDateTime when = QDateTime::fromString(readAt.toString(), Qt::ISODateWithMs);
        if (!when.isValid())
            return;
        for (int i = 0; i < m_messages.size(); ++i) {
            if (m_messages[i].id() != id)
                continue;
            QJsonObject json = m_messages[i].toJson();
            json.insert(QStringLiteral("readAt"), readAt);
            try {
                m_messages[i] = TicketMessage::fromJson(json);
            } catch (...) {
                return;
            }
            Q_EMIT messageChanged(i);
            return;
        }
    } else if (type == u"user_typing") {
        const bool on = data.value(QStringLiteral("isTyping")).toBool(false);
        if (on != m_otherTyping) {
            m_otherTyping = on;
            Q_EMIT stateChanged();
        }
    } else if (type == u"user_recording") {
        const bool on = data.value(QStringLiteral("isRecording")).toBool(false);
        if (on != m_otherRecording) {
            m_otherRecording = on;
            Q_EMIT stateChanged();
        }
    }
}

void TicketChatState::addMessageToList(const TicketMessage &message)
{
    // The pending copy goes first: the stored one may already be on screen, brought by
    // a load that ran while it was sent.
    const qsizetype before = m_pending.size();
    m_pending.erase(std::remove_if(m_pending.begin(), m_pending.end(),
                                   [&](const PendingMessage &p) {
                                       if (!ticketchat::isTwin(p, message))
                                           return false;
                                       // A voice recording's file is no longer needed.
                                       if (p.kind == PendingMessage::Kind::voice && !p.filePath.isEmpty())
                                           QFile::remove(p.filePath);
                                       return true;
                                   }),
                    m_pending.end());
    if (m_loading)
        m_arrivedDuringLoad.append(message);
    const bool known = std::any_of(m_messages.cbegin(), m_messages.cend(),
                                   [&](const TicketMessage &m) { return m.id() == message.id(); });
    if (!known) {
        // Sorted by creation time, oldest first; equal times keep arrival order.
        const auto pos = std::upper_bound(m_messages.begin(), m_messages.end(), message,
                                          [](const TicketMessage &a, const TicketMessage &b) {
                                              return a.createdAt() < b.createdAt();
                                          });
        const int index = int(pos - m_messages.begin());
        m_messages.insert(index, message);
        Q_EMIT messageInserted(index);
    }
    if (m_pending.size() != before)
        Q_EMIT pendingChanged();
}

// ---- Typing and recording signals

void TicketChatState::sendTypingIndicator(bool typing)
{
    AppStart::runDetached(postTyping(m_ticketId, typing));
}

void TicketChatState::sendRecordingIndicator(bool recording)
{
    AppStart::runDetached(postRecording(m_ticketId, recording));
}

void TicketChatState::textChanged(const QString &text)
{
    m_lastText = text;
    const bool hasText = !text.trimmed().isEmpty();
    const bool flip = hasText != m_hasText;
    m_hasText = hasText;
    m_typingIdle->stop();
    if (hasText) {
        if (!m_typingRepeat->isActive()) {
            sendTypingIndicator(true);
            m_typingRepeat->start(m_timing.typingRepeatMs);
        }
        m_typingIdle->start(m_timing.typingIdleMs);
    } else {
        m_typingRepeat->stop();
        sendTypingIndicator(false);
    }
    if (flip)
        Q_EMIT stateChanged();
}

void TicketChatState::stopTypingTimers()
{
    m_typingIdle->stop();
    m_typingRepeat->stop();
}

void TicketChatState::setRecording(bool recording)
{
    if (recording == m_recording)
        return;
    m_recording = recording;
    sendRecordingIndicator(recording);
    if (recording)
        m_recordingIndicator->start(m_timing.recordingIndicatorMs);
    else
        m_recordingIndicator->stop();
    Q_EMIT stateChanged();
}

// ---- Sending

PendingMessage TicketChatState::newPending(PendingMessage::Kind kind) const
{
    PendingMessage p;
    // Unique even for two sends in the same millisecond.
    auto *self = const_cast<TicketChatState *>(this);
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    self->m_lastPendingMs = std::max(now, m_lastPendingMs + 1);
    p.id = QStringLiteral("temp_") + QString::number(m_lastPendingMs);
    // One id for the post and every retry of it, so the service stores it once.
    p.requestId = ApiService::newRequestId();
    p.kind = kind;
    p.timestamp = QDateTime::currentDateTime();
    if (const auto user = m_user ? m_user() : std::nullopt) {
        p.authorId = user->id();
        p.authorName = user->name();
        p.authorAvatar = user->avatarUrl().value_or(QString());
    }
    return p;
}

PendingMessage *TicketChatState::pendingById(const QString &id)
{
    for (PendingMessage &p : m_pending)
        if (p.id == id)
            return &p;
    return nullptr;
}

void TicketChatState::removePending(const QString &id)
{
    const qsizetype before = m_pending.size();
    m_pending.removeIf([&](const PendingMessage &p) { return p.id == id; });
    if (m_pending.size() != before)
        Q_EMIT pendingChanged();
}

std::optional<QString> TicketChatState::sendMessage(const QString &input)
{
    const QString text = input.trimmed();
    if (text.isEmpty() || m_sending || isClosed())
        return std::nullopt;
    stopTypingTimers();
    sendTypingIndicator(false);
    PendingMessage p = newPending(PendingMessage::Kind::text);
    p.content = text;
    const QString id = p.id;
    m_pending.append(p);
    m_sending = true;
    Q_EMIT pendingChanged();
    Q_EMIT stateChanged();
    AppStart::runDetached(postText(id, text));
    return id;
}

QCoro::Task<void> TicketChatState::postText(QString id, QString text)
{
    const PendingMessage *p = pendingById(id);
    const QString requestId = p ? p->requestId : ApiService::newRequestId();
    QPointer<TicketChatState> self(this);
    std::optional<QString> failure;
    // A failure that ended the session shows nothing: the sign-in page says it all.
    bool ended = false;
    try {
        auto pending = postMessage(
            m_ticketId, QJsonObject{{QStringLiteral("content"), text}}, requestId);
        co_await std::move(pending);
    } catch (...) {
        failure = mensagemDeErro(std::current_exception());
        ended = sessionEnd(std::current_exception());
    }
    if (!self)
        co_return;
    m_sending = false;
    // Its echo already took the pending copy: the service has it, whatever the reply.
    if (!pendingById(id))
        failure.reset();
    settlePending(id, failure);
    Q_EMIT pendingChanged();
    Q_EMIT stateChanged();
    if (failure && !ended)
        Q_EMIT this->failure(L10n::trArgs(QStringLiteral("Error sending message: %s"), {*failure}));
}

QCoro::Task<void> TicketChatState::retryFailedTextMessage(QString pendingId)
{
    PendingMessage *p = pendingById(pendingId);
    if (!p || p->kind != PendingMessage::Kind::text || !p->hasFailed || p->content.trimmed().isEmpty())
        co_return;
    p->isUploading = true;
    p->hasFailed = false;
    const QString text = p->content;
    const QString requestId = p->requestId;
    Q_EMIT pendingChanged();
    QPointer<TicketChatState> self(this);
    std::optional<QString> failure;
    // A failure that ended the session shows nothing: the sign-in page says it all.
    bool ended = false;
    try {
        auto pending = postMessage(
            m_ticketId, QJsonObject{{QStringLiteral("content"), text}}, requestId);
        co_await std::move(pending);
    } catch (...) {
        failure = mensagemDeErro(std::current_exception());
        ended = sessionEnd(std::current_exception());
    }
    if (!self)
        co_return;
    if (!pendingById(pendingId))
        failure.reset();
    settlePending(pendingId, failure);
    Q_EMIT pendingChanged();
    if (failure && !ended)
        Q_EMIT this->failure(L10n::trArgs(QStringLiteral("Error sending message: %s"), {*failure}));
}

void TicketChatState::settlePending(const QString &id, const std::optional<QString> &failure)
{
    // The item may have been discarded while its request ran.
    if (PendingMessage *p = pendingById(id)) {
        p->isUploading = false;
        p->hasFailed = failure.has_value();
        p->error = failure.value_or(QString());
    }
}

void TicketChatState::rememberUpload(const QString &id, const QJsonObject &upload)
{
    // The service may store the file under another name (spaces, accents); its copy of
    // the message is known by what the upload returned.
    if (PendingMessage *p = pendingById(id)) {
        p->uploadedName = upload.value(QStringLiteral("filename")).toString();
        p->uploadedUrl = upload.value(QStringLiteral("url")).toString();
    }
}

QJsonObject TicketChatState::attachmentFromUpload(const QJsonObject &upload)
{
    return QJsonObject{{QStringLiteral("fileName"), upload.value(QStringLiteral("filename"))},
                       {QStringLiteral("fileUrl"), upload.value(QStringLiteral("url"))},
                       {QStringLiteral("fileSize"), upload.value(QStringLiteral("size"))},
                       {QStringLiteral("mimeType"), upload.value(QStringLiteral("type"))}};
}

QCoro::Task<void> TicketChatState::handleAttachment(QString path, QString fileName, qint64 size, QString content)
{
    PendingMessage p = newPending(PendingMessage::Kind::file);
    p.content = content;
    p.fileName = fileName;
    p.filePath = path;
    p.fileSize = size;
    const QString id = p.id;
    const QString requestId = p.requestId;
    m_pending.append(p);
    Q_EMIT pendingChanged();
    QPointer<TicketChatState> self(this);
    std::optional<QString> failure;
    // A failure that ended the session shows nothing: the sign-in page says it all.
    bool ended = false;
    try {
        auto upload = uploadAttachmentFile(path, fileName);
        const QJsonObject reply = co_await std::move(upload);
        if (!self)
            co_return;
        rememberUpload(id, reply);
        auto post = postMessage(
            m_ticketId,
            QJsonObject{{QStringLiteral("content"), content},
                        {QStringLiteral("attachments"), QJsonArray{attachmentFromUpload(reply)}}},
            requestId);
        co_await std::move(post);
    } catch (...) {
        failure = mensagemDeErro(std::current_exception());
        ended = sessionEnd(std::current_exception());
    }
    if (!self)
        co_return;
    if (!pendingById(id))
        failure.reset();
    settlePending(id, failure);
    Q_EMIT pendingChanged();
    if (!failure)
        co_return;
    if (!ended)
        Q_EMIT this->failure(L10n::trArgs(QStringLiteral("Upload failed: %s"), {*failure}));
    QTimer::singleShot(m_timing.failedFileRemovalMs, this, [this, id] { removePending(id); });
}

QCoro::Task<void> TicketChatState::sendVoice(QString path, QString fileName)
{
    PendingMessage p = newPending(PendingMessage::Kind::voice);
    p.fileName = fileName;
    p.filePath = path;
    p.fileSize = QFileInfo(path).size();
    const QString id = p.id;
    m_pending.append(p);
    Q_EMIT pendingChanged();
    co_await uploadVoice(id);
}

QCoro::Task<void> TicketChatState::retryVoice(QString pendingId)
{
    PendingMessage *p = pendingById(pendingId);
    if (!p || p->kind != PendingMessage::Kind::voice || !p->hasFailed || m_uploadingVoice)
        co_return;
    p->hasFailed = false;
    p->isUploading = true;
    p->error.clear();
    Q_EMIT pendingChanged();
    co_await uploadVoice(pendingId);
}

QCoro::Task<void> TicketChatState::uploadVoice(QString pendingId)
{
    PendingMessage *p = pendingById(pendingId);
    if (!p)
        co_return;
    const QString path = p->filePath;
    const QString fileName = p->fileName;
    const QString requestId = p->requestId;
    m_uploadingVoice = true;
    Q_EMIT stateChanged();
    QPointer<TicketChatState> self(this);
    std::optional<QString> failure;
    // A failure that ended the session shows nothing: the sign-in page says it all.
    bool ended = false;
    try {
        auto upload = uploadAttachmentFile(path, fileName);
        const QJsonObject reply = co_await std::move(upload);
        if (!self)
            co_return;
        rememberUpload(pendingId, reply);
        auto post = postMessage(
            m_ticketId,
            QJsonObject{{QStringLiteral("content"), QString()},
                        {QStringLiteral("attachments"), QJsonArray{attachmentFromUpload(reply)}}},
            requestId);
        co_await std::move(post);
    } catch (...) {
        failure = mensagemDeErro(std::current_exception());
        ended = sessionEnd(std::current_exception());
    }
    if (!self)
        co_return;
    m_uploadingVoice = false;
    if (!pendingById(pendingId))
        failure.reset();
    settlePending(pendingId, failure);
    if (!failure) {
        // Sent: the recording is no longer needed (a failure to delete is harmless).
        QFile::remove(path);
        if (PendingMessage *again = pendingById(pendingId))
            again->filePath.clear();
    }
    Q_EMIT pendingChanged();
    Q_EMIT stateChanged();
    if (failure && !ended)
        Q_EMIT this->failure(L10n::trArgs(QStringLiteral("Voice message not sent: %s"), {*failure}));
}

void TicketChatState::discardVoice(const QString &pendingId)
{
    PendingMessage *p = pendingById(pendingId);
    if (!p || p->kind != PendingMessage::Kind::voice || !p->hasFailed)
        return;
    if (!p->filePath.isEmpty())
        QFile::remove(p->filePath);
    removePending(pendingId);
}

QCoro::Task<bool> TicketChatState::sendGif(QString url, QString content)
{
    if (url.isEmpty() || m_sending || isClosed())
        co_return false;
    m_sending = true;
    Q_EMIT stateChanged();
    QPointer<TicketChatState> self(this);
    std::optional<QString> failure;
    // A failure that ended the session shows nothing: the sign-in page says it all.
    bool ended = false;
    try {
        const QJsonObject attachment{{QStringLiteral("fileName"), QStringLiteral("giphy.gif")},
                                     {QStringLiteral("fileUrl"), url},
                                     {QStringLiteral("fileSize"), 0},
                                     {QStringLiteral("mimeType"), QStringLiteral("image/gif")}};
        auto post = postMessage(
            m_ticketId, QJsonObject{{QStringLiteral("content"), content},
                                    {QStringLiteral("attachments"), QJsonArray{attachment}}});
        co_await std::move(post);
    } catch (...) {
        failure = mensagemDeErro(std::current_exception());
        ended = sessionEnd(std::current_exception());
    }
    if (!self)
        co_return false;
    m_sending = false;
    Q_EMIT stateChanged();
    if (failure) {
        if (!ended)
            Q_EMIT this->failure(L10n::trArgs(QStringLiteral("Error sending GIF: %s"), {*failure}));
        co_return false;
    }
    co_return true;
}

// ---- Status

QCoro::Task<void> TicketChatState::applyStatus(TicketStatus status, std::optional<QString> recado)
{
    if (m_ticket && m_ticket->status() == status)
        co_return;
    if (recado) {
        *recado = recado->trimmed();
        if (recado->isEmpty())
            recado.reset();
    }
    m_changingStatus = true;
    Q_EMIT stateChanged();
    QPointer<TicketChatState> self(this);
    std::optional<QString> failure;
    // A failure that ended the session shows nothing: the sign-in page says it all.
    bool ended = false;
    // One id for the change the user asked for, kept until it is answered: a retry after
    // a lost answer (by Qt or by the user) is the same change, and the service posts its
    // closing note once.
    if (m_statusRequestId.isEmpty())
        m_statusRequestId = ApiService::newRequestId();
    try {
        auto pending = ApiService::instance().changeTicketStatus(m_ticketId, QString(json::toWire(status)), recado,
                                                                 m_statusRequestId);
        const QJsonObject reply = co_await std::move(pending);
        if (!self)
            co_return;
        m_statusRequestId.clear();
        const Ticket updated = Ticket::fromJson(reply);
        m_ticket = updated;
        m_changingStatus = false;
        Q_EMIT stateChanged();
        Q_EMIT ticketUpdated(updated);
        if (!self)
            co_return;
        // The change is done; a reload that fails now is the load's own failure, shown
        // as every load's is, never as a failed status change.
        if (recado)
            co_await loadTicketAndMessages();
        co_return;
    } catch (...) {
        failure = mensagemDeErro(std::current_exception());
        ended = sessionEnd(std::current_exception());
    }
    if (!self)
        co_return;
    if (failure) {
        m_changingStatus = false;
        Q_EMIT stateChanged();
        if (!ended)
            Q_EMIT statusFailed(L10n::trArgs(QStringLiteral("Error updating status: %s"), {*failure}));
    }
}
