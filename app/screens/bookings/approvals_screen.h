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

    bool isLoading() const { return m_loading; }
    std::optional<QString> error() const { return m_error; }
    const BookingReview::ApprovalLists &lists() const { return m_lists; }
    QWidget *errorBanner() const { return m_banner; }

    void retranslate() override;

Q_SIGNALS:
    void loadFinished();

protected:
    void onRealtime() override;
    void changeEvent(QEvent *event) override;

private:
    QCoro::Task<void> runLoad();
    // Shows the lists. Cards already shown are kept and brought up to date where they
    // stand unless `redrawCards` (a new language) asks for them all anew.
    void render(bool redrawCards = false);
    void retranslateTexts();
    // Colours the empty page for the theme in force.
    void colourEmptyPage();

    QList<Booking> _bookings;
    QList<QJsonObject> m_roomBookings;
    BookingReview::ApprovalLists m_lists;
    bool m_loading = true;
    // Whether a load ever succeeded: until then a failure has no lists to keep and
    // shows the error view instead of an empty queue under a banner.
    bool m_loadedOnce = false;
    std::optional<QString> m_error;

    QWidget *m_banner = nullptr;
    QLabel *m_bannerText = nullptr;
    QToolButton *m_bannerRetry = nullptr;
    QLabel *m_inbox = nullptr;
    QLabel *m_emptyTitle = nullptr;
    QLabel *m_emptyText = nullptr;
    class QPushButton *m_refresh = nullptr;
    QLabel *m_errorTitle = nullptr;
    QLabel *m_errorText = nullptr;
    class QPushButton *m_retry = nullptr;
};
