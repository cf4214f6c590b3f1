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

    int startMinute() const { return m_start; }
    int endMinute() const { return m_end; }
    QPoint pickedTimes() const { return {m_start, m_end}; }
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
    QPushButton *quickFillButton() const { return m_quickFill; }
    bool submitting() const { return m_submitting; }

    QPlainTextEdit *purposeField() const { return m_purpose; }
    QLineEdit *attendeesField() const { return m_attendees; }
    QComboBox *verticalField() const { return _vertical; }
    QPushButton *submitButton() const { return m_submitButton; }
    // Shown on the button, in place of its text, while the booking is being sent.
    QWidget *submitSpinner() const { return m_submitSpinner; }
    QLabel *purposeError() const { return m_purposeError; }
    QLabel *attendeesError() const { return m_attendeesError; }

private:
    QCoro::Task<void> runSubmit(QJsonObject booking);
    void refreshTimes();

    QPushButton *m_quickFill = nullptr;
    RoomType m_room;
    QDate m_day;
    bool m_dark;
    Submit m_submitCallback;
    int m_start = 0;
    int m_end = 0;
    bool m_submitting = false;
    QPushButton *m_startButton = nullptr;
    QPushButton *m_endButton = nullptr;
    QPlainTextEdit *m_purpose = nullptr;
    QLineEdit *m_attendees = nullptr;
    QComboBox *_vertical = nullptr;
    QPushButton *m_submitButton = nullptr;
    QWidget *m_submitSpinner = nullptr;
    QLabel *m_purposeError = nullptr;
    QLabel *m_attendeesError = nullptr;
};

// The time picker: an hour wheel and a minute wheel ("00", "30").
class RoomTimePicker : public QWidget
{
    Q_OBJECT
public:
    RoomTimePicker(const QString &title, int lowest, int highest, int initial, bool dark,
                   std::function<void(int)> onDone, QWidget *parent = nullptr);
    QComboBox *hours() const { return m_hours; }
    QComboBox *minutes() const { return m_minutes; }
    QPushButton *doneButton() const { return m_done; }

private:
    QComboBox *m_hours = nullptr;
    QComboBox *m_minutes = nullptr;
    QPushButton *m_done = nullptr;
};
