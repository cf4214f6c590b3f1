#pragma once

#include <QCoroTask>
#include <QWidget>

class Navigator;
class QLabel;
class QVBoxLayout;

// The badges screen for a booking identifier: loads the booking, then shows its badges.
// Booking details, which already hold the booking, construct BadgesScreen directly.
class BadgesRoutePage : public QWidget
{
    Q_OBJECT
public:
    BadgesRoutePage(QString bookingId, Navigator *navigator, QWidget *parent = nullptr);

Q_SIGNALS:
    void ready();

private:
    QCoro::Task<void> load();

    QString m_bookingId;
    Navigator *m_navigator;
    QVBoxLayout *m_layout = nullptr;
    QLabel *m_message = nullptr;
};
