#pragma once

// The sections of the advanced dashboard, built from the replies it holds: the number
// band, the ten booking charts, cost and space, the fit block and conversion card, and
// the support block. Each is rebuilt from the replies and keeps no state.

#include "services/dashboards/dashboard_rules.h"

#include <QWidget>

#include <optional>

namespace Painel {

struct Fontes
{
    const RespostaPainel *estatisticas = nullptr;
    const RespostaPainel *fit = nullptr;
    const RespostaPainel *suporte = nullptr;
    bool erroFit = false;
    bool erroSuporte = false;
    bool escuro = true;
    // The window's width: legends hide under 520.
    int larguraDaJanela = 1200;
};

QWidget *numeros(const Fontes &f, QWidget *parent = nullptr);
QWidget *graficos(const Fontes &f, QWidget *parent = nullptr);
QWidget *custoEEspaco(const Fontes &f, QWidget *parent = nullptr);
QWidget *blocoFit(const Fontes &f, QWidget *parent = nullptr);
QWidget *conversaoDoFit(const Fontes &f, QWidget *parent = nullptr);
QWidget *blocoSuporte(const Fontes &f, QWidget *parent = nullptr);

// The notice that stands in for a whole block.
QWidget *cartaoAviso(bool escuro, const QString &icone, const QString &mensagem, QWidget *parent = nullptr);

// One line of a label and its number.
QWidget *linhaDeNumero(const QString &rotulo, const QString &numero, bool escuro, QWidget *parent = nullptr);

// Texts shown on tiles and lines, for tests.
QString taxaDePresenca(const QJsonObject &estatisticas);
QString diasAteDecidir(const QJsonObject &estatisticas);
QString linhaDeConversao(int agendadas, int avaliadas);
QString pontuacaoMedia(std::optional<double> media);

} // namespace Painel
