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

    bool isChecking() const { return m_checking; }
    bool isRescheduling() const { return m_rescheduling; }
    QWidget *busyLayer() const { return m_busy; }
    QWidget *dayPicker() const { return m_dayPicker; }
    AdaptivePanel *slotPicker() const { return m_slotPanel; }

    static QString engagementTypeName(const Booking &booking);
    // "HH:mm" with both parts padded.
    static QString startText(int hour, int minute);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QCoro::Task<void> checkDay(QDate day);
    QCoro::Task<void> reschedule(QDate day, QString startTime);
    void syncBusy();

    Booking m_booking;
    std::function<void()> m_onClose;
    std::function<void()> m_onRescheduled;
    bool m_checking = false;
    bool m_rescheduling = false;
    // One id for the drawer's life (a success closes it): a period confirmed again after
    // a lost answer is the same request, answered with the first result, so the move is
    // not made twice over (which would record the new date as the previous one). Another
    // period has another body, which the id's digest tells apart.
    QString m_requestId;
    QWidget *m_dayPicker = nullptr;
    QWidget *m_busy = nullptr;
    QPointer<AdaptivePanel> m_slotPanel;
};
