#include "widgets/dashboards/painel_simples.h"

#include "l10n/l10n.h"
#include "services/dashboards/dashboard_rules.h"
#include "widgets/dashboards/chart_kit.h"
#include "widgets/dashboards/chart_legends.h"
#include "widgets/dashboards/dashboard_blocks.h"

#include <QEvent>
#include <QBoxLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace Painel {

int tilesPorLinha(int largura)
{
    return largura >= 660 ? 4 : largura >= 340 ? 2 : 1;
}

PainelSimples::PainelSimples(const DashboardStats &stats, bool escuro, QWidget *parent)
    : QWidget(parent), m_stats(stats), m_escuro(escuro)
{
    setObjectName(QStringLiteral("painelSimples"));
    m_coluna = new QVBoxLayout(this);
    m_coluna->setContentsMargins(0, 0, 0, 0);
    m_coluna->setSpacing(16);
    m_area = new QWidget(this);
    m_area->setObjectName(QStringLiteral("simpleChartsArea"));
    m_coluna->addWidget(m_area, 1);
    m_area->installEventFilter(this);

    const Tons t = Tons::de(escuro);
    auto *legenda = new LegendaDePontos({{L10n::tr(QStringLiteral("Requests")), cor(kLaranja)},
                                         {L10n::tr(QStringLiteral("Approved")), cor(kVerde)}},
                                        t.secundario, 7, 11, 10, 2);
    legenda->setObjectName(QStringLiteral("overTimeLegend"));
    legenda->setFundo(t.superficie);
    m_tempo = new ChartCard(escuro, L10n::tr(QStringLiteral("Over time")),
                            L10n::tr(QStringLiteral("Requests and how many were approved.")),
                            QStringLiteral("show_chart"), 0, corpoDoTempo(), legenda, m_area);
    m_tempo->setObjectName(QStringLiteral("overTimeCard"));
    m_rosca = new ChartCard(escuro, L10n::tr(QStringLiteral("What happens at Orvela")),
                            L10n::tr(QStringLiteral("Visits, events and room bookings.")),
                            QStringLiteral("donut_small"), 0, corpoDaRosca(), nullptr, m_area);
    m_rosca->setObjectName(QStringLiteral("activityDonutCard"));
    construirFaixa();
}

void PainelSimples::construirFaixa()
{
    const int p = tilesPorLinha(std::max(1, width()));
    if (p == m_porLinha && m_faixa)
        return;
    m_porLinha = p;
    delete m_faixa;
    const auto &a = m_stats.activityByKind();
    const auto &s = m_stats.statusDistribution();
    const int decididos = s.approved() + s.notApproved();
    QList<QWidget *> tiles = {
        new StatTile(m_escuro, QString::number(a.total()), L10n::tr(QStringLiteral("Everything at Orvela")),
                     QStringLiteral("workspaces"), std::nullopt, cor(kVerde)),
        new StatTile(m_escuro, QString::number(m_stats.thisMonthBookings()), L10n::tr(QStringLiteral("This month")),
                     QStringLiteral("calendar_month"), std::nullopt, cor(kLaranja)),
        new StatTile(m_escuro, QString::number(s.pending()), L10n::tr(QStringLiteral("Waiting")),
                     QStringLiteral("hourglass_empty"), std::nullopt, cor(kAzul)),
        new StatTile(m_escuro, QString::number(percentual(s.approved(), decididos)) + u'%',
                     L10n::tr(QStringLiteral("Approved")), QStringLiteral("check_circle_outline"),
                     L10n::trArgs(QStringLiteral("%s of %s"), {s.approved(), decididos}), cor(kVerde)),
    };
    static const char *kNomes[] = {"tileEverything", "tileThisMonth", "tileWaiting", "tileApproved"};
    for (int i = 0; i < tiles.size(); ++i)
        tiles[i]->setObjectName(QString::fromLatin1(kNomes[i]));
    m_faixa = new ResponsiveCardGrid(tiles, 150, 12, p, {}, true, this);
    m_faixa->setObjectName(QStringLiteral("simpleNumberBand"));
    m_coluna->insertWidget(0, m_faixa);
}

QWidget *PainelSimples::corpoDoTempo()
{
    const auto &meses = m_stats.monthlyTrend();
    if (meses.isEmpty())
        return chartEmpty(L10n::tr(QStringLiteral("Nothing in this range.")), m_escuro);
    const Tons t = Tons::de(m_escuro);
    auto *caixa = new QWidget;
    auto *l = new QVBoxLayout(caixa);
    // 8 below the divider and 6 free on the right.
    l->setContentsMargins(0, 8, 6, 0);
    auto *g = new ChartKit::GraficoDeLinhas(caixa);
    g->setObjectName(QStringLiteral("overTimeChart"));
    QList<double> pedidos, aprovados;
    QList<int> contagens;
    QStringList resumo;
    for (const MonthlyTrend &m : meses) {
        pedidos << m.count();
        aprovados << m.approved();
        contagens << m.count();
        resumo << L10n::trArgs(QStringLiteral("%s: %s requests, %s approved"), {m.month(), m.count(), m.approved()});
    }
    const int maior = maiorContagem(contagens);
    const int passo = passoDoEixo(maior);
    ChartKit::EixoY y;
    y.maximo = tetoDoEixo(maior);
    y.passo = passo;
    y.faixa = 28;
    y.rotulo = [passo](double v) {
        // Only whole multiples of the step are labelled (the top and an odd bottom are not).
        const double resto = std::fmod(std::fabs(v), passo);
        if (resto > 0.01 && passo - resto > 0.01)
            return QString();
        return QString::number(qint64(std::trunc(v + (v >= 0 ? 0.01 : -0.01))));
    };
    ChartKit::EixoX x;
    x.faixa = 18;
    const int n = int(meses.size());
    x.intervalo = intervaloDoEixoX(n);
    x.rotulo = [meses, n](int i) {
        if (i <= 0 || i >= n - 1)
            return QString();
        return rotuloCurtoDoMes(meses[i].month());
    };
    ChartKit::Serie ap{aprovados, cor(kVerde), 2, 0.16, false};
    ChartKit::Serie rq{pedidos, cor(kLaranja), 3, 0.10, false};
    g->definir({ap, rq}, y, x, 0.25, t.linha, t.secundario);
    g->setAccessibleName(L10n::tr(QStringLiteral("Chart of requests and approvals per month")));
    g->setAccessibleDescription(resumo.join(QStringLiteral("; ")));
    g->setDicas(resumo);
    l->addWidget(g);
    return caixa;
}

QWidget *PainelSimples::corpoDaRosca()
{
    const auto &a = m_stats.activityByKind();
    const QList<Fatia> fs = fatias({{L10n::tr(QStringLiteral("Visits")), a.engagements()},
                                    {L10n::tr(QStringLiteral("Events")), a.events()},
                                    {L10n::tr(QStringLiteral("Room bookings")), a.roomBookings()}});
    if (fs.isEmpty())
        return chartEmpty(L10n::tr(QStringLiteral("Nothing in this range.")), m_escuro);
    auto *w = new QWidget;
    auto *row = new QBoxLayout(QBoxLayout::LeftToRight, w);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    auto *rosca = new ChartKit::Rosca(w);
    rosca->setObjectName(QStringLiteral("activityDonut"));
    QList<ChartKit::Secao> secoes;
    QList<LegendaDaRosca::Item> itens;
    QStringList resumo;
    for (const Fatia &f : fs) {
        secoes.append({double(f.valor), cor(f.cor)});
        itens.append({f.rotulo, cor(f.cor), f.parcela});
        resumo << f.rotulo + QStringLiteral(" ") + f.parcela;
    }
    rosca->definir(secoes, 0.44, 24, 130, 6);
    rosca->setAccessibleName(L10n::tr(QStringLiteral("Donut chart of visits, events and room bookings")));
    rosca->setAccessibleDescription(resumo.join(QStringLiteral(", ")));
    rosca->setDicas(resumo);
    auto *legenda = new LegendaDaRosca(itens, m_escuro, w);
    legenda->setObjectName(QStringLiteral("activityDonutLegend"));
    row->addWidget(rosca, 4);
    row->addWidget(legenda, 3);
    w->setProperty("entradas", int(fs.size()));
    return w;
}

void PainelSimples::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    construirFaixa();
    disporGraficos();
    const int minimo = alturaMinima(width());
    if (minimo != m_alturaMinima) {
        m_alturaMinima = minimo;
        Q_EMIT alturaMinimaMudou();
    }
}

namespace {
int entradasDaRosca(const QWidget *corpo)
{
    return corpo && corpo->property("entradas").isValid() ? corpo->property("entradas").toInt() : 0;
}
} // namespace

bool PainelSimples::roscaEmPePara(int largura) const
{
    // Beside its legend the donut needs about 200 and the legend's texts about 180.
    return largura < 900 && largura - 32 < 420;
}

int PainelSimples::minimoDaRosca(int largura) const
{
    const int entradas = entradasDaRosca(m_rosca->corpo());
    if (entradas > 0 && roscaEmPePara(largura))
        return kRoscaEmPe + 8 + entradas * kEntradaEmPe;
    return kCorpoMinimo;
}

int PainelSimples::minimoDaArea(int largura) const
{
    const int tempo = ChartCard::kMoldura + kCorpoMinimo;
    const int rosca = ChartCard::kMoldura + minimoDaRosca(largura);
    return largura >= 900 ? std::max(tempo, rosca) : tempo + 16 + rosca;
}

int PainelSimples::alturaMinima(int largura) const
{
    int faixa = 0;
    if (m_faixa)
        faixa = std::max(m_faixa->minimumHeight(), m_faixa->heightForWidth(std::max(1, largura)));
    return faixa + m_coluna->spacing() + minimoDaArea(largura);
}

void PainelSimples::disporGraficos()
{
    const int W = width();
    // The charts keep their least height: the area grows past what the tab was given
    // (its page scrolls) rather than squeezing them to a few pixels.
    m_area->setMinimumHeight(minimoDaArea(W));
    const int H = std::max(m_area->height(), minimoDaArea(W));
    m_lado = W >= 900;
    m_roscaEmPe = roscaEmPePara(W);
    auto altura = [](int slot) { return std::clamp(slot - ChartCard::kMoldura, 0, 900); };
    if (m_lado) {
        const int livre = std::max(0, W - 16);
        const int wt = int(std::lround(livre * 3.0 / 5.0));
        m_tempo->setGeometry(0, 0, wt, H);
        m_rosca->setGeometry(wt + 16, 0, livre - wt, H);
        m_tempo->setAltura(altura(H));
        m_rosca->setAltura(altura(H));
    } else {
        const int livre = std::max(0, H - 16);
        const int minTempo = ChartCard::kMoldura + kCorpoMinimo;
        const int minRosca = ChartCard::kMoldura + minimoDaRosca(W);
        int ht = std::max(minTempo, int(std::lround(livre * 3.0 / 5.0)));
        if (livre - ht < minRosca)
            ht = std::max(minTempo, livre - minRosca);
        m_tempo->setGeometry(0, 0, W, ht);
        m_rosca->setGeometry(0, ht + 16, W, livre - ht);
        m_tempo->setAltura(altura(ht));
        m_rosca->setAltura(altura(livre - ht));
    }
    QWidget *corpo = m_rosca->corpo();
    const int entradas = entradasDaRosca(corpo);
    if (entradas <= 0)
        return;
    auto *row = static_cast<QBoxLayout *>(corpo->layout());
    QWidget *legenda = row->itemAt(1) ? row->itemAt(1)->widget() : nullptr;
    if (m_roscaEmPe) {
        // A narrow card: the donut on top, the legend under it with a line per entry.
        row->setDirection(QBoxLayout::TopToBottom);
        row->setStretch(0, 1);
        row->setStretch(1, 0);
        if (auto *l = qobject_cast<LegendaDaRosca *>(legenda)) {
            l->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
            l->setFixedHeight(entradas * kEntradaEmPe);
            l->setCentrada(true);
        }
        return;
    }
    row->setDirection(QBoxLayout::LeftToRight);
    if (auto *l = qobject_cast<LegendaDaRosca *>(legenda)) {
        l->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
        l->setMinimumHeight(0);
        l->setMaximumHeight(QWIDGETSIZE_MAX);
        l->setCentrada(false);
    }
    // The donut and its legend split the body by how much room each entry gets.
    const double porEntrada = double(m_rosca->altura()) / std::max(1, entradas);
    row->setStretch(0, porEntrada >= 44 ? 4 : 3);
    row->setStretch(1, porEntrada >= 44 ? 3 : 4);
}

bool PainelSimples::eventFilter(QObject *o, QEvent *e)
{
    if (o == m_area && e->type() == QEvent::Resize)
        disporGraficos();
    return QWidget::eventFilter(o, e);
}

// ---- Donut legend

LegendaDaRosca::LegendaDaRosca(QList<Item> itens, bool escuro, QWidget *parent)
    : QWidget(parent), m_itens(std::move(itens)), m_escuro(escuro)
{
    QStringList nomes;
    for (const Item &i : m_itens)
        nomes << i.rotulo + QStringLiteral(" ") + i.parcela;
    setAccessibleName(nomes.join(QStringLiteral(", ")));
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
}

LegendaDaRosca::Densidade LegendaDaRosca::densidadePara(double a)
{
    return a >= 44 ? Densidade::folgada : a >= 26 ? Densidade::justa : Densidade::minima;
}

void LegendaDaRosca::setCentrada(bool centrada)
{
    if (centrada == m_centrada)
        return;
    m_centrada = centrada;
    update();
}

LegendaDaRosca::Densidade LegendaDaRosca::densidade() const
{
    return densidadePara(m_itens.isEmpty() ? 999.0 : double(height()) / m_itens.size());
}

void LegendaDaRosca::paintEvent(QPaintEvent *)
{
    if (m_itens.isEmpty())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Tons t = Tons::de(m_escuro);
    const Densidade d = densidade();
    QFont parcela = font();
    QFont rotulo = font();
    rotulo.setPixelSize(11);
    int dot = 8, gapDot = 7, acima = 5, descida = 4;
    switch (d) {
    case Densidade::folgada:
        parcela.setPixelSize(15);
        break;
    case Densidade::justa:
        parcela.setPixelSize(13);
        acima = 3;
        descida = 3;
        break;
    case Densidade::minima:
        parcela.setPixelSize(12);
        acima = 1;
        descida = 2;
        gapDot = 6;
        break;
    }
    parcela.setBold(true);
    const QFontMetrics fp(parcela), fr(rotulo);
    const int linhaRotulo = fr.height();
    const int alturaItem = acima * 2
                           + (d == Densidade::folgada ? fp.height() + 2 * linhaRotulo
                                                      : std::max(fp.height(), linhaRotulo));
    const int total = alturaItem * int(m_itens.size());
    // Scaled down as a whole when the column does not fit.
    const double escala = total > height() && total > 0 ? double(height()) / total : 1.0;
    p.translate(0, (height() - total * escala) / 2.0);
    p.scale(escala, escala);
    int w = int(width() / escala);
    if (m_centrada && d != Densidade::folgada) {
        int maior = 0;
        for (const Item &i : m_itens)
            maior = std::max(maior, dot + gapDot + fp.horizontalAdvance(i.parcela)
                                        + (d == Densidade::justa ? 6 + fr.horizontalAdvance(i.rotulo) : 0) + 2);
        if (maior < w) {
            p.translate((w - maior) / 2, 0);
            w = maior;
        }
    }
    int y = 0;
    for (const Item &i : m_itens) {
        int top = y + acima;
        p.setPen(Qt::NoPen);
        p.setBrush(i.cor);
        p.drawEllipse(QRectF(0, top + descida, dot, dot));
        const int x = dot + gapDot;
        p.setFont(parcela);
        p.setPen(t.texto);
        const int pw = fp.horizontalAdvance(i.parcela);
        p.drawText(QRect(x, top, pw + 2, fp.height()), Qt::AlignLeft | Qt::AlignTop, i.parcela);
        p.setFont(rotulo);
        p.setPen(t.secundario);
        if (d == Densidade::folgada) {
            const QRect r(x, top + fp.height(), w - x, 2 * linhaRotulo);
            p.drawText(r, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                       fr.elidedText(i.rotulo, Qt::ElideRight, (w - x) * 2 - 8));
        } else if (d == Densidade::justa) {
            const int rx = x + pw + 6;
            p.drawText(QRect(rx, top, std::max(0, w - rx), fp.height()), Qt::AlignLeft | Qt::AlignVCenter,
                       fr.elidedText(i.rotulo, Qt::ElideRight, std::max(0, w - rx)));
        }
        y += alturaItem;
    }
}

} // namespace Painel
