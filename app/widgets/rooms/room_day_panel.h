#pragma once

#include "models/room_booking.h"
#include "services/rooms/room_rules.h"

#include <QDate>
#include <QList>
#include <QWidget>

#include <functional>

class QPushButton;
class QVBoxLayout;
namespace RoomsUi { class FlowHeader; }

// One room's day as a timeline of half-hour cells with its booked daySlots laid in, and
// the "Book" button. It keeps the daySlots it was opened with: later reloads of the rooms
// screen leave an open panel as it is.
class RoomDayPanel : public QWidget
{
    Q_OBJECT
public:
    RoomDayPanel(RoomType room, QList<BookedSlot> daySlots, const QDate &day, bool dark, std::function<void()> onBook,
                 std::function<void()> back = {}, const QString &stepLabel = {}, QWidget *parent = nullptr);

    const QList<Rooms::TimelineRow> &rows() const { return m_rows; }
    QList<QWidget *> rowWidgets() const { return m_rowWidgets; }
    QPushButton *bookButton() const { return m_book; }
    RoomsUi::FlowHeader *header() const { return _header; }

    // The pop-up of a booked slot, over the panel.
    void showSlotDetail(const BookedSlot &slot);

private:
    QWidget *freeRow(int minute);
    QWidget *bookedRow(const Rooms::TimelineRow &row);

    RoomType m_room;
    QDate m_day;
    bool m_dark;
    QList<Rooms::TimelineRow> m_rows;
    QList<QWidget *> m_rowWidgets;
    QPushButton *m_book = nullptr;
    RoomsUi::FlowHeader *_header = nullptr;
};

// The slot pop-up's content.
class SlotDetail : public QWidget
{
    Q_OBJECT
public:
    SlotDetail(RoomType room, const BookedSlot &slot, const QDate &day, bool dark, QWidget *parent = nullptr);
    QString statusText() const { return m_status; }

private:
    QString m_status;
};
