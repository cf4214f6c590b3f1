#pragma once

#include "models/available_period.h"
#include "models/booking.h"

#include <QCoroTask>
#include <QDate>
#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;
class AdaptivePanel;

// What the drawer hands the period picker of a tapped day.
struct SlotPickerRequest
{
    QDate day;
    QList<AvailablePeriod> periods;
    QString engagementLabel;
    QString engagementType;
    bool dark = true;
    // The chosen period's start and its length in hours; the picker stays open.
    std::function<void(int hour, int minute, int hours)> onSelected;
    // Runs after the picker's own close button closed it.
    std::function<void()> onClose;
};

// Lets the creator of a booking (or a reviewer) move it to another day and period: a
// calendar to pick the day, the day's periods from the service, and the new start
// sent back, which puts the booking under review again.
class RescheduleDrawer : public QWidget
{
    Q_OBJECT
public:
    // The day calendar and the period picker are supplied by the booking flow; until
    // its widgets are plugged in, a plain month calendar and a period list stand in.
    using DayPickerFactory = std::function<QWidget *(std::function<void(QDate)> onDay, QWidget *parent)>;
    using SlotPickerFactory = std::function<QWidget *(const SlotPickerRequest &request)>;
    static void setDayPickerFactory(DayPickerFactory factory);
    static void setSlotPickerFactory(SlotPickerFactory factory);

    RescheduleDrawer(const Booking &booking, std::function<void()> onClose, std::function<void()> onRescheduled,
                     QWidget *parent = nullptr);

    void handleDaySelected(const QDate &day);
    void performReschedule(const QDate &day, const QString &startTime);

    bool isChecking() const { return _checking; }
    bool isRescheduling() const { return _rescheduling; }
    QWidget *busyLayer() const { return _busy; }
    QWidget *dayPicker() const { return _dayPicker; }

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
    QPointer<QWidget> _slotPicker;
};

// The stand-in period picker: the day, its periods to choose from, and "Confirm".
class SimpleSlotPicker : public QWidget
{
    Q_OBJECT
public:
    explicit SimpleSlotPicker(const SlotPickerRequest &request, QWidget *parent = nullptr);
    class QPushButton *confirmButton() const { return _confirm; }
    class QPushButton *closeButton() const { return _close; }
    // Chooses the period at `index` among the available ones.
    void choose(int index);

private:
    SlotPickerRequest _request;
    QList<AvailablePeriod> _choices;
    int _chosen = -1;
    class QPushButton *_confirm = nullptr;
    class QPushButton *_close = nullptr;
    QList<class QRadioButton *> _radios;
};
