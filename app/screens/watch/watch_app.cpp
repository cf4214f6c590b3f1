#include "screens/watch/watch_app.h"

#include "app_start.h"
#include "l10n/l10n.h"
#include "platform/clock_format.h"
#include "platform/haptics.h"
#include "providers/locale_provider.h"
#include "services/api_service.h"
#include "services/watch/hora.h"
#include "widgets/watch/aro_do_dia.h"
#include "widgets/watch/watch_faces.h"
#include "widgets/watch/watch_intro.h"
#include "widgets/watch/watch_kit.h"
#include "widgets/watch/watch_pager.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

using namespace PulsoTempo;

namespace {

// One face: a fading, scrolling viewport inset from the dial's edge.
class FaceDoRelogio : public QWidget
{
public:
    FaceDoRelogio(int index, QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("watchFace%1").arg(index));
        setAttribute(Qt::WA_TranslucentBackground);
        m_janela = new JanelaDoMostrador(0.2, this);
        auto *content = new QWidget;
        content->setAttribute(Qt::WA_TranslucentBackground);
        auto *column = new QVBoxLayout(content);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        column->addStretch(1);
        m_cascata = new EntradaEmCascata(45, content);
        column->addWidget(m_cascata);
        column->addStretch(1);
        m_janela->setWidget(content);
    }
    EntradaEmCascata *cascata() const { return m_cascata; }

protected:
    void resizeEvent(QResizeEvent *) override
    {
        const int s = std::min(width(), height());
        const QRect q((width() - s) / 2, (height() - s) / 2, s, s);
        m_janela->setGeometry(q.adjusted(int(0.15 * s), int(0.16 * s), -int(0.15 * s), -int(0.17 * s)));
    }

private:
    JanelaDoMostrador *m_janela;
    EntradaEmCascata *m_cascata;
};

const char *const kTitulos[WatchApp::kFaces] = {nullptr, ORV_TR_NOOP("Today"), ORV_TR_NOOP("Rooms"),
                                                ORV_TR_NOOP("Alerts"), ORV_TR_NOOP("Your day")};

struct Idioma
{
    const char *code;
    const char *name;
};
constexpr Idioma kIdiomas[] = {{"en", "English"}, {"pt", "Português"}, {"fr", "Français"},
                               {"ta", "தமிழ்"}, {"ml", "മലയാളം"}};

// What a face's content shows, as one text: every widget's kind, name, spoken name and
// text, depth first. Two builds with the same text look and act alike.
void assinar(const QWidget *w, QString &out)
{
    out += QLatin1String(w->metaObject()->className()) + u'|' + w->objectName() + u'|' + w->accessibleName() + u'|'
        + w->accessibleDescription() + u'|' + (w->isEnabled() ? u'e' : u'd');
    if (auto *l = qobject_cast<const QLabel *>(w))
        out += l->text();
    else if (auto *b = qobject_cast<const QAbstractButton *>(w))
        out += b->text() + (b->isChecked() ? u'*' : u'-');
    if (auto *c = qobject_cast<const ChipDoPulso *>(w)) {
        const auto &k = c->campos();
        out += k.rotulo + k.detalhe.value_or(QString()) + (k.cor ? k.cor->name(QColor::HexArgb) : QString())
            + k.icone.value_or(QString()) + (k.marcado ? u'*' : u'-');
    }
    out += u'{';
    for (const QObject *o : w->children())
        if (auto *child = qobject_cast<const QWidget *>(o))
            assinar(child, out);
    out += u'}';
}

} // namespace

QString WatchApp::assinaturaDe(const QList<QWidget *> &children)
{
    QString out;
    for (const QWidget *w : children)
        assinar(w, out);
    return out;
}

WatchApp::FocoNaFace WatchApp::focoEm(QWidget *face)
{
    FocoNaFace foco;
    QWidget *f = QApplication::focusWidget();
    if (!f || !face->isAncestorOf(f))
        return foco;
    foco.nome = f->accessibleName();
    foco.objeto = f->objectName();
    const auto all = face->findChildren<QWidget *>();
    int n = 0;
    for (QWidget *w : all) {
        if (w == f) {
            foco.indice = n;
            break;
        }
        n += w->focusPolicy() != Qt::NoFocus && w->isVisibleTo(face);
    }
    return foco;
}

void WatchApp::devolverFoco(QWidget *face, const FocoNaFace &foco)
{
    if (foco.indice < 0)
        return;
    QList<QWidget *> focaveis;
    for (QWidget *w : face->findChildren<QWidget *>())
        if (w->focusPolicy() != Qt::NoFocus && w->isVisibleTo(face))
            focaveis << w;
    // The same control by its name first, else the one in the same place.
    for (QWidget *w : std::as_const(focaveis))
        if (w->objectName() == foco.objeto && w->accessibleName() == foco.nome) {
            w->setFocus(Qt::OtherFocusReason);
            return;
        }
    if (!focaveis.isEmpty())
        focaveis.value(std::min(foco.indice, int(focaveis.size()) - 1))->setFocus(Qt::OtherFocusReason);
}

WatchApp::WatchApp(QWidget *parent) : WatchApp(Ambiente{}, parent) {}

WatchApp::WatchApp(Ambiente ambiente, QWidget *parent) : QWidget(parent), m_amb(std::move(ambiente))
{
    setObjectName(QStringLiteral("watchApp"));
    setAccessibleName(L10n::tr("Watch"));
    // Pickers, toasts and the veil open on this widget, inside the watch display.
    setProperty("watchDisplay", true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_relogio = m_amb.agora();
    copiarFormatoDoSistema();

    m_abertura = new QVariantAnimation(this);
    m_abertura->setDuration(1500);
    m_abertura->setStartValue(0.0);
    m_abertura->setEndValue(1.0);
    connect(m_abertura, &QVariantAnimation::valueChanged, this, [this] { atualizarAro(); });
    connect(m_abertura, &QVariantAnimation::finished, this, [this] {
        m_aberto = true;
        atualizarAro();
        if (m_pagina == 0)
            iniciarEnergia();
    });
    m_energia = new QVariantAnimation(this);
    m_energia->setDuration(3200);
    m_energia->setStartValue(0.0);
    m_energia->setEndValue(1.0);
    m_energia->setLoopCount(-1);
    connect(m_energia, &QVariantAnimation::valueChanged, this, [this] { atualizarAro(); });

    m_dial = new QWidget(this);
    m_dial->setObjectName(QStringLiteral("watchDial"));
    m_dial->setAttribute(Qt::WA_TranslucentBackground);
    m_poeira = new PoeiraAmbiente(m_dial);
    m_aro = new AroDoDiaWidget(m_dial);
    m_paginas = new PaginasDoRelogio(m_dial);
    m_paginas->setAccessibleName(L10n::tr("Watch faces"));
    for (int i = 0; i < kFaces; ++i) {
        auto *face = new FaceDoRelogio(i, m_paginas);
        m_paginas->addPagina(face);
        m_conteudos << face->cascata();
        m_comConteudo << false;
        m_assinaturas << QString();
    }
    m_pontos = new PontosDePagina(kFaces, m_dial);
    connect(m_paginas, &PaginasDoRelogio::posicaoMudou, this, [this] { atualizarAro(); });
    connect(m_paginas, &PaginasDoRelogio::paginaMudou, this, [this](int page) { aoMudarPagina(page); });
    connect(&LocaleProvider::instance(), &LocaleProvider::localeChanged, this, [this] { reconstruir(); });

    if (m_amb.intro) {
        m_intro = new WatchIntro([self = QPointer<WatchApp>(this)] {
            if (self)
                self->fimDaIntro();
        }, this);
        m_intro->raise();
    } else {
        // No film: the dial opens straight away.
        QTimer::singleShot(0, this, [this] { fimDaIntro(); });
    }

    m_refazer.setSingleShot(true);
    m_refazer.setInterval(400);
    connect(&m_refazer, &QTimer::timeout, this, [this] { reconstruir(); });

    reconstruir();
    carregar();
    m_timer = new QTimer(this);
    m_timer->setInterval(m_amb.tickMs);
    connect(m_timer, &QTimer::timeout, this, &WatchApp::tick);
    m_timer->start();
}

WatchApp::~WatchApp()
{
    m_timer->stop();
    m_energia->stop();
    m_abertura->stop();
}

QWidget *WatchApp::face(int i) const
{
    return m_paginas->pagina(i);
}

double WatchApp::abertura() const
{
    if (m_aberto)
        return 1.0;
    return m_abertura->state() == QAbstractAnimation::Running ? m_abertura->currentValue().toDouble() : 0.0;
}

bool WatchApp::energiaAtiva() const
{
    return m_energia->state() == QAbstractAnimation::Running;
}

void WatchApp::fimDaIntro()
{
    if (!m_naIntro)
        return;
    m_naIntro = false;
    if (m_intro) {
        m_intro->hide();
        m_intro->deleteLater();
    }
    if (OrvelaWatch::semMovimento()) {
        m_aberto = true;
        atualizarAro();
        return;
    }
    m_abertura->stop();
    m_abertura->start();
}

void WatchApp::iniciarEnergia()
{
    if (OrvelaWatch::semMovimento() || energiaAtiva())
        return;
    m_energia->start();
}

void WatchApp::aoMudarPagina(int page)
{
    if (auto h = Haptics::instance())
        h->selectionClick();
    m_pagina = page;
    if (page == 0 && m_aberto)
        iniciarEnergia();
    else
        m_energia->stop();
    m_pontos->setEstado(m_pagina, naoLidos() > 0);
    atualizarAro();
}

void WatchApp::irParaPagina(int page, bool animar)
{
    if (animar)
        m_paginas->animarPara(page, 300);
    else
        m_paginas->irPara(page);
}

void WatchApp::irParaSalas()
{
    irParaPagina(2, true);
}

void WatchApp::copiarFormatoDoSistema()
{
    if (auto layer = ClockFormat::instance())
        Hora::setSistema24h(layer->alwaysUse24Hour());
}

bool WatchApp::event(QEvent *e)
{
    // The display's settings changed: its 24-hour flag may have too.
    if (e->type() == QEvent::LocaleChange) {
        copiarFormatoDoSistema();
        reconstruir();
    }
    return QWidget::event(e);
}

void WatchApp::changeEvent(QEvent *e)
{
    if (e->type() == QEvent::LanguageChange) {
        setAccessibleName(L10n::tr("Watch"));
        reconstruir();
    }
    QWidget::changeEvent(e);
}

// ---------------------------------------------------------------- state

QStringList WatchApp::papeis() const
{
    QStringList out;
    if (!m_perfil)
        return out;
    const QJsonValue roles = m_perfil->value(QStringLiteral("roles"));
    if (!roles.isArray())
        return out;
    for (const QJsonValue &r : roles.toArray())
        out << (r.isString() ? r.toString() : r.toVariant().toString());
    return out;
}

std::optional<QString> WatchApp::papelAtivo() const
{
    if (!m_perfil)
        return std::nullopt;
    const QJsonValue role = m_perfil->value(QStringLiteral("role"));
    if (!role.isString())
        return std::nullopt;
    return role.toString();
}

bool WatchApp::ehGestor() const
{
    const auto role = papelAtivo();
    return role && (*role == u"MANAGER" || *role == u"ADMIN");
}

int WatchApp::naoLidos() const
{
    if (!m_avisos)
        return 0;
    int n = 0;
    for (const QJsonValue &a : *m_avisos)
        if (a.toObject().value(QStringLiteral("isRead")) != QJsonValue(true))
            ++n;
    return n;
}

int WatchApp::salasEmUso() const
{
    if (!m_salas)
        return 0;
    const QString agora = horaISO(m_relogio);
    return int(std::count_if(m_salas->begin(), m_salas->end(),
                             [&](const SalaDoPulso &s) { return s.ocupadaAte(agora).has_value(); }));
}

std::optional<SalaDoPulso> WatchApp::salaDe(const ItemDoPulso &item) const
{
    if (!item.sala || !m_salas)
        return std::nullopt;
    for (const SalaDoPulso &s : *m_salas)
        if (s.rotulo.toLower() == item.sala->toLower())
            return s;
    return std::nullopt;
}

QString WatchApp::nomeDoIdioma(const QString &code)
{
    for (const Idioma &i : kIdiomas)
        if (code == QLatin1String(i.code))
            return QString::fromUtf8(i.name);
    return QStringLiteral("English");
}

// ---------------------------------------------------------------- loads

void WatchApp::carregar()
{
    AppStart::runDetached(carregarAgenda());
    AppStart::runDetached(carregarSalas());
    AppStart::runDetached(carregarAvisos());
    AppStart::runDetached(carregarResumo());
    AppStart::runDetached(carregarPerfil());
}

void WatchApp::aplicado(const QString &fonte)
{
    reconstruir();
    emit carregou(fonte);
}

QCoro::Task<void> WatchApp::carregarAgenda()
{
    QPointer<WatchApp> self(this);
    std::optional<Pulso> novo;
    try {
        const QJsonObject reply = co_await ApiService::instance().getWatchAgenda();
        novo = Pulso::doPayload(reply);
    } catch (...) {
        novo.reset();
    }
    if (!self)
        co_return;
    if (novo) {
        m_pulso = std::move(novo);
        m_agendaFalhou = false;
    } else {
        // The last good digest stays on every face.
        m_agendaFalhou = true;
        if (!m_pulso)
            m_pulso = Pulso::vazio();
    }
    aplicado(QStringLiteral("agenda"));
}

QCoro::Task<void> WatchApp::carregarSalas()
{
    QPointer<WatchApp> self(this);
    const QString dia = diaISO(m_amb.agora());
    std::optional<QList<SalaDoPulso>> novo;
    try {
        const QJsonObject reply = co_await ApiService::instance().getWatchRooms(dia);
        novo = SalaDoPulso::doPayload(reply);
    } catch (...) {
        novo.reset();
    }
    if (!self)
        co_return;
    if (novo)
        m_salas = std::move(novo);
    else if (!m_salas)
        m_salas = QList<SalaDoPulso>();
    aplicado(QStringLiteral("salas"));
}

QCoro::Task<void> WatchApp::carregarAvisos()
{
    QPointer<WatchApp> self(this);
    std::optional<QJsonArray> novo;
    try {
        const QJsonObject reply = co_await ApiService::instance().getWatchAvisos();
        const QJsonValue v = reply.value(QStringLiteral("avisos"));
        if (v.isUndefined() || v.isNull())
            novo = QJsonArray();
        else if (v.isArray())
            novo = v.toArray();
    } catch (...) {
        novo.reset();
    }
    if (!self)
        co_return;
    if (novo)
        m_avisos = std::move(novo);
    else if (!m_avisos)
        m_avisos = QJsonArray();
    aplicado(QStringLiteral("avisos"));
}

QCoro::Task<void> WatchApp::carregarResumo()
{
    QPointer<WatchApp> self(this);
    std::optional<QJsonObject> novo;
    try {
        novo = co_await ApiService::instance().getWatchResumo();
    } catch (...) {
        novo.reset();
    }
    if (!self)
        co_return;
    if (novo)
        m_resumo = std::move(novo);
    aplicado(QStringLiteral("resumo"));
}

QCoro::Task<void> WatchApp::carregarPerfil()
{
    QPointer<WatchApp> self(this);
    std::optional<QJsonObject> novo;
    try {
        const QJsonObject reply = co_await ApiService::instance().get(QStringLiteral("/api/auth/me"));
        const QJsonValue user = reply.value(QStringLiteral("user"));
        if (user.isUndefined())
            novo = reply;
        else if (user.isObject())
            novo = user.toObject();
    } catch (...) {
        novo.reset();
    }
    if (!self)
        co_return;
    if (novo)
        m_perfil = std::move(novo);
    aplicado(QStringLiteral("perfil"));
}

void WatchApp::tick()
{
    if (++m_ticks >= kRecargaACada) {
        m_ticks = 0;
        carregar();
    }
    m_relogio = m_amb.agora();
    reconstruir();
}

// ---------------------------------------------------------------- dial

void WatchApp::reconstruir()
{
    const std::function<void(ItemPtr)> aoTocarItem = [self = QPointer<WatchApp>(this)](ItemPtr item) {
        if (self && item)
            AppStart::runDetached(self->agirERecarregar(self->acoes().acoesDoItem(item, self->salaDe(*item))));
    };
    const std::function<void(const SalaDoPulso &)> aoTocarSala = [self = QPointer<WatchApp>(this)](const SalaDoPulso &sala) {
        if (self)
            AppStart::runDetached(self->agirERecarregar(self->acoes().reservar(sala)));
    };
    QList<QList<QWidget *>> faces;
    faces << QList<QWidget *>{Faces::agora(m_agendaFalhou, m_pulso, m_relogio, salasEmUso())};
    faces << Faces::hoje(aoTocarItem, m_pulso, m_relogio);
    faces << Faces::salas(aoTocarSala, m_relogio, m_salas);
    faces << Faces::avisos([self = QPointer<WatchApp>(this)] {
        if (self)
            AppStart::runDetached(self->marcarLidos());
    }, m_avisos, naoLidos());
    faces << Faces::resumo([self = QPointer<WatchApp>(this)] {
        if (self)
            AppStart::runDetached(self->abrirMenu());
    }, m_resumo);
    for (int i = 0; i < kFaces; ++i) {
        QList<QWidget *> children = faces[i];
        const bool carregando = !children.isEmpty() && children.first()->objectName() == u"watchLoading";
        if (kTitulos[i]) {
            auto *gap = new QWidget;
            gap->setFixedHeight(10);
            children.prepend(gap);
            children.prepend(new TituloDeFace(L10n::tr(QString::fromUtf8(kTitulos[i]))));
        }
        // A face is replaced only when what it shows changed, and never under a finger:
        // a minute's tick or a reload that brings the same content leaves its widgets,
        // the keyboard focus and a held tap where they are.
        const QString assinatura = assinaturaDe(children);
        const QList<QWidget *> atuais = m_conteudos[i]->filhos();
        const bool sobODedo = std::any_of(atuais.cbegin(), atuais.cend(),
                                          [](QWidget *w) {
                                              const auto chips = w->findChildren<ChipDoPulso *>();
                                              if (auto *c = qobject_cast<ChipDoPulso *>(w); c && c->pressionado())
                                                  return true;
                                              return std::any_of(chips.cbegin(), chips.cend(),
                                                                 [](ChipDoPulso *c) { return c->pressionado(); });
                                          });
        if (assinatura == m_assinaturas[i] || sobODedo) {
            qDeleteAll(children);
            if (sobODedo && assinatura != m_assinaturas[i] && !m_refazer.isActive())
                m_refazer.start(); // once the finger is off
            continue;
        }
        // The keyboard stays on the same control of the new content.
        const FocoNaFace foco = focoEm(m_conteudos[i]);
        // A face enters once, when its content first arrives; later rebuilds keep still.
        const bool animar = !carregando && !m_comConteudo[i];
        m_conteudos[i]->setFilhos(children, animar);
        m_assinaturas[i] = assinatura;
        m_comConteudo[i] = m_comConteudo[i] || !carregando;
        devolverFoco(m_conteudos[i], foco);
    }
    m_pontos->setEstado(m_pagina, naoLidos() > 0);
    atualizarAro();
    emit reconstruido();
}

void WatchApp::atualizarAro()
{
    AroDoDia aro;
    const QString agora = horaISO(m_relogio);
    if (m_pulso)
        for (const ItemPtr &i : doDia(*m_pulso, m_relogio))
            aro.itens << MarcaDoAro{std::clamp((minutosDe(i->inicio) - 420) / 840.0, 0.0, 1.0), i->inicio < agora};
    aro.agora = fracaoDoDia(agora);
    aro.abertura = abertura();
    aro.visibilidade = std::clamp(1.0 - m_paginas->posicao(), 0.0, 1.0);
    aro.energia = energiaAtiva() ? m_energia->currentValue().toDouble() : 0.0;
    m_aro->setAro(aro);
}

void WatchApp::posicionar()
{
    m_dial->setGeometry(rect());
    m_poeira->setGeometry(m_dial->rect());
    m_aro->setGeometry(m_dial->rect());
    m_paginas->setGeometry(m_dial->rect());
    const int side = std::min(width(), height());
    const int bottom = (height() + side) / 2 - int(std::lround(0.045 * side));
    const QSize dots = m_pontos->sizeHint();
    m_pontos->setGeometry((width() - dots.width()) / 2, bottom - dots.height(), dots.width(), dots.height());
    m_pontos->raise();
    if (m_intro)
        m_intro->setGeometry(rect());
}

void WatchApp::resizeEvent(QResizeEvent *)
{
    posicionar();
}

void WatchApp::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
}

// ---------------------------------------------------------------- menu

AcoesDoPulso WatchApp::acoes()
{
    return AcoesDoPulso(this, m_amb.agora);
}

QCoro::Task<void> WatchApp::agirERecarregar(QCoro::Task<bool> acao)
{
    QPointer<WatchApp> self(this);
    const bool ok = co_await std::move(acao);
    if (ok && self)
        self->recarregar();
}

namespace {

QList<ItemPtr> assinaveis(const Pulso &pulso)
{
    QList<ItemPtr> out;
    for (const ItemPtr &i : pulso.meus)
        if (i->id && i->area)
            out << i;
    return out;
}

QList<ItemPtr> comAcoes(const Pulso &pulso)
{
    QList<ItemPtr> out;
    for (const ItemPtr &i : pulso.meus)
        if (i->temAcoes())
            out << i;
    return out;
}

} // namespace

QList<OpcaoDoPulso> WatchApp::opcoesDoMenu() const
{
    const Pulso &pulso = m_pulso ? *m_pulso : Pulso::vazio();
    const QList<ItemPtr> assinar = assinaveis(pulso);
    const QList<ItemPtr> reservas = comAcoes(pulso);
    QList<OpcaoDoPulso> out;
    if (!assinar.isEmpty())
        out << OpcaoDoPulso{QStringLiteral("assinar"), L10n::tr("Sign"), assinar.first()->titulo, QStringLiteral("draw"),
                            false, true};
    if (ehGestor())
        out << OpcaoDoPulso{QStringLiteral("aprovar"), L10n::tr("Approve"),
                            pulso.fila >= 1 ? std::optional(QString::number(pulso.fila)) : std::nullopt,
                            QStringLiteral("verified"), false, true};
    out << OpcaoDoPulso{QStringLiteral("ja"), L10n::tr("Room now"), std::nullopt, QStringLiteral("bolt")};
    out << OpcaoDoPulso{QStringLiteral("salas"), L10n::tr("Rooms"), std::nullopt, QStringLiteral("meeting_room")};
    out << OpcaoDoPulso{QStringLiteral("reservas"), L10n::tr("My bookings"),
                        reservas.isEmpty() ? std::nullopt : std::optional(QString::number(reservas.size())),
                        QStringLiteral("event_available"), false, true};
    out << OpcaoDoPulso{QStringLiteral("atualizar"), L10n::tr("Update now"), std::nullopt, QStringLiteral("refresh")};
    if (papeis().size() >= 2)
        out << OpcaoDoPulso{QStringLiteral("papel"), L10n::tr("Role"),
                            AcoesDoPulso::_rotuloDePapel(papelAtivo().value_or(QString())), QStringLiteral("badge"),
                            false, true};
    out << OpcaoDoPulso{QStringLiteral("idioma"), L10n::tr("Language"), nomeDoIdioma(L10n::language()),
                        QStringLiteral("translate"), false, true};
    const auto escolha = Hora::formato24h();
    const QString hora = !escolha ? L10n::tr("Automatic (watch)")
                                  : (*escolha ? QStringLiteral("24 h") : QStringLiteral("AM–PM"));
    out << OpcaoDoPulso{QStringLiteral("hora"), L10n::tr("Hour format"), hora, QStringLiteral("schedule"), false, true};
    return out;
}

QCoro::Task<void> WatchApp::abrirMenu()
{
    QPointer<WatchApp> self(this);
    const QVariant escolha = co_await abrirSeletor(this, opcoesDoMenu(), L10n::tr("Menu"));
    if (!self || !escolha.isValid())
        co_return;
    const Pulso pulso = m_pulso ? *m_pulso : Pulso::vazio();
    const QString v = escolha.toString();
    if (v == u"assinar") {
        co_await agirERecarregar(acoes().assinar(assinaveis(pulso)));
    } else if (v == u"aprovar") {
        co_await agirERecarregar(acoes().aprovar());
    } else if (v == u"ja") {
        co_await agirERecarregar(acoes().salaAgora(m_salas.value_or(QList<SalaDoPulso>()), m_amb.agora()));
    } else if (v == u"salas") {
        irParaSalas();
    } else if (v == u"reservas") {
        co_await abrirMinhasReservas(comAcoes(pulso));
    } else if (v == u"atualizar") {
        if (auto h = Haptics::instance())
            h->selectionClick();
        recarregar();
    } else if (v == u"papel") {
        co_await agirERecarregar(acoes().trocarPapel(papelAtivo(), papeis()));
    } else if (v == u"idioma") {
        co_await escolherIdioma();
    } else if (v == u"hora") {
        co_await escolherFormatoDeHora();
    }
}

QCoro::Task<void> WatchApp::abrirMinhasReservas(QList<ItemPtr> itens)
{
    QPointer<WatchApp> self(this);
    QList<OpcaoDoPulso> opcoes;
    for (int i = 0; i < itens.size(); ++i) {
        const ItemDoPulso &item = *itens[i];
        QString detalhe = Hora::mostrar(item.inicio);
        if (item.pendente)
            detalhe += QStringLiteral(" · ") + L10n::tr("awaiting");
        opcoes << OpcaoDoPulso{i, item.sala.value_or(item.titulo), detalhe, std::nullopt, false, true};
    }
    const QVariant escolha = co_await abrirSeletor(this, opcoes, L10n::tr("My bookings"), std::nullopt,
                                                   L10n::tr("No bookings"));
    if (!self || !escolha.isValid())
        co_return;
    const ItemPtr item = itens.value(escolha.toInt());
    if (!item)
        co_return;
    co_await agirERecarregar(acoes().acoesDoItem(item, salaDe(*item)));
}

QCoro::Task<void> WatchApp::escolherIdioma()
{
    QPointer<WatchApp> self(this);
    QList<OpcaoDoPulso> opcoes;
    for (const Idioma &i : kIdiomas)
        opcoes << OpcaoDoPulso{QString::fromLatin1(i.code), QString::fromUtf8(i.name), std::nullopt, std::nullopt,
                               L10n::language() == QLatin1String(i.code)};
    const QVariant escolha = co_await abrirSeletor(this, opcoes, L10n::tr("Language"));
    if (!self || !escolha.isValid())
        co_return;
    // The whole app follows the watch's choice.
    LocaleProvider::instance().setLocale(escolha.toString());
    if (self)
        reconstruir();
}

QCoro::Task<void> WatchApp::escolherFormatoDeHora()
{
    QPointer<WatchApp> self(this);
    const auto atual = Hora::formato24h();
    const QList<OpcaoDoPulso> opcoes = {
        {QStringLiteral("auto"), L10n::tr("Automatic (watch)"), std::nullopt, std::nullopt, !atual},
        {QStringLiteral("24"), QStringLiteral("24 h"), std::nullopt, std::nullopt, atual && *atual},
        {QStringLiteral("12"), QStringLiteral("AM–PM"), std::nullopt, std::nullopt, atual && !*atual},
    };
    const QVariant escolha = co_await abrirSeletor(this, opcoes, L10n::tr("Hour format"));
    if (!self || !escolha.isValid())
        co_return;
    const QString v = escolha.toString();
    if (v == u"auto")
        Hora::setFormato24h(std::nullopt);
    else
        Hora::setFormato24h(v == u"24");
    reconstruir();
}

QCoro::Task<void> WatchApp::marcarLidos()
{
    QPointer<WatchApp> self(this);
    try {
        co_await ApiService::instance().markAllNotificationsAsRead();
    } catch (...) {
        // The alerts reload either way.
    }
    if (!self)
        co_return;
    co_await carregarAvisos();
}
