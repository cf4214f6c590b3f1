#pragma once

#include "models/booking.h"

#include <QCoroTask>
#include <QDate>
#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;
class AdaptivePanel;

// Lets the creator of a booking (or a reviewer) move it to another day and period: a
// calendar to pick the day, the day's periods from the service, and the new start
// sent back, which puts the booking under review again.
class RescheduleDrawer : public QWidget
{
    Q_OBJECT
public:
    RescheduleDrawer(const Booking &booking, std::function<void()> onClose, std::function<void()> onRescheduled,
                     QWidget *parent = nullptr);

    void handleDaySelected(const QDate &day);
    void performReschedule(const QDate &day, const QString &startTime);

    bool isChecking() const { return _checking; }
    bool isRescheduling() const { return _rescheduling; }
    QWidget *busyLayer() const { return _busy; }
    QWidget *dayPicker() const { return _dayPicker; }
    AdaptivePanel *slotPicker() const { return _slotPanel; }

    static QString engagementTypeName(const Booking &booking);
    // "HH:mm" with both parts padded.
    static QString startText(int hour, int minute);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QCoro::Task<void> checkDay(QDate day);
    QCoro::Task<void> reschedule(QDate day, QString startTime);
    void syncBusy();

    Booking _booking;
    std::function<void()> _onClose;
    std::function<void()> _onRescheduled;
    bool _checking = false;
    bool _rescheduling = false;
    QWidget *_dayPicker = nullptr;
    QWidget *_busy = nullptr;
    QPointer<AdaptivePanel> _slotPanel;
};
