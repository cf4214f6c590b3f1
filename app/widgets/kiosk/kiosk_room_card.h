#pragma once

#include "models/room_booking.h"
#include "widgets/kiosk/kiosk_paint.h"

#include <QJsonObject>
#include <QList>
#include <QPixmap>
#include <QWidget>

// One room of the kiosk's overview: its photo, darkened towards the bottom, with the
// state now, the day's occupancy, the day's bookings and the free starts left. A tap,
// Enter or Space opens the room.
class KioskRoomCard : public QWidget
{
    Q_OBJECT
public:
    explicit KioskRoomCard(RoomType room, QWidget *parent = nullptr);

    RoomType room() const { return m_room; }
    // Today's list and the minute it is shown at; `compact` shows fewer bookings.
    void setDay(const QList<QJsonObject> &today, int nowMinute, bool compact);

    bool inUse() const { return m_inUse; }
    int percent() const;
    QString bookingsLine() const { return m_bookings; }
    QString slotsLine() const { return m_slots; }
    // The pieces of the last paint: state, occupancy, label, bar, bookings, free starts.
    QList<KioskPaint::DrawnBox> drawnBoxes() const { return m_drawn; }

Q_SIGNALS:
    void tapped();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    RoomType m_room;
    QPixmap m_photo;
    bool m_inUse = false;
    double m_occupancy = 0;
    QString m_bookings;
    QString m_slots;
    bool m_compact = false;
    QList<KioskPaint::DrawnBox> m_drawn;
};
