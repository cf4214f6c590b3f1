#include "widgets/areas/area_journey.h"

#include "app_start.h"
#include "l10n/l10n.h"
#include "providers/theme_provider.h"
#include "services/api_service.h"
#include "services/areas/journey_rules.h"
#include "services/areas/ui/teams_link.h"
#include "utils/error_message.h"
#include "widgets/areas/area_style.h"
#include "widgets/areas/area_ui.h"
#include "widgets/common/icon.h"
#include "widgets/common/spinner.h"
#include "widgets/common/toast_notification.h"
#include "widgets/common/wrap_layout.h"

#include <QAccessible>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr QRgb kErroEscuro = 0xFFFCA5A5;
// The light red of the dark theme is unreadable on white; the light theme takes a
// deeper red of the same family.
constexpr QRgb kErroClaro = 0xFFDC2626;

QColor corDoTom(Jornada::Tom tom, const AreaStyle::Tema &t)
{
    switch (tom) {
    case Jornada::Tom::verde:
        return Cores::cor(AreaStyle::kVerde);
    case Jornada::Tom::laranja:
        return Cores::cor(AreaStyle::kLaranja);
    case Jornada::Tom::mudo:
        break;
    }
    return t.mudo;
}

QLabel *texto(const QString &objectName, const QString &css, QWidget *parent)
{
    auto *l = new QLabel(parent);
    l->setObjectName(objectName);
    l->setTextFormat(Qt::PlainText);
    l->setStyleSheet(css);
    return l;
}

// The overall progress: a thin track with fully rounded ends, filled from the left.
class Barra : public QWidget
{
public:
    Barra(double fracao, QColor preenchimento, QColor trilho, QWidget *parent)
        : QWidget(parent), m_fracao(fracao), m_preenchimento(preenchimento), m_trilho(trilho)
    {
        setObjectName(QStringLiteral("areaJourneyBar"));
        setProperty("fracao", fracao);
        setFixedHeight(5);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        const qreal r = height() / 2.0;
        p.setBrush(m_trilho);
        p.drawRoundedRect(QRectF(rect()), r, r);
        if (m_fracao <= 0)
            return;
        // Clipped to the track, so a short fill keeps the rounded start of the bar.
        QPainterPath track;
        track.addRoundedRect(QRectF(rect()), r, r);
        p.setClipPath(track);
        p.setBrush(m_preenchimento);
        const qreal w = width() * m_fracao;
        p.drawRoundedRect(QRectF(0, 0, std::max(w, qreal(height())), height()), r, r);
    }

private:
    double m_fracao;
    QColor m_preenchimento;
    QColor m_trilho;
};

} // namespace

AreaJourney::AreaJourney(QString bookingId, bool ehSolicitante, QWidget *parent)
    : QWidget(parent), _bookingId(std::move(bookingId)), _ehSolicitante(ehSolicitante)
{
    setObjectName(QStringLiteral("areaJourney"));
    _column = new QVBoxLayout(this);
    _column->setContentsMargins(0, 0, 0, 0);
    _column->setSpacing(0);
    connect(&ThemeProvider::instance(), &ThemeProvider::themeModeChanged, this, &AreaJourney::rebuild);
    rebuild();
}

void AreaJourney::setBookingId(const QString &bookingId)
{
    if (bookingId == _bookingId)
        return;
    _bookingId = bookingId;
    if (_iniciado)
        AppStart::runDetached(carregar());
}

void AreaJourney::setEhSolicitante(bool ehSolicitante)
{
    if (ehSolicitante == _ehSolicitante)
        return;
    _ehSolicitante = ehSolicitante;
    rebuild();
}

void AreaJourney::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (_iniciado)
        return;
    _iniciado = true;
    AppStart::runDetached(carregar());
}

QCoro::Task<void> AreaJourney::carregar()
{
    QPointer<AreaJourney> self(this);
    const quint64 pedido = ++_pedido;
    std::exception_ptr failure;
    QJsonObject reply;
    try {
        auto call = ApiService::instance().getAreaJourney(_bookingId);
        reply = co_await std::move(call);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || pedido != _pedido)
        co_return;
    if (failure) {
        _erro = mensagemDeErro(failure);
    } else {
        aplicar(reply);
        _erro.reset();
    }
    _loading = false;
    rebuild();
    Q_EMIT carregado();
}

void AreaJourney::aplicar(const QJsonObject &reply)
{
    _entradas = Jornada::porArea(reply);
    _prontas = Jornada::prontas(reply);
    _total = Jornada::total(reply);
    _tudoPronto = Jornada::tudoPronto(reply);
}

void AreaJourney::_chamarNoTeams(const QStringList &emails)
{
    QPointer<AreaJourney> self(this);
    if (TeamsLink::abrirChat(emails) || !self)
        return;
    TeamsLink::copiarEmails(emails);
    if (self)
        ToastNotification::show(this, L10n::tr(QStringLiteral("Teams did not open. E-mails copied.")), ToastType::info);
}

void AreaJourney::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        rebuild();
    QWidget::changeEvent(event);
}

void AreaJourney::rebuild()
{
    AreaUi::clear(_column);
    if (_ocultoPorVazio && (_loading || _erro || !_entradas.isEmpty())) {
        _ocultoPorVazio = false;
        show();
    }
    const bool dark = ThemeProvider::instance().isDark();
    if (_loading) {
        setAccessibleName(L10n::tr(QStringLiteral("Sign-off progress")));
        _column->setContentsMargins(0, 28, 0, 28);
        auto *spinner = new Spinner(AreaStyle::tema(dark).mudo, this, 18);
        spinner->setObjectName(QStringLiteral("areaJourneySpinner"));
        spinner->setAccessibleName(L10n::tr(QStringLiteral("Loading")));
        _column->addWidget(spinner, 0, Qt::AlignHCenter);
        return;
    }
    if (_erro) {
        setAccessibleName(*_erro);
        _column->setContentsMargins(16, 16, 16, 16);
        auto *erro = texto(QStringLiteral("areaJourneyError"),
                           QStringLiteral("color: %1; font-size: 13px;").arg(AreaStyle::css(dark ? kErroEscuro : kErroClaro)),
                           this);
        erro->setWordWrap(true);
        erro->setText(*_erro);
        erro->setAccessibleName(*_erro);
        _column->addWidget(erro);
        QAccessibleEvent alert(erro, QAccessible::Alert);
        QAccessible::updateAccessibility(&alert);
        return;
    }
    _column->setContentsMargins(0, 0, 0, 0);
    if (_entradas.isEmpty()) {
        setAccessibleName(QString());
        // Hidden, so the owner's layout keeps no gap around it either.
        _ocultoPorVazio = true;
        hide();
        return;
    }

    const AreaStyle::Tema t = AreaStyle::tema(dark);
    auto *card = new QFrame(this);
    card->setObjectName(QStringLiteral("areaJourneyCard"));
    card->setStyleSheet(QStringLiteral("#areaJourneyCard { border: 1px solid %1; border-radius: 14px; background: %2; }")
                            .arg(AreaStyle::css(t.borda), AreaStyle::css(t.superficie)));
    auto *col = new QVBoxLayout(card);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    col->addWidget(cabecalho(card));
    for (qsizetype i = 0; i < _entradas.size(); ++i)
        col->addWidget(_linhaFrente(_entradas.at(i).toObject(), i == 0, card));
    _column->addWidget(card);
}

QWidget *AreaJourney::cabecalho(QWidget *parent)
{
    const bool dark = ThemeProvider::instance().isDark();
    const AreaStyle::Tema t = AreaStyle::tema(dark);
    const QColor verde = Cores::cor(AreaStyle::kVerde);
    auto *header = new QWidget(parent);
    header->setObjectName(QStringLiteral("areaJourneyHeader"));
    auto *col = new QVBoxLayout(header);
    col->setContentsMargins(16, 14, 16, 14);
    col->setSpacing(8);

    auto *top = new QHBoxLayout;
    top->setSpacing(10);
    auto *icon = Icon::label(_tudoPronto ? QStringLiteral("verified") : QStringLiteral("route"), 20,
                             _tudoPronto ? verde : t.mudo, header);
    icon->setObjectName(QStringLiteral("areaJourneyIcon"));
    icon->setProperty("icone", _tudoPronto ? QStringLiteral("verified") : QStringLiteral("route"));
    top->addWidget(icon);
    const QString titulo = _tudoPronto ? L10n::tr(QStringLiteral("All poles signed off"))
                                       : L10n::tr(QStringLiteral("Sign-off progress"));
    auto *title = texto(QStringLiteral("areaJourneyTitle"),
                        QStringLiteral("font-weight: 600; font-size: 14px; color: %1;").arg(AreaStyle::css(t.texto)), header);
    title->setWordWrap(true);
    title->setText(titulo);
    top->addWidget(title, 1);
    auto *counter = texto(QStringLiteral("areaJourneyCounter"),
                          QStringLiteral("font-weight: 700; font-size: 13px; color: %1;")
                              .arg(AreaStyle::css(_tudoPronto ? verde : t.texto)),
                          header);
    counter->setText(Jornada::contador(_prontas, _total));
    counter->setAccessibleName(L10n::trArgs(QStringLiteral("%s of %s areas signed off"), {_prontas, _total}));
    top->addWidget(counter);
    col->addLayout(top);

    auto *sub = texto(QStringLiteral("areaJourneySubtitle"),
                      QStringLiteral("font-size: 12px; color: %1;").arg(AreaStyle::css(t.mudo)), header);
    sub->setWordWrap(true);
    // A reviewer who could approve before every pole signed is told which are missing,
    // instead of a promise the approval would not keep.
    QStringList faltam;
    for (const QJsonValue &v : std::as_const(_entradas))
        if (Jornada::estadoDe(v.toObject()) != Jornada::Estado::pronta)
            faltam << L10n::tr(Jornada::tituloDe(v.toObject()));
    if (_ehSolicitante)
        sub->setText(L10n::tr(QStringLiteral("Each pole reviews its own part. Ping whoever is still pending.")));
    else if (!_tudoPronto && !faltam.isEmpty())
        sub->setText(L10n::trArgs(QStringLiteral("Still to sign off: %s. An approval given now confirms the date without them."),
                                  {faltam.join(QStringLiteral(", "))}));
    else
        sub->setText(L10n::tr(QStringLiteral("A booking is only approved once every pole below has signed off.")));
    col->addWidget(sub);

    auto *bar = new Barra(Jornada::fracao(_prontas, _total),
                          _tudoPronto ? verde : Cores::cor(AreaStyle::kLaranja), t.borda, header);
    bar->setAccessibleName(counter->accessibleName());
    col->addWidget(bar);
    setAccessibleName(titulo);
    return header;
}

QWidget *AreaJourney::_linhaFrente(const QJsonObject &entry, bool primeira, QWidget *parent)
{
    const AreaStyle::Tema t = AreaStyle::tema(ThemeProvider::instance().isDark());
    const Jornada::Estado estado = Jornada::estadoDe(entry);
    const QColor cor = corDoTom(Jornada::tomDe(estado), t);
    const QString titulo = Jornada::tituloDe(entry);

    auto *row = new QFrame(parent);
    row->setObjectName(QStringLiteral("areaJourneyRow"));
    row->setProperty("area", entry.value(QStringLiteral("area")).toString());
    row->setAccessibleName(titulo);
    row->setStyleSheet(primeira ? QStringLiteral("#areaJourneyRow { border: none; background: transparent; }")
                                : QStringLiteral("#areaJourneyRow { border: none; border-top: 1px solid %1; "
                                                 "background: transparent; }")
                                      .arg(AreaStyle::css(t.borda)));
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(16, 12, 12, 12);
    h->setSpacing(12);

    const QString icone = Jornada::iconeDe(entry);
    auto *disc = new QLabel(row);
    disc->setObjectName(QStringLiteral("areaJourneyDisc"));
    disc->setProperty("icone", icone);
    disc->setFixedSize(30, 30);
    disc->setAlignment(Qt::AlignCenter);
    disc->setPixmap(Icon::pixmap(icone, 16, cor, devicePixelRatioF()));
    disc->setStyleSheet(QStringLiteral("background: %1; border-radius: 15px;").arg(AreaStyle::css(cor.rgba(), 0.15)));
    h->addWidget(disc, 0, Qt::AlignTop);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(3);
    // The pill goes under the title when a long translation leaves no room beside it.
    auto *titleLine = new QWidget(row);
    auto *titleRow = new WrapLayout(titleLine, 8, 4);
    titleRow->setContentsMargins(0, 0, 0, 0);
    auto *title = texto(QStringLiteral("areaJourneyRowTitle"),
                        QStringLiteral("font-weight: 600; font-size: 13px; color: %1;").arg(AreaStyle::css(t.texto)),
                        titleLine);
    title->setText(titulo);
    titleRow->addWidget(title);
    // One area's state, not the queue's counter of signed bookings: a text of its own.
    auto *pill = AreaUi::selo(L10n::trIn(QStringLiteral("journey"), Jornada::seloDe(estado)), cor, {}, titleLine);
    for (auto *l : pill->findChildren<QLabel *>())
        l->setWordWrap(false);
    titleRow->addWidget(pill);
    texts->addWidget(titleLine);

    auto *scope = texto(QStringLiteral("areaJourneyScope"),
                        QStringLiteral("font-size: 12px; color: %1;").arg(AreaStyle::css(t.mudo)), row);
    scope->setWordWrap(true);
    scope->setText(Jornada::escopoDaEntrada(entry));
    scope->setVisible(!scope->text().isEmpty());
    texts->addWidget(scope);

    const Jornada::LinhaDePessoas pessoas = Jornada::linhaDePessoas(entry);
    auto *people = texto(QStringLiteral("areaJourneyPeople"),
                         QStringLiteral("font-size: 12px; color: %1;")
                             .arg(AreaStyle::css(pessoas.alerta ? Cores::cor(AreaStyle::kLaranja) : t.mudo)),
                         row);
    people->setWordWrap(true);
    people->setText(pessoas.texto);
    people->setProperty("alerta", pessoas.alerta);
    texts->addWidget(people);
    h->addLayout(texts, 1);

    if (Jornada::mostraChamar(entry)) {
        const QStringList emails = Jornada::emailsParaChamar(entry);
        auto *ping = new QToolButton(row);
        ping->setObjectName(QStringLiteral("areaJourneyPing"));
        const QString tip = L10n::tr(QStringLiteral("Ping on Teams"));
        ping->setToolTip(tip);
        // Every waiting row has one: the spoken name says which.
        ping->setAccessibleName(L10n::trArgs(QStringLiteral("Ping on Teams about %s"), {titulo}));
        ping->setIcon(QIcon(Icon::pixmap(QStringLiteral("chat_bubble_outline"), 18, t.mudo, 2.0)));
        ping->setIconSize(QSize(18, 18));
        ping->setAutoRaise(true);
        ping->setCursor(Qt::PointingHandCursor);
        ping->setFixedSize(34, 34);
        connect(ping, &QToolButton::clicked, this, [this, emails] { _chamarNoTeams(emails); });
        h->addWidget(ping, 0, Qt::AlignVCenter);
    }
    return row;
}
