#pragma once

#include "widgets/areas/area_ui.h"

#include <QCoroTask>
#include <QDate>
#include <QJsonArray>
#include <QJsonObject>
#include <QTime>
#include <QWidget>

#include <functional>
#include <optional>

class QVBoxLayout;

// The day agenda of one engagement: its blocks by day, their rooms and problems, and
// for Marketing the actions that change it, publish it (booking the rooms) and share
// the public invite. The service owns every rule; the client only checks a title.
class AgendaBuilder : public QWidget
{
    Q_OBJECT

public:
    AgendaBuilder(const QString &bookingId, bool podeEditar, QWidget *parent = nullptr);

    bool isLoading() const { return _carregando; }
    bool isBusy() const { return m_changes.busy(); }
    QJsonArray blocks() const { return _blocks; }

    // The block dialog, for a new block or to edit `existente`.
    void openBlock(const std::optional<QJsonObject> &existente = std::nullopt);
    // What the dialog's "Save" runs: nothing is sent for a title shorter than 2. `done`
    // hears whether the request went through (false as well when nothing was sent); the
    // dialog stays open until then. `requestId` is the dialog's: a second press after a
    // failure is the same request.
    using DoneCallback = std::function<void(bool outcome)>;
    void saveBlock(const std::optional<QJsonObject> &existente, const QString &title, const QString &date,
                     const QString &start, const QString &end, const std::optional<QString> &room, DoneCallback done = {},
                     const QString &requestId = {});
    void suggestBlocks();
    void publishBlocks();
    void removeBlock(const QJsonObject &block);
    void shareAgenda();

    static void openPanel(QWidget *context, const QString &bookingId, bool podeEditar);

    // The date and time pickers the block dialog opens; tests put their own in place
    // (empty: the toolkit's own again). The day picker gets the initial day and the
    // range it offers.
    using DayAsker = std::function<QCoro::Task<std::optional<QDate>>(QWidget *context, QDate initial, QDate min,
                                                                      QDate max)>;
    using TimeAsker = std::function<QCoro::Task<std::optional<QTime>>(QWidget *context, QTime initial, QString title)>;
    static void setPickers(DayAsker day, TimeAsker time);

Q_SIGNALS:
    void changed();
    // A share request ended: true when a link went to the share layer.
    void shareEnded(bool shared);

protected:
    void changeEvent(QEvent *event) override;

private:
    QCoro::Task<void> loadAll();
    // The updated agenda a change came back with.
    void answerQuestion(const QJsonObject &reply);
    QCoro::Task<void> runShare();
    void apply(const QJsonObject &doc);
    void rebuild();
    QWidget *blockLine(const QJsonObject &block);
    QWidget *pulsoActions();

    QString m_bookingId;
    bool _canEdit = false;
    QJsonArray _blocks;
    QJsonObject _summary;
    bool _carregando = true;
    AreaUi::Changes m_changes{this, [this] { rebuild(); },
                                   [this](const QJsonObject &reply) { answerQuestion(reply); }};
    std::optional<QString> m_error;
    // The publish action's request id. Publishing an agenda that has not changed since
    // it was last published in full is the same action again (a double click whose
    // second click came after the answer, a retry): the service answers it with what
    // the first one booked instead of booking nothing. Any other change, or a publish
    // that left blocks without their room, makes the next publish a new action.
    QString m_publishId;
    QVBoxLayout *m_column = nullptr;
    AreaUi::FocusPlace m_focus;
};
