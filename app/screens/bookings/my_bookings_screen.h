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

    bool isLoading() const { return _loading; }
    bool loadRunning() const { return _loadRunning; }
    bool reloadPending() const { return _reloadPending; }
    int retryCount() const { return _retryCount; }
    std::optional<QString> error() const { return _error; }
    const QList<Booking> &newRequests() const { return _newRequests; }
    const QList<Booking> &history() const { return _history; }
    const QList<QJsonObject> &roomBookings() const { return _roomBookings; }

    void retranslate() override;

Q_SIGNALS:
    // Every load that ends (with or without a retry scheduled).
    void loadFinished();

protected:
    void onRealtime() override;
    void changeEvent(QEvent *event) override;

private:
    QCoro::Task<void> runLoad();
    void render();
    void buildPages();
    void retranslateTexts();

    QList<Booking> _newRequests;
    QList<Booking> _history;
    QList<QJsonObject> _roomBookings;
    bool _loading = true;
    std::optional<QString> _error;
    bool _loadRunning = false;
    bool _reloadPending = false;
    int _retryCount = 0;

    QLabel *_errorTitle = nullptr;
    QLabel *_errorText = nullptr;
    class QPushButton *_retry = nullptr;
    QLabel *_emptyTitle = nullptr;
    QLabel *_emptyText = nullptr;
};
