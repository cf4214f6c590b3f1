#pragma once

#include "widgets/bookings/review_card.h"

#include <QJsonObject>

// One room booking in the booking lists: room and purpose, day and hours, the review
// reason, a watch mark for bookings made on the watch, and the room booking's steps.
class RoomBookingCard : public ReviewCard
{
    Q_OBJECT
public:
    RoomBookingCard(const QJsonObject &roomBooking, std::function<void()> onTap, QWidget *parent = nullptr);
    const QJsonObject &roomBooking() const { return m_map; }
    // Shows the same room booking as it is now, in place (a reload of its list).
    void setRoomBooking(const QJsonObject &roomBooking);
    bool hasWatchMark() const { return m_watch; }

private:
    // Adds or removes the mark of a booking made on the watch.
    void placeWatchMark();

    QJsonObject m_map;
    bool m_watch = false;
    class QLabel *m_watchMark = nullptr;
};
