#pragma once

#include "models/booking.h"
#include "services/bookings/booking_details_rules.h"
#include "widgets/common/toast_notification.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QHash>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QScrollArea;
class QStackedLayout;
class QVBoxLayout;
class PullToRefresh;

// One booking in full inside the booking-details drawer: its progress, the notices of a
// cancelled, refused or returned booking, its information in sections, the guests'
// access and badges once approved, and the actions the viewer may take. It loads the
// booking itself, follows it on the bookings channel and closes its drawer when the
// booking is deleted.
class BookingDetailsScreen : public QWidget
{
    Q_OBJECT
public:
    using ViewerSource = std::function<BookingDetails::Viewer()>;

    BookingDetailsScreen(QString bookingId, ViewerSource viewer, QScrollArea *scroll, std::function<void()> close,
                         QWidget *parent = nullptr);
    ~BookingDetailsScreen() override;

    const std::optional<Booking> &booking() const { return m_booking; }
    bool isLoading() const { return m_loading; }
    const std::optional<QString> &error() const { return m_error; }
    bool isBusy() const { return m_busy; }
    const QString &busyLabel() const { return m_busyLabel; }
    // The button of an action, when the area shows it.
    QPushButton *actionButton(BookingDetails::DetailsAction shortcutAction) const;
    QList<QList<QString>> actionRowTexts() const;

    QCoro::Task<void> _loadBookingDetails();
    void _onRealtimeBookingChanged(const QJsonObject &json);
    void _onRealtimeBookingDeleted(const QString &id);

    // The handlers behind the buttons.
    QCoro::Task<void> _handleApprove();
    QCoro::Task<void> _handleRequestReschedule();
    QCoro::Task<void> _handleRequestEdit();
    QCoro::Task<void> _handleCancel();
    QCoro::Task<void> _handleExcluirDefinitivo();
    void _enterEditMode();
    void _handleUserReschedule();
    void showAddToCalendar();
    void _shareBooking();
    void _openAttachment(const QString &address);

    // The header with close and share (pinned over the scroll area when there is one).
    QWidget *header() const { return _header ? _header.data() : findChild<QWidget *>(QStringLiteral("detailsHeader")); }

protected:
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // A control of the drawer as it can be found again in the drawer drawn anew: its
    // name and its place among the controls of that name.
    struct KeptControl
    {
        QString name;
        qsizetype index = -1;
        bool inActions = false;
    };

    QCoro::Task<void> requestChange(bool reschedule);
    // A panel opened from an action ended with a change: the booking is loaded again,
    // and the keyboard goes back to the action once the drawer drawn anew has settled.
    void reloadAfterPanel();
    // Holds the keyboard on the screen itself, where no key presses anything, without
    // moving the drawer.
    void parkKeyboard();
    // Whether a card of the body still waits for its records.
    bool cardsLoading() const;
    // Once every card of the body has answered and the body is laid out: the reader's
    // place is put back and the keyboard returns to the control it was on.
    void settle();
    // Sends one action with the ring on its button; on success a toast and the drawer
    // closes, on failure the buttons come back and the failure's toast, written with
    // `errorTemplate` ("%s" the message) when there is one.
    QCoro::Task<void> sendAction(QString busyLabel, std::function<QCoro::Task<QJsonObject>()> call, QString success,
                                 ToastType successType, QString errorTemplate);
    void press(const BookingDetails::DetailsButton &buttonSpec);
    QString actionRequestId(const QString &action);
    // The permanent delete under the action's id. After an attempt whose answer was
    // lost, a "not found" for this booking is the deletion that attempt made.
    QCoro::Task<QJsonObject> deletePermanently(QString id, QString requestId);
    void setBusy(bool busy, const QString &label);
    void rebuild();
    void buildView(QVBoxLayout *column, const Booking &b);
    QWidget *buildHeader();
    QWidget *buildActionArea(const Booking &b);
    QWidget *buildBadges(const Booking &b);
    // "Open all badges": the badges page over the drawer; Back returns to the drawer.
    void openBadgesPage();
    QWidget *buildAttachments(const Booking &b);
    BookingDetails::Viewer viewer() const;
    bool dark() const;

    QString m_bookingId;
    ViewerSource m_viewer;
    QPointer<QScrollArea> m_scroll;
    std::function<void()> m_close;
    std::optional<Booking> m_booking;
    bool m_loading = true;
    std::optional<QString> m_error;
    bool m_busy = false;
    QString m_busyLabel;
    int m_badgePage = 0;
    QWidget *m_body = nullptr;
    bool m_shownBooking = false;      // the body shows a booking (not loading, error or none)
    int m_keptPlace = -1;             // the reader's place, followed until they scroll or move on
    QPointer<QWidget> m_keptFocus;    // the control they were on, drawn anew
    QMetaObject::Connection m_focusWatch; // ended in the destructor, before QWidget's moves the focus
    bool m_settled = true;            // every card of the body has answered since it was drawn
    KeptControl m_returnTo;           // where the keyboard goes once the body has settled
    KeptControl m_pressed;            // the action last pressed while it had the keyboard
    QHash<QString, QString> m_actionRequestIds; // kind of decision -> its request id
    bool m_deleteAnswerLost = false;
    QList<QPair<BookingDetails::DetailsAction, QPushButton *>> m_buttons;
    QPointer<PullToRefresh> m_pull;   // may go first, with the scroll area it watches
    QPointer<QWidget> _header;       // lives on the scroll area's viewport, not in the body
    QPointer<QWidget> m_port;        // that viewport
    QPointer<QVBoxLayout> m_headerRow; // on that viewport: places the header at its top
};
