#include "widgets/dashboards/dashboard_advanced.h"

#include "app_start.h"
#include "l10n/l10n.h"
#include "services/api_service.h"
#include "utils/error_message.h"
#include "widgets/common/icon.h"
#include "widgets/common/pull_to_refresh.h"
#include "widgets/common/spinner.h"
#include "widgets/dashboards/advanced_sections.h"
#include "widgets/dashboards/area_metrics_panel.h"
#include "widgets/dashboards/chart_kit.h"
#include "widgets/dashboards/dashboard_blocks.h"

#include <QGraphicsOpacityEffect>
#include <QHash>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVariantAnimation>
#include <QVBoxLayout>

#include <algorithm>

namespace Painel {

DashboardAdvanced::DashboardAdvanced(bool escuro, QWidget *parent) : QWidget(parent), m_escuro(escuro)
{
    setObjectName(QStringLiteral("dashboardAdvanced"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    m_rolagem = new QScrollArea(this);
    m_rolagem->setObjectName(QStringLiteral("dashboardAdvancedScroll"));
    m_rolagem->setFrameShape(QFrame::NoFrame);
    m_rolagem->setWidgetResizable(true);
    m_rolagem->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Always scrollable, so a short page can still be pulled down to refresh.
    m_rolagem->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_rolagem->viewport()->setAutoFillBackground(false);
    auto *pagina = new QWidget;
    pagina->setObjectName(QStringLiteral("dashboardAdvancedPage"));
    pagina->setAutoFillBackground(false);
    m_coluna = new QVBoxLayout(pagina);
    m_coluna->setContentsMargins(16, 4, 16, 24);
    m_coluna->setSpacing(0);
    m_indicadorPuxar = new Spinner(Tons::de(escuro).texto, pagina, 20);
    m_indicadorPuxar->setObjectName(QStringLiteral("dashboardPullSpinner"));
    m_indicadorPuxar->hide();
    m_coluna->addWidget(m_indicadorPuxar, 0, Qt::AlignHCenter);
    m_barra = new DashboardFilterBar(escuro, pagina);
    m_barra->aoMudarPeriodo = [this](PeriodoPainel p) { aoMudarPeriodo(p); };
    m_barra->aoMudarTipo = [this](TipoPainel t) { aoMudarTipo(t); };
    m_coluna->addWidget(m_barra);
    m_coluna->addSpacing(18);
    m_coluna->addStretch(1);
    m_rolagem->setWidget(pagina);
    outer->addWidget(m_rolagem);

    QScrollBar *bar = m_rolagem->verticalScrollBar();
    new PullToRefresh(m_rolagem, [bar] { return bar->value() <= bar->minimum(); },
                      [this] { AppStart::runDetached(puxar()); });

    redesenhar();
    AppStart::runDetached(_carregar());
}

DashboardAdvanced::Estado DashboardAdvanced::estado() const
{
    if (_estatisticas)
        return Estado::conteudo;
    return _erroEstatisticas ? Estado::erro : Estado::esperando;
}

QString DashboardAdvanced::legenda() const
{
    return Painel::legenda(_estatisticas ? &_estatisticas->mapa() : nullptr, _tipo);
}

double DashboardAdvanced::opacidade() const
{
    return m_opacidade ? m_opacidade->opacity() : 1.0;
}

void DashboardAdvanced::retraduzir()
{
    redesenhar();
    if (m_conteudo)
        construirConteudo(true);
    refazerTituloDasAreas();
    if (m_areas)
        m_areas->retraduzir();
}

void DashboardAdvanced::refazerTituloDasAreas()
{
    if (!m_tituloAreas)
        return;
    QWidget *novo = sectionTitle(L10n::tr(QStringLiteral("NPS and effort per team")),
                                 L10n::tr(QStringLiteral("Tech & Design, Marketing and Business, side by side.")),
                                 QStringLiteral("groups"), m_escuro, m_conteudo);
    novo->setObjectName(m_tituloAreas->objectName());
    delete m_conteudo->layout()->replaceWidget(m_tituloAreas, novo);
    delete m_tituloAreas;
    m_tituloAreas = novo;
}

void DashboardAdvanced::definirTema(bool escuro)
{
    if (escuro == m_escuro)
        return;
    m_escuro = escuro;
    // The filters, the replies held and the area panel's period stay: only the look is
    // drawn again, and nothing is asked of the service.
    m_barra->definirTema(escuro);
    m_indicadorPuxar->setColour(Tons::de(escuro).texto);
    delete m_esperando;
    m_esperando = nullptr;
    if (m_conteudo)
        construirConteudo(true);
    refazerTituloDasAreas();
    if (m_areas)
        m_areas->definirTema(escuro);
    redesenhar();
}

void DashboardAdvanced::recarregar()
{
    AppStart::runDetached(puxar());
}

QCoro::Task<void> DashboardAdvanced::puxar()
{
    QPointer<DashboardAdvanced> self(this);
    ++m_puxando;
    m_indicadorPuxar->show();
    co_await _carregar();
    if (!self)
        co_return;
    if (--m_puxando == 0)
        m_indicadorPuxar->hide();
}

void DashboardAdvanced::aoMudarPeriodo(PeriodoPainel p)
{
    if (p == _periodo)
        return;
    _periodo = p;
    redesenhar();
    AppStart::runDetached(_carregar());
}

void DashboardAdvanced::aoMudarTipo(TipoPainel t)
{
    if (t == _tipo)
        return;
    _tipo = t;
    redesenhar();
    AppStart::runDetached(_carregar());
}

QCoro::Task<void> DashboardAdvanced::_carregar()
{
    QPointer<DashboardAdvanced> self(this);
    const int minha = ++_geracao;
    _carregando = true;
    _erroEstatisticas.reset();
    redesenhar();
    const QString periodo = wireDoPeriodo(_periodo);
    const QString tipo = wireDoTipo(_tipo);
    const int dias = diasDoPeriodo(_periodo);
    auto vigente = [&] { return self && _geracao == minha; };

    std::optional<RespostaPainel> resposta;
    QString erro;
    try {
        resposta = RespostaPainel::ler(co_await ApiService::instance().getDashboardStatsText(periodo, tipo));
    } catch (...) {
        erro = mensagemDeErro(std::current_exception());
    }
    if (!vigente())
        co_return;
    if (resposta) {
        _estatisticas = resposta;
        ++m_revisao[kEstatisticas];
    } else {
        _erroEstatisticas = erro;
    }
    _carregando = false;
    redesenhar();

    resposta.reset();
    try {
        resposta = RespostaPainel::ler(co_await ApiService::instance().getFitMetricsText(dias));
    } catch (...) {
        erro = mensagemDeErro(std::current_exception());
    }
    if (!vigente())
        co_return;
    if (resposta) {
        _metricasFit = resposta;
        _erroFit.reset();
    } else {
        _metricasFit.reset();
        _erroFit = erro;
    }
    ++m_revisao[kFit];
    redesenhar();

    resposta.reset();
    try {
        resposta = RespostaPainel::ler(co_await ApiService::instance().getTicketMetricsText(dias));
    } catch (...) {
        erro = mensagemDeErro(std::current_exception());
    }
    if (!vigente())
        co_return;
    if (resposta) {
        _metricasSuporte = resposta;
        _erroSuporte.reset();
    } else {
        _metricasSuporte.reset();
        _erroSuporte = erro;
    }
    ++m_revisao[kSuporte];
    redesenhar();
    Q_EMIT carregamentoTerminou();
}

void DashboardAdvanced::redesenhar()
{
    m_barra->definir(_periodo, _tipo, legenda(), _carregando && _estatisticas.has_value());
    mostrarEstado();
}

void DashboardAdvanced::mostrarEstado()
{
    const Tons t = Tons::de(m_escuro);
    const Estado e = estado();
    if (e != Estado::esperando && m_esperando) {
        delete m_esperando;
        m_esperando = nullptr;
    }
    if (e != Estado::erro && m_erro) {
        delete m_erro;
        m_erro = nullptr;
    }
    const int posicao = m_coluna->count() - 1; // before the closing stretch
    if (e == Estado::esperando && !m_esperando) {
        m_esperando = new QWidget;
        m_esperando->setObjectName(QStringLiteral("dashboardAdvancedWaiting"));
        m_esperando->setFixedHeight(280);
        auto *l = new QVBoxLayout(m_esperando);
        auto *sp = new Spinner(t.texto, m_esperando, 28);
        sp->setAccessibleName(L10n::tr(QStringLiteral("Loading")));
        l->addWidget(sp, 0, Qt::AlignCenter);
        m_coluna->insertWidget(posicao, m_esperando);
    }
    if (e == Estado::erro) {
        delete m_erro;
        m_erro = new QWidget;
        m_erro->setObjectName(QStringLiteral("dashboardAdvancedError"));
        auto *l = new QVBoxLayout(m_erro);
        l->setContentsMargins(24, 40, 24, 40);
        l->setSpacing(10);
        l->addWidget(Icon::label(QStringLiteral("cloud_off"), 48, t.secundario, m_erro), 0, Qt::AlignHCenter);
        auto *titulo = new QLabel(L10n::tr(QStringLiteral("Could not load the dashboard.")), m_erro);
        titulo->setObjectName(QStringLiteral("dashboardAdvancedErrorTitle"));
        titulo->setAlignment(Qt::AlignCenter);
        QFont tf = titulo->font();
        tf.setPixelSize(18);
        tf.setBold(true);
        titulo->setFont(tf);
        l->addWidget(titulo);
        auto *msg = new QLabel(_erroEstatisticas.value_or(QString()), m_erro);
        msg->setObjectName(QStringLiteral("dashboardAdvancedErrorMessage"));
        msg->setTextFormat(Qt::PlainText);
        msg->setAlignment(Qt::AlignCenter);
        msg->setWordWrap(true);
        msg->setAccessibleDescription(QStringLiteral("alert"));
        corDoTexto(msg, t.secundario);
        l->addWidget(msg);
        auto *retry = new QPushButton(Icon::pixmap(QStringLiteral("refresh"), 18, Qt::white),
                                      L10n::tr(QStringLiteral("Retry")), m_erro);
        retry->setObjectName(QStringLiteral("dashboardAdvancedRetry"));
        retry->setAccessibleName(L10n::tr(QStringLiteral("Retry")));
        retry->setCursor(Qt::PointingHandCursor);
        retry->setStyleSheet(QStringLiteral("QPushButton { background: #10B981; color: white; border: none; border-radius: 10px;"
                                            " padding: 10px 20px; font-weight: bold; }"
                                            "QPushButton:focus { border: 2px solid white; }"));
        // Deferred: the load takes the error state, and this button, away at once.
        connect(retry, &QPushButton::clicked, this, [this] {
            QMetaObject::invokeMethod(this, [this] { AppStart::runDetached(_carregar()); }, Qt::QueuedConnection);
        });
        l->addWidget(retry, 0, Qt::AlignHCenter);
        m_coluna->insertWidget(posicao, m_erro);
    }
    if (e == Estado::conteudo) {
        if (!m_conteudo) {
            m_conteudo = new QWidget;
            m_conteudo->setObjectName(QStringLiteral("dashboardAdvancedContent"));
            auto *col = new QVBoxLayout(m_conteudo);
            col->setContentsMargins(0, 0, 0, 0);
            col->setSpacing(0);
            m_secoes = new QVBoxLayout;
            m_secoes->setContentsMargins(0, 0, 0, 0);
            col->addLayout(m_secoes);
            col->addSpacing(26);
            m_tituloAreas = sectionTitle(L10n::tr(QStringLiteral("NPS and effort per team")),
                                         L10n::tr(QStringLiteral("Tech & Design, Marketing and Business, side by side.")),
                                         QStringLiteral("groups"), m_escuro, m_conteudo);
            col->addWidget(m_tituloAreas);
            // The panel keeps its own period and loads by itself; the filters never reach it.
            m_areas = new AreaMetricsPanel(m_escuro, m_conteudo);
            col->addWidget(m_areas);
            m_opacidade = new QGraphicsOpacityEffect(m_conteudo);
            m_opacidade->setOpacity(1.0);
            m_conteudo->setGraphicsEffect(m_opacidade);
            m_fade = new QVariantAnimation(this);
            connect(m_fade, &QVariantAnimation::valueChanged, this,
                    [this](const QVariant &v) { m_opacidade->setOpacity(v.toDouble()); });
            // Fully opaque needs no off-screen pass at all.
            connect(m_fade, &QVariantAnimation::finished, this,
                    [this] { m_opacidade->setEnabled(m_opacidade->opacity() < 1.0); });
            m_coluna->insertWidget(posicao, m_conteudo);
        }
        construirConteudo(false);
        const double alvo = _carregando ? 0.45 : 1.0;
        if (m_opacidade->opacity() != alvo) {
            m_fade->stop();
            const int ms = ChartKit::duracao(180);
            if (ms <= 0) {
                m_opacidade->setOpacity(alvo);
            } else {
                m_fade->setStartValue(m_opacidade->opacity());
                m_fade->setEndValue(alvo);
                m_fade->setDuration(ms);
                m_fade->start();
            }
        }
        m_opacidade->setEnabled(_carregando || m_fade->state() == QAbstractAnimation::Running);
    }
}

namespace {

// A bar row by the card it sits in and its label.
QString chaveDaBarra(const ChartKit::BarraHorizontal *barra)
{
    QString cartao;
    for (QWidget *w = barra->parentWidget(); w; w = w->parentWidget())
        if (qobject_cast<ChartCard *>(w)) {
            cartao = w->objectName();
            break;
        }
    return cartao + u'\n' + barra->rotulo();
}

} // namespace

void DashboardAdvanced::construirConteudo(bool tudo)
{
    Fontes f;
    f.estatisticas = _estatisticas ? &*_estatisticas : nullptr;
    f.fit = _metricasFit ? &*_metricasFit : nullptr;
    f.suporte = _metricasSuporte ? &*_metricasSuporte : nullptr;
    f.erroFit = _erroFit.has_value();
    f.erroSuporte = _erroSuporte.has_value();
    f.escuro = m_escuro;
    f.larguraDaJanela = window() ? window()->width() : width();

    if (!tudo && m_secoesGeradas) {
        // The kind and the statistics set the glance's caption; it changes in place.
        if (m_tituloGlance)
            if (auto *sub = m_tituloGlance->findChild<QLabel *>(QStringLiteral("sectionSubtitle")))
                sub->setText(legenda());
        auto *col = static_cast<QVBoxLayout *>(m_secoesGeradas->layout());
        for (Bloco &b : m_blocos) {
            if (m_construida[b.fonte] == m_revisao[b.fonte])
                continue;
            // A bar row of the same card and label as one on the page moves from the
            // old share to the new one rather than growing from zero again.
            QHash<QString, double> mostradas;
            for (auto *barra : b.widget->findChildren<ChartKit::BarraHorizontal *>())
                mostradas.insert(chaveDaBarra(barra), barra->mostrada());
            QWidget *novo = b.construir(f, m_secoesGeradas);
            for (auto *barra : novo->findChildren<ChartKit::BarraHorizontal *>()) {
                const auto antes = mostradas.constFind(chaveDaBarra(barra));
                if (antes != mostradas.cend())
                    barra->continuarDe(*antes);
            }
            // The charts on the page stay and move to the new figures; the tiles stay
            // and show them.
            ChartKit::manterGraficos(b.widget, novo);
            manterTiles(b.widget, novo);
            delete col->replaceWidget(b.widget, novo);
            b.widget->hide();
            b.widget->deleteLater();
            b.widget = novo;
        }
        std::copy(std::begin(m_revisao), std::end(m_revisao), std::begin(m_construida));
        return;
    }

    if (m_secoesGeradas) {
        m_secoesGeradas->hide();
        m_secoesGeradas->deleteLater();
    }
    m_secoesGeradas = new QWidget(m_conteudo);
    m_secoesGeradas->setObjectName(QStringLiteral("dashboardAdvancedSections"));
    auto *col = new QVBoxLayout(m_secoesGeradas);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    m_larguraConstruida = f.larguraDaJanela;
    m_blocos.clear();
    auto secao = [&](const QString &titulo, const QString &subtitulo, const QString &icone, const char *nome) {
        QWidget *s = sectionTitle(titulo, subtitulo, icone, m_escuro, m_secoesGeradas);
        s->setObjectName(QString::fromLatin1(nome));
        col->addWidget(s);
        return s;
    };
    auto bloco = [&](Fonte fonte, QWidget *(*construir)(const Fontes &, QWidget *)) {
        QWidget *w = construir(f, m_secoesGeradas);
        col->addWidget(w);
        m_blocos.append({fonte, construir, w});
    };
    m_tituloGlance = secao(L10n::tr(QStringLiteral("The period at a glance")), legenda(), QStringLiteral("speed"), "sectionGlance");
    bloco(kEstatisticas, &numeros);
    col->addSpacing(26);
    secao(L10n::tr(QStringLiteral("How the space is used")), L10n::tr(QStringLiteral("Engagements, events and room bookings on one axis.")),
          QStringLiteral("stacked_bar_chart"), "sectionSpace");
    bloco(kEstatisticas, &graficos);
    col->addSpacing(26);
    secao(L10n::tr(QStringLiteral("Cost and space")), L10n::tr(QStringLiteral("What a format costs, and which room is saturated.")),
          QStringLiteral("payments"), "sectionCost");
    bloco(kEstatisticas, &custoEEspaco);
    col->addSpacing(26);
    secao(L10n::tr(QStringLiteral("Orvela Fit Assessment")), L10n::tr(QStringLiteral("How ready the clients being assessed are.")),
          QStringLiteral("sports_score"), "sectionFit");
    bloco(kFit, &blocoFit);
    col->addSpacing(14);
    bloco(kEstatisticas, &conversaoDoFit);
    col->addSpacing(26);
    secao(L10n::tr(QStringLiteral("Support")), L10n::tr(QStringLiteral("The queue, and how fast it moves.")),
          QStringLiteral("support_agent"), "sectionSupport");
    bloco(kSuporte, &blocoSuporte);
    m_secoes->addWidget(m_secoesGeradas);
    std::copy(std::begin(m_revisao), std::end(m_revisao), std::begin(m_construida));
}

void DashboardAdvanced::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    // The colour legends come and go at a window width of 520.
    const int largura = window() ? window()->width() : width();
    if (m_conteudo && m_larguraConstruida >= 0 && (largura < 520) != (m_larguraConstruida < 520))
        construirConteudo(true);
}

} // namespace Painel
