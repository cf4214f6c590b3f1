#pragma once

#include "services/rooms/room_rules.h"

#include <QCoroTask>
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

    void loadRoomBooking();
    bool isLoading() const { return _loading; }
    bool isBusy() const { return _busy; }
    std::optional<QString> error() const { return _error; }
    std::optional<QJsonObject> roomBooking() const { return _roomBooking; }
    QList<Rooms::Action> actions() const { return _actions; }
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

    // The request step of each action, once the dialog has answered.
    QCoro::Task<void> send(QString path, QJsonObject body, bool patch, QString success, quint32 colour, bool reload);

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

    QString _id;
    AuthProvider *_auth;
    std::function<void()> _onClose;
    std::optional<QJsonObject> _roomBooking;
    bool _loading = true;
    bool _busy = false;
    std::optional<QString> _error;
    QList<Rooms::Action> _actions;
    QList<QPushButton *> _actionButtons;
    QVBoxLayout *_content = nullptr;
    QPointer<QWidget> _page;
    StepRow *_steps = nullptr;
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
    QList<QWidget *> fieldWidgets() const { return _fields; }
    QPushButton *confirmButton() const { return _confirm; }
    QPushButton *cancelButton() const { return _cancel; }
    QStringList values() const;

private:
    QList<QWidget *> _fields;
    QPushButton *_confirm = nullptr;
    QPushButton *_cancel = nullptr;
};

// Date, start and end of a new time in one panel.
class RoomReschedulePicker : public QWidget
{
    Q_OBJECT
public:
    RoomReschedulePicker(const QDateTime &now, QWidget *parent = nullptr);
    class QDateEdit *dateField() const { return _date; }
    class QTimeEdit *startField() const { return _start; }
    class QTimeEdit *endField() const { return _end; }
    QPushButton *confirmButton() const { return _confirm; }
    // {"date", "startTime", "endTime"} as the request carries them.
    QJsonObject body() const;

private:
    class QDateEdit *_date = nullptr;
    class QTimeEdit *_start = nullptr;
    class QTimeEdit *_end = nullptr;
    QPushButton *_confirm = nullptr;
};
