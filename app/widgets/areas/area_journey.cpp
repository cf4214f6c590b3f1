/*
 * Fetches how far each area has signed off one booking and draws it as a card built wholly from
 * the stored fields. The first show event starts loadAll, which puts the reply through apply or
 * stores an error text, then calls rebuild. rebuild empties the column and draws one of four
 * outcomes: a spinner, the error, a hidden empty card, or the header with one row per area. Theme,
 * language and role changes go straight to rebuild, as they need no new data. Child widgets do not
 * survive a rebuild, so anything that must last belongs in a member.
 */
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

constexpr QRgb kDarkError = 0xFFFCA5A5;
// The light red of the dark theme is unreadable on white; the light theme takes a
// deeper red of the same family.
constexpr QRgb kLightError = 0xFFDC2626;

// The muted tone leaves the switch and shares the last return, so a value outside the three cases
// also ends up grey rather than without a colour.
QColor toneColour(Journey::EntryTone tone, const AreaStyle::Theme &t)
{
    switch (tone) {
    case Journey::EntryTone::green:
        return Palette::colour(AreaStyle::kGreen);
    case Journey::EntryTone::orange:
        return Palette::colour(AreaStyle::kOrange);
    case Journey::EntryTone::muted:
        break;
    }
    return t.muted;
}

// Plain text is set before any caller gives the label its text, so a title or name holding markup
// shows as typed instead of being rendered.
QLabel *textLabel(const QString &objectName, const QString &css, QWidget *parent)
{
    auto *l = new QLabel(parent);
    l->setObjectName(objectName);
    l->setTextFormat(Qt::PlainText);
    l->setStyleSheet(css);
    return l;
}

// The overall progress: a thin track with fully rounded ends, filled from the left.
class JourneyBar : public QWidget
{
public:
    // The fraction and both colours are fixed for the bar's life. A new reply or theme replaces
    // the bar through rebuild instead of updating it.
    JourneyBar(double fraction, QColor fillRect, QColor track, QWidget *parent)
        : QWidget(parent), m_fraction(fraction), m_fill(fillRect), m_track(track)
    {
        setObjectName(QStringLiteral("areaJourneyBar"));
        setProperty("fracao", fraction);
        setFixedHeight(5);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        // Half the height makes the ends full half circles: 2.5 for the fixed height of 5.
        const qreal r = height() / 2.0;
        p.setBrush(m_track);
        p.drawRoundedRect(QRectF(rect()), r, r);
        // Nothing signed draws the track alone. Without this return the minimum width below would
        // show a dot of progress at zero.
        if (m_fraction <= 0)
            return;
        // Clipped to the track, so a short fill keeps the rounded start of the bar.
        QPainterPath track;
        track.addRoundedRect(QRectF(rect()), r, r);
        p.setClipPath(track);
        p.setBrush(m_fill);
        const qreal w = width() * m_fraction;
        // The fill is at least as wide as the bar is high: at a width of 200 and a fraction of
        // 0.01, w is 2 but 5 is drawn, enough for a round dot.
        p.drawRoundedRect(QRectF(0, 0, std::max(w, qreal(height())), height()), r, r);
    }

private:
    double m_fraction;
    QColor m_fill;
    QColor m_track;
};

} // namespace

// The first rebuild runs while m_loading is still true, so the card holds a spinner before it is
// shown. No request goes out from here.
AreaJourney::AreaJourney(QString bookingId, bool ehSolicitante, QWidget *parent)
    : QWidget(parent), m_bookingId(std::move(bookingId)), m_isRequester(ehSolicitante)
{
    setObjectName(QStringLiteral("areaJourney"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    connect(&ThemeProvider::instance(), &ThemeProvider::themeModeChanged, this, &AreaJourney::rebuild);
    rebuild();
}

// Before the first show only the id is stored, and the load started by showEvent picks it up.
void AreaJourney::setBookingId(const QString &bookingId)
{
    if (bookingId == m_bookingId)
        return;
    m_bookingId = bookingId;
    if (m_started)
        AppStart::runDetached(loadAll());
}

// The role changes nothing but the header's sentence, so the stored entries are redrawn without a
// request.
void AreaJourney::setIsRequester(bool ehSolicitante)
{
    if (ehSolicitante == m_isRequester)
        return;
    m_isRequester = ehSolicitante;
    rebuild();
}

// Show events come again each time the card reappears, including after rebuild's own show(). The
// flag is set before the load starts, so later ones do not load again.
void AreaJourney::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_started)
        return;
    m_started = true;
    AppStart::runDetached(loadAll());
}

// Each call takes the next number and gives up if another call has taken a later one meanwhile. If
// booking A is request 1 and B becomes request 2, A's late reply finds 1 != 2 and is dropped,
// whichever order the replies come in.
QCoro::Task<void> AreaJourney::loadAll()
{
    // The card can be destroyed while the reply is awaited. The pointer has to be tested before
    // m_latestRequest is read, because that member goes with the card.
    QPointer<AreaJourney> self(this);
    const quint64 request = ++m_latestRequest;
    std::exception_ptr failure;
    QJsonObject reply;
    try {
        auto call = ApiService::instance().getAreaJourney(m_bookingId);
        reply = co_await std::move(call);
    } catch (...) {
        // The failure is kept and judged after the try block, so an outdated failure is dropped by
        // the same test as an outdated reply.
        failure = std::current_exception();
    }
    if (!self || request != m_latestRequest)
        co_return;
    if (failure) {
        // Entries from an earlier reply stay stored but are not drawn, since rebuild looks at the
        // error first. The next good reply clears the error.
        m_error = mensagemDeErro(failure);
    } else {
        apply(reply);
        m_error.reset();
    }
    // Cleared before rebuild, which would otherwise draw the spinner again. The signal comes last,
    // so listeners find the finished card.
    m_loading = false;
    rebuild();
    Q_EMIT feedbackLoaded();
}

// The rows, both counts and the overall flag are taken from the same reply together, so the header
// cannot mix numbers of two loads.
void AreaJourney::apply(const QJsonObject &reply)
{
    _entries = Journey::byArea(reply);
    m_ready = Journey::readyCount(reply);
    m_total = Journey::total(reply);
    _tudoPronto = Journey::everythingReady(reply);
}

// A chat that opened ends the matter. The card is tested again after each call because the toast
// needs it, and it may have gone while the call ran.
void AreaJourney::_chamarNoTeams(const QStringList &emails)
{
    QPointer<AreaJourney> self(this);
    if (TeamsLink::abrirChat(emails) || !self)
        return;
    TeamsLink::copiarEmails(emails);
    if (self)
        ToastNotification::show(this, L10n::tr(QStringLiteral("Teams did not open. E-mails copied.")), ToastType::info);
}

// Texts are translated while the widgets are built, so a new language needs new widgets.
void AreaJourney::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        rebuild();
    QWidget::changeEvent(event);
}

// The order of the tests is the order of precedence: loading, then error, then empty, then the
// full card. Each of the first three returns early.
void AreaJourney::rebuild()
{
    AreaUi::clear(m_column);
    // Brings back a card that had hidden itself, once there is something to show. A card hidden by
    // its owner has the flag unset and stays hidden.
    if (m_hiddenWhenEmpty && (m_loading || m_error || !_entries.isEmpty())) {
        m_hiddenWhenEmpty = false;
        show();
    }
    const bool dark = ThemeProvider::instance().isDark();
    if (m_loading) {
        setAccessibleName(L10n::tr(QStringLiteral("Sign-off progress")));
        m_column->setContentsMargins(0, 28, 0, 28);
        auto *spinner = new Spinner(AreaStyle::theme(dark).muted, this, 18);
        spinner->setObjectName(QStringLiteral("areaJourneySpinner"));
        spinner->setAccessibleName(L10n::tr(QStringLiteral("Loading")));
        m_column->addWidget(spinner, 0, Qt::AlignHCenter);
        return;
    }
    if (m_error) {
        setAccessibleName(*m_error);
        m_column->setContentsMargins(16, 16, 16, 16);
        auto *error = textLabel(QStringLiteral("areaJourneyError"),
                           QStringLiteral("color: %1; font-size: 13px;").arg(AreaStyle::css(dark ? kDarkError : kLightError)),
                           this);
        error->setWordWrap(true);
        error->setText(*m_error);
        error->setAccessibleName(*m_error);
        m_column->addWidget(error);
        // Sent explicitly so that a screen reader can announce the error although the keyboard
        // focus has not moved to it.
        QAccessibleEvent alert(error, QAccessible::Alert);
        QAccessible::updateAccessibility(&alert);
        return;
    }
    // The spinner and error branches widen these margins, and the layout outlives them, so they
    // are set back to zero here.
    m_column->setContentsMargins(0, 0, 0, 0);
    if (_entries.isEmpty()) {
        setAccessibleName(QString());
        // Hidden, so the owner's layout keeps no gap around it either.
        m_hiddenWhenEmpty = true;
        hide();
        return;
    }

    const AreaStyle::Theme t = AreaStyle::theme(dark);
    auto *card = new QFrame(this);
    card->setObjectName(QStringLiteral("areaJourneyCard"));
    // The selector names the card, since a bare border rule would also reach the widgets inside
    // it.
    card->setStyleSheet(QStringLiteral("#areaJourneyCard { border: 1px solid %1; border-radius: 14px; background: %2; }")
                            .arg(AreaStyle::css(t.borderColour), AreaStyle::css(t.surface)));
    auto *col = new QVBoxLayout(card);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    col->addWidget(headerWidget(card));
    for (qsizetype i = 0; i < _entries.size(); ++i)
        col->addWidget(_linhaFrente(_entries.at(i).toObject(), i == 0, card));
    m_column->addWidget(card);
}

// The icon, title and accent colours follow _tudoPronto, while the counter and the bar's length
// follow m_ready and m_total. All three were read from the reply by apply and are not derived from
// each other here.
QWidget *AreaJourney::headerWidget(QWidget *parent)
{
    const bool dark = ThemeProvider::instance().isDark();
    const AreaStyle::Theme t = AreaStyle::theme(dark);
    const QColor green = Palette::colour(AreaStyle::kGreen);
    auto *header = new QWidget(parent);
    header->setObjectName(QStringLiteral("areaJourneyHeader"));
    auto *col = new QVBoxLayout(header);
    col->setContentsMargins(16, 14, 16, 14);
    col->setSpacing(8);

    auto *top = new QHBoxLayout;
    top->setSpacing(10);
    auto *icon = Icon::label(_tudoPronto ? QStringLiteral("verified") : QStringLiteral("route"), 20,
                             _tudoPronto ? green : t.muted, header);
    icon->setObjectName(QStringLiteral("areaJourneyIcon"));
    // A drawn icon does not tell which one it is, so its name is kept beside it as a property.
    icon->setProperty("icone", _tudoPronto ? QStringLiteral("verified") : QStringLiteral("route"));
    top->addWidget(icon);
    const QString titleLabel = _tudoPronto ? L10n::tr(QStringLiteral("All poles signed off"))
                                       : L10n::tr(QStringLiteral("Sign-off progress"));
    auto *title = textLabel(QStringLiteral("areaJourneyTitle"),
                        QStringLiteral("font-weight: 600; font-size: 14px; color: %1;").arg(AreaStyle::css(t.text)), header);
    title->setWordWrap(true);
    title->setText(titleLabel);
    top->addWidget(title, 1);
    auto *counter = textLabel(QStringLiteral("areaJourneyCounter"),
                          QStringLiteral("font-weight: 700; font-size: 13px; color: %1;")
                              .arg(AreaStyle::css(_tudoPronto ? green : t.text)),
                          header);
    counter->setText(Journey::counterText(m_ready, m_total));
    // With 2 of 3 signed the English spoken text is "2 of 3 areas signed off". The bar below takes
    // the same name.
    counter->setAccessibleName(L10n::trArgs(QStringLiteral("%s of %s areas signed off"), {m_ready, m_total}));
    top->addWidget(counter);
    col->addLayout(top);

    auto *sub = textLabel(QStringLiteral("areaJourneySubtitle"),
                      QStringLiteral("font-size: 12px; color: %1;").arg(AreaStyle::css(t.muted)), header);
    sub->setWordWrap(true);
    // A reviewer who could approve before every pole signed is told which are missing,
    // instead of a promise the approval would not keep.
    QStringList missing;
    // Any state other than ready counts as missing, and the names keep the order of the entries.
    for (const QJsonValue &v : std::as_const(_entries))
        if (Journey::stateOf(v.toObject()) != Journey::Situation::ready)
            missing << L10n::tr(Journey::titleOf(v.toObject()));
    // The requester gets the hint about pinging whatever the state. For others the warning needs
    // at least one name, as it would otherwise read "Still to sign off: ." with nothing in it; the
    // general sentence covers that case.
    if (m_isRequester)
        sub->setText(L10n::tr(QStringLiteral("Each pole reviews its own part. Ping whoever is still pending.")));
    else if (!_tudoPronto && !missing.isEmpty())
        sub->setText(L10n::trArgs(QStringLiteral("Still to sign off: %s. An approval given now confirms the date without them."),
                                  {missing.join(QStringLiteral(", "))}));
    else
        sub->setText(L10n::tr(QStringLiteral("A booking is only approved once every pole below has signed off.")));
    col->addWidget(sub);

    auto *bar = new JourneyBar(Journey::fractionOf(m_ready, m_total),
                          _tudoPronto ? green : Palette::colour(AreaStyle::kOrange), t.borderColour, header);
    bar->setAccessibleName(counter->accessibleName());
    col->addWidget(bar);
    setAccessibleName(titleLabel);
    return header;
}

// Builds one area's row: disc, texts and, where the entry calls for it, a ping button. The state
// is read once, so the disc and the pill share one colour.
QWidget *AreaJourney::_linhaFrente(const QJsonObject &entry, bool isFirst, QWidget *parent)
{
    const AreaStyle::Theme t = AreaStyle::theme(ThemeProvider::instance().isDark());
    const Journey::Situation currentState = Journey::stateOf(entry);
    const QColor colour = toneColour(Journey::toneOf(currentState), t);
    const QString titleLabel = Journey::titleOf(entry);

    auto *row = new QFrame(parent);
    row->setObjectName(QStringLiteral("areaJourneyRow"));
    // Every row has the same object name, so the area code is what tells one from another.
    row->setProperty("area", entry.value(QStringLiteral("area")).toString());
    row->setAccessibleName(titleLabel);
    // Only rows after the first draw a line above themselves, so three areas are parted by two
    // lines and none doubles up under the header.
    row->setStyleSheet(isFirst ? QStringLiteral("#areaJourneyRow { border: none; background: transparent; }")
                                : QStringLiteral("#areaJourneyRow { border: none; border-top: 1px solid %1; "
                                                 "background: transparent; }")
                                      .arg(AreaStyle::css(t.borderColour)));
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(16, 12, 12, 12);
    h->setSpacing(12);

    const QString icon = Journey::iconOf(entry);
    auto *disc = new QLabel(row);
    disc->setObjectName(QStringLiteral("areaJourneyDisc"));
    disc->setProperty("icone", icon);
    // A fixed square of 30 with a radius of 15 comes out as a circle.
    disc->setFixedSize(30, 30);
    disc->setAlignment(Qt::AlignCenter);
    // Drawn at the screen's own pixel ratio, so the icon stays sharp on dense displays.
    disc->setPixmap(Icon::pixmap(icon, 16, colour, devicePixelRatioF()));
    disc->setStyleSheet(QStringLiteral("background: %1; border-radius: 15px;").arg(AreaStyle::css(colour.rgba(), 0.15)));
    h->addWidget(disc, 0, Qt::AlignTop);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(3);
    // The pill goes under the title when a long translation leaves no room beside it.
    auto *titleLine = new QWidget(row);
    auto *titleRow = new WrapLayout(titleLine, 8, 4);
    titleRow->setContentsMargins(0, 0, 0, 0);
    auto *title = textLabel(QStringLiteral("areaJourneyRowTitle"),
                        QStringLiteral("font-weight: 600; font-size: 13px; color: %1;").arg(AreaStyle::css(t.text)),
                        titleLine);
    title->setText(titleLabel);
    titleRow->addWidget(title);
    // One area's state, not the queue's counter of signed bookings: a text of its own.
    auto *pill = AreaUi::seal(L10n::trIn(QStringLiteral("journey"), Journey::sealOf(currentState)), colour, {}, titleLine);
    // Labels made by AreaUi wrap by default. Here the pill has to stay on one line, so that the
    // wrapping layout moves it down whole.
    for (auto *l : pill->findChildren<QLabel *>())
        l->setWordWrap(false);
    titleRow->addWidget(pill);
    texts->addWidget(titleLine);

    auto *scope = textLabel(QStringLiteral("areaJourneyScope"),
                        QStringLiteral("font-size: 12px; color: %1;").arg(AreaStyle::css(t.muted)), row);
    scope->setWordWrap(true);
    scope->setText(Journey::entryScope(entry));
    // An area without a scope text hides the label, so the layout leaves no blank line between
    // title and people.
    scope->setVisible(!scope->text().isEmpty());
    texts->addWidget(scope);

    const Journey::PeopleLine peopleOf = Journey::peopleLineOf(entry);
    auto *people = textLabel(QStringLiteral("areaJourneyPeople"),
                         QStringLiteral("font-size: 12px; color: %1;")
                             .arg(AreaStyle::css(peopleOf.needsAlert ? Palette::colour(AreaStyle::kOrange) : t.muted)),
                         row);
    people->setWordWrap(true);
    people->setText(peopleOf.text);
    people->setProperty("alerta", peopleOf.needsAlert);
    texts->addWidget(people);
    h->addLayout(texts, 1);

    if (Journey::showsCall(entry)) {
        const QStringList emails = Journey::emailsForCall(entry);
        auto *ping = new QToolButton(row);
        ping->setObjectName(QStringLiteral("areaJourneyPing"));
        const QString tip = L10n::tr(QStringLiteral("Ping on Teams"));
        ping->setToolTip(tip);
        // Every waiting row has one: the spoken name says which.
        ping->setAccessibleName(L10n::trArgs(QStringLiteral("Ping on Teams about %s"), {titleLabel}));
        ping->setIcon(QIcon(Icon::pixmap(QStringLiteral("chat_bubble_outline"), 18, t.muted, 2.0)));
        ping->setIconSize(QSize(18, 18));
        ping->setAutoRaise(true);
        ping->setCursor(Qt::PointingHandCursor);
        ping->setFixedSize(34, 34);
        // The addresses are captured by value. rebuild passes entry as a temporary that is gone
        // once the row is built, long before a click.
        connect(ping, &QToolButton::clicked, this, [this, emails] { _chamarNoTeams(emails); });
        h->addWidget(ping, 0, Qt::AlignVCenter);
    }
    return row;
}
