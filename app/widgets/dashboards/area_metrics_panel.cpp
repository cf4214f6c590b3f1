#include "widgets/dashboards/area_metrics_panel.h"

#include "app_start.h"
#include "l10n/l10n.h"
#include "services/api_service.h"
#include "services/areas/approval_areas.h"
#include "widgets/common/icon.h"
#include "widgets/common/roving_focus.h"
#include "widgets/common/spinner.h"
#include "widgets/dashboards/dashboard_blocks.h"
#include "widgets/dashboards/dashboard_chip.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>

#include <cmath>

namespace Painel {

namespace {

constexpr int kDias[] = {30, 90, 180, 365};
constexpr const char *kChips[] = {"30d", "90d", "6m", "1y"};

QLabel *texto(const QString &t, double px, int peso, const QColor &c, QWidget *parent)
{
    auto *l = new QLabel(t, parent);
    l->setTextFormat(Qt::PlainText);
    QFont f = l->font();
    f.setPixelSize(int(std::lround(px)));
    f.setWeight(QFont::Weight(peso));
    l->setFont(f);
    corDoTexto(l, c);
    return l;
}

// A 5-high progress bar with round ends.
class BarraDeAssinatura : public QWidget
{
public:
    BarraDeAssinatura(double razao, QColor trilho, QWidget *parent)
        : QWidget(parent), m_razao(razao), m_trilho(trilho)
    {
        setFixedHeight(5);
    }
    double razao() const { return m_razao; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(m_trilho);
        p.drawRoundedRect(QRectF(rect()), 2.5, 2.5);
        const double w = std::clamp(m_razao, 0.0, 1.0) * width();
        if (w > 0) {
            p.setBrush(cor(m_razao >= 0.99 ? kVerde : kLaranja));
            p.drawRoundedRect(QRectF(0, 0, w, height()), 2.5, 2.5);
        }
    }

private:
    double m_razao;
    QColor m_trilho;
};

// The NPS split: promoters, passives and detractors in proportion, round ends.
class BarraNps : public QWidget
{
public:
    BarraNps(int p, int q, int d, QColor passivos, QWidget *parent)
        : QWidget(parent), m_p(p), m_q(q), m_d(d), m_passivos(passivos)
    {
        setFixedHeight(6);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const double total = m_p + m_q + m_d;
        if (total <= 0)
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath clip;
        clip.addRoundedRect(QRectF(rect()), 3, 3);
        p.setClipPath(clip);
        double x = 0;
        const std::pair<int, QColor> partes[] = {{m_p, cor(kVerde)}, {m_q, m_passivos}, {m_d, cor(kVermelho)}};
        for (const auto &[n, c] : partes) {
            if (n <= 0)
                continue;
            const double w = n / total * width();
            p.fillRect(QRectF(x, 0, w, height()), c);
            x += w;
        }
    }

private:
    int m_p, m_q, m_d;
    QColor m_passivos;
};

} // namespace

double AreaMetricsPanel::razao(int assinadas, int envolvidas)
{
    return envolvidas < 1 ? 0.0 : double(assinadas) / double(envolvidas);
}

AreaMetricsPanel::AreaMetricsPanel(bool escuro, QWidget *parent) : QWidget(parent), m_escuro(escuro)
{
    setObjectName(QStringLiteral("areaMetricsPanel"));
    setAccessibleName(L10n::tr(QStringLiteral("Team performance and NPS")));
    const Tons t = Tons::de(escuro);
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(18, 18, 18, 18);
    col->setSpacing(0);
    auto *head = new QHBoxLayout;
    head->setSpacing(6);
    auto *titulos = new QVBoxLayout;
    titulos->setSpacing(2);
    auto *titulo = texto(L10n::tr(QStringLiteral("Team performance and NPS")), 16, QFont::Bold, t.texto, this);
    QFont tf = titulo->font();
    tf.setLetterSpacing(QFont::AbsoluteSpacing, -0.3);
    titulo->setFont(tf);
    titulo->setWordWrap(true);
    titulo->setObjectName(QStringLiteral("areaMetricsTitle"));
    titulos->addWidget(titulo);
    auto *sub = texto(L10n::tr(QStringLiteral("Effort measured from the system, quality from post-event ratings.")), 12,
                      QFont::Normal, t.secundario, this);
    sub->setWordWrap(true);
    sub->setObjectName(QStringLiteral("areaMetricsSubtitle"));
    titulos->addWidget(sub);
    head->addLayout(titulos, 1);
    for (int i = 0; i < 4; ++i) {
        auto *chip = new DashboardChip(escuro, QString::fromLatin1(kChips[i]), {}, this, true);
        chip->setObjectName(QStringLiteral("areaPeriodChip_%1").arg(kDias[i]));
        chip->setAccessibleName(L10n::trArgs(QStringLiteral("Last %s days"), {kDias[i]}));
        chip->setSelecionado(kDias[i] == m_dias);
        const int d = kDias[i];
        connect(chip, &QAbstractButton::clicked, this, [this, d] { escolherDias(d); });
        head->addWidget(chip, 0, Qt::AlignTop);
        m_chips.append(chip);
    }
    // Each period asks the service for the metrics again: the arrows only move along
    // the chips, and Space or Enter picks one.
    m_periodos = new RovingFocus(this);
    m_periodos->setItems(QList<QWidget *>(m_chips.cbegin(), m_chips.cend()));
    for (int i = 0; i < m_chips.size(); ++i)
        if (kDias[i] == m_dias)
            m_periodos->setStop(m_chips[i]);
    col->addLayout(head);
    col->addSpacing(16);
    m_corpo = new QVBoxLayout;
    m_corpo->setContentsMargins(0, 0, 0, 0);
    col->addLayout(m_corpo);
    render();
    AppStart::runDetached(_carregar());
}

AreaMetricsPanel::Estado AreaMetricsPanel::estado() const
{
    if (m_carregando)
        return Estado::carregando;
    if (m_falhou)
        return Estado::falhou;
    return m_areas.isEmpty() ? Estado::vazio : Estado::mostrando;
}

void AreaMetricsPanel::escolherDias(int dias)
{
    m_dias = dias;
    for (int i = 0; i < m_chips.size(); ++i) {
        m_chips[i]->setSelecionado(kDias[i] == dias);
        if (kDias[i] == dias)
            m_periodos->setStop(m_chips[i]);
    }
    AppStart::runDetached(_carregar());
}

void AreaMetricsPanel::retraduzir()
{
    for (int i = 0; i < m_chips.size(); ++i)
        m_chips[i]->setAccessibleName(L10n::trArgs(QStringLiteral("Last %s days"), {kDias[i]}));
    if (auto *t = findChild<QLabel *>(QStringLiteral("areaMetricsTitle")))
        t->setText(L10n::tr(QStringLiteral("Team performance and NPS")));
    if (auto *s = findChild<QLabel *>(QStringLiteral("areaMetricsSubtitle")))
        s->setText(L10n::tr(QStringLiteral("Effort measured from the system, quality from post-event ratings.")));
    setAccessibleName(L10n::tr(QStringLiteral("Team performance and NPS")));
    render();
}

void AreaMetricsPanel::definirTema(bool escuro)
{
    if (escuro == m_escuro)
        return;
    m_escuro = escuro;
    const Tons t = Tons::de(escuro);
    const auto colorir = [](QLabel *label, const QColor &c) {
        if (!label)
            return;
        corDoTexto(label, c);
    };
    colorir(findChild<QLabel *>(QStringLiteral("areaMetricsTitle")), t.texto);
    colorir(findChild<QLabel *>(QStringLiteral("areaMetricsSubtitle")), t.secundario);
    for (DashboardChip *chip : std::as_const(m_chips))
        chip->setEscuro(escuro);
    render();
    update();
}

void AreaMetricsPanel::recarregar()
{
    AppStart::runDetached(_carregar());
}

QCoro::Task<void> AreaMetricsPanel::_carregar()
{
    QPointer<AreaMetricsPanel> self(this);
    const int pedido = ++m_pedido;
    m_carregando = true;
    m_falhou = false;
    // Cards already shown stay until the new period's figures arrive: the page keeps
    // its height and place instead of folding to a spinner and back.
    if (!(m_conteudo && m_conteudo->property("mostraCartoes").toBool()))
        render();
    std::optional<RespostaPainel> resposta;
    try {
        const QByteArray text = co_await ApiService::instance().getAreaMetricsText(m_dias);
        resposta = RespostaPainel::ler(text);
        const QJsonValue areas = resposta->mapa().value(QStringLiteral("areas"));
        if (!areas.isArray() && !areas.isNull() && !areas.isUndefined())
            resposta.reset();
    } catch (...) {
        resposta.reset();
    }
    // Only the newest request may change the panel: the cards belong to the chip shown.
    if (!self || pedido != m_pedido)
        co_return;
    m_carregando = false;
    if (!resposta) {
        m_falhou = true;
    } else {
        m_resposta = *resposta;
        m_areas = lista(resposta->mapa(), QStringLiteral("areas"));
    }
    render();
    Q_EMIT carregou();
}

void AreaMetricsPanel::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    const bool lado = width() - 36 > 820;
    if (lado != m_ladoALado) {
        m_ladoALado = lado;
        if (estado() == Estado::mostrando)
            render();
    }
}

void AreaMetricsPanel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Tons t = Tons::de(m_escuro);
    p.setPen(QPen(t.linha, 1));
    p.setBrush(m_escuro ? cor(0xFF18181B) : QColor(Qt::white));
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
}

void AreaMetricsPanel::render()
{
    if (m_conteudo) {
        m_conteudo->hide();
        m_conteudo->deleteLater();
    }
    const Tons t = Tons::de(m_escuro);
    m_conteudo = new QWidget(this);
    m_conteudo->setObjectName(QStringLiteral("areaMetricsBody"));
    auto *col = new QVBoxLayout(m_conteudo);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    switch (estado()) {
    case Estado::carregando: {
        auto *sp = new Spinner(t.texto, m_conteudo, 24);
        sp->setObjectName(QStringLiteral("areaMetricsSpinner"));
        sp->setAccessibleName(L10n::tr(QStringLiteral("Loading")));
        col->addSpacing(28);
        col->addWidget(sp, 0, Qt::AlignHCenter);
        col->addSpacing(28);
        break;
    }
    case Estado::falhou: {
        auto *row = new QHBoxLayout;
        row->setSpacing(8);
        row->addWidget(Icon::label(QStringLiteral("cloud_off"), 18, t.secundario, m_conteudo));
        auto *msg = texto(L10n::tr(QStringLiteral("Could not load this section.")), 13.5, QFont::Normal, t.secundario,
                          m_conteudo);
        msg->setObjectName(QStringLiteral("areaMetricsError"));
        msg->setAccessibleDescription(QStringLiteral("alert"));
        row->addWidget(msg, 1);
        auto *retry = new DashboardTextButton(m_escuro, {}, m_conteudo, t.texto, true);
        retry->setObjectName(QStringLiteral("areaMetricsRetry"));
        retry->setTexto(L10n::tr(QStringLiteral("Retry")));
        connect(retry, &QAbstractButton::clicked, this, &AreaMetricsPanel::recarregar);
        row->addWidget(retry);
        col->addSpacing(22);
        col->addLayout(row);
        col->addSpacing(22);
        break;
    }
    case Estado::vazio: {
        auto *msg = texto(L10n::tr(QStringLiteral("No data for this period yet.")), 13.5, QFont::Normal, t.secundario,
                          m_conteudo);
        msg->setObjectName(QStringLiteral("areaMetricsEmpty"));
        col->addSpacing(22);
        col->addWidget(msg);
        col->addSpacing(22);
        break;
    }
    case Estado::mostrando: {
        m_conteudo->setProperty("mostraCartoes", true);
        m_ladoALado = width() - 36 > 820;
        QList<QWidget *> cards;
        for (int i = 0; i < m_areas.size(); ++i)
            cards.append(cardPolo(m_areas[i], i));
        if (m_ladoALado) {
            if (QWidget *row = equalHeightRow(cards, 12, m_conteudo))
                col->addWidget(row);
        } else {
            for (QWidget *c : std::as_const(cards)) {
                col->addWidget(c);
                col->addSpacing(10);
            }
        }
        break;
    }
    }
    m_corpo->addWidget(m_conteudo);
}

QWidget *AreaMetricsPanel::cardPolo(const QJsonObject &m, int indice)
{
    const std::optional<AreaAprovacao> area = AreaAprovacaoX::doApi(m.value(QStringLiteral("area")).toString());
    auto *card = new QWidget;
    if (!area) {
        // An area this client does not know keeps its place but shows nothing.
        card->setObjectName(QStringLiteral("areaCardEmpty"));
        card->setFixedHeight(0);
        return card;
    }
    const Tons t = Tons::de(m_escuro);
    card->setObjectName(QStringLiteral("areaCard_") + m.value(QStringLiteral("area")).toString());
    card->setAttribute(Qt::WA_StyledBackground);
    card->setStyleSheet(QStringLiteral("#%1 { background: %2; border: 1px solid %3; border-radius: 14px; }")
                            .arg(card->objectName(), (m_escuro ? cor(0xFF141416) : cor(0xFFF9FAFB)).name(),
                                 t.linha.name()));
    const QString nome = rotuloDe(*area);
    card->setAccessibleName(nome);
    auto *col = new QVBoxLayout(card);
    col->setContentsMargins(14, 14, 14, 14);
    col->setSpacing(0);

    const QString icone = *area == AreaAprovacao::business    ? QStringLiteral("insights")
                          : *area == AreaAprovacao::marketing ? QStringLiteral("celebration")
                                                              : QStringLiteral("dashboard_customize");
    auto *cab = new QHBoxLayout;
    cab->setSpacing(7);
    cab->addWidget(Icon::label(icone, 17, t.secundario, card));
    cab->addWidget(new RotuloCortado(nome, [&] { QFont f = card->font(); f.setPixelSize(14); f.setBold(true); return f; }(),
                                     t.texto, card), 1);
    col->addLayout(cab);
    col->addSpacing(12);

    const QJsonObject rating = mapa(m, QStringLiteral("rating"));
    const QJsonObject nps = mapa(m, QStringLiteral("nps"));
    auto *linhaNps = new QHBoxLayout;
    linhaNps->setSpacing(0);
    const std::optional<double> score = real(nps, QStringLiteral("score"));
    const std::uint32_t faixa = corDaFaixaNps(nps.value(QStringLiteral("band")).toString());
    auto *scoreL = texto(score ? QString::number(qint64(std::trunc(*score))) : QStringLiteral("—"), 34, QFont::Medium,
                         faixa ? cor(faixa) : t.texto, card);
    scoreL->setObjectName(QStringLiteral("npsScore"));
    QFont sf = scoreL->font();
    sf.setFamily(QStringLiteral("HouschkaRoundedAlt"));
    scoreL->setFont(sf);
    linhaNps->addWidget(scoreL, 0, Qt::AlignBottom);
    linhaNps->addSpacing(6);
    auto *npsL = texto(QStringLiteral("NPS"), 11, QFont::ExtraBold, t.secundario, card);
    QFont nf = npsL->font();
    nf.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
    npsL->setFont(nf);
    npsL->setContentsMargins(0, 0, 0, 5);
    linhaNps->addWidget(npsL, 0, Qt::AlignBottom);
    linhaNps->addStretch(1);
    QString ratingText;
    const auto media = RespostaPainel(m_resposta).comoEnviado(QStringList{QStringLiteral("areas"), QString::number(indice),
                                                                          QStringLiteral("rating"), QStringLiteral("average")});
    if (!media) {
        ratingText = L10n::tr(QStringLiteral("no ratings"));
    } else {
        const int count = n(rating, QStringLiteral("count"));
        const QString contagem = count == 1 ? L10n::trArgs(QStringLiteral("%s rating"), {count})
                                            : L10n::trArgs(QStringLiteral("%s ratings"), {count});
        ratingText = L10n::trArgs(QStringLiteral("%s/5 · %s"), {*media, contagem});
    }
    auto *ratingL = texto(ratingText, 11.5, QFont::Normal, t.secundario, card);
    ratingL->setObjectName(QStringLiteral("ratingText"));
    ratingL->setContentsMargins(0, 0, 0, 4);
    linhaNps->addWidget(ratingL, 0, Qt::AlignBottom);
    col->addLayout(linhaNps);
    col->addSpacing(6);
    col->addWidget(barraNps(nps));
    col->addSpacing(12);

    const int assinadas = n(m, QStringLiteral("signedOff"));
    const int envolvidas = n(m, QStringLiteral("involved"));
    const int pendentes = n(m, QStringLiteral("pending"));
    auto *linhaAss = new QHBoxLayout;
    auto *assL = texto(L10n::trArgs(QStringLiteral("%s of %s signed off"), {assinadas, envolvidas}), 12, QFont::DemiBold,
                       t.texto, card);
    assL->setObjectName(QStringLiteral("signedOffText"));
    assL->setWordWrap(true);
    linhaAss->addWidget(assL, 1);
    if (pendentes > 0) {
        auto *abertas = texto(L10n::trArgs(QStringLiteral("%s open"), {pendentes}), 11.5, QFont::Bold, cor(kLaranja), card);
        abertas->setObjectName(QStringLiteral("openText"));
        linhaAss->addWidget(abertas);
    }
    col->addLayout(linhaAss);
    col->addSpacing(6);
    auto *barra = new BarraDeAssinatura(razao(assinadas, envolvidas), t.linha, card);
    barra->setObjectName(QStringLiteral("signOffBar"));
    barra->setProperty("razao", razao(assinadas, envolvidas));
    barra->setAccessibleName(L10n::trArgs(QStringLiteral("%s of %s signed off"), {assinadas, envolvidas}));
    col->addWidget(barra);
    col->addSpacing(12);

    const auto dias = RespostaPainel(m_resposta).comoEnviado(
        QStringList{QStringLiteral("areas"), QString::number(indice), QStringLiteral("avgDaysToSignOff")});
    const QList<QPair<QString, QString>> linhas = {
        {L10n::tr(QStringLiteral("Avg. days to sign off")), dias.value_or(QStringLiteral("—"))},
        {L10n::tr(QStringLiteral("Checklist items done")), QString::number(n(m, QStringLiteral("checklistItemsDone")))},
        {L10n::tr(QStringLiteral("Change requests raised")), QString::number(n(m, QStringLiteral("changeRequestsRaised")))},
    };
    static const char *kNomes[] = {"avgDaysValue", "checklistValue", "changeRequestsValue"};
    for (int i = 0; i < linhas.size(); ++i) {
        auto *row = new QHBoxLayout;
        // A label longer than the card ends in an ellipsis, never mid-word.
        QFont rf = card->font();
        rf.setPixelSize(12);
        auto *rotulo = new RotuloCortado(linhas[i].first, rf, t.secundario, card);
        rotulo->setObjectName(QStringLiteral("areaMetricLabel"));
        row->addWidget(rotulo, 1);
        auto *v = texto(linhas[i].second, 12.5, QFont::Bold, t.texto, card);
        v->setObjectName(QString::fromLatin1(kNomes[i]));
        row->addWidget(v);
        col->addLayout(row);
        col->addSpacing(5);
    }
    return card;
}

QWidget *AreaMetricsPanel::barraNps(const QJsonObject &nps)
{
    const Tons t = Tons::de(m_escuro);
    const int p = n(nps, QStringLiteral("promoters"));
    const int q = n(nps, QStringLiteral("passives"));
    const int d = n(nps, QStringLiteral("detractors"));
    if (p + q + d == 0) {
        auto *l = texto(L10n::tr(QStringLiteral("No post-event ratings yet.")), 11, QFont::Normal, t.secundario, nullptr);
        l->setObjectName(QStringLiteral("npsNoRatings"));
        return l;
    }
    auto *w = new QWidget;
    w->setObjectName(QStringLiteral("npsSplit"));
    auto *col = new QVBoxLayout(w);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(5);
    QColor passivos = t.secundario;
    passivos.setAlphaF(0.45);
    auto *barra = new BarraNps(p, q, d, passivos, w);
    const QString resumo = L10n::trArgs(QStringLiteral("%s promoters · %s passives · %s detractors"), {p, q, d});
    barra->setAccessibleName(resumo);
    col->addWidget(barra);
    auto *l = texto(resumo, 10.5, QFont::Normal, t.secundario, w);
    l->setObjectName(QStringLiteral("npsSplitText"));
    // Long in some languages: it wraps rather than being clipped.
    l->setWordWrap(true);
    col->addWidget(l);
    return w;
}

} // namespace Painel
