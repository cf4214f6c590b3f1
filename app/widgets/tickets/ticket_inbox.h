#pragma once

#include "models/ticket.h"
#include "services/tickets/ticket_list.h"
#include "services/ui/router/shell_context.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <functional>

class RovingFocus;
#include <optional>

class AuthProvider;
class QBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;
class TicketRow;

// The support conversations as a list beside the open conversation (in its place on a
// narrow window). The requester's form (`TicketsUserView`) lists the user's own tickets
// with an archived separator and a "New Ticket" action; the staff form
// (`TicketsAdminView`) lists every ticket with the archived ones folded under a header.
// Both follow the ticket channel live.
class TicketInbox : public QWidget
{
    Q_OBJECT
public:
    enum class Mode { user, staff };
    // `chat` builds the open conversation (the shell context's); without one an empty
    // stand-in takes its place.
    TicketInbox(Mode mode, AuthProvider *auth, TicketChatBuilder chat = {}, QWidget *parent = nullptr);
    ~TicketInbox() override;

    Mode mode() const { return m_mode; }
    const QList<Ticket> &tickets() const { return m_tickets; }
    bool isLoading() const { return m_loading; }
    const std::optional<QString> &errorText() const { return m_error; }
    const std::optional<Ticket> &selectedTicket() const { return m_selected; }
    bool archivedExpanded() const { return m_archivedExpanded; }
    QList<TicketList::Row> rows() const;
    bool isNarrow() const;

    QLineEdit *searchField() const { return m_search; }
    TicketRow *rowFor(const QString &ticketId) const;
    QWidget *chatArea() const { return m_chat; }
    QPushButton *newTicketButton() const { return m_newButton; }
    QPushButton *floatingNewTicketButton() const { return m_fab; }

    // Loads the list with the search text as it stands (never rethrows).
    QCoro::Task<void> _loadTickets();
    void selectTicket(const QString &ticketId);
    void clearSelection();
    void toggleArchived();
    void _onTicketUpdated(const Ticket &ticket);
    // One message of the ticket channel.
    void handleSocketMessage(const QJsonObject &message);
    void retranslate();

Q_SIGNALS:
    // A load ended, with or without success.
    void loadFinished();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QString viewerId() const;
    std::optional<UserRole> viewerRole() const;
    bool dark() const;
    void build();
    void applyTheme();
    void render();
    void renderRows();
    void renderDetail();
    void placeFab();
    void layoutPanes();
    void openCreate();
    void focusWrittenTicket();
    void focusRowWhenShown(const QString &ticketId, const std::function<bool()> &free, int turns);
    void startLoad();
    QWidget *buildChat(const Ticket &ticket);

    Mode m_mode;
    QPointer<AuthProvider> m_auth;
    QString m_sessionUser;
    QList<Ticket> m_tickets;
    quint64 m_loadsStarted = 0;
    int m_loadsRunning = 0;
    TicketList::ReadTimes m_readsHeard; // reads the channel told of while a load ran
    bool m_loading = true;
    std::optional<QString> m_error;
    std::optional<Ticket> m_selected;
    bool m_archivedExpanded = false;
    bool m_createOpen = false;
    // The tickets listed when the create page opened: back from it, the keyboard goes
    // to the one that was written.
    QSet<QString> m_idsBeforeCreate;
    bool m_focusWrittenTicket = false;
    bool m_started = false;
    bool m_wasNarrow = false;
    int m_loadSerial = 0;

    QWidget *m_listPane = nullptr;
    QWidget *m_head = nullptr;
    QBoxLayout *m_headLayout = nullptr;
    QLabel *m_title = nullptr;
    QPushButton *m_newButton = nullptr;
    QLineEdit *m_search = nullptr;
    QStackedWidget *m_listArea = nullptr;
    QWidget *m_loadingPage = nullptr;
    QWidget *m_errorPage = nullptr;
    QLabel *m_errorIcon = nullptr;
    QLabel *m_errorLabel = nullptr;
    QPushButton *m_retry = nullptr;
    QWidget *m_emptyPage = nullptr;
    QLabel *m_emptyIcon = nullptr;
    QLabel *m_emptyLabel = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_rowsHost = nullptr;
    QVBoxLayout *m_rowsLayout = nullptr;
    QList<QWidget *> m_rowWidgets;
    // The rows are one Tab stop, walked by the arrows.
    RovingFocus *m_rowKeys = nullptr;

    QStackedWidget *m_detail = nullptr;
    QWidget *m_emptyPanel = nullptr;
    QLabel *m_panelIcon = nullptr;
    QLabel *m_panelTitle = nullptr;
    QLabel *m_panelText = nullptr;
    QPushButton *m_panelNew = nullptr;
    TicketChatBuilder m_chatBuilder;
    QWidget *m_chatHost = nullptr;
    QVBoxLayout *m_chatLayout = nullptr;
    QPointer<QWidget> m_chat;
    QString m_chatTicketId;
    QPushButton *m_fab = nullptr;
};

// The requester's conversations.
class TicketsUserView : public TicketInbox
{
    Q_OBJECT
public:
    explicit TicketsUserView(AuthProvider *auth, TicketChatBuilder chat = {}, QWidget *parent = nullptr)
        : TicketInbox(Mode::user, auth, std::move(chat), parent)
    {
    }
};

// The staff inbox.
class TicketsAdminView : public TicketInbox
{
    Q_OBJECT
public:
    explicit TicketsAdminView(AuthProvider *auth, TicketChatBuilder chat = {}, QWidget *parent = nullptr)
        : TicketInbox(Mode::staff, auth, std::move(chat), parent)
    {
    }
};
