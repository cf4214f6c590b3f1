#pragma once

#include "services/booking/booking_form_rules.h"
#include "widgets/common/adaptive_panel_modal.h"

#include <QCoroTask>
#include <QDate>
#include <QJsonObject>
#include <QPointer>
#include <QTime>

#include <functional>

class AttendeeCard;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;
class QWidget;

// The full-screen form in which an existing booking is corrected outside the guided
// flow: base information, attendees and, for an Innovation Exchange or a Hackathon, five
// questions. Date, time, duration and type are shown, never changed. It closes with
// true after a saved update, and with nothing when the user confirms leaving.
class BookingFormScreen : public ModalOverlay
{
    Q_OBJECT
public:
    // Opens the form over the window of `context`; none when there is no window.
    static BookingFormScreen *openWindow(QWidget *context, const QJsonObject &booking, const QDate &date,
                                    const QTime &start);

    int stepKey() const { return m_step; }
    bool submitting() const { return m_submitting; }
    bool _requiresQuestionnaire() const;
    // What the form holds now.
    ReservationForm::Situation currentState() const;

    // The buttons' actions.
    void _nextStep();
    void _previousStep();
    void _addAttendee();
    void _removeAttendee(int position);
    // Asks "Discard booking?" and leaves on yes.
    void _confirmDiscardBooking();

    QList<AttendeeCard *> cards() const { return m_cards; }
    QPushButton *primary() const { return m_primary; }
    QPushButton *back() const { return m_back; }
    QToolButton *closeNow() const { return m_close; }
    QPushButton *add() const { return m_add; }

protected:
    QRect cardGeometry(const QSize &area) const override;
    void paintBackdrop(QPainter &painter, const QRect &cardRect) override;
    void dismiss() override;
    void changeEvent(QEvent *event) override;

private:
    BookingFormScreen(QWidget *host, const QJsonObject &booking, const QDate &date, const QTime &start);

    QWidget *buildStep3();
    QWidget *buildStep4();
    void refreshNow();
    void updateParticipants();
    void updateAudience();
    void pickAudience();
    void retranslate();
    bool validateForm();
    void _submitForm();
    QCoro::Task<void> send();
    void _requestPop(const QVariant &result);

    QJsonObject m_booking;
    QString m_id;
    QDate m_date;
    QTime m_start;
    ReservationForm::Situation m_initial;
    int m_step = ReservationForm::kDataStep;
    bool m_submitting = false;
    QPointer<QWidget> m_discard;

    QWidget *m_page = nullptr;
    QToolButton *m_close = nullptr;
    QLabel *m_barTitle = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_subtitle = nullptr;
    QLabel *m_when = nullptr;
    QStackedWidget *m_steps = nullptr;
    QPushButton *m_back = nullptr;
    QPushButton *m_primary = nullptr;
    QWidget *m_spinner = nullptr;

    // Step 3.
    struct FormField
    {
        QLabel *label = nullptr;
        QWidget *input = nullptr;
        QLabel *error = nullptr;
        QString message;
    };
    FormField m_name, m_employee, m_vertical, m_organization, m_type, m_otherType, m_description, m_goal;
    QLabel *m_audienceLabel = nullptr;
    QWidget *m_boxAudience = nullptr;
    QWidget *m_audienceChips = nullptr;
    QStringList m_audience;
    QLabel *m_titleParticipants = nullptr;
    QLabel *m_noteParticipants = nullptr;
    QWidget *m_empty = nullptr;
    QLabel *m_emptyText = nullptr;
    QPushButton *m_add = nullptr;
    QVBoxLayout *m_cardsList = nullptr;
    QList<AttendeeCard *> m_cards;

    // Step 4.
    QLabel *m_infoQuestionnaire = nullptr;
    QList<QLabel *> m_questionsLabels;
    QList<QPlainTextEdit *> m_answers;

    friend class TestBookingForm;
};
