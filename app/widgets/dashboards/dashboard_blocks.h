#pragma once

// The pieces every dashboard is assembled from: card shell and empty state, number
// tile, section heading, rank trophy, faded list, equal-height row, responsive card
// grid and the period-and-kind filter bar. All follow the light or dark theme they are
// built for.

#include "services/dashboards/dashboard_rules.h"

#include <QColor>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QScrollArea;
class QVariantAnimation;
class QVBoxLayout;
class RovingFocus;
class Spinner;

class CappedLabel;

namespace Painel {

struct Tons
{
    bool escuro = true;
    QColor texto, secundario, linha, superficie, verde;
    static Tons de(bool escuro);
};

QColor cor(std::uint32_t argb, double alfa = 1.0);

// Gives a label its text colour, in its style as well as its palette, so that no style
// sheet of a page or of the app that colours labels wins over it.
void corDoTexto(QLabel *label, const QColor &cor);

// Corner radius 16, a hairline border, the card surface, and in the light theme a soft
// shadow 4 below. The card keeps 4 pixels below its box for that shadow.
void pintarDecoracao(QPainter &p, const QRectF &caixa, bool escuro);
// The same box drawn shape by shape; pintarDecoracao copies it from a picture drawn once
// per size and look.
void desenharDecoracao(QPainter &p, const QRectF &caixa, bool escuro);
inline constexpr int kSombra = 4;

// One line of text cut with an ellipsis to the width it is given.
class RotuloCortado : public QWidget
{
    Q_OBJECT
public:
    RotuloCortado(const QString &texto, const QFont &fonte, const QColor &cor, QWidget *parent = nullptr,
                  Qt::Alignment alinhamento = Qt::AlignLeft | Qt::AlignVCenter);
    void setTexto(const QString &texto);
    QString texto() const { return m_texto; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_texto;
    QColor m_cor;
    Qt::Alignment m_alinhamento;
};

// A card with the dashboard decoration and nothing else; its children sit inside.
class CartaoPainel : public QWidget
{
    Q_OBJECT
public:
    explicit CartaoPainel(bool escuro, QWidget *parent = nullptr);
    bool escuro() const { return m_escuro; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_escuro;
};

// Title row (icon box, title over subtitle, optional accessory), divider, and a body
// box exactly `altura` high. The title row and divider are painted: a dashboard holds
// a score of these cards.
class ChartCard : public CartaoPainel
{
    Q_OBJECT
public:
    ChartCard(bool escuro, const QString &titulo, const QString &subtitulo, const QString &icone,
              int altura, QWidget *corpo, QWidget *acessorio = nullptr, QWidget *parent = nullptr);
    void setAltura(int altura);
    int altura() const { return m_altura; }
    QWidget *corpo() const { return m_corpo; }
    // Puts `para` in the place of the body `de` (a chart kept from the card this one
    // replaces); false when `de` is not this card's body.
    Q_INVOKABLE bool trocarCorpo(QWidget *de, QWidget *para);
    QString titulo() const { return m_titulo; }
    // Everything but the body: 92 in the simple dashboard's sizing.
    static constexpr int kMoldura = 92;

    bool hasHeightForWidth() const override { return false; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void childEvent(QChildEvent *event) override;

private:
    int alturaDoCabecalho() const;
    QFont fonteTitulo() const;
    QFont fonteSubtitulo() const;

    QString m_titulo, m_subtitulo, m_icone;
    QWidget *m_corpo;
    QWidget *m_acessorio;
    int m_altura;
    // The title's and subtitle's line heights, measured once per font: layouts ask for
    // the card's size many times over.
    mutable int m_alturaDosTextos = -1;
};

// Centred: an outlined bar-chart icon and the message.
QWidget *chartEmpty(const QString &mensagem, bool escuro, QWidget *parent = nullptr);

// A number tile: icon box (and a tag pill), then the value scaled to fit and its label.
class StatTile : public QWidget
{
    Q_OBJECT
public:
    StatTile(bool escuro, const QString &valor, const QString &rotulo, const QString &icone,
             std::optional<QString> etiqueta = std::nullopt, std::optional<QColor> cor = std::nullopt,
             QWidget *parent = nullptr);

    // Shows other figures in this very tile (a reload keeps the tiles on the page).
    void definir(const QString &valor, const QString &rotulo, const QString &icone,
                 std::optional<QString> etiqueta = std::nullopt, std::optional<QColor> cor = std::nullopt);
    // Takes what `outro` shows, a tile built for the same place from newer figures.
    void assumir(const StatTile &outro);

    QString valor() const { return m_valor; }
    QString rotulo() const { return m_rotulo; }
    QString icone() const { return m_icone; }
    std::optional<QString> etiqueta() const { return m_etiqueta; }
    QColor acento() const { return m_cor; }
    QSize sizeHint() const override { return {180, heightForWidth(180)}; }
    QSize minimumSizeHint() const override { return {110, kAltura}; }
    // Taller than the usual 112 when the tag pill has to leave the icon's row.
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int largura) const override;
    // Whether the tag pill fits whole beside the icon at a width; else it sits on lines of
    // its own under the icon, wrapped, never cut.
    bool etiquetaAoLado(int largura) const;

    static constexpr int kAltura = 112;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void nomear();
    QFont fonteDaEtiqueta() const;
    // The tag's width in its font, measured once per font.
    double larguraDaEtiqueta() const;
    // The pill under the icon for a tile this wide, at the origin of its inner box.
    QRectF pilulaAbaixo(int largura, int *linhas = nullptr) const;

    bool m_escuro;
    QString m_valor, m_rotulo, m_icone;
    std::optional<QString> m_etiqueta;
    QColor m_cor;
    mutable double m_larguraDaEtiqueta = -1;
};

QWidget *sectionTitle(const QString &titulo, const QString &subtitulo, const QString &icone, bool escuro,
                      QWidget *parent = nullptr);

// Gold, silver and bronze trophies for 1 to 3; no widget at all (nullptr) otherwise.
QWidget *trophyBadge(int posicao, QWidget *parent = nullptr);

// A vertical list without a scroll bar whose top and bottom edges fade into the card.
class FadedScrollList : public QWidget
{
    Q_OBJECT
public:
    FadedScrollList(bool escuro, int quantidade, const std::function<QWidget *(int)> &construirItem,
                    int espaco = 6, QWidget *parent = nullptr);
    int quantidade() const { return m_quantidade; }
    QScrollArea *area() const { return m_area; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    int m_quantidade;
    QScrollArea *m_area;
    QWidget *m_topo;
    QWidget *m_base;
};

// A reload builds a block anew from the newer replies; the tile grids of the block on the
// page stay. Each grid of `novo` that holds the same tiles (by name, in the same order)
// as the grid of its name in `velho` gives way to that grid, whose tiles take the new
// figures: the tiles, their strip's scroll and the keyboard's place survive. Returns how
// many grids were kept.
int manterTiles(QWidget *velho, QWidget *novo);

// Cards side by side with equal widths and the height of the tallest; one card alone is
// returned as it is, none gives nullptr.
QWidget *equalHeightRow(const QList<QWidget *> &cartoes, int espaco = 12, QWidget *parent = nullptr);

// Cards in rows by the width available (or a sideways strip when narrow).
class ResponsiveCardGrid : public QWidget
{
    Q_OBJECT
public:
    ResponsiveCardGrid(const QList<QWidget *> &cartoes, double larguraMinima, int espaco, int maxPorLinha,
                       QList<int> colunas = {}, bool rolarQuandoEstreito = false, QWidget *parent = nullptr);

    const QList<QWidget *> &cartoes() const { return m_cartoes; }
    // What the last layout did, for tests.
    bool emFaixa() const { return m_emFaixa; }
    Linhas linhasAtuais() const { return m_linhas; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int largura) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;

private:
    int dispor(int largura, bool aplicar) const;

    QList<QWidget *> m_cartoes;
    double m_larguraMinima;
    int m_espaco;
    int m_maxPorLinha;
    QList<int> m_colunas;
    bool m_rolar;
    QScrollArea *m_area = nullptr;
    QWidget *m_conteudo;
    mutable bool m_emFaixa = false;
    mutable Linhas m_linhas;
    int m_ultimaAltura = -1;
};

// The "Filters" button with its count, the caption, and the panel of kind and period
// chips that opens under it. It never changes the filters itself.
class DashboardFilterBar : public QWidget
{
    Q_OBJECT
public:
    DashboardFilterBar(bool escuro, QWidget *parent = nullptr);

    void definir(PeriodoPainel periodo, TipoPainel tipo, const QString &legenda, bool atualizando);
    // Draws the bar again in the other theme; its choices and open panel stay.
    void definirTema(bool escuro);

    std::function<void(PeriodoPainel)> aoMudarPeriodo;
    std::function<void(TipoPainel)> aoMudarTipo;

    bool aberto() const { return m_aberto; }
    void setAberto(bool aberto);
    int ativosMostrados() const;

protected:
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void construir();
    void atualizar();

    bool m_escuro;
    bool m_aberto = false;
    PeriodoPainel m_periodo = kPeriodoPadrao;
    TipoPainel m_tipo = kTipoPadrao;
    QString m_legenda;
    bool m_atualizando = false;
    QWidget *m_botao = nullptr;
    Spinner *m_spinner = nullptr;
    QWidget *m_spinnerGap = nullptr;
    RotuloCortado *m_legendaRotulo = nullptr;
    CappedLabel *m_legendaLabel = nullptr;
    QWidget *m_envoltorio = nullptr;
    QWidget *m_painel = nullptr;
    QLabel *m_tituloTipo = nullptr;
    QLabel *m_tituloPeriodo = nullptr;
    QList<QWidget *> m_chipsTipo;
    QList<QWidget *> m_chipsPeriodo;
    // Each row of chips is one Tab stop, held by its chosen chip.
    RovingFocus *m_rovingTipo = nullptr;
    RovingFocus *m_rovingPeriodo = nullptr;
    QWidget *m_reset = nullptr;
    QVariantAnimation *m_altura = nullptr;
};

} // namespace Painel
