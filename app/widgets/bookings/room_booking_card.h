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
    bool hasWatchMark() const { return m_watch; }

private:
    QJsonObject m_map;
    bool m_watch = false;
};
