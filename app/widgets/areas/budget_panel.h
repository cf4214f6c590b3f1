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

    bool isLoading() const { return _loading; }
    bool isBusy() const { return _alteracoes.ocupado(); }
    QJsonArray items() const { return _items; }

    // The three dialogs, each an adaptive panel over the window.
    void abrirNovoItem();
    void abrirCotacao(const QJsonObject &item);
    void enviarParaTavex();

    // What the dialogs' confirm buttons run. `fim` hears whether the request went
    // through (false as well when nothing was sent); a dialog stays open until then.
    // `requestId` is the dialog's: a second press after a failure is the same request.
    using Fim = std::function<void(bool feito)>;
    void adicionar(const QString &description, const QString &quantityText, const QString &estimateText,
                   bool needsPartner, const QString &partnerText, Fim fim = {}, const QString &requestId = {});
    void cotar(const QJsonObject &item, const QString &priceText, const QString &supplierText, Fim fim = {});
    void enviar(const QString &account, Fim fim = {});

    // Opens the panel for a booking on `context`'s window.
    static void openPanel(QWidget *context, const QString &bookingId, const QString &area);

Q_SIGNALS:
    // A reply of an action was applied.
    void changed();

protected:
    void changeEvent(QEvent *event) override;

private:
    QCoro::Task<void> carregar();
    // The updated budget a change came back with.
    void responder(const QJsonObject &reply);
    void aplicar(const QJsonObject &budget);
    void rebuild();
    QWidget *linha(const QJsonObject &item);
    QWidget *rodape();
    bool cota() const { return _area == u"MARKETING"; }
    bool decide() const { return _area == u"BUSINESS"; }
    bool aberta() const { return !_submittedAt.has_value(); }

    QString _bookingId;
    QString _area;
    QJsonArray _items;
    QJsonObject _summary;
    QJsonArray _blockers;
    std::optional<QString> _tavexAccount;
    std::optional<QString> _submittedAt;
    bool _canSubmit = false;
    bool _loading = true;
    AreaUi::Alteracoes _alteracoes{this, [this] { rebuild(); },
                                   [this](const QJsonObject &reply) { responder(reply); }};
    std::optional<QString> _error;
    QVBoxLayout *_column = nullptr;
};
