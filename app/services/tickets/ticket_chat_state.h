#pragma once

#include "models/ticket.h"
#include "models/user.h"
#include "services/tickets/ticket_chat_reply.h"
#include "services/tickets/ticket_chat_rules.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <exception>
#include <functional>
#include <optional>

class QTimer;

// The conversation of one support ticket as the chat view shows it: the loaded ticket,
// the messages on screen (newest page first, older pages added from memory), the
// messages sent from here that the service has not echoed yet, the signals of the
// other side and the typing and recording signals of this side. It talks to the
// service and to the ticket channel; the view only draws it and forwards the user's
// actions. Every step after a wait returns at once when the state is gone.
class TicketChatState : public QObject
{
    Q_OBJECT
public:
    struct Timing
    {
        int typingRepeatMs = 3000;
        int typingIdleMs = 4000;
        int recordingIndicatorMs = 3000;
        int failedFileRemovalMs = 5000;
    };
    using UserSource = std::function<std::optional<User>()>;

    TicketChatState(QString ticketId, UserSource user, QObject *parent = nullptr);
    ~TicketChatState() override;

    // Loads the ticket and follows the ticket channel; done once.
    void start();
    void setTiming(Timing timing) { m_timing = timing; }
    // Whether the channel subscription is made (a signed-in user is needed).
    bool subscribed() const { return m_subscribed; }

    const QString &ticketId() const { return m_ticketId; }
    bool loading() const { return m_loading; }
    const std::optional<QString> &loadError() const { return m_loadError; }
    const std::optional<Ticket> &ticket() const { return m_ticket; }
    const QList<TicketMessage> &messages() const { return m_messages; }
    int loadedCount() const { return m_loadedCount; }
    bool hasOlder() const { return m_hasOlder; }
    bool loadingOlder() const { return m_loadingOlder; }
    const QList<ticketchat::PendingMessage> &pending() const { return m_pending; }
    bool sending() const { return m_sending; }
    bool uploadingVoice() const { return m_uploadingVoice; }
    bool recording() const { return m_recording; }
    bool otherTyping() const { return m_otherTyping; }
    bool otherRecording() const { return m_otherRecording; }
    bool changingStatus() const { return m_changingStatus; }
    bool isClosed() const { return m_ticket && ::isClosed(m_ticket->status()); }
    std::optional<QString> userId() const;
    bool isOwn(const TicketMessage &m) const;

    // ---- Loading and paging
    QCoro::Task<void> loadTicketAndMessages();
    // Adds the next older page from memory; false when there was nothing to add.
    bool loadMoreMessages();

    // ---- Channel events ({"type", "data"})
    void handleEvent(const QJsonObject &event);
    void addMessageToList(const TicketMessage &message);

    // ---- This side's signals
    // The input's text changed (typing indicator).
    void textChanged(const QString &text);
    void setRecording(bool recording);

    // ---- Sending
    // Sends a trimmed, non-blank text unless sending or closed; returns the pending id.
    std::optional<QString> sendMessage(const QString &text);
    QCoro::Task<void> retryFailedTextMessage(QString pendingId);
    // A picked file, with the text typed so far as its content (untrimmed).
    QCoro::Task<void> handleAttachment(QString path, QString fileName, qint64 size, QString content);
    // A finished voice recording; a failure keeps it as a failed item.
    QCoro::Task<void> sendVoice(QString path, QString fileName);
    QCoro::Task<void> retryVoice(QString pendingId);
    // Drops a failed voice message and its recorded file.
    void discardVoice(const QString &pendingId);
    // A chosen GIF with the text typed so far; true when the post succeeded.
    QCoro::Task<bool> sendGif(QString url, QString content);

    // ---- Status (staff)
    QCoro::Task<void> applyStatus(TicketStatus status, std::optional<QString> recado);

Q_SIGNALS:
    // A load ended (or started): redraw everything; the list starts at its newest end.
    void reloaded();
    // `count` older messages were put in front of the list.
    void olderAdded(int count);
    // A message was merged at `index` of messages().
    void messageInserted(int index);
    // The message at `index` changed (read mark).
    void messageChanged(int index);
    void pendingChanged();
    // Flags of the header, indicator strip or input bar changed.
    void stateChanged();
    void ticketUpdated(const Ticket &ticket);
    // Text for an error toast.
    void failure(const QString &text);
    // A status change failed, with its text.
    void statusFailed(const QString &text);

private:
    QCoro::Task<void> markAllMessagesAsRead();
    void failUnreadable(std::exception_ptr error);
    void readRestOfConversation(quint64 load, int from);
    void markSingleMessageAsRead(const QString &id);
    void sendTypingIndicator(bool typing);
    void sendRecordingIndicator(bool recording);
    void stopTypingTimers();
    ticketchat::PendingMessage newPending(ticketchat::PendingMessage::Kind kind) const;
    ticketchat::PendingMessage *pendingById(const QString &id);
    // Marks a send as over: failed with the user's error text, or done.
    void settlePending(const QString &id, const std::optional<QString> &failure);
    void removePending(const QString &id);
    QCoro::Task<void> uploadVoice(QString pendingId);
    QCoro::Task<void> postText(QString id, QString text);
    void rememberUpload(const QString &id, const QJsonObject &upload);
    static QCoro::Task<QJsonObject> postMessage(const QString &ticketId, const QJsonObject &message,
                                                const QString &requestId = {});
    static QJsonObject attachmentFromUpload(const QJsonObject &upload);

    QString m_ticketId;
    UserSource m_user;
    Timing m_timing;
    bool m_started = false;
    bool m_subscribed = false;
    bool m_loading = true;
    std::optional<QString> m_loadError;
    std::optional<Ticket> m_ticket;
    // The last load's reply, read page by page.
    std::optional<ticketchat::ChatReply> m_reply;
    quint64 m_loadGeneration = 0;
    quint64 m_loadsStarted = 0;
    QList<TicketMessage> m_arrivedDuringLoad;
    QList<TicketMessage> m_messages;
    int m_loadedCount = 0;
    bool m_hasOlder = true;
    bool m_loadingOlder = false;
    QList<ticketchat::PendingMessage> m_pending;
    bool m_sending = false;
    bool m_uploadingVoice = false;
    bool m_recording = false;
    bool m_hasText = false;
    bool m_otherTyping = false;
    bool m_otherRecording = false;
    bool m_changingStatus = false;
    QString m_statusRequestId;
    QString m_lastText;
    qint64 m_lastPendingMs = 0;
    QTimer *m_typingRepeat;
    QTimer *m_typingIdle;
    QTimer *m_recordingIndicator;
    QMetaObject::Connection m_channel;
    QMetaObject::Connection m_reopen;
};
