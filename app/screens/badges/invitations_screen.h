#pragma once

#include "models/invitation.h"
#include "services/badges/invitation_list.h"

#include <QCoroTask>
#include <QDateTime>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QButtonGroup;
class QLabel;
class QLineEdit;
class QPushButton;
class PullToRefresh;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;
class RovingFocus;

// The dialog that asks for the optional e-mail address of a new invitation. It closes
// with the text typed (possibly empty) on "Create", with nothing on "Cancel" or dismissal.
class CreateInvitationDialog;

// The administrators' list of guest-booking invitations: latest 50, filtered by state,
// each with its link to copy; new invitations, optionally tied to an e-mail address;
// unused ones can be switched off.
class InvitationsScreen : public QWidget
{
    Q_OBJECT
public:
    explicit InvitationsScreen(QWidget *parent = nullptr);

    // The clock that decides expiry; tests move it.
    void setClock(std::function<QDateTime()> clock);

    bool isLoading() const { return m_loading; }
    QString errorText() const { return m_error; }
    InvitationRules::Filter filter() const { return m_filter; }
    void setFilter(InvitationRules::Filter filter);
    QList<Invitation> shown() const;
    const QList<Invitation> &invitations() const { return m_invitations; }

    QCoro::Task<void> loadInvitations();
    // Pull-to-refresh over the screen; F5 does the same.
    PullToRefresh *pullToRefresh() const { return m_pull; }
    QCoro::Task<void> createInvitation(std::optional<QString> email);
    void copyInvitationLink(const Invitation &invitation);
    // Opens the create dialog; its "Create" runs the creation.
    QWidget *showCreateDialog();
    // Lays the body out again (after the clock moved).
    void rebuild();

Q_SIGNALS:
    void loaded();

protected:
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *card(const Invitation &invitation, const QDateTime &now);
    void retranslate();
    // Restyles the page for the theme now in force: the filter, the reader's place and
    // the keyboard's stay, and nothing is asked of the service again.
    void applyTheme();

    std::function<QDateTime()> m_clock;
    QList<Invitation> m_invitations;
    bool m_loading = true;
    QString m_error;
    InvitationRules::Filter m_filter = InvitationRules::Filter::all;

    QLabel *m_title = nullptr;
    QPushButton *m_new = nullptr;
    QList<QPushButton *> m_chips;
    // The filters are one Tab stop, on the chosen filter.
    RovingFocus *m_filterFocus = nullptr;
    QStackedWidget *m_body = nullptr;
    QWidget *m_errorPage = nullptr;
    QLabel *m_errorLabel = nullptr;
    QPushButton *m_retry = nullptr;
    QWidget *m_emptyPage = nullptr;
    QLabel *m_emptyLabel = nullptr;
    QScrollArea *m_listPage = nullptr;
    PullToRefresh *m_pull = nullptr;
};
