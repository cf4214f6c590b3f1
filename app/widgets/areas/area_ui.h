#pragma once

// Small building blocks the area views share: badges, flat action buttons, framed
// rows and dialog forms, all in the theme of the view they are drawn for.
#include <QColor>
#include <QCoroTask>
#include <QFrame>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace AreaUi {

struct Tones
{
    QColor text, soft, muted, surface, borderColour;
};
Tones tones(const QWidget *context);

void clear(QBoxLayout *layout);
QString cssRgba(const QColor &c, qreal alpha);

// A rounded pill in `colour`, with an optional icon name.
QWidget *seal(const QString &text, const QColor &colour, const QString &icon = {}, QWidget *parent = nullptr);
// A small text button with an icon; `colour` invalid: the muted text colour.
QPushButton *textButton(const QString &text, const QString &icon, const QColor &colour, const QString &objectName,
                        QWidget *parent = nullptr);
QPushButton *fullButton(const QString &text, const QString &icon, const QColor &colour, const QString &objectName,
                        QWidget *parent = nullptr);
QPushButton *outlineButton(const QString &text, const QString &icon, const QString &objectName,
                           QWidget *parent = nullptr);
QLabel *label(const QString &text, const QColor &colour, int px, int weight = 400, QWidget *parent = nullptr);

// A panel content with a title, a body the caller fills and "Cancel" plus a confirm
// button; `confirm` runs before the panel closes.
struct AreaForm
{
    QWidget *root = nullptr;
    QVBoxLayout *body = nullptr;
    QPushButton *confirm = nullptr;
};
AreaForm makeForm(const QString &title, const QString &confirmText, const QString &objectName);

// Where the keyboard stands in a view that is drawn anew from its document after every
// change (the budget list, the day agenda). `take`, before the old controls go: when a
// control of the view has the keyboard, its name and the record its row shows (the
// row's "recordId") are kept, and the view itself holds the keyboard meanwhile, so
// it is not handed to whatever follows the rows. `putBack`, once the new controls are
// there: the control of that name in the same record's row, else the row's first
// control that takes input, else the first of `fallbacks` that does. Nothing moves when
// the keyboard went elsewhere meanwhile; while every control is disabled (a change on
// its way) the place is kept for the next drawing.
class FocusPlace
{
public:
    void take(QWidget *view);
    void putBack(QWidget *view, const QStringList &fallbacks);

private:
    void place(QWidget *view, const QStringList &fallbacks);

    std::optional<QPair<QString, QString>> m_place;
};

// One change request of a view that shows the whole updated document: its reply, or
// nothing after a failure (already shown in an error toast on `view`) or when `view`
// is gone by the time it ends.
using RequestCall = std::function<QCoro::Task<QJsonObject>()>;
QCoro::Task<std::optional<QJsonObject>> sendChange(QWidget *view, RequestCall request);

// A change whose failure may hide that it was made: the answer of a try was lost, and
// the try again is refused because the first one went through (a block removed is "not
// found", a suggestion for an empty agenda finds blocks). As sendChange; and when it
// failed, the document is read again with `reread`: when `madeIn` finds the change
// there, that document is the reply; otherwise the failure is shown.
QCoro::Task<std::optional<QJsonObject>> sendCheckedChange(QWidget *view, RequestCall request, RequestCall reread,
                                                          std::function<bool(const QJsonObject &)> madeIn);

// A request that creates one record of the document's list `keyName` from `sent`. As
// sendChange; and when the exchange itself failed, the document is read again
// with `reread` and the record looked for there (CreateCheck): found, that document is
// the reply and the user is told it was saved; otherwise the user is told what the
// look found.
QCoro::Task<std::optional<QJsonObject>> sendCreation(QWidget *view, RequestCall request, RequestCall reread,
                                                      QString keyName, QJsonObject sent,
                                                      QList<QPair<QString, QString>> fieldValues);

// A form that sends stays on screen until the service has answered: busy meanwhile
// (nothing in it takes input, its confirm button says so), closed when the request
// went through, handed back as the user left it when it failed. `formEnd` gives
// the callback an action calls with the outcome; the form is busy from then on.
using DoneCallback = std::function<void(bool outcome)>;
void occupyForm(QWidget *root, QPushButton *confirm, bool busy);
DoneCallback formEnd(QWidget *root, QPushButton *confirm);

// The changes a view that shows one document of the service sends, one at a time.
// While one is on its way the next is refused at once (its form hears false), so a
// second press never sends twice; the view redraws when it becomes busy and when a
// change failed, and `answerQuestion` takes the updated document of one that went through.
// A member of its view: nothing runs once the view is gone.
class Changes
{
public:
    using Sending = std::function<QCoro::Task<std::optional<QJsonObject>>()>;

    Changes(QWidget *view, std::function<void()> redraw,
               std::function<void(const QJsonObject &)> answerQuestion);

    bool busy() const { return m_busy; }
    // A change sent with sendChange.
    void send(RequestCall request, DoneCallback done = {});
    // A change sent by the view's own exchange (sendCreation, for one).
    void sendBy(Sending sending, DoneCallback done);

private:
    QCoro::Task<void> run(Sending sending, DoneCallback done);

    QWidget *m_view;
    std::function<void()> m_redraw;
    std::function<void(const QJsonObject &)> _responder;
    bool m_busy = false;
};

} // namespace AreaUi
