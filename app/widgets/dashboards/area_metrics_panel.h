#pragma once

#include "services/dashboards/dashboard_rules.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QWidget>

class QLabel;
class QVBoxLayout;
class RovingFocus;

namespace Painel {

class DashboardChip;

// Each approval area's NPS, ratings and sign-off effort over a period chosen here
// (30, 90, 180 or 365 days), loaded by the panel itself.
class AreaMetricsPanel : public QWidget
{
    Q_OBJECT
public:
    enum class Estado { carregando, falhou, vazio, mostrando };

    explicit AreaMetricsPanel(bool escuro, QWidget *parent = nullptr);

    int dias() const { return m_dias; }
    Estado estado() const;
    const QList<QJsonObject> &areas() const { return m_areas; }
    // Taps a period chip (30, 90, 180, 365).
    void escolherDias(int dias);
    void recarregar();
    // Rebuilds the texts from the areas held, without a request.
    void retraduzir();
    // Draws the panel in the other theme from what it holds; its period stays and
    // nothing is asked again.
    void definirTema(bool escuro);

    // Sign-off share of an area: signedOff / involved, 0 when involved is below 1.
    static double razao(int assinadas, int envolvidas);

Q_SIGNALS:
    void carregou();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QCoro::Task<void> _carregar();
    void render();
    QWidget *cardPolo(const QJsonObject &area, int indice);
    QWidget *barraNps(const QJsonObject &nps);

    bool m_escuro;
    int m_dias = 180;
    bool m_carregando = true;
    bool m_falhou = false;
    QList<QJsonObject> m_areas;
    RespostaPainel m_resposta;
    int m_pedido = 0;
    bool m_ladoALado = false;
    QList<DashboardChip *> m_chips;
    // The period chips are one Tab stop, held by the chosen period.
    RovingFocus *m_periodos = nullptr;
    QVBoxLayout *m_corpo;
    QWidget *m_conteudo = nullptr;
};

} // namespace Painel
