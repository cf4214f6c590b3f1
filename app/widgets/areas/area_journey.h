#pragma once

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>
#include <QWidget>

#include <optional>

class QVBoxLayout;

// The card inside a booking's details that shows how far each area has come in signing
// off its part: overall progress on top, then one row per area with its status, its
// people and their signatures. From a row not yet signed off anyone can ping the area's
// people in a Teams chat; when Teams does not open, their addresses are copied instead.
// It loads its own data the first time it is shown.
class AreaJourney : public QWidget
{
    Q_OBJECT
public:
    AreaJourney(QString bookingId, bool ehSolicitante, QWidget *parent = nullptr);

    const QString &bookingId() const { return _bookingId; }
    // Another booking loads at once when the card has started loading; what is shown
    // stays until its reply arrives.
    void setBookingId(const QString &bookingId);
    bool ehSolicitante() const { return _ehSolicitante; }
    void setEhSolicitante(bool ehSolicitante);

    bool isLoading() const { return _loading; }
    const std::optional<QString> &erro() const { return _erro; }
    const QJsonArray &entradas() const { return _entradas; }
    int prontas() const { return _prontas; }
    int total() const { return _total; }
    bool tudoPronto() const { return _tudoPronto; }

    // Opens a chat with `emails`; when that fails, copies them and says so.
    void _chamarNoTeams(const QStringList &emails);

Q_SIGNALS:
    // A load ended, with data or with a failure.
    void carregado();

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QCoro::Task<void> carregar();
    void aplicar(const QJsonObject &reply);
    void rebuild();
    QWidget *cabecalho(QWidget *parent);
    QWidget *_linhaFrente(const QJsonObject &entry, bool primeira, QWidget *parent);

    QString _bookingId;
    bool _ehSolicitante;
    bool _loading = true;
    bool _iniciado = false;
    // Hidden by itself for a reply without areas, not by its owner.
    bool _ocultoPorVazio = false;
    std::optional<QString> _erro;
    QJsonArray _entradas;
    int _prontas = 0;
    int _total = 0;
    bool _tudoPronto = false;
    // Only the reply to the latest request counts; one for an earlier booking is late.
    quint64 _pedido = 0;
    QVBoxLayout *_column = nullptr;
};
