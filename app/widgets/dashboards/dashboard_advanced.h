#pragma once

#include "services/dashboards/dashboard_rules.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <optional>

class QGraphicsOpacityEffect;
class QScrollArea;
class QVariantAnimation;
class QVBoxLayout;
class Spinner;

namespace Painel {

class AreaMetricsPanel;
class DashboardFilterBar;
struct Fontes;

// The Advanced tab: statistics, fit and ticket metrics for one period and kind, in six
// titled sections under the filter bar. Loads run one source after the other; a newer
// load makes every older one drop its replies.
class DashboardAdvanced : public QWidget
{
    Q_OBJECT
public:
    enum class Estado { esperando, erro, conteudo };

    explicit DashboardAdvanced(bool escuro, QWidget *parent = nullptr);

    // Runs one load; completes when it has finished or been abandoned.
    QCoro::Task<void> _carregar();
    void recarregar();
    // The texts again in the current language, from the replies held.
    void retraduzir();
    // Draws the tab in the other theme from what it holds: filters, replies and the
    // area panel's period stay, and no request is sent.
    void definirTema(bool escuro);
    bool escuro() const { return m_escuro; }

    void aoMudarPeriodo(PeriodoPainel periodo);
    void aoMudarTipo(TipoPainel tipo);

    PeriodoPainel periodo() const { return _periodo; }
    TipoPainel tipo() const { return _tipo; }
    bool carregando() const { return _carregando; }
    int geracao() const { return _geracao; }
    Estado estado() const;
    const std::optional<RespostaPainel> &estatisticas() const { return _estatisticas; }
    const std::optional<RespostaPainel> &metricasFit() const { return _metricasFit; }
    const std::optional<RespostaPainel> &metricasSuporte() const { return _metricasSuporte; }
    std::optional<QString> erroEstatisticas() const { return _erroEstatisticas; }
    bool erroFit() const { return _erroFit.has_value(); }
    bool erroSuporte() const { return _erroSuporte.has_value(); }
    QString legenda() const;
    DashboardFilterBar *barraDeFiltros() const { return m_barra; }
    AreaMetricsPanel *painelDeAreas() const { return m_areas; }
    QScrollArea *rolagem() const { return m_rolagem; }
    // The opacity the content is drawn at (0.45 while a reload runs).
    double opacidade() const;
    // Whether a pull-to-refresh (or F5) load is still running.
    bool atualizandoPorPuxar() const { return m_puxando > 0; }

Q_SIGNALS:
    void carregamentoTerminou();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void redesenhar();
    // Builds the sections again from the replies: all of them when `tudo` (language,
    // window width), else only those whose source changed since they were built.
    void construirConteudo(bool tudo);
    void mostrarEstado();
    void refazerTituloDasAreas();
    QCoro::Task<void> puxar();

    bool m_escuro;
    PeriodoPainel _periodo = PeriodoPainel::seisMeses;
    TipoPainel _tipo = TipoPainel::tudo;
    std::optional<RespostaPainel> _estatisticas;
    std::optional<RespostaPainel> _metricasFit;
    std::optional<RespostaPainel> _metricasSuporte;
    std::optional<QString> _erroEstatisticas;
    std::optional<QString> _erroFit;
    std::optional<QString> _erroSuporte;
    bool _carregando = true;
    int _geracao = 0;

    QScrollArea *m_rolagem;
    QVBoxLayout *m_coluna;
    DashboardFilterBar *m_barra;
    Spinner *m_indicadorPuxar;
    QWidget *m_esperando = nullptr;
    QWidget *m_erro = nullptr;
    QWidget *m_conteudo = nullptr;
    QVBoxLayout *m_secoes = nullptr;
    QWidget *m_secoesGeradas = nullptr;
    AreaMetricsPanel *m_areas = nullptr;
    QWidget *m_tituloAreas = nullptr;
    QGraphicsOpacityEffect *m_opacidade = nullptr;
    QVariantAnimation *m_fade = nullptr;
    int m_puxando = 0;
    int m_larguraConstruida = -1;

    // Each source's revision, raised whenever its reply or error changes, and the
    // revision its sections were built from: a reload that only dims the page, or a
    // new fit reply, leaves every section it does not touch as it is.
    enum Fonte { kEstatisticas, kFit, kSuporte, kFontes };
    int m_revisao[kFontes] = {0, 0, 0};
    int m_construida[kFontes] = {-1, -1, -1};
    QWidget *m_tituloGlance = nullptr;
    // The built blocks in page order, with the source each is read from and its builder.
    struct Bloco
    {
        Fonte fonte;
        QWidget *(*construir)(const Fontes &, QWidget *);
        QWidget *widget;
    };
    QList<Bloco> m_blocos;
};

} // namespace Painel
