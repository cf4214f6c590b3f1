#pragma once

#include "models/booking.h"
#include "screens/bookings/booking_list_screen.h"

#include <QCoroTask>

class QLabel;

// The signed-in user's own bookings and room bookings: open ones under "New
// Requests", decided ones under "Recent History". One load runs at a time; requests
// during a load collapse into one quiet reload after it, and a dropped connection is
// tried again three times before the failure shows.
class MyBookingsScreen : public BookingListScreen
{
    Q_OBJECT
public:
    static inline constexpr int kMaxRetries = 3;
    static inline constexpr int kRetryStepMs = 500;

    MyBookingsScreen(std::optional<QString> bookingId, std::optional<QString> roomBookingId,
                     QWidget *parent = nullptr);

    // A seamless load keeps the current content on screen while it runs.
    void loadBookings(bool seamless = false);

    bool isLoading() const { return m_loading; }
    bool loadRunning() const { return m_loadRunning; }
    bool reloadPending() const { return m_reloadPending; }
    int retryCount() const { return m_retryCount; }
    std::optional<QString> error() const { return m_error; }
    const QList<Booking> &newRequests() const { return m_newRequests; }
    const QList<Booking> &history() const { return m_history; }
    const QList<QJsonObject> &roomBookings() const { return m_roomBookings; }

    void retranslate() override;

Q_SIGNALS:
    // Every load that ends (with or without a retry scheduled).
    void loadFinished();

protected:
    void onRealtime() override;
    void changeEvent(QEvent *event) override;

private:
    QCoro::Task<void> runLoad();
    // Shows the lists. Cards already shown are kept and brought up to date where they
    // stand unless `redrawCards` (a new language) asks for them all anew.
    void render(bool redrawCards = false);
    void buildPages();
    void retranslateTexts();
    // Colours the empty page for the theme in force.
    void colourEmptyPage();

    QList<Booking> m_newRequests;
    QList<Booking> m_history;
    QList<QJsonObject> m_roomBookings;
    bool m_loading = true;
    std::optional<QString> m_error;
    bool m_loadRunning = false;
    bool m_reloadPending = false;
    int m_retryCount = 0;

    QLabel *m_errorTitle = nullptr;
    QLabel *m_errorText = nullptr;
    class QPushButton *m_retry = nullptr;
    QLabel *m_emptyIcon = nullptr;
    QLabel *m_emptyTitle = nullptr;
    QLabel *m_emptyText = nullptr;
};
