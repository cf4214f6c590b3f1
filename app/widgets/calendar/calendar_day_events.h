#pragma once

#include "services/calendar/calendar_occupancy.h"

#include <QDate>
#include <QPointer>
#include <QWidget>

#include <optional>

class QLabel;
class QScrollArea;
class QStackedLayout;
class QVBoxLayout;

// What is booked on the selected day, under the month view: bookings and the
// Innovation Exchange preparation and tear-down blocks, in the order of the day.
// Requesters see every booking only as "Reserved".
class CalendarDayEvents : public QWidget
{
    Q_OBJECT

public:
    explicit CalendarDayEvents(QWidget *parent = nullptr);

    struct Input
    {
        std::optional<QDate> day;
        QDate today;
        bool requester = false;
        bool dark = true;
    };
    void present(const Input &input, const CalendarOccupancy &occupancy);

    // Booking cards shown now, in order (tests and screen readers find them by name).
    QList<QWidget *> cards() const;

Q_SIGNALS:
    void bookingOpened(const QString &bookingId, bool asRequester);

protected:
    void changeEvent(QEvent *event) override;

private:
    QWidget *bookingCard(const Booking &b, const Input &in);
    QWidget *blockCard(const BlockEntry &b, const Input &in);
    // Hands over from what was shown to the page now current, when `key` changed.
    void showPage(QWidget *page, const QString &key);
    void retranslate();

    QLabel *m_dateLabel = nullptr;
    QWidget *m_stackHost = nullptr;
    QStackedLayout *m_stack = nullptr;
    QLabel *m_selectHint = nullptr;
    QWidget *m_emptyPage = nullptr;
    QLabel *m_emptyText = nullptr;
    QScrollArea *m_scroll = nullptr;
    QPointer<QWidget> m_list;
    QString m_key; // what is shown now, so only a change animates
    Input m_input;
    const CalendarOccupancy *m_occupancy = nullptr;
};
