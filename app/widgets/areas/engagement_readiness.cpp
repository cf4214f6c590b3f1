#include "widgets/areas/engagement_readiness.h"

#include "app_start.h"
#include "l10n/l10n.h"
#include "providers/auth_provider.h"
#include "providers/theme_provider.h"
#include "services/api_service.h"
#include "services/areas/approval_areas.h"
#include "services/areas/readiness_rules.h"
#include "services/areas/ui/area_hooks.h"
#include "services/navigation_service.h"
#include "services/router/session_source.h"
#include "services/shell/ui/drawer_service.h"
#include "services/ui/router/root_navigator.h"
#include "widgets/areas/area_style.h"
#include "widgets/areas/area_ui.h"
#include "widgets/common/icon.h"
#include "widgets/common/spinner.h"
#include "widgets/common/wrap_layout.h"

#include <QAbstractButton>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QStyle>
#include <QStyleOption>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr QRgb kCinza = 0xFF9CA3AF;

EngagementReadiness::UserSource &userSource()
{
    static EngagementReadiness::UserSource source;
    return source;
}

std::optional<User> usuarioDoApp(QWidget *context)
{
    RootNavigator *nav = context ? rootNavigatorOf(context) : nullptr;
    if (!nav)
        nav = dynamic_cast<RootNavigator *>(NavigationService::instance().context());
    if (!nav)
        return std::nullopt;
    if (auto *auth = qobject_cast<AuthProvider *>(nav->session()))
        return auth->currentUser();
    return std::nullopt;
}

// A card: a button sized by its row, so a subtitle that wraps keeps its lines; it paints
// nothing itself, the frame is its style sheet.
class CardRow : public QAbstractButton
{
public:
    using QAbstractButton::QAbstractButton;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override { return layout()->totalHeightForWidth(w); }
    QSize sizeHint() const override { return layout()->totalSizeHint(); }
    QSize minimumSizeHint() const override { return layout()->totalMinimumSize(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // Style sheets draw a button's frame only through the style; do it here.
        QStyleOption opt;
        opt.initFrom(this);
        QPainter p(this);
        style()->drawPrimitive(QStyle::PE_Widget, &opt, &p, this);
    }
};

} // namespace

void EngagementReadiness::setUserSource(UserSource source)
{
    userSource() = std::move(source);
}

EngagementReadiness::EngagementReadiness(QString bookingId, std::optional<QStringList> experiencias, QString titulo,
                                         QWidget *parent)
    : QFrame(parent)
    , m_bookingId(std::move(bookingId))
    , m_experiencias(experiencias.value_or(QStringList()))
    , m_titulo(std::move(titulo))
{
    setObjectName(QStringLiteral("engagementReadiness"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    m_box = new QFrame(this);
    m_box->setObjectName(QStringLiteral("engagementReadinessBox"));
    m_column = new QVBoxLayout(m_box);
    m_column->setContentsMargins(16, 14, 16, 16);
    m_column->setSpacing(10);
    outer->addWidget(m_box);
    // Drawn on the next turn, once the window has taken the new theme.
    connect(&ThemeProvider::instance(), &ThemeProvider::themeModeChanged, this,
            [this] { QTimer::singleShot(0, this, &EngagementReadiness::render); });
    seguirSessao();
    // A block that shows nothing asks the service nothing either, until a switch of
    // user or role makes it concern the one signed in.
    aoMudarSessao();
}

void EngagementReadiness::seguirSessao()
{
    RootNavigator *nav = rootNavigatorOf(this);
    if (!nav)
        nav = dynamic_cast<RootNavigator *>(NavigationService::instance().context());
    QObject *source = nav ? nav->session() : nullptr;
    if (source == m_sessao)
        return;
    if (m_sessao)
        disconnect(m_sessao, nullptr, this, nullptr);
    m_sessao = source;
    if (source)
        connect(nav->session(), &SessionSource::changed, this, &EngagementReadiness::aoMudarSessao);
}

void EngagementReadiness::aoMudarSessao()
{
    render();
    if (exibido() && !m_pediu) {
        m_pediu = true;
        _carregar();
    }
}

bool EngagementReadiness::event(QEvent *e)
{
    // Moved into another window: follow that window's session from now on.
    if (e->type() == QEvent::ParentChange)
        seguirSessao();
    return QFrame::event(e);
}

std::optional<User> EngagementReadiness::usuario()
{
    return userSource() ? userSource()(this) : usuarioDoApp(this);
}

bool EngagementReadiness::exibido() const
{
    return !isHidden();
}

QAbstractButton *EngagementReadiness::cartao(AreaAprovacao area) const
{
    return m_box->findChild<QAbstractButton *>(QStringLiteral("readinessCard_") + AreaAprovacaoX::codigo(area));
}

QCoro::Task<void> EngagementReadiness::_carregar()
{
    const QPointer<EngagementReadiness> self(this);
    std::optional<QJsonArray> reply;
    try {
        auto call = ApiService::instance().getAreaApprovals(m_bookingId);
        reply = co_await std::move(call);
    } catch (...) {
        // The cards keep what they held; the block has no message of its own.
    }
    if (!self)
        co_return;
    if (reply)
        _registros = *reply;
    _carregando = false;
    render();
    Q_EMIT carregado();
}

void EngagementReadiness::abrir(AreaAprovacao area)
{
    const std::optional<User> user = usuario();
    if (!Prontidao::podeAbrir(user, area))
        return;
    const QPointer<EngagementReadiness> self(this);
    auto shown = AreaHooks::instance().abrirPainelDeAprovacao(this, area, m_bookingId, [self] {
        if (self)
            self->_carregar();
    }, m_titulo, user->id());
    // A save rebuilds the cards under the panel; the focus comes back to the area's
    // new card when the panel closes, not to the first control of the page.
    AppStart::runDetached(focarAoFechar(std::move(shown), self, area));
}

QCoro::Task<void> EngagementReadiness::focarAoFechar(QCoro::Task<void> panel, QPointer<EngagementReadiness> block,
                                                     AreaAprovacao area)
{
    co_await std::move(panel);
    if (!block)
        co_return;
    if (QAbstractButton *card = block->cartao(area); card && card->isVisible())
        card->setFocus(Qt::OtherFocusReason);
}

void EngagementReadiness::render()
{
    AreaUi::clear(m_column);
    const std::optional<User> user = usuario();
    // Nothing at all, not even the frame, for a user the block does not concern.
    const bool shown = Prontidao::mostraBloco(user);
    if (isHidden() == shown)
        setVisible(shown);
    if (!shown)
        return;
    const bool dark = AreaStyle::escuro(this);
    const AreaStyle::Tema t = AreaStyle::tema(dark);
    m_box->setStyleSheet(QStringLiteral("#engagementReadinessBox { border: 1px solid %1; border-radius: 14px; background: %2; }")
                             .arg(AreaStyle::css(t.borda), AreaStyle::css(t.superficie)));

    auto *header = new QWidget(m_box);
    auto *hl = new QHBoxLayout(header);
    hl->setContentsMargins(0, 0, 0, 0);
    hl->setSpacing(8);
    const QString heading = L10n::tr(QStringLiteral("Readiness"));
    auto *title = new QLabel(heading, header);
    title->setObjectName(QStringLiteral("readinessTitle"));
    title->setAccessibleName(heading);
    title->setStyleSheet(QStringLiteral("font-weight: 700; font-size: 15px; color: %1;").arg(AreaStyle::css(t.texto)));
    hl->addWidget(title);
    if (!_carregando && Prontidao::_tudoPronto(_registros)) {
        auto *verified = Icon::label(QStringLiteral("verified"), 20, Cores::cor(AreaStyle::kVerde), header);
        verified->setObjectName(QStringLiteral("readinessVerified"));
        verified->setAccessibleName(L10n::tr(QStringLiteral("Every area is ready")));
        verified->setToolTip(verified->accessibleName());
        hl->addWidget(verified);
    }
    hl->addStretch(1);
    m_column->addWidget(header);

    if (!m_experiencias.isEmpty())
        m_column->addWidget(buildChips(m_box, t.texto, t.mudo, t.borda));

    if (_carregando) {
        auto *spinner = new Spinner(Cores::cor(AreaStyle::kVerde), m_box, 18);
        spinner->setObjectName(QStringLiteral("readinessSpinner"));
        spinner->setAccessibleName(L10n::tr(QStringLiteral("Loading…")));
        m_column->addWidget(spinner, 0, Qt::AlignHCenter);
        return;
    }
    for (AreaAprovacao area : Prontidao::_areasExibidas(_registros))
        m_column->addWidget(buildCard(area, user, m_box));
}

QWidget *EngagementReadiness::buildChips(QWidget *parent, const QColor &text, const QColor &muted, const QColor &border)
{
    auto *block = new QWidget(parent);
    block->setObjectName(QStringLiteral("readinessExperiences"));
    auto *bl = new QVBoxLayout(block);
    bl->setContentsMargins(0, 2, 0, 4);
    bl->setSpacing(8);
    const QString caption = L10n::tr(QStringLiteral("Requested experiences"));
    auto *label = new QLabel(caption.toUpper(), block);
    label->setObjectName(QStringLiteral("readinessExperiencesCaption"));
    label->setAccessibleName(caption);
    label->setStyleSheet(QStringLiteral("font-size: 11px; font-weight: 700; letter-spacing: 1px; color: %1;")
                             .arg(AreaStyle::css(muted)));
    bl->addWidget(label);
    auto *chips = new QWidget(block);
    auto *wrap = new WrapLayout(chips, 6, 6);
    wrap->setContentsMargins(0, 0, 0, 0);
    for (const QString &key : std::as_const(m_experiencias)) {
        QString icon = QStringLiteral("circle");
        QString name = L10n::tr(key);
        for (const OpcaoCatalogo &o : catalogoDeExperiencias())
            if (o.key == key) {
                icon = o.icon;
                name = L10n::tr(o.label);
                break;
            }
        auto *chip = new QFrame(chips);
        chip->setObjectName(QStringLiteral("readinessExperience"));
        chip->setProperty("key", key);
        chip->setProperty("icon", icon);
        chip->setAccessibleName(name);
        chip->setStyleSheet(QStringLiteral("#readinessExperience { border: 1px solid %1; border-radius: 13px; background: transparent; }")
                                .arg(AreaStyle::css(border)));
        auto *row = new QHBoxLayout(chip);
        row->setContentsMargins(8, 3, 10, 3);
        row->setSpacing(5);
        row->addWidget(Icon::label(icon, 14, muted, chip));
        auto *l = new QLabel(name, chip);
        l->setObjectName(QStringLiteral("readinessExperienceLabel"));
        l->setStyleSheet(QStringLiteral("font-size: 12px; color: %1; border: none;").arg(AreaStyle::css(text)));
        row->addWidget(l);
        wrap->addWidget(chip);
    }
    bl->addWidget(chips);
    return block;
}

QAbstractButton *EngagementReadiness::buildCard(AreaAprovacao area, const std::optional<User> &user, QWidget *parent)
{
    const AreaStyle::Tema t = AreaStyle::tema(AreaStyle::escuro(this));
    const std::optional<QJsonObject> registro = Prontidao::_daArea(_registros, area);
    const Prontidao::Estado estado = Prontidao::estadoDe(registro);
    const Prontidao::Final final = Prontidao::finalDe(user, area, estado);
    const QString code = AreaAprovacaoX::codigo(area);

    auto *card = new CardRow(parent);
    card->setObjectName(QStringLiteral("readinessCard_") + code);
    card->setProperty("estado", int(estado));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    card->setSizePolicy(policy);
    QString icon = QString::fromLatin1(infoDe(area).icon);
    QColor iconColour = t.mudo;
    QString frame = QStringLiteral("#%1 { border: 1px solid %2; border-radius: 12px; background: transparent; }")
                        .arg(card->objectName(), AreaStyle::css(t.borda));
    QString subtitleCss = QStringLiteral("font-size: 12px; color: %1;").arg(AreaStyle::css(t.mudo));
    switch (estado) {
    case Prontidao::Estado::pronto:
        icon = QStringLiteral("check_circle");
        iconColour = Cores::cor(AreaStyle::kVerde);
        frame = QStringLiteral("#%1 { border: 1px solid %2; border-radius: 12px; background: %3; }")
                    .arg(card->objectName(), AreaStyle::css(AreaStyle::kVerde, 0.5), AreaStyle::css(AreaStyle::kVerde, 0.06));
        break;
    case Prontidao::Estado::aguardandoSolicitante:
        icon = QStringLiteral("hourglass_empty");
        iconColour = Cores::cor(AreaStyle::kLaranja);
        frame = QStringLiteral("#%1 { border: 1px solid %2; border-radius: 12px; background: %3; }")
                    .arg(card->objectName(), AreaStyle::css(AreaStyle::kLaranja, 0.5), AreaStyle::css(AreaStyle::kLaranja, 0.06));
        subtitleCss = QStringLiteral("font-size: 12px; font-weight: 600; color: %1;").arg(AreaStyle::css(AreaStyle::kLaranja));
        break;
    case Prontidao::Estado::pendente:
        break;
    }
    card->setStyleSheet(frame);

    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(12);
    auto *lead = Icon::label(icon, 22, iconColour, card);
    lead->setObjectName(QStringLiteral("readinessCardIcon"));
    lead->setProperty("icon", icon);
    lead->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(lead);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    const QString label = rotuloDe(area);
    auto *name = new QLabel(label, card);
    name->setObjectName(QStringLiteral("readinessCardTitle"));
    name->setStyleSheet(QStringLiteral("font-weight: 600; font-size: 14px; color: %1; border: none;").arg(AreaStyle::css(t.texto)));
    name->setAttribute(Qt::WA_TransparentForMouseEvents);
    const QString subtitle = Prontidao::subtitulo(area, registro);
    auto *sub = new QLabel(subtitle, card);
    sub->setObjectName(QStringLiteral("readinessCardSubtitle"));
    sub->setWordWrap(true);
    sub->setTextFormat(Qt::PlainText);
    sub->setStyleSheet(subtitleCss + QStringLiteral(" border: none;"));
    sub->setAttribute(Qt::WA_TransparentForMouseEvents);
    texts->addWidget(name);
    texts->addWidget(sub);
    row->addLayout(texts, 1);

    QString accessible = label + QStringLiteral(", ") + subtitle;
    switch (final) {
    case Prontidao::Final::chevron: {
        auto *chevron = Icon::label(QStringLiteral("chevron_right"), 22, t.mudo, card);
        chevron->setObjectName(QStringLiteral("readinessCardChevron"));
        chevron->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(chevron);
        card->setCursor(Qt::PointingHandCursor);
        card->setFocusPolicy(Qt::StrongFocus);
        card->setAccessibleDescription(L10n::tr(QStringLiteral("Opens the area's sign-off")));
        connect(card, &QAbstractButton::clicked, this, [this, area] { abrir(area); });
        break;
    }
    case Prontidao::Final::pendente: {
        const QString pending = L10n::tr(QStringLiteral("Pending"));
        auto *pill = AreaUi::selo(pending, QColor(kCinza), {}, card);
        pill->setObjectName(QStringLiteral("readinessCardPending"));
        // The shared pill styles itself by its own name; under this one it keeps that look.
        pill->setStyleSheet(QStringLiteral("QFrame#readinessCardPending{background:%1;border-radius:9px;}")
                                .arg(AreaUi::cssRgba(QColor(kCinza), 0.16)));
        pill->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(pill, 0, Qt::AlignVCenter);
        accessible += QStringLiteral(", ") + pending;
        card->setFocusPolicy(Qt::NoFocus);
        break;
    }
    case Prontidao::Final::nada:
        card->setFocusPolicy(Qt::NoFocus);
        break;
    }
    card->setProperty("podeAbrir", final == Prontidao::Final::chevron);
    card->setAccessibleName(accessible);
    return card;
}

void EngagementReadiness::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        render();
    QFrame::changeEvent(event);
}
