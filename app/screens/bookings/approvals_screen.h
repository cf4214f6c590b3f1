#pragma once

#include "models/booking.h"
#include "screens/bookings/booking_list_screen.h"
#include "services/bookings/booking_review_rules.h"

#include <QCoroTask>

class QLabel;
class QToolButton;

// The review queue of managers and administrators: what waits for a decision under
// "New Requests", the ten newest decided items under "Recent History". Every trigger
// runs a full load; the last to finish wins, and a failure keeps the lists under a
// red banner.
class ApprovalsScreen : public BookingListScreen
{
    Q_OBJECT
public:
    static inline constexpr int kHistoryShown = 10;

    ApprovalsScreen(std::optional<QString> bookingId, std::optional<QString> roomBookingId,
                    QWidget *parent = nullptr);

    void loadAllBookings();

    bool isLoading() const { return _loading; }
    std::optional<QString> error() const { return _error; }
    const BookingReview::ApprovalLists &lists() const { return _lists; }
    QWidget *errorBanner() const { return _banner; }

    void retranslate() override;

Q_SIGNALS:
    void loadFinished();

protected:
    void onRealtime() override;
    void changeEvent(QEvent *event) override;

private:
    QCoro::Task<void> runLoad();
    void render();
    void retranslateTexts();

    QList<Booking> _bookings;
    QList<QJsonObject> _roomBookings;
    BookingReview::ApprovalLists _lists;
    bool _loading = true;
    // Whether a load ever succeeded: until then a failure has no lists to keep and
    // shows the error view instead of an empty queue under a banner.
    bool _loadedOnce = false;
    std::optional<QString> _error;

    QWidget *_banner = nullptr;
    QLabel *_bannerText = nullptr;
    QToolButton *_bannerRetry = nullptr;
    QLabel *_emptyTitle = nullptr;
    QLabel *_emptyText = nullptr;
    class QPushButton *_refresh = nullptr;
    QLabel *_errorTitle = nullptr;
    QLabel *_errorText = nullptr;
    class QPushButton *_retry = nullptr;
};
