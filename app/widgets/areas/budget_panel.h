#pragma once

#include "widgets/areas/area_ui.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QWidget>

#include <functional>
#include <optional>

class QVBoxLayout;

// An engagement's shared budget list as one area's approver sees it: every area
// declares what it needs, Marketing prices and sends the list, Business decides what
// goes in. Totals, blockers and whether it may be sent are the service's.
class BudgetPanel : public QWidget
{
    Q_OBJECT

public:
    // `area` is the viewing area's wire code: "BUSINESS", "MARKETING" or "TECH_DESIGN".
    BudgetPanel(const QString &bookingId, const QString &area, QWidget *parent = nullptr);

    bool isLoading() const { return m_loading; }
    bool isBusy() const { return m_changes.busy(); }
    QJsonArray items() const { return m_items; }

    // The three dialogs, each an adaptive panel over the window.
    void openNewItem();
    void openQuote(const QJsonObject &item);
    void sendToTavex();

    // What the dialogs' confirm buttons run. `done` hears whether the request went
    // through (false as well when nothing was sent); a dialog stays open until then.
    // `requestId` is the dialog's: a second press after a failure is the same request.
    using DoneCallback = std::function<void(bool outcome)>;
    void add(const QString &description, const QString &quantityText, const QString &estimateText,
                   bool needsPartner, const QString &partnerText, DoneCallback done = {}, const QString &requestId = {});
    void requestQuote(const QJsonObject &item, const QString &priceText, const QString &supplierText, DoneCallback done = {});
    void send(const QString &account, DoneCallback done = {}, const QString &requestId = {});

    // Opens the panel for a booking on `context`'s window.
    static void openPanel(QWidget *context, const QString &bookingId, const QString &area);

Q_SIGNALS:
    // A reply of an action was applied.
    void changed();

protected:
    void changeEvent(QEvent *event) override;

private:
    QCoro::Task<void> loadAll();
    // The updated budget a change came back with.
    void answerQuestion(const QJsonObject &reply);
    void apply(const QJsonObject &budget);
    void rebuild();
    QWidget *rowLine(const QJsonObject &item);
    QWidget *footer();
    bool quota() const { return m_area == u"MARKETING"; }
    bool decide() const { return m_area == u"BUSINESS"; }
    bool isOpen() const { return !m_submittedAt.has_value(); }

    QString m_bookingId;
    QString m_area;
    QJsonArray m_items;
    QJsonObject _summary;
    QJsonArray m_blockers;
    std::optional<QString> m_tavexAccount;
    std::optional<QString> m_submittedAt;
    bool m_canSubmit = false;
    bool m_loading = true;
    AreaUi::Changes m_changes{this, [this] { rebuild(); },
                                   [this](const QJsonObject &reply) { answerQuestion(reply); }};
    std::optional<QString> m_error;
    QVBoxLayout *m_column = nullptr;
    AreaUi::FocusPlace m_focus;
};
