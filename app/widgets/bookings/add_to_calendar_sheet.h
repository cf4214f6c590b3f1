#pragma once

#include "services/bookings/calendar_links.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <optional>

class QPushButton;

// Opens the sheet that puts an approved booking into a personal calendar: the Google
// or Outlook web calendar with the appointment filled in, or the booking's ICS file.
// Completes when the sheet has closed and the chosen option ran. Failures are told
// over `context`'s window, which outlives the sheet.
QCoro::Task<void> mostrarAdicionarAoCalendario(QWidget *context, QString bookingId, DadosDoCompromisso flowData);

// Fetches the booking's ICS file with the session, writes it to the temporary folder and
// hands it to the system, while `caller` is still shown. Gives the user's text of a
// failure (the service's refusal, the transport, the system refusing the file); none for
// one that ended the session.
QCoro::Task<std::optional<QString>> abrirIcsDoBooking(QPointer<QWidget> caller, QString bookingId);

namespace detail {

// The sheet's content: a title, a line and the three options. It only reports the
// choice; the caller runs it once the sheet is gone.
class Sheet : public QWidget
{
    Q_OBJECT
public:
    enum Option { Google = 1, Outlook = 2, Ics = 3 };

    explicit Sheet(QWidget *parent = nullptr);
    QPushButton *optionButton(Option option) const;

Q_SIGNALS:
    void chosen(int option);

private:
    QList<QPushButton *> m_options;
};

} // namespace detail
