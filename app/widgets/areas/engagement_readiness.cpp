/*
 * Draws a block of sign-off cards for one booking, one card per area, and opens an area's approval
 * panel when its card is clicked. A session change leads to a redraw, and the first time the block
 * is shown to a user it concerns it also starts the load, which stores the reply and redraws.
 * Drawing always clears the column and builds it again from the stored records and the current
 * user, so no card widget survives a redraw. Rules about who sees what come from Readiness; the
 * code here turns the answers into widgets. Coroutines and callbacks hold the block through a
 * QPointer, since it may be destroyed while they wait.
 */
#include "widgets/areas/engagement_readiness.h"

#include "app_start.h"
#include "l10n/l10n.h"
#include "l10n/letter_spacing.h"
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

constexpr QRgb kReadinessGrey = 0xFF9CA3AF;

// The static lives inside the function so that it is built on first use, whenever setUserSource is
// first called. It starts out empty, and maybeUser takes an empty source as the cue to use
// appUser.
EngagementReadiness::UserSource &readinessUserSource()
{
    static EngagementReadiness::UserSource source;
    return source;
}

// Looks for the navigator of the context's own window first and falls back to the application-wide
// one. The result is empty when there is no navigator, or when its session is not an AuthProvider.
std::optional<User> appUser(QWidget *context)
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
    // The size overrides all go through layout() without a null check, so a row needs its layout
    // before anything asks for its size; buildCard installs one.
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override { return layout()->totalHeightForWidth(w); }
    QSize sizeHint() const override { return layout()->totalSizeHint(); }
    QSize minimumSizeHint() const override { return layout()->totalMinimumSize(); }

protected:
    // QAbstractButton leaves paintEvent pure virtual, so a subclass has to supply one even if it
    // only draws the frame.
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

// Replaces the source for every block at once, but redraws none: a block already built picks it up
// at its next render. Passing an empty function brings the session lookup back.
void EngagementReadiness::setUserSource(UserSource source)
{
    readinessUserSource() = std::move(source);
}

// A missing experience list is stored as an empty one, and render then leaves the chips out
// altogether.
EngagementReadiness::EngagementReadiness(QString bookingId, std::optional<QStringList> experienceKeys, QString title,
                                         QWidget *parent)
    : QFrame(parent)
    , m_bookingId(std::move(bookingId))
    , m_experiences(experienceKeys.value_or(QStringList()))
    , m_title(std::move(title))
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
    // The box and column must exist by this point, because onChangeSession below renders into them
    // immediately.
    followSession();
    // A block that shows nothing asks the service nothing either, until a switch of
    // user or role makes it concern the one signed in.
    onChangeSession();
}

// Connects to the session of the window the block is in now. An unchanged source returns early,
// since connecting twice would run onChangeSession twice per change; a replaced one is
// disconnected first, so the old window's session no longer redraws this block.
void EngagementReadiness::followSession()
{
    RootNavigator *nav = rootNavigatorOf(this);
    if (!nav)
        nav = dynamic_cast<RootNavigator *>(NavigationService::instance().context());
    QObject *source = nav ? nav->session() : nullptr;
    if (source == m_session)
        return;
    if (m_session)
        disconnect(m_session, nullptr, this, nullptr);
    m_session = source;
    if (source)
        connect(nav->session(), &SessionSource::changed, this, &EngagementReadiness::onChangeSession);
}

// render must come first: it sets the visibility that wasShown reads. m_asked lets this path load
// once only, so a block hidden at first loads when a later session change reveals it, and further
// changes just redraw. Later loads come from the approval panel's callback.
void EngagementReadiness::onChangeSession()
{
    render();
    if (wasShown() && !m_asked) {
        m_asked = true;
        _carregar();
    }
}

// ParentChange is delivered once the new parent is in place, so the navigator lookup already sees
// the new window.
bool EngagementReadiness::event(QEvent *e)
{
    // Moved into another window: follow that window's session from now on.
    if (e->type() == QEvent::ParentChange)
        followSession();
    return QFrame::event(e);
}

// Asked afresh at each render and click rather than cached, so a change of user needs no
// invalidation here.
std::optional<User> EngagementReadiness::maybeUser()
{
    return readinessUserSource() ? readinessUserSource()(this) : appUser(this);
}

// Reads the widget's own hidden flag, not isVisible(), which stays false until the whole window is
// on screen and would hold back the load started from the constructor.
bool EngagementReadiness::wasShown() const
{
    return !isHidden();
}

// Finds the card by the object name buildCard gives it, so the two must stay in step. Returns null
// when the area has no card, as while the spinner is up or the block is hidden.
QAbstractButton *EngagementReadiness::cardItem(AreaAprovacao area) const
{
    return m_box->findChild<QAbstractButton *>(QStringLiteral("readinessCard_") + AreaAprovacaoX::code(area));
}

// Fetches the records and redraws. A failure leaves m_records alone but still ends the loading
// state and emits feedbackLoaded, so the spinner cannot stay up and listeners hear about either
// outcome.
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
    // The block may have been destroyed during the wait; no member may be touched before this
    // check.
    if (!self)
        co_return;
    if (reply)
        m_records = *reply;
    m_loading = false;
    render();
    Q_EMIT feedbackLoaded();
}

// Permission is checked again at the click, because the session may have changed since the card
// was drawn. The user->id() call further down relies on canOpen having refused an absent user.
void EngagementReadiness::openWindow(AreaAprovacao area)
{
    const std::optional<User> user = maybeUser();
    if (!Readiness::canOpen(user, area))
        return;
    const QPointer<EngagementReadiness> self(this);
    auto shown = AreaHooks::instance().openApprovalPanel(this, area, m_bookingId, [self] {
        if (self)
            self->_carregar();
    }, m_title, user->id());
    // A save rebuilds the cards under the panel; the focus comes back to the area's
    // new card when the panel closes, not to the first control of the page.
    AppStart::runDetached(focusOnClose(std::move(shown), self, area));
}

// The arguments are taken by value so that the coroutine's frame owns them across the wait. The
// card is looked up only after the panel closes, because a reload in between deletes the one that
// was clicked.
QCoro::Task<void> EngagementReadiness::focusOnClose(QCoro::Task<void> panel, QPointer<EngagementReadiness> block,
                                                     AreaAprovacao area)
{
    co_await std::move(panel);
    if (!block)
        co_return;
    if (QAbstractButton *card = block->cardItem(area); card && card->isVisible())
        card->setFocus(Qt::OtherFocusReason);
}

// Safe to call repeatedly, as it starts from an empty column; anything that must survive a redraw
// belongs in a member, not in a child widget.
void EngagementReadiness::render()
{
    AreaUi::clear(m_column);
    const std::optional<User> user = maybeUser();
    // Nothing at all, not even the frame, for a user the block does not concern.
    const bool shown = Readiness::showsBlock(user);
    // The two are equal exactly when the visibility is wrong: hidden (true) and wanted (true)
    // calls setVisible(true), while visible (false) and wanted (true) differ and nothing is
    // called.
    if (isHidden() == shown)
        setVisible(shown);
    if (!shown)
        return;
    const bool dark = AreaStyle::isDark(this);
    const AreaStyle::Theme t = AreaStyle::theme(dark);
    // The selector names the box, so the border and background do not cascade to the labels inside
    // it.
    m_box->setStyleSheet(QStringLiteral("#engagementReadinessBox { border: 1px solid %1; border-radius: 14px; background: %2; }")
                             .arg(AreaStyle::css(t.borderColour), AreaStyle::css(t.surface)));

    auto *header = new QWidget(m_box);
    auto *hl = new QHBoxLayout(header);
    hl->setContentsMargins(0, 0, 0, 0);
    hl->setSpacing(8);
    const QString heading = L10n::tr(QStringLiteral("Readiness"));
    auto *title = new QLabel(heading, header);
    title->setObjectName(QStringLiteral("readinessTitle"));
    title->setAccessibleName(heading);
    title->setStyleSheet(QStringLiteral("font-weight: 700; font-size: 15px; color: %1;").arg(AreaStyle::css(t.text)));
    hl->addWidget(title);
    // Held back while loading, when m_records does not yet hold the reply.
    if (!m_loading && Readiness::_tudoPronto(m_records)) {
        auto *verified = Icon::label(QStringLiteral("verified"), 20, Palette::colour(AreaStyle::kGreen), header);
        verified->setObjectName(QStringLiteral("readinessVerified"));
        verified->setAccessibleName(L10n::tr(QStringLiteral("Every area is ready")));
        verified->setToolTip(verified->accessibleName());
        hl->addWidget(verified);
    }
    hl->addStretch(1);
    m_column->addWidget(header);

    if (!m_experiences.isEmpty())
        m_column->addWidget(buildChips(m_box, t.text, t.muted, t.borderColour));

    // Returns before any card is built, so the heading and chips show during the first load but
    // the areas do not.
    if (m_loading) {
        auto *spinner = new Spinner(Palette::colour(AreaStyle::kGreen), m_box, 18);
        spinner->setObjectName(QStringLiteral("readinessSpinner"));
        spinner->setAccessibleName(L10n::tr(QStringLiteral("Loading…")));
        m_column->addWidget(spinner, 0, Qt::AlignHCenter);
        return;
    }
    for (AreaAprovacao area : Readiness::_areasExibidas(m_records))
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
    // Only the drawn text is in capitals; the accessible name keeps the caption as translated.
    auto *label = new QLabel(caption.toUpper(), block);
    label->setObjectName(QStringLiteral("readinessExperiencesCaption"));
    label->setAccessibleName(caption);
    label->setStyleSheet(QStringLiteral("font-size: 11px; font-weight: 700; color: %1;").arg(AreaStyle::css(muted))
                         + LetterSpacing::css(label->text(), 1));
    bl->addWidget(label);
    auto *chips = new QWidget(block);
    auto *wrap = new WrapLayout(chips, 6, 6);
    wrap->setContentsMargins(0, 0, 0, 0);
    // A key found in the catalogue takes that entry's icon and label, the first match winning. An
    // unknown key still gets a chip, with the circle icon and the translation of the key itself.
    for (const QString &key : std::as_const(m_experiences)) {
        QString icon = QStringLiteral("circle");
        QString name = L10n::tr(key);
        for (const OpcaoCatalogo &o : experiencesCatalogue())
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

// Two separate answers shape a card: the record's state picks the icon, colours and frame, while
// finalOf picks what stands at the right end and whether the card reacts to a click.
QAbstractButton *EngagementReadiness::buildCard(AreaAprovacao area, const std::optional<User> &user, QWidget *parent)
{
    const AreaStyle::Theme t = AreaStyle::theme(AreaStyle::isDark(this));
    const std::optional<QJsonObject> record = Readiness::_daArea(m_records, area);
    const Readiness::Situation currentState = Readiness::stateOf(record);
    const Readiness::Final final = Readiness::finalOf(user, area, currentState);
    const QString code = AreaAprovacaoX::code(area);

    auto *card = new CardRow(parent);
    card->setObjectName(QStringLiteral("readinessCard_") + code);
    card->setProperty("estado", int(currentState));
    // Lets the column stretch the card across and take its height from the width, so a subtitle
    // that wraps onto a second line makes the card taller.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    card->setSizePolicy(policy);
    // These defaults are the pending look; the switch overrides them for the other two states.
    QString icon = QString::fromLatin1(infoOf(area).icon);
    QColor iconColour = t.muted;
    QString frame = QStringLiteral("#%1 { border: 1px solid %2; border-radius: 12px; background: transparent; }")
                        .arg(card->objectName(), AreaStyle::css(t.borderColour));
    QString subtitleCss = QStringLiteral("font-size: 12px; color: %1;").arg(AreaStyle::css(t.muted));
    switch (currentState) {
    case Readiness::Situation::isReady:
        icon = QStringLiteral("check_circle");
        iconColour = Palette::colour(AreaStyle::kGreen);
        // The frame is tied to the card's own object name, so the labels inside do not inherit it.
        // The same green serves twice, at 0.5 for the border and 0.06 for the fill.
        frame = QStringLiteral("#%1 { border: 1px solid %2; border-radius: 12px; background: %3; }")
                    .arg(card->objectName(), AreaStyle::css(AreaStyle::kGreen, 0.5), AreaStyle::css(AreaStyle::kGreen, 0.06));
        break;
    case Readiness::Situation::awaitingRequester:
        icon = QStringLiteral("hourglass_empty");
        iconColour = Palette::colour(AreaStyle::kOrange);
        frame = QStringLiteral("#%1 { border: 1px solid %2; border-radius: 12px; background: %3; }")
                    .arg(card->objectName(), AreaStyle::css(AreaStyle::kOrange, 0.5), AreaStyle::css(AreaStyle::kOrange, 0.06));
        subtitleCss = QStringLiteral("font-size: 12px; font-weight: 600; color: %1;").arg(AreaStyle::css(AreaStyle::kOrange));
        break;
    case Readiness::Situation::pending:
        break;
    }
    card->setStyleSheet(frame);

    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(12);
    auto *lead = Icon::label(icon, 22, iconColour, card);
    lead->setObjectName(QStringLiteral("readinessCardIcon"));
    lead->setProperty("icon", icon);
    // The mouse passes through the card's contents, so a press anywhere on the row lands on the
    // button itself.
    lead->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(lead);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    const QString label = labelOf(area);
    auto *name = new QLabel(label, card);
    name->setObjectName(QStringLiteral("readinessCardTitle"));
    name->setStyleSheet(QStringLiteral("font-weight: 600; font-size: 14px; color: %1; border: none;").arg(AreaStyle::css(t.text)));
    name->setAttribute(Qt::WA_TransparentForMouseEvents);
    const QString subtitle = Readiness::subtitle(area, record);
    auto *sub = new QLabel(subtitle, card);
    sub->setObjectName(QStringLiteral("readinessCardSubtitle"));
    sub->setWordWrap(true);
    // Without this QLabel guesses the format, and text that looks like markup would be rendered
    // instead of shown as written.
    sub->setTextFormat(Qt::PlainText);
    sub->setStyleSheet(subtitleCss + QStringLiteral(" border: none;"));
    sub->setAttribute(Qt::WA_TransparentForMouseEvents);
    texts->addWidget(name);
    texts->addWidget(sub);
    row->addLayout(texts, 1);

    // Gathers the row into one name for assistive tools: label, then subtitle, then the pending
    // word if the pill is added below.
    QString accessible = label + QStringLiteral(", ") + subtitle;
    // Only the chevron case connects the click, takes focus and shows the hand cursor. The other
    // two set NoFocus, so Tab skips cards that would do nothing.
    switch (final) {
    case Readiness::Final::chevron: {
        auto *chevron = Icon::label(QStringLiteral("chevron_right"), 22, t.muted, card);
        chevron->setObjectName(QStringLiteral("readinessCardChevron"));
        chevron->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(chevron);
        card->setCursor(Qt::PointingHandCursor);
        card->setFocusPolicy(Qt::StrongFocus);
        card->setAccessibleDescription(L10n::tr(QStringLiteral("Opens the area's sign-off")));
        connect(card, &QAbstractButton::clicked, this, [this, area] { openWindow(area); });
        break;
    }
    case Readiness::Final::pending: {
        const QString pending = L10n::tr(QStringLiteral("Pending"));
        auto *pill = AreaUi::seal(pending, QColor(kReadinessGrey), {}, card);
        pill->setObjectName(QStringLiteral("readinessCardPending"));
        // The shared pill styles itself by its own name; under this one it keeps that look.
        pill->setStyleSheet(QStringLiteral("QFrame#readinessCardPending{background:%1;border-radius:9px;}")
                                .arg(AreaUi::cssRgba(QColor(kReadinessGrey), 0.16)));
        pill->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(pill, 0, Qt::AlignVCenter);
        accessible += QStringLiteral(", ") + pending;
        card->setFocusPolicy(Qt::NoFocus);
        break;
    }
    case Readiness::Final::nothing:
        card->setFocusPolicy(Qt::NoFocus);
        break;
    }
    // True exactly when the click was connected above.
    card->setProperty("podeAbrir", final == Readiness::Final::chevron);
    card->setAccessibleName(accessible);
    return card;
}

// Texts are translated while the widgets are built, so a new language needs a full redraw.
void EngagementReadiness::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        render();
    QFrame::changeEvent(event);
}
