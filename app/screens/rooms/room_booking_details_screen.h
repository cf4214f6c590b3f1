#pragma once

#include "services/rooms/room_rules.h"
#include "widgets/common/focus_keeper.h"

#include <QCoroTask>
#include <QHash>
#include <QJsonObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class AuthProvider;
class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class StepRow;

// One room booking in the details drawer, with the actions the viewer's relation to it
// and its status allow. It reloads itself after an edit or a reschedule; the other
// actions close the drawer and leave the lists to reload.
class RoomBookingDetailsScreen : public QWidget
{
    Q_OBJECT
public:
    RoomBookingDetailsScreen(QString roomBookingId, AuthProvider *auth, QScrollArea *scroll,
                             std::function<void()> onClose, QWidget *parent = nullptr);
    ~RoomBookingDetailsScreen() override;

    void loadRoomBooking();
    bool isLoading() const { return m_loading; }
    bool isBusy() const { return m_busy; }
    std::optional<QString> error() const { return m_error; }
    std::optional<RoomBookingRecord> roomBooking() const { return m_roomBooking; }
    QList<Rooms::Action> actions() const { return m_actions; }
    QPushButton *actionButton(Rooms::Action action) const;
    bool pulsing() const;

    // The actions; the dialogs open on the root navigator and are awaited.
    QCoro::Task<void> approveBooking();
    QCoro::Task<void> handleRequestEdit();
    QCoro::Task<void> handleRequestReschedule();
    QCoro::Task<void> handleReschedule();
    QCoro::Task<void> cancelRoomBooking();
    QCoro::Task<void> handleEdit();
    void shareBooking();

    // The request step of each action, once the dialog has answered. `requestId` is the
    // action's own (actionRequestId); empty, the request goes out under a new one.
    QCoro::Task<void> send(QString path, QJsonObject body, bool patch, QString success, quint32 colour, bool reload,
                           QString requestId = {});

Q_SIGNALS:
    void loadFinished();
    void actionFinished(bool ok);

protected:
    void changeEvent(QEvent *event) override;

private:
    QCoro::Task<void> runLoad();
    void render();
    QWidget *section(const QString &title, const QList<std::tuple<QString, QString, QString>> &rows);
    QString userId() const;
    QString role() const;
    void setBusy(bool busy);
    void keepFocus();
    void keepFocus(const FocusKeeper::Place &place);
    void giveFocusBack();
    QString actionRequestId(const QString &action);

    QString m_id;
    AuthProvider *m_auth;
    QPointer<QScrollArea> m_scroll;
    std::function<void()> m_onClose;
    std::optional<RoomBookingRecord> m_roomBooking;
    bool m_loading = true;
    bool m_busy = false;
    std::optional<QString> m_error;
    QList<Rooms::Action> m_actions;
    QList<QPushButton *> m_actionButtons;
    QVBoxLayout *m_content = nullptr;
    QPointer<QWidget> _page;
    StepRow *_steps = nullptr;
    QHash<QString, QString> m_actionRequestIds; // kind of action -> its request id
    bool m_shownRecord = false; // the last render drew the record (not loading, no error)
    // Where the reader was before the record was drawn anew: the drawer's scroll place
    // (-1: none to come back to) and the control that had the keyboard, parked on the
    // screen itself meanwhile.
    int m_keptPlace = -1;
    QMetaObject::Connection m_focusWatch; // ended in the destructor, before QWidget's moves the focus
    FocusKeeper::Place m_keptFocus;
    QPointer<QWidget> m_givenBack; // the control that got the keyboard back
    FocusKeeper::Place m_pressed;  // the action button last pressed, when it had the keyboard
};

// A small form panel: title, explanation, fields and two buttons; closes with the
// texts of its fields, or nothing.
class RoomMessageDialog : public QWidget
{
    Q_OBJECT
public:
    struct Field
    {
        QString label, hint, initial;
        int lines = 1;
        bool number = false;
    };
    RoomMessageDialog(const QString &title, const QString &explanation, QList<Field> fields, const QString &confirm,
                      const QString &confirmColour, QWidget *parent = nullptr);
    QList<QWidget *> fieldWidgets() const { return m_fields; }
    QPushButton *confirmButton() const { return m_confirm; }
    QPushButton *cancelButton() const { return m_cancel; }
    QStringList values() const;

private:
    QList<QWidget *> m_fields;
    QPushButton *m_confirm = nullptr;
    QPushButton *m_cancel = nullptr;
};

// Date, start and end of a new time in one panel.
class RoomReschedulePicker : public QWidget
{
    Q_OBJECT
public:
    RoomReschedulePicker(const QDateTime &now, QWidget *parent = nullptr);
    class QDateEdit *dateField() const { return m_date; }
    class QTimeEdit *startField() const { return m_start; }
    class QTimeEdit *endField() const { return m_end; }
    QPushButton *confirmButton() const { return m_confirm; }
    // {"date", "startTime", "endTime"} as the request carries them.
    QJsonObject body() const;

private:
    class QDateEdit *m_date = nullptr;
    class QTimeEdit *m_start = nullptr;
    class QTimeEdit *m_end = nullptr;
    QPushButton *m_confirm = nullptr;
};
