#pragma once

#include "services/areas/feedback_rules.h"

#include <QCoroTask>
#include <QHash>
#include <QJsonArray>
#include <QWidget>

#include <optional>

class QLabel;

namespace detail {
class CartaoPolo;
}

// Lets a person who took part in an engagement rate each area that prepared it, with
// one to five stars and an optional comment, and shows each area's average and a few
// comments of others. The service alone says who may rate: until a reply says so the
// card takes no room.
class AreaFeedbackCard : public QWidget
{
    Q_OBJECT
public:
    explicit AreaFeedbackCard(const QString &bookingId, QWidget *parent = nullptr);
    ~AreaFeedbackCard() override;

    QString bookingId() const { return _bookingId; }
    bool isLoading() const { return _loading; }
    bool podeAvaliar() const { return _podeAvaliar; }
    // True when the card shows anything at all.
    bool mostrando() const;
    std::optional<QString> enviando() const { return _enviando; }
    std::optional<int> notaEscolhida(const QString &area) const;
    QString comentario(const QString &area) const;

    // A tap on the n-th star of an area: chosen on screen, nothing is sent.
    void escolher(const QString &area, int nota);
    // Sends an area's chosen rating and comment, then reloads.
    void enviar(const QString &area);

Q_SIGNALS:
    // A load finished, whether it succeeded or not.
    void carregado();

protected:
    void changeEvent(QEvent *event) override;

private:
    QCoro::Task<void> _carregar();
    QCoro::Task<void> _enviar(QString area);
    void aplicar(const QJsonObject &reply);
    void reconstruir();
    void atualizar(detail::CartaoPolo *cartao);
    void atualizarTodos();
    void retranslate();
    void aplicarTema();
    void lerComentarios();

    QString _bookingId;
    bool _loading = true;
    bool _podeAvaliar = false;
    QJsonArray _areas;
    FeedbackRules::EstadoDasAreas _estado;
    std::optional<QString> _enviando;

    QWidget *m_content = nullptr;
    QLabel *m_icon = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_subtitle = nullptr;
    QWidget *m_list = nullptr;
    // One card per area code, kept across reloads so a comment being typed stays.
    QHash<QString, detail::CartaoPolo *> m_cartoes;
};
