#pragma once

#include "models/room_booking.h"

#include <QCoroTask>
#include <QDate>
#include <QJsonObject>
#include <QPoint>
#include <QWidget>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// Books one room for a stretch of half hours on the chosen day. The form checks what it
// can; the submit callback sends the booking and answers whether it was taken.
class RoomBookingForm : public QWidget
{
    Q_OBJECT
    // The times picked (start and end minute), carried over when the form is built
    // again in another language.
    Q_PROPERTY(QPoint pickedTimes READ pickedTimes WRITE setPickedTimes USER true)
public:
    using Submit = std::function<QCoro::Task<bool>(QJsonObject)>;

    RoomBookingForm(RoomType room, const QDate &day, bool dark, Submit submit, std::function<void()> back = {},
                    const QString &stepLabel = {}, QWidget *parent = nullptr);

    int startMinute() const { return _start; }
    int endMinute() const { return _end; }
    QPoint pickedTimes() const { return {_start, _end}; }
    void setPickedTimes(const QPoint &times);
    // Sets a picked time as the picker's "Done" does.
    void setPicked(bool start, int minute);
    // Opens the time picker; false when the day has no time left to pick.
    bool pickTime(bool start);
    void submit();
    // The developer's quick-fill: the button shows only when enabled; it fills the
    // purpose, the attendees and the vertical with sample values.
    void setQuickFill(bool enabled);
    void fillMockData();
    QPushButton *quickFillButton() const { return _quickFill; }
    bool submitting() const { return _submitting; }

    QPlainTextEdit *purposeField() const { return _purpose; }
    QLineEdit *attendeesField() const { return _attendees; }
    QComboBox *verticalField() const { return _vertical; }
    QPushButton *submitButton() const { return _submitButton; }
    QLabel *purposeError() const { return _purposeError; }
    QLabel *attendeesError() const { return _attendeesError; }

private:
    QCoro::Task<void> runSubmit(QJsonObject booking);
    void refreshTimes();

    QPushButton *_quickFill = nullptr;
    RoomType _room;
    QDate _day;
    bool _dark;
    Submit _submitCallback;
    int _start = 0;
    int _end = 0;
    bool _submitting = false;
    QPushButton *_startButton = nullptr;
    QPushButton *_endButton = nullptr;
    QPlainTextEdit *_purpose = nullptr;
    QLineEdit *_attendees = nullptr;
    QComboBox *_vertical = nullptr;
    QPushButton *_submitButton = nullptr;
    QLabel *_purposeError = nullptr;
    QLabel *_attendeesError = nullptr;
};

// The time picker: an hour wheel and a minute wheel ("00", "30").
class RoomTimePicker : public QWidget
{
    Q_OBJECT
public:
    RoomTimePicker(const QString &title, int lowest, int highest, int initial, bool dark,
                   std::function<void(int)> onDone, QWidget *parent = nullptr);
    QComboBox *hours() const { return _hours; }
    QComboBox *minutes() const { return _minutes; }
    QPushButton *doneButton() const { return _done; }

private:
    QComboBox *_hours = nullptr;
    QComboBox *_minutes = nullptr;
    QPushButton *_done = nullptr;
};
