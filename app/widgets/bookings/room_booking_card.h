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
    const QJsonObject &roomBooking() const { return _map; }
    bool hasWatchMark() const { return _watch; }

private:
    QJsonObject _map;
    bool _watch = false;
};
