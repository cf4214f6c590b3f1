#include "widgets/dashboards/advanced_sections.h"

#include "l10n/l10n.h"
#include "services/booking/fit_rules.h"
#include "widgets/common/icon.h"
#include "widgets/dashboards/chart_kit.h"
#include "widgets/dashboards/chart_legends.h"
#include "widgets/dashboards/dashboard_blocks.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace Painel {

namespace {

constexpr int kAltura = 220;

QString tr(const char *s)
{
    return L10n::tr(QString::fromUtf8(s));
}

const QJsonObject &vazio()
{
    static const QJsonObject o;
    return o;
}

const QJsonObject &stats(const Fontes &f)
{
    return f.estatisticas ? f.estatisticas->mapa() : vazio();
}

// One line of small pieces painted by one widget: an optional coloured dot, or a rank
// square and its trophy, then a label cut to the room left and a bold value at the end.
// A legend entry, a number line and a ranked company are each one of these instead of a
// row of labels in a layout: a dashboard holds a few dozen of them.
class LinhaPintada : public QWidget
{
public:
    LinhaPintada(const QString &rotulo, const QFont &fonteRotulo, const QColor &corRotulo, const QString &valor,
                 const QFont &fonteValor, const QColor &corValor, int espaco, int margem, QWidget *parent = nullptr)
        : QWidget(parent), m_rotulo(rotulo), m_fonteRotulo(fonteRotulo), m_corRotulo(corRotulo), m_valor(valor),
          m_fonteValor(fonteValor), m_corValor(corValor), m_espaco(espaco), m_margem(margem)
    {
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        m_larguraValor = qRound(ChartKit::larguraDoTexto(m_fonteValor, m_valor));
    }

    // The opaque surface the row lies on, when known: its texts are then copied from
    // pictures after their first paint.
    void setFundo(const QColor &c) { m_fundo = c; }
    // A round dot 9 across before the label.
    void setPonto(const QColor &c)
    {
        m_ponto = c;
        updateGeometry();
    }
    // The rank in a rounded square tinted with `c`, and the trophy for 1 to 3.
    void setPosicao(int posicao, const QColor &c)
    {
        m_posicao = posicao;
        m_corPosicao = c;
        updateGeometry();
    }

    QSize sizeHint() const override
    {
        return {inicioDoRotulo() + qRound(ChartKit::larguraDoTexto(m_fonteRotulo, m_rotulo)) + 2 + fimReservado(),
                altura()};
    }
    QSize minimumSizeHint() const override { return {inicioDoRotulo() + 20 + fimReservado(), altura()}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const int h = height();
        int x = 0;
        if (m_ponto.isValid()) {
            ChartKit::caixaArredondada(p, QRectF(x, (h - 9) / 2, 9, 9), 4, 4, m_ponto);
            x += 9 + m_espaco;
        }
        if (m_posicao > 0) {
            const QRect quadrado(x, (h - 22) / 2, 22, 22);
            QColor fundo = m_corPosicao;
            fundo.setAlphaF(0.15);
            QFont f = font();
            f.setPixelSize(11);
            f.setBold(true);
            const auto quadradoComNumero = [&](QPainter &q, const QRectF &r) {
                q.setPen(Qt::NoPen);
                q.setBrush(fundo);
                q.drawRoundedRect(r, 6, 6);
                q.setPen(m_corPosicao);
                ChartKit::desenharTexto(q, f, r, Qt::AlignCenter, QString::number(m_posicao));
            };
            if (m_fundo.isValid()) {
                ChartKit::desenharGuardado(p, QRectF(quadrado),
                                           QStringLiteral("rank|%1|%2|%3").arg(m_posicao).arg(m_corPosicao.rgba(), 0, 16).arg(f.key()),
                                           quadradoComNumero, m_fundo);
            } else {
                p.save();
                quadradoComNumero(p, QRectF(quadrado));
                p.restore();
            }
            x += 22 + m_espaco;
            if (m_posicao <= 3) {
                ChartKit::desenharIcone(p, QRectF(x, (h - 14) / 2, 14, 14), QStringLiteral("emoji_events"), 14, m_corPosicao);
                x += 14 + m_espaco;
            }
        }
        const QFontMetrics fr(m_fonteRotulo);
        const int larguraRotulo = std::max(0, width() - x - fimReservado());
        p.setPen(m_corRotulo);
        ChartKit::desenharTexto(p, m_fonteRotulo, QRectF(x, (h - fr.height() - 1) / 2, larguraRotulo, fr.height() + 1),
                                Qt::AlignLeft | Qt::AlignVCenter, m_rotulo, larguraRotulo, m_fundo);
        if (m_larguraValor > 0) {
            const int alturaValor = QFontMetrics(m_fonteValor).height();
            p.setPen(m_corValor);
            ChartKit::desenharTexto(p, m_fonteValor,
                                    QRectF(width() - m_larguraValor, (h - alturaValor) / 2, m_larguraValor, alturaValor),
                                    Qt::AlignLeft | Qt::AlignVCenter, m_valor, -1, m_fundo);
        }
    }

private:
    int inicioDoRotulo() const
    {
        int x = m_ponto.isValid() ? 9 + m_espaco : 0;
        if (m_posicao > 0)
            x += 22 + m_espaco + (m_posicao <= 3 ? 14 + m_espaco : 0);
        return x;
    }
    int fimReservado() const { return m_larguraValor > 0 ? m_espaco + m_larguraValor : 0; }
    int altura() const
    {
        int h = std::max(QFontMetrics(m_fonteRotulo).height() + 1, m_valor.isEmpty() ? 0 : QFontMetrics(m_fonteValor).height());
        if (m_ponto.isValid())
            h = std::max(h, 9);
        if (m_posicao > 0)
            h = std::max(h, 22);
        return h + 2 * m_margem;
    }

    QString m_rotulo;
    QFont m_fonteRotulo;
    QColor m_corRotulo;
    QString m_valor;
    QFont m_fonteValor;
    QColor m_corValor;
    int m_espaco;
    int m_margem;
    int m_larguraValor = 0;
    QColor m_fundo;
    QColor m_ponto;
    int m_posicao = 0;
    QColor m_corPosicao;
};

QFont fonteEm(int px, bool negrito = false, QFont::Weight peso = QFont::Normal)
{
    QFont f;
    f.setPixelSize(px);
    f.setWeight(negrito ? QFont::Bold : peso);
    return f;
}

QWidget *barra(const QString &rotulo, int valor, int maximo, std::uint32_t c, bool escuro, double proporcao = -1,
               std::optional<QString> valorTexto = std::nullopt)
{
    auto *b = new ChartKit::BarraHorizontal(rotulo, ChartKit::parcelaDaBarra(valor, maximo, proporcao),
                                            valorTexto.value_or(QString::number(valor)), cor(c), escuro);
    b->setObjectName(QStringLiteral("barRow"));
    return b;
}

// Rows spread evenly over the body's height.
QWidget *espalhadas(const QList<QWidget *> &linhas, const QString &nomeAcessivel)
{
    auto *w = new QWidget;
    w->setObjectName(QStringLiteral("barRows"));
    w->setAccessibleName(nomeAcessivel);
    auto *col = new QVBoxLayout(w);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    col->addStretch(1);
    for (QWidget *l : linhas) {
        l->setParent(w);
        col->addWidget(l);
        col->addStretch(1);
    }
    return w;
}

ChartCard *cartao(const Fontes &f, const char *nome, const QString &titulo, const QString &subtitulo,
                  const QString &icone, QWidget *corpo, QWidget *acessorio = nullptr)
{
    auto *c = new ChartCard(f.escuro, titulo, subtitulo, icone, kAltura, corpo, acessorio);
    c->setObjectName(QString::fromLatin1(nome));
    return c;
}

QWidget *legendaCores(const Fontes &f, const QList<QPair<QString, QColor>> &pares)
{
    if (f.larguraDaJanela < 520)
        return nullptr;
    auto *l = new LegendaDePontos(pares, Tons::de(f.escuro).secundario, 7, 11, 10, 4);
    l->setObjectName(QStringLiteral("colourLegend"));
    l->setFundo(Tons::de(f.escuro).superficie);
    l->setMaximumWidth(260);
    return l;
}

QWidget *vazioDoCartao(const Fontes &f, const QString &mensagem)
{
    return chartEmpty(mensagem, f.escuro);
}

QString nada()
{
    return L10n::tr(QStringLiteral("Nothing in this range."));
}

ChartKit::EixoY eixoInteiro(int faixa)
{
    ChartKit::EixoY y;
    y.faixa = faixa;
    y.rotulo = [](double v) { return QString::number(qint64(std::trunc(v + (v >= 0 ? 1e-6 : -1e-6)))); };
    return y;
}

// A pleasant step for the left axis: about four lines over the range.
double passoPara(double maximo)
{
    return passoDoEixo(int(std::ceil(std::max(1.0, maximo))));
}

QWidget *distribuicaoCard(const Fontes &f, const char *nome, const QString &chave, const QString &icone,
                          const QString &titulo, const QString &subtitulo,
                          const std::function<QString(const QString &)> &rotuloDe, std::uint32_t c = kAzul,
                          int quantos = 6)
{
    const QStringList ordem = f.estatisticas ? f.estatisticas->chavesEmOrdem({chave}) : QStringList();
    const QList<Entrada> es = distribuicao(mapa(stats(f), chave), QJsonArray::fromStringList(ordem), quantos);
    QWidget *corpo;
    if (es.isEmpty()) {
        corpo = vazioDoCartao(f, nada());
    } else {
        int maximo = 1;
        for (const Entrada &e : es)
            maximo = std::max(maximo, e.contagem);
        QList<QWidget *> linhas;
        for (const Entrada &e : es)
            linhas << barra(rotuloDe(e.chave), e.contagem, maximo, c, f.escuro);
        corpo = espalhadas(linhas, titulo);
    }
    return cartao(f, nome, titulo, subtitulo, icone, corpo);
}

// ---- The ten charts

QWidget *tendencia(const Fontes &f)
{
    const QString titulo = L10n::tr(QStringLiteral("Over time"));
    const QList<QJsonObject> meses = lista(stats(f), QStringLiteral("monthlyTrend"));
    QWidget *acessorio =
        legendaCores(f, {{L10n::tr(QStringLiteral("Requests")), cor(kLaranja)}, {L10n::tr(QStringLiteral("Approved")), cor(kVerde)}});
    QWidget *corpo;
    if (meses.isEmpty()) {
        corpo = vazioDoCartao(f, nada());
    } else {
        const Tons t = Tons::de(f.escuro);
        auto *g = new ChartKit::GraficoDeLinhas;
        g->setObjectName(QStringLiteral("trendChart"));
        QList<double> pedidos, aprovados;
        QStringList resumo;
        double maior = 0;
        for (const QJsonObject &m : meses) {
            pedidos << n(m, QStringLiteral("count"));
            aprovados << n(m, QStringLiteral("approved"));
            maior = std::max({maior, pedidos.last(), aprovados.last()});
            resumo << L10n::trArgs(QStringLiteral("%s: %s requests, %s approved"),
                                   {mes(m.value(QStringLiteral("month")).toString()), n(m, QStringLiteral("count")),
                                    n(m, QStringLiteral("approved"))});
        }
        ChartKit::EixoY y = eixoInteiro(30);
        y.minimo = 0;
        y.maximo = std::max(1.0, maior * 1.1);
        y.passo = passoPara(*y.maximo);
        ChartKit::EixoX x;
        x.faixa = 26;
        x.intervalo = meses.size() < 7 ? 1 : 2;
        x.rotulo = [meses](int i) {
            return i >= 0 && i < meses.size() ? mes(meses[i].value(QStringLiteral("month")).toString()) : QString();
        };
        QColor grade = f.escuro ? QColor(Qt::white) : QColor(Qt::black);
        grade.setAlphaF(0.06);
        g->definir({ChartKit::Serie{pedidos, cor(kLaranja), 2.4, 0.22, true},
                    ChartKit::Serie{aprovados, cor(kVerde), 2.4, 0, false}},
                   y, x, 0.28, grade, t.secundario);
        g->setAccessibleName(L10n::tr(QStringLiteral("Chart of requests and approvals per month")));
        g->setAccessibleDescription(resumo.join(QStringLiteral("; ")));
        g->setDicas(resumo);
        corpo = g;
    }
    return cartao(f, "trendCard", titulo, L10n::tr(QStringLiteral("Requests and how many were approved.")), QStringLiteral("show_chart"), corpo,
                  acessorio);
}

QWidget *legendaItem(const Fontes &f, const QString &rotulo, const QColor &c, int contagem, QWidget *parent)
{
    const Tons t = Tons::de(f.escuro);
    const QString valor = QString::number(contagem);
    auto *w = new LinhaPintada(rotulo, fonteEm(12), t.secundario, valor, fonteEm(13, true), t.texto, 7, 2,
                               parent);
    w->setObjectName(QStringLiteral("legendEntry"));
    w->setFundo(t.superficie);
    w->setAccessibleName(rotulo + QStringLiteral(": ") + valor);
    w->setPonto(c);
    return w;
}

QWidget *tipoDeAtividade(const Fontes &f)
{
    const QJsonObject a = mapa(stats(f), QStringLiteral("activityByKind"));
    const QList<QPair<QString, int>> pares = {{L10n::tr(QStringLiteral("Engagements")), n(a, QStringLiteral("engagements"))},
                                              {L10n::tr(QStringLiteral("Events")), n(a, QStringLiteral("events"))},
                                              {L10n::tr(QStringLiteral("Room bookings")), n(a, QStringLiteral("roomBookings"))}};
    const QList<Fatia> fs = fatias(pares);
    QWidget *corpo;
    if (fs.isEmpty()) {
        corpo = vazioDoCartao(f, nada());
    } else {
        corpo = new QWidget;
        auto *row = new QHBoxLayout(corpo);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        auto *rosca = new ChartKit::Rosca(corpo);
        rosca->setObjectName(QStringLiteral("activityDonut"));
        QList<ChartKit::Secao> secoes;
        QStringList resumo;
        auto *legenda = new QWidget(corpo);
        legenda->setObjectName(QStringLiteral("activityLegend"));
        auto *lc = new QVBoxLayout(legenda);
        lc->setContentsMargins(0, 0, 0, 0);
        lc->addStretch(1);
        for (const Fatia &fa : fs) {
            secoes.append({double(fa.valor), cor(fa.cor)});
            resumo << fa.rotulo + QStringLiteral(" ") + QString::number(fa.valor);
            lc->addWidget(legendaItem(f, fa.rotulo, cor(fa.cor), fa.valor, legenda));
        }
        lc->addStretch(1);
        rosca->definir(secoes, 0.5, 20, 96, 6);
        rosca->setAccessibleName(L10n::tr(QStringLiteral("Donut chart of engagements, events and room bookings")));
        rosca->setAccessibleDescription(resumo.join(QStringLiteral(", ")));
        rosca->setDicas(resumo);
        row->addWidget(rosca, 3);
        row->addWidget(legenda, 4);
    }
    return cartao(f, "activityCard", L10n::tr(QStringLiteral("What happens at Orvela")), L10n::tr(QStringLiteral("Visits, events and room bookings.")),
                  QStringLiteral("donut_large"), corpo);
}

QWidget *usoDoEspaco(const Fontes &f)
{
    const QList<QJsonObject> meses = lista(stats(f), QStringLiteral("spaceUsage"));
    int maximo = 0;
    for (const QJsonObject &m : meses)
        maximo = std::max({maximo, n(m, QStringLiteral("engagements")), n(m, QStringLiteral("events")),
                           n(m, QStringLiteral("roomBookings"))});
    QWidget *acessorio = legendaCores(
        f, {{L10n::tr(QStringLiteral("Engagements")), cor(kAzul)}, {L10n::tr(QStringLiteral("Events")), cor(kLaranja)}, {L10n::tr(QStringLiteral("Room bookings")), cor(kVerde)}});
    QWidget *corpo;
    if (meses.isEmpty() || maximo == 0) {
        corpo = vazioDoCartao(f, nada());
    } else {
        const Tons t = Tons::de(f.escuro);
        auto *g = new ChartKit::GraficoDeBarras;
        g->setObjectName(QStringLiteral("spaceUsageChart"));
        QList<ChartKit::Grupo> grupos;
        QStringList resumo;
        for (const QJsonObject &m : meses) {
            grupos.append({{double(n(m, QStringLiteral("engagements"))), double(n(m, QStringLiteral("events"))),
                            double(n(m, QStringLiteral("roomBookings")))}});
            resumo << L10n::trArgs(QStringLiteral("%s: %s engagements, %s events, %s room bookings"),
                                   {mes(m.value(QStringLiteral("month")).toString()), n(m, QStringLiteral("engagements")),
                                    n(m, QStringLiteral("events")), n(m, QStringLiteral("roomBookings"))});
        }
        ChartKit::EixoY y = eixoInteiro(28);
        y.minimo = 0;
        y.maximo = maximo * 1.25;
        y.passo = passoPara(maximo * 1.25);
        ChartKit::EixoX x;
        x.faixa = 24;
        x.tamanhoDoTexto = 9;
        x.rotulo = [meses](int i) { return mes(meses[i].value(QStringLiteral("month")).toString()); };
        QColor grade = f.escuro ? QColor(Qt::white) : QColor(Qt::black);
        grade.setAlphaF(0.06);
        g->definir(grupos, {cor(kAzul), cor(kLaranja), cor(kVerde)}, maximo * 1.25, y, x, grade, t.secundario);
        g->setAccessibleName(L10n::tr(QStringLiteral("Bar chart of engagements, events and room bookings per month")));
        g->setAccessibleDescription(resumo.join(QStringLiteral("; ")));
        g->setDicas(resumo);
        corpo = g;
    }
    return cartao(f, "spaceUsageCard", L10n::tr(QStringLiteral("Space usage")), L10n::tr(QStringLiteral("Events and room bookings side by side.")),
                  QStringLiteral("meeting_room"), corpo, acessorio);
}

QWidget *estadoDosPedidos(const Fontes &f)
{
    const QJsonObject s = mapa(stats(f), QStringLiteral("statusBreakdown"));
    struct Estado
    {
        const char *rotulo;
        const char *chave;
        std::uint32_t cor;
    };
    static constexpr Estado kEstados[] = {
        {ORV_TR_NOOP("Approved"), "approved", kVerde},
        {ORV_TR_NOOP("Under review"), "underReview", kAzul},
        {ORV_TR_NOOP("Created"), "created", kCinza},
        {ORV_TR_NOOP("Needs edit"), "needEdit", kLaranja},
        {ORV_TR_NOOP("Needs reschedule"), "needReschedule", kRoxo},
        {ORV_TR_NOOP("Not approved"), "notApproved", kVermelho},
    };
    QList<QPair<const Estado *, int>> restantes;
    int maximo = 0;
    for (const Estado &e : kEstados) {
        const int c = n(s, QString::fromLatin1(e.chave));
        if (c > 0) {
            restantes.append({&e, c});
            maximo = std::max(maximo, c);
        }
    }
    QWidget *corpo;
    const QString titulo = L10n::tr(QStringLiteral("Where requests stand"));
    if (restantes.isEmpty()) {
        corpo = vazioDoCartao(f, nada());
    } else {
        QList<QWidget *> linhas;
        for (const auto &[e, c] : restantes)
            linhas << barra(tr(e->rotulo), c, maximo, e->cor, f.escuro);
        corpo = espalhadas(linhas, titulo);
    }
    return cartao(f, "requestStatusCard", titulo, L10n::tr(QStringLiteral("Approved only after every pole signs off.")), QStringLiteral("rule"),
                  corpo);
}

QWidget *topClientes(const Fontes &f)
{
    const QList<QJsonObject> itens = lista(stats(f), QStringLiteral("topCompanies"));
    const QString titulo = L10n::tr(QStringLiteral("Most frequent"));
    QWidget *corpo;
    if (itens.isEmpty()) {
        corpo = vazioDoCartao(f, nada());
    } else {
        const bool escuro = f.escuro;
        const Tons t = Tons::de(escuro);
        auto construir = [itens, escuro, t](int i) -> QWidget * {
            static constexpr std::uint32_t kCores[] = {kOuro, kPrata, kBronze};
            const int rank = i + 1;
            const QColor c = rank <= 3 ? cor(kCores[rank - 1]) : t.secundario;
            // The name is the service's text: painted as it is, never read as markup.
            const QString nome = itens[i].value(QStringLiteral("company")).toString();
            const QString visitas = L10n::trArgs(QStringLiteral("%s visits"), {n(itens[i], QStringLiteral("visits"))});
            auto *w = new LinhaPintada(nome, fonteEm(12, false, rank <= 3 ? QFont::DemiBold : QFont::Normal), t.texto,
                                       visitas, fonteEm(11), t.secundario, 8, 0);
            w->setObjectName(QStringLiteral("topCompanyRow"));
            w->setFundo(t.superficie);
            w->setPosicao(rank, c);
            w->setAccessibleName(QStringLiteral("%1. %2, %3").arg(rank).arg(nome, visitas));
            return w;
        };
        auto *lista = new FadedScrollList(escuro, std::min<int>(10, int(itens.size())), construir, 6);
        lista->setObjectName(QStringLiteral("topCompaniesList"));
        lista->setAccessibleName(titulo);
        corpo = lista;
    }
    return cartao(f, "topCompaniesCard", titulo, L10n::tr(QStringLiteral("Who comes back. Top 10.")), QStringLiteral("emoji_events"), corpo);
}

// ---- Cost and space

QWidget *custoPorFormato(const Fontes &f)
{
    const QJsonObject porFormato = mapa(mapa(stats(f), QStringLiteral("costs")), QStringLiteral("porFormato"));
    struct Formato
    {
        QString chave;
        int media;
        int eventos;
    };
    QList<Formato> fs;
    const QStringList ordem = f.estatisticas ? f.estatisticas->chavesEmOrdem({QStringLiteral("costs"), QStringLiteral("porFormato")})
                                             : porFormato.keys();
    for (const QString &k : ordem) {
        const QJsonObject o = porFormato.value(k).toObject();
        const int m = n(o, QStringLiteral("mediaCents"));
        if (m > 0)
            fs.append({k, m, n(o, QStringLiteral("eventos"))});
    }
    std::stable_sort(fs.begin(), fs.end(), [](const Formato &a, const Formato &b) { return a.media > b.media; });
    if (fs.size() > 5)
        fs.resize(5);
    const QString titulo = L10n::tr(QStringLiteral("Average cost"));
    QWidget *corpo;
    if (fs.isEmpty()) {
        corpo = vazioDoCartao(f, L10n::tr(QStringLiteral("No budget in this range.")));
    } else {
        int maximo = 1;
        for (const Formato &x : fs)
            maximo = std::max(maximo, x.media);
        QList<QWidget *> linhas;
        for (const Formato &x : fs)
            linhas << barra(rotuloDeFormato(x.chave), x.media, maximo, kLaranja, f.escuro, -1,
                            dinheiro(x.media) + QStringLiteral(" ·") + QString::number(x.eventos));
        corpo = espalhadas(linhas, titulo);
    }
    return cartao(f, "averageCostCard", titulo, L10n::tr(QStringLiteral("Per format, rejected items excluded.")), QStringLiteral("payments"),
                  corpo);
}

QString diasOuTraco(const QJsonObject &o, const QString &chave)
{
    const auto v = real(o, chave);
    return v ? L10n::trArgs(QStringLiteral("%s d"), {comDecimais(*v, 1)}) : QStringLiteral("—");
}

QWidget *prazoDoOrcamento(const Fontes &f)
{
    const QJsonObject c = mapa(stats(f), QStringLiteral("costs"));
    QWidget *corpo;
    const int total = n(c, QStringLiteral("itensTotais"));
    if (total == 0) {
        corpo = vazioDoCartao(f, L10n::tr(QStringLiteral("No budget in this range.")));
    } else {
        corpo = new QWidget;
        corpo->setObjectName(QStringLiteral("budgetLines"));
        auto *col = new QVBoxLayout(corpo);
        col->setContentsMargins(0, 0, 0, 0);
        const QList<QPair<QString, QString>> linhas = {
            {L10n::tr(QStringLiteral("Total in range")), dinheiro(n(c, QStringLiteral("totalCents")))},
            {L10n::tr(QStringLiteral("Days to quote")), diasOuTraco(c, QStringLiteral("diasParaCotar"))},
            {L10n::tr(QStringLiteral("With a partner")), diasOuTraco(c, QStringLiteral("diasParaCotarComParceiro"))},
            {L10n::tr(QStringLiteral("Days to proposal")), diasOuTraco(c, QStringLiteral("diasParaEnviar"))},
            {L10n::tr(QStringLiteral("Items still unpriced")), QStringLiteral("%1 / %2").arg(n(c, QStringLiteral("itensSemPreco"))).arg(total)},
            {L10n::tr(QStringLiteral("Need an external partner")), QStringLiteral("%1 / %2").arg(n(c, QStringLiteral("itensComParceiro"))).arg(total)},
        };
        col->addStretch(1);
        for (const auto &[r, v] : linhas) {
            col->addWidget(linhaDeNumero(r, v, f.escuro, corpo));
            col->addStretch(1);
        }
    }
    return cartao(f, "budgetCycleCard", L10n::tr(QStringLiteral("Budget cycle")), L10n::tr(QStringLiteral("From the first need to the proposal.")),
                  QStringLiteral("timelapse"), corpo);
}

QWidget *ocupacaoDasSalas(const Fontes &f)
{
    const QJsonObject porSala = mapa(mapa(stats(f), QStringLiteral("roomOccupancy")), QStringLiteral("porSala"));
    struct Sala
    {
        QString chave;
        double taxa;
        int minutos;
    };
    QList<Sala> salas;
    const QStringList ordem = f.estatisticas ? f.estatisticas->chavesEmOrdem({QStringLiteral("roomOccupancy"), QStringLiteral("porSala")})
                                             : porSala.keys();
    for (const QString &k : ordem) {
        const QJsonObject o = porSala.value(k).toObject();
        salas.append({k, real(o, QStringLiteral("taxa")).value_or(0.0), n(o, QStringLiteral("minutos"))});
    }
    std::stable_sort(salas.begin(), salas.end(), [](const Sala &a, const Sala &b) { return a.taxa > b.taxa; });
    if (salas.size() > 5)
        salas.resize(5);
    const QString titulo = L10n::tr(QStringLiteral("Room usage"));
    QWidget *corpo;
    if (salas.isEmpty()) {
        corpo = vazioDoCartao(f, L10n::tr(QStringLiteral("No agenda published in this range.")));
    } else {
        QList<QWidget *> linhas;
        for (const Sala &s : salas)
            linhas << barra(rotuloPorPartes(s.chave), 0, 0, kAzul, f.escuro, std::clamp(s.taxa / 100.0, 0.0, 1.0),
                            QString::number(arredondar(s.minutos / 60.0)) + u'h');
        corpo = espalhadas(linhas, titulo);
    }
    return cartao(f, "roomUsageCard", titulo, L10n::tr(QStringLiteral("Hours booked over open hours.")), QStringLiteral("meeting_room"), corpo);
}

QWidget *grade(const QList<QWidget *> &cards, double larguraMinima, int espaco, int maxPorLinha, QList<int> colunas,
               bool rolar, const char *nome)
{
    auto *g = new ResponsiveCardGrid(cards, larguraMinima, espaco, maxPorLinha, std::move(colunas), rolar);
    g->setObjectName(QString::fromLatin1(nome));
    return g;
}

QWidget *tile(bool escuro, const char *nome, const QString &valor, const QString &rotulo, const QString &icone,
              std::optional<QString> etiqueta = std::nullopt, std::optional<QColor> c = std::nullopt)
{
    auto *t = new StatTile(escuro, valor, rotulo, icone, std::move(etiqueta), c);
    t->setObjectName(QString::fromLatin1(nome));
    return t;
}

} // namespace

// ---- Shared pieces

QWidget *cartaoAviso(bool escuro, const QString &icone, const QString &mensagem, QWidget *parent)
{
    const Tons t = Tons::de(escuro);
    auto *w = new QWidget(parent);
    w->setObjectName(QStringLiteral("noticeCard"));
    w->setAttribute(Qt::WA_StyledBackground);
    w->setStyleSheet(QStringLiteral("#noticeCard { background: %1; border: 1px solid %2; border-radius: 16px; }")
                         .arg(t.superficie.name(), t.linha.name()));
    w->setAccessibleName(mensagem);
    auto *col = new QVBoxLayout(w);
    col->setContentsMargins(20, 26, 20, 26);
    col->setSpacing(8);
    col->addWidget(Icon::label(icone, 26, t.secundario, w), 0, Qt::AlignHCenter);
    auto *m = new QLabel(mensagem, w);
    m->setObjectName(QStringLiteral("noticeMessage"));
    m->setTextFormat(Qt::PlainText);
    m->setAlignment(Qt::AlignCenter);
    m->setWordWrap(true);
    QFont fm = m->font();
    fm.setPixelSize(13);
    m->setFont(fm);
    corDoTexto(m, t.secundario);
    col->addWidget(m);
    return w;
}

QWidget *linhaDeNumero(const QString &rotulo, const QString &numero, bool escuro, QWidget *parent)
{
    const Tons t = Tons::de(escuro);
    // 12.5 and 13.5 as asked of a whole-pixel font size: 12 and 13.
    auto *w = new LinhaPintada(rotulo, fonteEm(12), t.secundario, numero, fonteEm(13, true), t.texto, 10, 0, parent);
    w->setObjectName(QStringLiteral("numberLine"));
    w->setFundo(t.superficie);
    w->setAccessibleName(rotulo + QStringLiteral(": ") + numero);
    return w;
}

QString taxaDePresenca(const QJsonObject &s)
{
    const QJsonObject a = mapa(s, QStringLiteral("attendees"));
    const auto taxa = real(a, QStringLiteral("fillRate"));
    if (!taxa)
        return {};
    return L10n::trArgs(QStringLiteral("%s%% of %s came"), {qint64(arredondar(*taxa)), n(a, QStringLiteral("expected"))});
}

QString diasAteDecidir(const QJsonObject &s)
{
    const auto d = real(mapa(s, QStringLiteral("cycle")), QStringLiteral("avgDaysToDecision"));
    return d ? comDecimais(*d, 1) : QStringLiteral("—");
}

QString linhaDeConversao(int agendadas, int avaliadas)
{
    return QStringLiteral("%1 / %2 · %3%").arg(agendadas).arg(avaliadas).arg(percentual(agendadas, avaliadas));
}

QString pontuacaoMedia(std::optional<double> media)
{
    return media ? comDecimais(*media, 1) + QStringLiteral(" / 25") : QStringLiteral("—");
}

// ---- Sections

QWidget *numeros(const Fontes &f, QWidget *parent)
{
    const QJsonObject &s = stats(f);
    const QJsonObject a = mapa(s, QStringLiteral("activityByKind"));
    const QJsonObject st = mapa(s, QStringLiteral("statusBreakdown"));
    const QJsonObject dias = mapa(s, QStringLiteral("daysOccupied"));
    const QJsonObject ciclo = mapa(s, QStringLiteral("cycle"));
    const bool e = f.escuro;
    const QString presenca = taxaDePresenca(s);
    const QString media = f.estatisticas ? f.estatisticas->comoEnviado({QStringLiteral("avgAttendees")}).value_or(QStringLiteral("0"))
                                         : QStringLiteral("0");
    const int total = n(s, QStringLiteral("totalBookings"));
    const int aprovadas = n(st, QStringLiteral("approved"));
    QList<QWidget *> tiles = {
        tile(e, "tileEverything", QString::number(n(a, QStringLiteral("total"))), L10n::tr(QStringLiteral("Everything at Orvela")),
             QStringLiteral("workspaces"), L10n::trArgs(QStringLiteral("%s rooms"), {n(a, QStringLiteral("roomBookings"))})),
        tile(e, "tileEvents", QString::number(n(a, QStringLiteral("events"))), L10n::tr(QStringLiteral("Events")), QStringLiteral("celebration"),
             std::nullopt, cor(kLaranja)),
        tile(e, "tileEngagements", QString::number(n(a, QStringLiteral("engagements"))), L10n::tr(QStringLiteral("Engagements")),
             QStringLiteral("handshake")),
        tile(e, "tileUniqueClients", QString::number(n(s, QStringLiteral("uniqueClients"))), L10n::tr(QStringLiteral("Unique clients")),
             QStringLiteral("apartment"), L10n::trArgs(QStringLiteral("%s new"), {n(s, QStringLiteral("newClients"))})),
        tile(e, "tileApproved", QString::number(percentual(aprovadas, total)) + u'%', L10n::tr(QStringLiteral("Approved")),
             QStringLiteral("verified"), L10n::trArgs(QStringLiteral("%s of %s"), {aprovadas, total})),
        tile(e, "tileAttendees", media, L10n::tr(QStringLiteral("Average attendees")), QStringLiteral("group"),
             presenca.isEmpty() ? std::nullopt : std::optional<QString>(presenca)),
        tile(e, "tileDaysOccupied", QString::number(n(dias, QStringLiteral("total"))), L10n::tr(QStringLiteral("Days occupied")),
             QStringLiteral("event_busy"), L10n::trArgs(QStringLiteral("%s setup"), {n(dias, QStringLiteral("setup"))})),
        tile(e, "tileDaysToDecision", diasAteDecidir(s), L10n::tr(QStringLiteral("Days to decision")), QStringLiteral("hourglass_empty"),
             L10n::trArgs(QStringLiteral("%s waiting"), {n(ciclo, QStringLiteral("awaitingDecision"))})),
        tile(e, "tileRework",
             QString::number(n(ciclo, QStringLiteral("rescheduled")) + n(ciclo, QStringLiteral("reopened"))), L10n::tr(QStringLiteral("Rework")),
             QStringLiteral("replay"), L10n::trArgs(QStringLiteral("%s rescheduled"), {n(ciclo, QStringLiteral("rescheduled"))})),
    };
    QWidget *g = grade(tiles, 168, 12, 6, {}, true, "advancedNumberBand");
    g->setParent(parent);
    return g;
}

QWidget *graficos(const Fontes &f, QWidget *parent)
{
    QList<QWidget *> cards = {
        tendencia(f),
        tipoDeAtividade(f),
        usoDoEspaco(f),
        estadoDosPedidos(f),
        distribuicaoCard(f, "verticalCard", QStringLiteral("verticalDistribution"), QStringLiteral("business_center"),
                         L10n::tr(QStringLiteral("By vertical")), L10n::tr(QStringLiteral("Top 6 in this range.")), &rotuloDeVertical, kLaranja),
        topClientes(f),
        distribuicaoCard(f, "techFocusCard", QStringLiteral("techDomainDistribution"), QStringLiteral("memory"),
                         L10n::tr(QStringLiteral("Technology focus")), L10n::tr(QStringLiteral("What clients want to hit.")), &rotuloDeDominio, kLaranja),
        distribuicaoCard(f, "mostRequestedCard", QStringLiteral("demoSelectionDistribution"), QStringLiteral("auto_awesome"),
                         L10n::tr(QStringLiteral("Most requested")), L10n::tr(QStringLiteral("Experiences asked for.")), &rotuloDeExperiencia, kAzul),
        distribuicaoCard(f, "relationshipCard", QStringLiteral("clientsByRelationship"), QStringLiteral("handshake"),
                         L10n::tr(QStringLiteral("Relationship stage")), L10n::tr(QStringLiteral("Distinct clients, by their latest visit.")), &rotuloPorPartes, kAzul),
        distribuicaoCard(f, "busiestHoursCard", QStringLiteral("timeSlotDistribution"), QStringLiteral("schedule"),
                         L10n::tr(QStringLiteral("Busiest hours")), L10n::tr(QStringLiteral("Start time chosen.")), [](const QString &k) { return k; }, kAzul, 8),
    };
    QWidget *g = grade(cards, 380, 16, 3, {2, 1, 2, 1, 1, 1, 1, 1, 1, 1}, false, "advancedChartsGrid");
    g->setParent(parent);
    return g;
}

QWidget *custoEEspaco(const Fontes &f, QWidget *parent)
{
    QWidget *g = grade({custoPorFormato(f), prazoDoOrcamento(f), ocupacaoDasSalas(f)}, 380, 16, 3, {1, 1, 1}, false,
                       "costAndSpaceGrid");
    g->setParent(parent);
    return g;
}

QWidget *blocoFit(const Fontes &f, QWidget *parent)
{
    if (f.erroFit) {
        auto *w = cartaoAviso(f.escuro, QStringLiteral("cloud_off"), L10n::tr(QStringLiteral("Could not load this section.")), parent);
        w->setProperty("aviso", QStringLiteral("fitError"));
        return w;
    }
    const QJsonObject m = f.fit ? f.fit->mapa() : QJsonObject();
    const int count = n(m, QStringLiteral("count"));
    if (!f.fit || count == 0) {
        auto *w = cartaoAviso(f.escuro, QStringLiteral("sports_score"), L10n::tr(QStringLiteral("No assessment data for this range yet.")), parent);
        w->setProperty("aviso", QStringLiteral("fitEmpty"));
        return w;
    }
    const bool e = f.escuro;
    const QJsonObject veredictos = mapa(m, QStringLiteral("byVerdict"));
    const QJsonObject dimensoes = mapa(m, QStringLiteral("averageByDimension"));
    const QList<QWidget *> tiles = {
        tile(e, "tileFitScore", f.fit->comoEnviado({QStringLiteral("averageScore")}).value_or(QStringLiteral("0")),
             L10n::tr(QStringLiteral("Average fit score")), QStringLiteral("speed"), L10n::tr(QStringLiteral("of 25"))),
        tile(e, "tileFitAssessed", QString::number(count), L10n::tr(QStringLiteral("Clients assessed")), QStringLiteral("checklist")),
        tile(e, "tileFitReady", QString::number(n(m, QStringLiteral("readyToRace"))), L10n::tr(QStringLiteral("Ready to race")),
             QStringLiteral("sports_score"), QStringLiteral("20+")),
        tile(e, "tileFitPits", QString::number(n(veredictos, QStringLiteral("NOT_READY"))), L10n::tr(QStringLiteral("Stay in the pits")),
             QStringLiteral("back_hand"), std::nullopt, cor(kVermelho)),
    };
    QList<QWidget *> dims;
    for (const FitQuestion &q : RegrasDoFit::perguntas()) {
        const QString k = q.keyText();
        const double a = real(dimensoes, k).value_or(0.0);
        dims << barra(tr(q.label), 0, 5, corDaMedia(a), e, std::clamp(a / 5.0, 0.0, 1.0),
                      f.fit->comoEnviado({QStringLiteral("averageByDimension"), k}).value_or(QStringLiteral("0")));
    }
    QList<QWidget *> vs;
    for (const char *k : {"NOT_READY", "QUALIFYING", "RACE", "CHAMPIONSHIP"}) {
        const VeredictoFit *v = RegrasDoFit::veredicto(QString::fromLatin1(k));
        const QString rot = v ? tr(v->headline) : QString::fromLatin1(k);
        vs << barra(rot, n(veredictos, QString::fromLatin1(k)), count, corDoVeredicto(QString::fromLatin1(k)), e);
    }
    const QString t1 = L10n::tr(QStringLiteral("Where clients fall short"));
    const QString t2 = L10n::tr(QStringLiteral("Verdicts"));
    QList<QWidget *> cards = {
        cartao(f, "fitDimensionsCard", t1, L10n::tr(QStringLiteral("Average per dimension, 1 to 5.")), QStringLiteral("insights"),
               espalhadas(dims, t1)),
        cartao(f, "fitVerdictsCard", t2, L10n::tr(QStringLiteral("How the assessed clients landed.")), QStringLiteral("flag"), espalhadas(vs, t2)),
    };
    auto *w = new QWidget(parent);
    w->setObjectName(QStringLiteral("fitBlock"));
    auto *col = new QVBoxLayout(w);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(16);
    QWidget *g1 = grade(tiles, 168, 12, 4, {}, true, "fitTiles");
    QWidget *g2 = grade(cards, 380, 16, 3, {2, 1}, false, "fitCharts");
    g1->setParent(w);
    g2->setParent(w);
    col->addWidget(g1);
    col->addWidget(g2);
    return w;
}

QWidget *conversaoDoFit(const Fontes &f, QWidget *parent)
{
    const QJsonObject c = mapa(stats(f), QStringLiteral("fitConversion"));
    const int avaliadas = n(c, QStringLiteral("avaliadas"));
    if (avaliadas == 0) {
        auto *w = cartaoAviso(f.escuro, QStringLiteral("route"), L10n::tr(QStringLiteral("No assessment data for this range yet.")), parent);
        w->setProperty("aviso", QStringLiteral("conversionEmpty"));
        return w;
    }
    auto *corpo = new QWidget;
    corpo->setObjectName(QStringLiteral("conversionLines"));
    auto *col = new QVBoxLayout(corpo);
    col->setContentsMargins(0, 0, 0, 0);
    col->addStretch(1);
    const QList<QPair<QString, QString>> linhas = {
        {L10n::tr(QStringLiteral("Assessments that became a booking")), linhaDeConversao(n(c, QStringLiteral("agendadas")), avaliadas)},
        {L10n::tr(QStringLiteral("Of those, approved")), QString::number(n(c, QStringLiteral("aprovadas")))},
        {L10n::tr(QStringLiteral("Average score, approved")), pontuacaoMedia(real(c, QStringLiteral("scoreMedioAprovado")))},
        {L10n::tr(QStringLiteral("Average score, not approved")), pontuacaoMedia(real(c, QStringLiteral("scoreMedioNaoAprovado")))},
    };
    for (const auto &[r, v] : linhas) {
        col->addWidget(linhaDeNumero(r, v, f.escuro, corpo));
        col->addStretch(1);
    }
    auto *card = cartao(f, "fitConversionCard", L10n::tr(QStringLiteral("Did the assessment hold up?")), L10n::tr(QStringLiteral("Assessed, then booked, then approved.")),
                        QStringLiteral("route"), corpo);
    card->setParent(parent);
    return card;
}

QWidget *blocoSuporte(const Fontes &f, QWidget *parent)
{
    if (f.erroSuporte) {
        auto *w = cartaoAviso(f.escuro, QStringLiteral("cloud_off"), L10n::tr(QStringLiteral("Could not load this section.")), parent);
        w->setProperty("aviso", QStringLiteral("supportError"));
        return w;
    }
    const QJsonObject m = f.suporte ? f.suporte->mapa() : QJsonObject();
    const int total = n(m, QStringLiteral("total"));
    if (!f.suporte || total == 0) {
        auto *w = cartaoAviso(f.escuro, QStringLiteral("support_agent"), L10n::tr(QStringLiteral("No tickets in this range.")), parent);
        w->setProperty("aviso", QStringLiteral("supportEmpty"));
        return w;
    }
    const bool e = f.escuro;
    auto distribuicaoDe = [&](const QString &chave) {
        const QStringList ordem = f.suporte->chavesEmOrdem({chave});
        return distribuicao(mapa(m, chave), QJsonArray::fromStringList(ordem), -1);
    };
    const QList<Entrada> categorias = distribuicaoDe(QStringLiteral("porCategoria"));
    const QList<Entrada> prioridades = distribuicaoDe(QStringLiteral("porPrioridade"));
    const int esperando = n(m, QStringLiteral("esperandoSuporte"));
    const int semResposta = n(m, QStringLiteral("semResposta"));
    const QList<QWidget *> tiles = {
        tile(e, "tileTickets", QString::number(total), L10n::tr(QStringLiteral("Tickets")), QStringLiteral("confirmation_number"),
             L10n::trArgs(QStringLiteral("%s resolved"), {n(m, QStringLiteral("resolvidos"))})),
        tile(e, "tileWaiting", QString::number(esperando), L10n::tr(QStringLiteral("Waiting on support")), QStringLiteral("inbox"),
             semResposta >= 1 ? std::optional<QString>(L10n::trArgs(QStringLiteral("%s never answered"), {semResposta}))
                              : std::nullopt,
             esperando >= 1 ? std::optional<QColor>(cor(kVermelho)) : std::nullopt),
        tile(e, "tileFirstResponse", duracaoCurta(real(m, QStringLiteral("horasAtePrimeiraResposta"))), L10n::tr(QStringLiteral("First response")),
             QStringLiteral("mark_chat_read"), L10n::tr(QStringLiteral("median"))),
        tile(e, "tileTimeToResolve", duracaoCurta(real(m, QStringLiteral("horasAteResolver"))), L10n::tr(QStringLiteral("Time to resolve")),
             QStringLiteral("task_alt"), L10n::tr(QStringLiteral("median"))),
    };
    auto corpoDe = [&](const QList<Entrada> &es, const QString &nome, bool porPrioridade) -> QWidget * {
        if (es.isEmpty())
            return chartEmpty(nada(), e);
        int maximo = 1;
        for (const Entrada &x : es)
            maximo = std::max(maximo, x.contagem);
        QList<QWidget *> linhas;
        for (const Entrada &x : es)
            linhas << barra(porPrioridade ? rotuloDePrioridade(x.chave) : rotuloDeCategoria(x.chave), x.contagem, maximo,
                            porPrioridade ? corDaPrioridade(x.chave) : kAzul, e);
        return espalhadas(linhas, nome);
    };
    const QString t1 = L10n::tr(QStringLiteral("What people report"));
    const QString t2 = L10n::tr(QStringLiteral("How urgent it is"));
    QList<QWidget *> cards = {
        cartao(f, "ticketCategoriesCard", t1, L10n::tr(QStringLiteral("Tickets by category.")), QStringLiteral("category"),
               corpoDe(categorias, t1, false)),
        cartao(f, "ticketPrioritiesCard", t2, L10n::tr(QStringLiteral("Tickets by priority.")), QStringLiteral("priority_high"),
               corpoDe(prioridades, t2, true)),
    };
    auto *w = new QWidget(parent);
    w->setObjectName(QStringLiteral("supportBlock"));
    auto *col = new QVBoxLayout(w);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(16);
    QWidget *g1 = grade(tiles, 168, 12, 4, {}, true, "supportTiles");
    QWidget *g2 = grade(cards, 380, 16, 2, {}, false, "supportCharts");
    g1->setParent(w);
    g2->setParent(w);
    col->addWidget(g1);
    col->addWidget(g2);
    return w;
}

} // namespace Painel
