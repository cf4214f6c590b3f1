#pragma once

// The dashboards' painted charts: smoothed lines over filled areas, donuts whose
// sections stand apart, grouped bars with rounded tops and the labelled horizontal bar.
// Each is one light widget that paints itself, so a dashboard of a dozen charts stays
// cheap to build and repaint.

#include <QColor>
#include <QFont>
#include <QList>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <functional>

class QPainter;
class QVariantAnimation;

namespace ChartKit {

// Milliseconds of an animation, or 0 when the platform asks for reduced motion.
int duracao(int ms);

// One line of text in `fonte` and the painter's pen, placed in `caixa` as QPainter::drawText
// places it (one line, clipped to the box only when it does not fit) and cut with an
// ellipsis to `corte` pixels when that is 0 or more. Its glyphs are laid out once and kept
// for every later paint of the same text in the same font: a dashboard paints a few
// hundred short texts, mostly the same ones at every paint and every rebuild, and laying
// text out costs more than drawing it. Texts are always plain text.
//
// `fundo`, when given, is the opaque colour the text is known to lie on (a card's
// surface): the text is then blended onto it once, as it would be on the page, and the
// result is copied at later paints; blending glyphs costs more than copying the pixels
// they gave.
void desenharTexto(QPainter &p, const QFont &fonte, const QRectF &caixa, int alinhamento, const QString &texto,
                   double corte = -1, const QColor &fundo = QColor());
// The surface of a dashboard card in the dark or light theme.
QColor superficieDoCartao(bool escuro);
// The width of one line of `texto` in `fonte`, measured once.
double larguraDoTexto(const QFont &fonte, const QString &texto);
// A small antialiased shape (a pill, a rounded box, a dot) drawn by `desenhar` into
// `caixa`, kept as a picture under `nome` (which must say everything the drawing depends
// on but its box) and copied at later paints: an antialiased round shape costs far more
// to draw than to copy, and a dashboard draws the same few dozen over and over. Drawn
// as it is under transforms a copy cannot follow.
//
// With an opaque `fundo`, the surface the shape is known to lie on, the picture is drawn
// over that colour and copied whole, so what is drawn on top of the shape (an icon in
// its box, a number on its pill) blends exactly as it would on the page.
void desenharGuardado(QPainter &p, const QRectF &caixa, const QString &nome,
                      const std::function<void(QPainter &, const QRectF &)> &desenhar, const QColor &fundo = QColor());
// A rounded box in one colour through desenharGuardado.
void caixaArredondada(QPainter &p, const QRectF &caixa, double raioX, double raioY, const QColor &cor);

// An icon of the icon font centred in `caixa`, as Icon::paint draws it, from the same kept
// glyphs.
void desenharIcone(QPainter &p, const QRectF &caixa, const QString &nome, int tamanho, const QColor &cor);

struct Serie
{
    QList<double> valores;
    QColor cor;
    double largura = 2.0;
    // Area under the line: a flat fill at `opacidadeArea`, or a vertical gradient from
    // `opacidadeArea` at the top to clear at the bottom.
    double opacidadeArea = 0.0;
    bool gradiente = false;
};

struct EixoY
{
    std::optional<double> minimo; // none: the smallest value shown
    std::optional<double> maximo; // none: the largest value shown
    double passo = 1.0;           // labels are asked for every `passo` units
    int faixa = 28;               // pixels reserved on the left
    // The label for a position, or empty for none.
    std::function<QString(double)> rotulo;
};

struct EixoX
{
    int faixa = 18;   // pixels reserved below
    int intervalo = 1;
    // The label for a point index, or empty for none.
    std::function<QString(int)> rotulo;
    double tamanhoDoTexto = 10;
};

// One label of the horizontal axis as paint draws it: the point it names, its text and
// its box, which lies inside the widget. `cortado` when the text was cut with an ellipsis
// to the box's width.
struct RotuloDoEixoX
{
    int indice = 0;
    QString texto;
    QRectF caixa;
    bool cortado = false;
};

// The labels of the horizontal axis under `box`, inside `area` (the widget): every
// `x.intervalo`-th point's non-empty label, centred under `centroDe(point)` in `fonte`
// where the area allows and pushed in from its edges where it does not. Labels that
// would come closer than a few pixels are thinned out (every second kept, then every
// third, ...), the latest added back when it has room; a lone label wider than the area
// is cut with an ellipsis.
QList<RotuloDoEixoX> disporRotulosDoEixoX(const QRectF &area, const QRectF &box, const EixoX &x, int pontos,
                                         const std::function<double(int)> &centroDe, const QFont &fonte);

// Makes the hints of a chart readable from the keyboard: with hints the chart is a Tab
// stop with the focus ring, read out as a chart; Left and Right (Up and Down, Home and
// End) step from one hint to the next and show it in a bubble (`chartKeyboardHint`) where
// the pointer would, and Enter or Space show the current one again. `onde` gives the
// place of hint i in the chart.
// Without hints the chart takes no focus.
void lerPorTeclado(QWidget *grafico, std::function<QStringList()> dicas, std::function<QPoint(int)> onde);
// The hint the keyboard is on (-1 before the chart first showed one).
int dicaDoTeclado(const QWidget *grafico);

// A line chart of several series over the same points (x = 0 .. n − 1).
class GraficoDeLinhas : public QWidget
{
    Q_OBJECT
public:
    explicit GraficoDeLinhas(QWidget *parent = nullptr);

    void definir(QList<Serie> series, EixoY y, EixoX x, double suavidade, QColor grade,
                 QColor textoDosEixos);
    const QList<Serie> &series() const { return m_series; }
    // The labels under the chart at its current size, as paint draws them.
    QList<RotuloDoEixoX> rotulosDoEixoX() const;
    // One text per point, shown while the pointer is over that point's column.
    // From the keyboard the chart is then a Tab stop whose arrows step through the texts
    // (`lerPorTeclado`).
    void setDicas(const QStringList &dicas);
    // Takes the data and look of `outro` (the same chart built from newer replies): the
    // values move from what this chart shows to the new ones.
    void assumir(const GraficoDeLinhas &outro);
    // The value drawn now for point `i` of series `serie`, mid-change included.
    double valorMostrado(int serie, int i) const;
    // The change running, if any (a test sets its time to look at one instant).
    QVariantAnimation *animacao() const { return m_animacao; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    QList<Serie> m_series;
    QList<Serie> m_anteriores;
    EixoY m_y;
    EixoX m_x;
    double m_suavidade = 0.25;
    QStringList m_dicas;
    QColor m_grade;
    QColor m_texto;
    double m_progresso = 1.0;
    QVariantAnimation *m_animacao = nullptr;
};

struct Secao
{
    double valor = 0;
    QColor cor;
};

// A ring of sections in proportion to their values, `intervalo` pixels apart along
// the ring. `buraco` is the hole's radius as a share of the outer radius.
class Rosca : public QWidget
{
    Q_OBJECT
public:
    explicit Rosca(QWidget *parent = nullptr);
    void definir(QList<Secao> secoes, double buraco, double minRaio, double maxRaio,
                 double raioPorLado);
    // The outer radius drawn for the current size.
    double raio() const;
    const QList<Secao> &secoes() const { return m_secoes; }
    // One text per section, shown while the pointer is over it.
    // From the keyboard the chart is then a Tab stop whose arrows step through the texts
    // (`lerPorTeclado`).
    void setDicas(const QStringList &dicas);
    // Takes the data and look of `outro`: with the same sections, each moves from its
    // share to the new one; otherwise the ring is swept again.
    void assumir(const Rosca &outro);
    // The section values drawn now, mid-change included.
    QList<double> valoresMostrados() const;
    QVariantAnimation *animacao() const { return m_animacao; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    QList<Secao> m_secoes;
    QList<Secao> m_anteriores;
    double m_buraco = 0.44;
    double m_min = 24, m_max = 130;
    double m_margem = 6;
    QStringList m_dicas;
    double m_progresso = 1.0;
    QVariantAnimation *m_animacao = nullptr;
};

struct Grupo
{
    QList<double> valores; // one bar per series
};

// Bars in groups (one per x), each bar `largura` wide, `intervalo` apart, the top
// corners rounded.
class GraficoDeBarras : public QWidget
{
    Q_OBJECT
public:
    explicit GraficoDeBarras(QWidget *parent = nullptr);
    void definir(QList<Grupo> grupos, QList<QColor> cores, double maximo, EixoY y, EixoX x,
                 QColor grade, QColor textoDosEixos);
    const QList<Grupo> &grupos() const { return m_grupos; }
    // The labels under the chart at its current size, as paint draws them.
    QList<RotuloDoEixoX> rotulosDoEixoX() const;
    // One text per group, shown while the pointer is over it.
    // From the keyboard the chart is then a Tab stop whose arrows step through the texts
    // (`lerPorTeclado`).
    void setDicas(const QStringList &dicas);
    // Takes the data and look of `outro`: each bar moves from its height to the new one.
    void assumir(const GraficoDeBarras &outro);
    // The height drawn now for bar `i` of group `g`, as a share of the plot's height.
    double alturaMostrada(int g, int i) const;
    QVariantAnimation *animacao() const { return m_animacao; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    QList<Grupo> m_grupos;
    // The heights drawn when the data last changed, as shares of the plot's height.
    QList<Grupo> m_gruposAnteriores;
    QList<QColor> m_cores;
    QStringList m_dicas;
    double m_maximo = 1;
    EixoY m_y;
    EixoX m_x;
    QColor m_grade, m_texto;
    double m_progresso = 1.0;
    QVariantAnimation *m_animacao = nullptr;
};

// One labelled horizontal bar: label (at least 104 wide, more in a wide card), track, 10,
// value (30 wide, bold).
// The fill grows to its share when first shown and moves when the share changes.
class BarraHorizontal : public QWidget
{
    Q_OBJECT
public:
    BarraHorizontal(const QString &rotulo, double parcela, const QString &valorTexto,
                    const QColor &cor, bool escuro, QWidget *parent = nullptr);
    void definir(const QString &rotulo, double parcela, const QString &valorTexto, const QColor &cor);

    double parcela() const { return m_parcela; }
    // The share the fill shows now (mid-animation included).
    double mostrada() const { return m_mostrada; }
    // A row that takes the place of one already on the page: when first shown its fill
    // moves from what the old row showed instead of growing from zero.
    void continuarDe(double mostrada) { m_inicio = mostrada; }
    // The width of the fill for a track `largura` wide: at least 3, at most the track.
    static double larguraDoPreenchimento(double parcela, double largura);
    QString valorTexto() const { return m_valor; }
    QString rotulo() const { return m_rotulo; }
    QColor cor() const { return m_cor; }

    QSize sizeHint() const override { return {220, 20}; }
    QSize minimumSizeHint() const override { return {150, 16}; }
    // Whether the label is cut to its column; it then shows whole as a tooltip, this text.
    bool rotuloCortado() const;
    QString dicaDoRotulo() const;
    // The label column for a bar this wide: 104, or 38% of a wider bar up to 190. Every
    // bar of a card has the card's width, so their tracks still line up.
    static int larguraDoRotulo(int largura);

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool event(QEvent *event) override;

private:
    void animarPara(double alvo);
    QFont fonteDoRotulo() const;

    QString m_rotulo;
    double m_parcela = 0;
    double m_mostrada = 0;
    QString m_valor;
    QColor m_cor;
    bool m_escuro;
    bool m_mostrouUmaVez = false;
    double m_inicio = 0;
    QVariantAnimation *m_animacao = nullptr;
};

// Keeps the charts already on the page: where `novo` (a block rebuilt from newer
// replies) holds a chart of the same kind and name as one in `velho` (the block it
// replaces), the old chart takes the new one's place and data, so its values move from
// what it showed over its change time instead of the chart starting again. Answers how
// many charts were kept.
int manterGraficos(QWidget *velho, QWidget *novo);

// The share of a bar row: `proporcao` when it is 0 or more, else value / max.
double parcelaDaBarra(int valor, int maximo, double proporcao = -1);

} // namespace ChartKit
