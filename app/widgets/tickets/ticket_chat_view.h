#pragma once

#include "models/ticket.h"
#include "models/user.h"
#include "services/tickets/ticket_chat_rules.h"
#include "services/ui/router/shell_context.h"

#include <QCoroTask>
#include <QHash>
#include <QImage>
#include <QSet>
#include <QPlainTextEdit>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class AudioRecordingButton;
class ChatEmojiPanel;
class QLabel;
class QStackedLayout;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;
class Spinner;
class TicketChatList;
class TicketChatState;
class VoiceRecording;

// The chat's text field: Enter sends, Shift+Enter and the keypad's Enter break the line.
class TicketChatInput : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit TicketChatInput(QWidget *parent = nullptr);
    QSize sizeHint() const override;

Q_SIGNALS:
    void submitted();

protected:
    void keyPressEvent(QKeyEvent *event) override;
};

// The conversation of one support ticket: a header with the title and status (with
// the status menu for staff), the messages newest at the bottom, the other side's
// typing or recording, and the input bar with emoji, GIF, attachment, send and voice.
// The state lives in TicketChatState; this view draws it and forwards what the user does.
class TicketChatView : public QWidget
{
    Q_OBJECT
public:
    TicketChatView(QString ticketId, std::function<void(const Ticket &)> onTicketUpdated = {},
                   bool isAdmin = false, QWidget *parent = nullptr);
    ~TicketChatView() override;

    // Who is signed in, for every chat made afterwards (the session of the app by
    // default; tests set their own).
    static void setUserSource(std::function<std::optional<User>()> source);

    // Run by the header's back arrow on narrow windows; without it the arrow closes
    // the page the chat is on.
    void setOnBack(std::function<void()> onBack) { m_onBack = std::move(onBack); }
    // The drawer shows the ticket's title in its own header, above the chat's status
    // line and status menu; it closes with its own button, so there is no back arrow.
    void setTitleShown(bool shown);
    bool staffControls() const { return m_isAdmin; }

    // Builds this view as the conversation of a ticket host (drawer, ticket lists, ticket
    // page) with the options it asks for: the shell context's `ticketChat`.
    static TicketChatBuilder chatBuilder();

    TicketChatState *state() const { return m_state; }
    TicketChatInput *input() const { return m_input; }
    // The conversation: a list with one row per message (see TicketChatList).
    TicketChatList *conversation() const { return m_list; }
    // The row of a stored message on screen, -1 when it is not in the list.
    int messageRow(const QString &id) const;
    // The widget of a message drawn by widgets (pictures, video, sound) while it is
    // near the visible area; text and file messages are painted and have none.
    QWidget *messageWidget(const QString &id) const;
    QWidget *pendingWidget(const QString &id) const;
    QToolButton *statusChip() const { return m_statusChip; }
    ChatEmojiPanel *emojiPanel() const { return m_emoji; }
    bool contentShown() const { return m_contentShown; }
    int maxBubbleWidth() const;

    // The user's actions, also reachable from tests.
    void sendMessage();
    void insertEmoji(const QString &emoji);
    void toggleEmojiPanel();
    QCoro::Task<void> showGifPicker();
    QCoro::Task<void> showAttachmentPicker();
    QCoro::Task<void> chooseStatus(TicketStatus status);
    // Opens the closing dialog for RESOLVED or CLOSED; its confirm applies the change.
    void confirmClosing(TicketStatus status);
    // Whether the error view or the empty conversation shows, which a pull (or F5)
    // loads again; reload() does it then.
    bool reloadable() const;
    void reload();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void buildContent();
    QWidget *buildHeader();
    QWidget *buildInputBar();
    void onReloaded();
    void rebuildMessages();
    void refreshTopItem();
    void rebuildPending();
    void refreshState();
    void refreshHeader();
    void refreshInputBar();
    void insertBubble(int index);
    void updateBubble(int index);
    void prependOlder(int count);
    QWidget *buildMessageBubble(const TicketMessage &message, QWidget *parent);
    QWidget *buildAttachment(const TicketAttachment &attachment, bool own, bool hasText, const QColor &text);
    QWidget *buildOptimisticMessage(const ticketchat::PendingMessage &pending);
    QWidget *buildOpeningCard(QWidget *parent);
    void scrollToNewest();
    void onScrolled(int value);
    void applyBubbleWidths();
    void retranslate();
    void startRecording();
    void stopRecordingAndSend();
    void cancelRecording();
    bool dark() const;

    QString m_ticketId;
    std::function<void(const Ticket &)> m_onTicketUpdated;
    bool m_isAdmin;
    std::function<void()> m_onBack;
    TicketChatState *m_state;
    VoiceRecording *m_voice = nullptr;
    bool m_started = false;
    bool m_contentShown = false;
    bool m_titleShown = true;
    bool m_stickToNewest = true;

    QStackedLayout *m_pages;
    QWidget *m_loadingPage;
    QWidget *m_errorPage;
    QLabel *m_errorText;
    QLabel *m_notFound;
    QWidget *m_content;
    QWidget *m_header = nullptr;
    QToolButton *m_back = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_statusLabel = nullptr;
    QToolButton *m_statusChip = nullptr;
    Spinner *m_statusSpinner = nullptr;
    QStackedWidget *m_conversation;
    TicketChatList *m_list;
    QWidget *m_skeleton = nullptr;
    QPointer<QLabel> m_noReplies;
    bool m_showsEmpty = false;
    int m_topWidth = 0;
    QWidget *m_indicator;
    Spinner *m_indicatorSpinner;
    QLabel *m_indicatorText;
    QToolButton *m_emojiButton;
    QToolButton *m_gifButton;
    TicketChatInput *m_input;
    QToolButton *m_attachButton;
    QToolButton *m_sendButton;
    Spinner *m_busy;
    AudioRecordingButton *m_record;
    ChatEmojiPanel *m_emoji = nullptr;
    QHash<QString, QPointer<QWidget>> m_pendingBubbles;
    // Pending pictures by file, decoded and scaled once off the GUI thread.
    QImage pendingPicture(const QString &path);
    QHash<QString, QImage> m_pendingPictures;
    QSet<QString> m_decoding;
};
