#pragma once

#include "models/dashboard_stats.h"
#include "services/ui/router/retranslatable_page.h"
#include "widgets/dashboards/dashboard_advanced.h"
#include "widgets/dashboards/painel_simples.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <optional>

class QScrollArea;
class QVBoxLayout;
class Spinner;

// The home of administrators and managers: a Simple tab of all-time statistics that
// this screen loads and keeps, and an Advanced tab that loads its own.
class DashboardScreen : public QWidget, public RetranslatablePage
{
    Q_OBJECT
public:
    // The one failure text, in English on purpose: the cause is never shown.
    static constexpr const char *kErroFixo =
        "We couldn't load the dashboard data. Please check your connection and try again.";

    explicit DashboardScreen(QWidget *parent = nullptr);

    // Loads the all-time statistics; never fails.
    QCoro::Task<void> _loadData();

    int abaSelecionada() const { return m_aba; }
    void selecionarAba(int aba);
    const std::optional<DashboardStats> &estatisticas() const { return m_stats; }
    std::optional<QString> textoDoErro() const { return m_erro; }
    void fecharBanner();
    Painel::DashboardAdvanced *avancado() const { return m_avancado; }
    Painel::PainelSimples *simples() const { return m_simples; }
    QScrollArea *paginaSimples() const { return m_rolagem; }
    // F5: reloads the tab shown.
    void atualizar();

    void retranslate() override;

Q_SIGNALS:
    void carregou();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void render();
    void mudarTema();
    void pintarFundo();
    void refazerAbas();
    void ajustarAltura();
    void renderPrincipal();
    void renderBanner();
    QWidget *_buildErrorBanner();
    QWidget *_buildDashboardTabs();
    QWidget *_buildTabButton(int aba);
    QWidget *_buildFullErrorState();
    QCoro::Task<void> puxar();
    bool escuro() const;

    std::optional<DashboardStats> m_stats;
    std::optional<QString> m_erro;
    int m_aba = 0;
    bool m_primeiroQuadro = false;
    int m_puxando = 0;

    QVBoxLayout *m_raiz;
    QWidget *m_tab = nullptr;          // the current tab's whole structure
    QScrollArea *m_rolagem = nullptr;  // the Simple tab's page
    QWidget *m_pagina = nullptr;
    QVBoxLayout *m_slotBanner = nullptr;
    QVBoxLayout *m_slotPrincipal = nullptr;
    QWidget *m_banner = nullptr;
    QWidget *m_principal = nullptr;
    Spinner *m_indicadorPuxar = nullptr;
    QPointer<Painel::PainelSimples> m_simples;
    QPointer<Painel::DashboardAdvanced> m_avancado;
};
