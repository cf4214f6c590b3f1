/*
 * Runs a touch screen for booking a room on the spot: an overview of room cards leads to one
 * room's page, where a start time, a duration and a name make up the booking. Taps and typing
 * change a few state members (open room, start, duration, sending, the day's list), and render()
 * then derives the widgets' looks from them, while paintEvent() draws the header from the same
 * state. loadAll() refreshes the day's list by timer and around a booking; book() sends the form
 * and waits for the outcome. Both are coroutines that can outlive the screen, so they check that
 * it still exists after each wait. backToStart() wipes the form after a booking, on Back or when
 * the idle timer fires.
 */
#include "screens/kiosk/kiosk_screen.h"

#include "app_start.h"
#include "l10n/date_format.h"
#include "l10n/l10n.h"
#include "l10n/letter_spacing.h"
#include "services/api_exceptions.h"
#include "services/api_service.h"
#include "services/kiosk/kiosk_clock.h"
#include "services/kiosk/kiosk_rules.h"
#include "utils/error_message.h"
#include "utils/session_end.h"
#include "widgets/common/adaptive_panel_modal.h"
#include "widgets/common/focus_keeper.h"
#include "widgets/common/icon.h"
#include "widgets/common/keyboard_access.h"
#include "widgets/common/overlay_end.h"
#include "widgets/common/roving_focus.h"
#include "widgets/common/spinner.h"
#include "widgets/common/wrap_layout.h"
#include "widgets/kiosk/kiosk_dialogs.h"
#include "widgets/kiosk/kiosk_paint.h"
#include "widgets/kiosk/kiosk_room_card.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QFontMetricsF>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSvgRenderer>
#include <QVBoxLayout>

using namespace KioskPaint;

namespace {

// A duration in words for a screen reader ("1.5h" on the chip is heard badly).
QString spokenDuration(int minutes)
{
    // 30 gives "30 minutes", 60 gives the fixed singular "1 hour", and anything longer goes to the
    // plural below.
    if (minutes < 60)
        return L10n::trArgs(QStringLiteral("%s minutes"), {minutes});
    if (minutes == 60)
        return L10n::tr(QStringLiteral("1 hour"));
    // Whole hours drop the decimal: 120 gives "2", while 90 gives 1.5 and so "1.5 hours".
    const QString figure = minutes % 60 == 0 ? QString::number(minutes / 60) : QString::number(minutes / 60.0, 'f', 1);
    return L10n::trArgs(QStringLiteral("%s hours"), {figure});
}

// A start-time tile or a duration chip, drawn by hand so its three looks (free,
// unavailable, chosen) read at a glance on the dark screen.
class KioskTile : public QAbstractButton
{
public:
    // Slot is a start time, which can be unavailable; Chip is a duration, which stays selectable
    // whatever the day looks like.
    enum class Kind { Slot, Chip };
    KioskTile(Kind kind, QWidget *parent) : QAbstractButton(parent), m_kind(kind)
    {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        // One start time and one duration are chosen: read as radio buttons. The
        // keyboard's focus shows as the app's shared ring, drawn to the tile's own
        // rounded outline (see resizeEvent); a click shows none.
        KeyboardAccess::setChoiceRole(this, QAccessible::RadioButton);
        KeyboardAccess::setChoiceState(this, false);
    }
    // Takes all the looks at once from render(), so a tile never works out its own state. A slot
    // that is not free is disabled as well as dimmed, so it cannot be clicked; a chip stays
    // enabled. The size depends on the compact flag, hence the geometry update beside the repaint.
    void setLook(bool free, bool chosen, bool compact)
    {
        m_free = free;
        m_chosen = chosen;
        KeyboardAccess::setChoiceState(this, chosen);
        m_compact = compact;
        setEnabled(free || m_kind == Kind::Chip);
        updateGeometry();
        update();
    }
    bool chosen() const { return m_chosen; }
    QSize sizeHint() const override
    {
        // The font must match the one in paintEvent(), or the text would no longer fit the width
        // measured here. The added 28 or 40 pixels are the side padding, both sides together.
        const QFontMetrics fm(KioskPaint::font(m_compact ? 15 : 19, QFont::DemiBold));
        return {fm.horizontalAdvance(text()) + (m_compact ? 28 : 40), m_compact ? 44 : 58};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Pulled in by one pixel on each side so the 1.5 pixel border is not cut off at the
        // widget's edge.
        const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
        QColor fill = colour(0xFF17171A);
        QColor border = colour(0xFF2A2A2F);
        QColor ink = m_free ? QColor(Qt::white) : white(0.25);
        // A chip turns white with black text when chosen; a slot turns green when chosen and goes
        // darker than the default when it is not free. The chosen test comes before the free test,
        // so a chosen slot is filled green in either case.
        if (m_kind == Kind::Chip) {
            ink = Qt::white;
            if (m_chosen) {
                fill = Qt::white;
                border = Qt::white;
                ink = Qt::black;
            }
        } else if (m_chosen) {
            fill = colour(Kiosk::kGreen);
            border = colour(Kiosk::kGreen);
        } else if (!m_free) {
            fill = colour(0xFF111113);
            border = colour(0xFF1C1C20);
        }
        p.setBrush(fill);
        p.setPen(QPen(border, 1.5));
        // Half the height as radius makes the chip a pill; a slot has fixed corners of 12.
        // resizeEvent() gives the focus ring the same two shapes, so change them together.
        p.drawRoundedRect(r, m_kind == Kind::Chip ? r.height() / 2 : 12, m_kind == Kind::Chip ? r.height() / 2 : 12);
        line(p, r, text(), KioskPaint::font(m_compact ? 15 : 19, QFont::DemiBold), ink, Qt::AlignCenter);
    }
    void resizeEvent(QResizeEvent *event) override
    {
        QAbstractButton::resizeEvent(event);
        // The ring follows the outline: a pill for a chip, the tile's corners for a time.
        KeyboardAccess::setFocusRingShape(this, QMarginsF(), m_kind == Kind::Chip ? height() / 2.0 : 12);
    }

private:
    Kind m_kind;
    bool m_free = true;
    bool m_chosen = false;
    bool m_compact = false;
};

// Compact mode takes 8 pixels of vertical padding and a 16 pixel font, otherwise 14 and 20.
// resizeEvent() also uses the presence of this style as the sign that the form has been styled
// once.
QString kioskFieldStyle(bool compact)
{
    return QStringLiteral("QLineEdit { background: #141416; color: white; border: 1px solid #2A2A2F; border-radius: 14px;"
                          " padding: %1px 16px; font-size: %2px; selection-background-color: #10B981; }"
                          "QLineEdit:focus { border-color: #10B981; }")
        .arg(compact ? 8 : 14)
        .arg(compact ? 16 : 20);
}

// The letter spacing is worked out from the text itself, so the style has to be set again whenever
// the label's text changes, not just when the size mode does.
QString sectionStyle(bool compact, const QString &text)
{
    return QStringLiteral("color: #9CA3AF; font-size: %1px; font-weight: 800; ").arg(compact ? 12 : 14)
           + LetterSpacing::css(text, 2);
}

} // namespace

// A fixed room starts out as the open room too, so such a kiosk begins on that room's page and
// backToStart() returns to it instead of to the overview.
KioskScreen::KioskScreen(std::optional<RoomType> fixedRoom, QWidget *parent)
    : QWidget(parent), m_fixed(fixedRoom), m_open(fixedRoom)
{
    setObjectName(QStringLiteral("kioskScreen"));
    setAccessibleName(L10n::tr(QStringLiteral("Kiosk")));
    // Promises Qt that paintEvent() covers the whole widget, so no background is cleared
    // beforehand. paintEvent() keeps this by filling the full rectangle before anything else.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_mark = new QSvgRenderer(QStringLiteral(":/assets/icons/orvela-mark-transparent.svg"), this);
    build();
    // Every touch anywhere on the kiosk counts as activity, whatever control it lands on.
    qApp->installEventFilter(this);

    m_refresh.setInterval(kRefreshMs);
    // Fires once per countdown. It is not started here: markActivity() starts it when a room is
    // open.
    m_idle.setSingleShot(true);
    m_idle.setInterval(kIdleMs);
    // Nothing waits for the refresh; loadAll() handles a failed request itself.
    connect(&m_refresh, &QTimer::timeout, this, [this] { AppStart::runDetached(loadAll()); });
    connect(&m_idle, &QTimer::timeout, this, &KioskScreen::backToStart);
    m_refresh.start();
    render();
    AppStart::runDetached(loadAll());
}

// Clears the shared flag first. A coroutine still waiting holds its own copy of the pointer to it,
// so it can read the flag after this object is gone and stop before touching a member.
KioskScreen::~KioskScreen()
{
    *m_alive = false;
    qApp->removeEventFilter(this);
    m_refresh.stop();
    m_idle.stop();
}

// Creates the widgets once; later changes only restyle, retext or show and hide them. The tiles
// and chips are made in the order of Kiosk::startTimes() and Kiosk::kDurations, and the chips are
// later matched to their durations by index.
void KioskScreen::build()
{
    m_spinner = new Spinner(colour(Kiosk::kOrange), this, 44);

    m_back = new QPushButton(this);
    m_back->setObjectName(QStringLiteral("kioskBackButton"));
    m_back->setToolTip(L10n::tr(QStringLiteral("Back")));
    m_back->setAccessibleName(L10n::tr(QStringLiteral("Back")));
    m_back->setCursor(Qt::PointingHandCursor);
    m_back->setIcon(QIcon(Icon::pixmap(QStringLiteral("arrow_back"), 28, Qt::white, devicePixelRatioF())));
    m_back->setIconSize(QSize(28, 28));
    connect(m_back, &QPushButton::clicked, this, [this] { backToStart(); });

    m_overview = new QWidget(this);
    m_overview->setObjectName(QStringLiteral("kioskOverview"));
    for (RoomType room : RoomBooking::displayOrder()) {
        auto *card = new KioskRoomCard(room, m_overview);
        // The room opens before the activity is marked, because markActivity() starts the idle
        // countdown only when a room is open.
        connect(card, &KioskRoomCard::tapped, this, [this, room] {
            openRoomScreen(room);
            markActivity();
        });
        m_cards << card;
    }

    m_detail = new QScrollArea(this);
    m_detail->setObjectName(QStringLiteral("kioskRoomDetail"));
    m_detail->setWidgetResizable(true);
    m_detail->setFrameShape(QFrame::NoFrame);
    m_detail->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_detail->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    // Made without a parent; setWidget() at the end of this method hands it to the scroll area,
    // which then owns it.
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("kioskDetailContent"));
    auto *col = new QVBoxLayout(content);
    col->setContentsMargins(0, 0, 12, 12);
    col->setSpacing(12);
    m_timesLabel = new QLabel(content);
    col->addWidget(m_timesLabel);
    auto *tiles = new QWidget(content);
    auto *wrap = new WrapLayout(tiles, 10, 10);
    wrap->setContentsMargins(0, 0, 0, 0);
    for (int start : Kiosk::startTimes()) {
        // The tile's text is also its key: slotTile() compares it with the chosen start and
        // render() turns it back into minutes. Decorating or translating it would break both.
        const QString t = Kiosk::timeText(start);
        auto *tile = new KioskTile(KioskTile::Kind::Slot, tiles);
        // The colon is taken out of the object name, so a text of 09:30 gives kioskSlot_0930.
        tile->setObjectName(QStringLiteral("kioskSlot_") + QString(t).remove(u':'));
        tile->setText(t);
        tile->setAccessibleName(L10n::trArgs(QStringLiteral("Start at %s"), {t}));
        connect(tile, &QAbstractButton::clicked, this, [this, t] {
            pickStart(t);
            markActivity();
        });
        wrap->addWidget(tile);
        m_tiles << tile;
    }
    col->addWidget(tiles);
    // A start time or a duration only marks the form ("Book" sends it), so the arrows
    // choose as they move; times taken or past are passed over.
    m_tileFocus = new RovingFocus(tiles);
    m_tileFocus->setItems(QList<QWidget *>(m_tiles.cbegin(), m_tiles.cend()));
    m_tileFocus->setChoosesOnMove(true);
    col->addSpacing(8);
    m_durationLabel = new QLabel(content);
    col->addWidget(m_durationLabel);
    auto *chips = new QWidget(content);
    auto *chipRow = new QHBoxLayout(chips);
    chipRow->setContentsMargins(0, 0, 0, 0);
    chipRow->setSpacing(10);
    for (int minutes : Kiosk::kDurations) {
        auto *chip = new KioskTile(KioskTile::Kind::Chip, chips);
        chip->setObjectName(QStringLiteral("kioskDuration_") + QString::number(minutes));
        connect(chip, &QAbstractButton::clicked, this, [this, minutes] {
            pickDuration(minutes);
            markActivity();
        });
        chipRow->addWidget(chip);
        m_chips << chip;
    }
    chipRow->addStretch(1);
    col->addWidget(chips);
    m_chipFocus = new RovingFocus(chips);
    m_chipFocus->setItems(QList<QWidget *>(m_chips.cbegin(), m_chips.cend()));
    m_chipFocus->setChoosesOnMove(true);
    col->addSpacing(8);
    // Takes the member pointers by reference, so one call both creates the label and field and
    // stores them in the class. Typing redraws the form because the Book button depends on the
    // name, and it counts as activity because the event filter looks at touches and mouse presses
    // only.
    const auto field = [&](QLabel *&label, QLineEdit *&edit, const char *name) {
        label = new QLabel(content);
        edit = new QLineEdit(content);
        edit->setObjectName(QString::fromLatin1(name));
        connect(edit, &QLineEdit::textChanged, this, [this] {
            render();
            markActivity();
        });
        col->addWidget(label);
        col->addWidget(edit);
    };
    field(m_nameLabel, m_name, "kioskNameField");
    field(m_purposeLabel, m_purpose, "kioskPurposeField");
    m_name->setMaxLength(80);
    m_purpose->setMaxLength(200);
    col->addSpacing(10);
    m_book = new QPushButton(content);
    m_book->setObjectName(QStringLiteral("kioskBookButton"));
    m_book->setCursor(Qt::PointingHandCursor);
    m_book->setFixedHeight(64);
    connect(m_book, &QPushButton::clicked, this, [this] { AppStart::runDetached(book()); });
    // Enter goes through the button's click(), which does nothing while the button is disabled, so
    // the keyboard cannot send a form that the button would refuse.
    connect(m_name, &QLineEdit::returnPressed, m_book, &QPushButton::click);
    connect(m_purpose, &QLineEdit::returnPressed, m_book, &QPushButton::click);
    m_bookSpinner = new Spinner(Qt::white, m_book, 24);
    m_bookSpinner->hide();
    col->addWidget(m_book);
    col->addStretch(1);
    m_detail->setWidget(content);
    // Comes last because it writes to the labels, fields and chips created above.
    setTexts();
}

// render() has to follow, since the Book button's text is set there and the header's title and
// subtitle are painted from translated strings.
void KioskScreen::retranslate()
{
    setTexts();
    render();
}

// Serves both build() and a change of language. During build() the fields have no style yet, so
// the label styles are skipped here and left to the first resizeEvent().
void KioskScreen::setTexts()
{
    setAccessibleName(L10n::tr(QStringLiteral("Kiosk")));
    m_back->setToolTip(L10n::tr(QStringLiteral("Back")));
    m_back->setAccessibleName(L10n::tr(QStringLiteral("Back")));
    m_timesLabel->setText(L10n::tr(QStringLiteral("Available times")).toUpper());
    m_durationLabel->setText(L10n::tr(QStringLiteral("Duration")).toUpper());
    m_nameLabel->setText(L10n::tr(QStringLiteral("Your name")).toUpper());
    m_purposeLabel->setText(L10n::tr(QStringLiteral("Purpose (optional)")).toUpper());
    // Their spacing follows the script of the new texts.
    if (!m_name->styleSheet().isEmpty())
        for (QLabel *l : {m_timesLabel, m_durationLabel, m_nameLabel, m_purposeLabel})
            l->setStyleSheet(sectionStyle(m_compact, l->text()));
    m_name->setPlaceholderText(L10n::tr(QStringLiteral("Who is booking?")));
    m_name->setAccessibleName(L10n::tr(QStringLiteral("Your name")));
    m_purpose->setPlaceholderText(L10n::tr(QStringLiteral("Quick call, workshop…")));
    m_purpose->setAccessibleName(L10n::tr(QStringLiteral("Purpose (optional)")));
    // Chip and duration share an index, so the chips must keep the order of Kiosk::kDurations.
    for (int i = 0; i < m_chips.size(); ++i) {
        m_chips[i]->setText(Kiosk::durationLabel(Kiosk::kDurations[std::size_t(i)]));
        m_chips[i]->setAccessibleName(spokenDuration(Kiosk::kDurations[std::size_t(i)]));
    }
}

// Worked out from the open room on each paint rather than stored, so the header needs only a
// repaint when the room changes.
QString KioskScreen::title() const
{
    return m_open ? RoomBooking::roomLabel(*m_open) : L10n::tr(QStringLiteral("Book a room"));
}

QString KioskScreen::subtitle() const
{
    return m_open ? L10n::trArgs(QStringLiteral("Capacity: %s"), {Kiosk::facts(*m_open).capacity})
                  : L10n::tr(QStringLiteral("Pick a room to see today's free slots."));
}

KioskRoomCard *KioskScreen::card(RoomType room) const
{
    for (KioskRoomCard *c : m_cards)
        if (c->room() == room)
            return c;
    return nullptr;
}

QAbstractButton *KioskScreen::slotTile(const QString &time) const
{
    for (QAbstractButton *t : m_tiles)
        if (t->text() == time)
            return t;
    return nullptr;
}

QAbstractButton *KioskScreen::durationChip(int minutes) const
{
    // Finds the chip by the position of its duration. A duration that is not in the list gives
    // nullptr.
    for (std::size_t i = 0; i < Kiosk::kDurations.size(); ++i)
        if (Kiosk::kDurations[i] == minutes)
            return m_chips.value(qsizetype(i));
    return nullptr;
}

// ---- state

static bool keyboardOn(const QWidget *kiosk);

// Fetches the agenda, replaces the day's list and redraws. A failed request is absorbed, so book()
// can await this and carry on; loadFinished is emitted after success and failure alike, unless the
// screen has gone.
QCoro::Task<void> KioskScreen::loadAll()
{
    // Copied into the coroutine before the first wait. After it, even reading m_alive through this
    // could touch a destroyed object, so the checks use these local copies.
    QPointer<KioskScreen> self(this);
    std::shared_ptr<bool> alive = m_alive;
    try {
        auto call = ApiService::instance().getKioskAgenda();
        const QJsonObject reply = co_await std::move(call);
        if (!self || !*alive)
            co_return;
        // The date is read after the answer has arrived, so a reply that lands just past midnight
        // is read with the new date.
        m_today = Kiosk::todaysList(reply, Kiosk::dateText(KioskClock::now().date()));
        m_loading = false;
        render();
    } catch (...) {
        // Silent: the previous list stays and the next refresh tries again. The kiosk
        // is drawn again all the same, so its clock, what is in use now and the starts
        // already past follow the time while the service does not answer.
        if (!self || !*alive)
            co_return;
        m_loading = false;
        render();
    }
    Q_EMIT loadFinished();
}

// Sends the form, then takes one of two ways out: an alert with the form left as it was, or the
// celebration followed by a reset. m_sending stays set across the waits and keeps a second press
// from starting another booking.
QCoro::Task<void> KioskScreen::book()
{
    // Repeats the conditions of the Book button and adds the open room. A name of spaces only
    // counts as empty; the purpose may be left out.
    if (!m_open || !m_start || m_name->text().trimmed().isEmpty() || m_sending)
        co_return;
    QPointer<KioskScreen> self(this);
    std::shared_ptr<bool> alive = m_alive;
    // Disabled while the booking goes out, the button lets the keyboard go; it takes it
    // back when the visitor may send again.
    const bool keyboardOnBook = m_book->hasFocus();
    // Set before render(), which then disables the button, empties its text and shows the spinner
    // in its place.
    m_sending = true;
    render();
    // Built before the first wait, so the request, the comparison below and the later search in
    // the day's list all use the same values even if the form changes meanwhile.
    const QJsonObject body = Kiosk::walkInBooking(*m_open, KioskClock::now().date(), *m_start, m_duration,
                                                  m_purpose->text(), m_name->text());
    // One walk-in is one request id: pressing again after a failure sends the same
    // booking under the same id, so a booking the service saved whose answer was lost
    // is never made twice nor refused as a conflict with itself.
    if (body != m_sentBooking) {
        // Any difference in the body makes it a new booking: after a failure at 10:00, picking
        // 10:30 gets a new id, while pressing Book again unchanged keeps the old one.
        m_sentBooking = body;
        m_requestId = ApiService::newRequestId();
    }
    bool booked = false;
    // The exception is kept and dealt with after the handler, because C++ does not allow co_await
    // inside a catch block and the failure path may need to reload the list.
    std::exception_ptr failure;
    try {
        auto call = ApiService::instance().post(QStringLiteral("/api/rooms"), body, m_requestId);
        co_await std::move(call);
        booked = true;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        const QString message = mensagemDeErro(failure);
        bool unknownOutcome = false;
        // Rethrown only to learn its type. A TransportException leaves open whether the service
        // stored the booking; any other type counts as a definite failure.
        try {
            std::rethrow_exception(failure);
        } catch (const TransportException &) {
            unknownOutcome = true;
        } catch (...) {
        }
        if (!self || !*alive)
            co_return;
        // The answer was lost on the way: the room's day tells whether it was saved,
        // before the visitor is offered to book again.
        if (unknownOutcome) {
            co_await loadAll();
            if (!self || !*alive)
                co_return;
            // If the reloaded list holds the booking, the lost answer is treated as a success and
            // the celebration follows. If not, the visitor gets the alert, and an unchanged retry
            // goes out under the same request id.
            booked = Kiosk::holdsBooking(m_today, body);
        }
        if (!booked) {
            // Cleared before render() so the button is enabled again by the time the focus code
            // below tests it.
            m_sending = false;
            render();
            // Before the alert opens, so that closing it hands the keyboard back here,
            // not to Back, whose next press would throw the visitor's form away.
            if (keyboardOnBook && keyboardOn(this) && m_book->isEnabled())
                m_book->setFocus(Qt::OtherFocusReason);
            // A failure that ended the session shows nothing: the sign-in page says it all.
            if (!sessionEnd(failure))
                showAlert(L10n::tr(QStringLiteral("Could not book")), message);
            Q_EMIT bookingFinished(false);
            co_return;
        }
    }
    if (!self || !*alive)
        co_return;
    auto *celebration = new KioskCelebrationDialog(this);
    m_layer = celebration;
    celebration->open();
    // Holds the coroutine until the celebration has ended, so the reset does not happen behind it.
    // The screen may go away during that time, hence the check that follows.
    auto ended = OverlayEnd(celebration);
    co_await std::move(ended);
    if (!self || !*alive)
        co_return;
    // Reloads before returning, so that when the request succeeds the cards and tiles already
    // include the new booking.
    co_await loadAll();
    if (!self || !*alive)
        co_return;
    // The form is emptied while m_sending is still set, so Book cannot be pressed in between.
    // backToStart() therefore draws the button as still sending, and the render() below corrects
    // that.
    backToStart();
    m_sending = false;
    render();
    Q_EMIT bookingFinished(booked);
}

// Whether the keyboard is on this kiosk (or nowhere): a change of view then takes it
// along, so it never stays on the part that went.
static bool keyboardOn(const QWidget *kiosk)
{
    // No focused widget at all counts as yes. isAncestorOf() holds only within one window, so
    // focus in a separate window counts as elsewhere and is not pulled back.
    QWidget *f = QApplication::focusWidget();
    return !f || f == kiosk || kiosk->isAncestorOf(f);
}

void KioskScreen::showAlert(const QString &title, const QString &message)
{
    // One layer at a time: whatever is still open closes before m_layer is pointed at the new
    // alert.
    if (m_layer)
        m_layer->closeAtOnce();
    // On the kiosk itself, not on the window's overlay: a tap on "OK" is a touch on
    // the kiosk, and the idle reset finds it to close.
    auto *alert = new KioskAlertDialog(this, title, message);
    m_layer = alert;
    alert->open();
    // A visitor on the keys finds them on "OK".
    FocusKeeper::startIn(alert);
}

// Shared by the Back button, the idle timer and the end of a booking. With a fixed room the page
// stays where it is and only the form is cleared; otherwise the overview slides back in.
void KioskScreen::backToStart()
{
    m_idle.stop();
    // Nothing of one visitor is left for the next: an open alert goes with the form.
    if (m_layer && qobject_cast<KioskAlertDialog *>(m_layer))
        m_layer->closeAtOnce();
    // Forgetting the last body makes the next booking take a new request id, even if the next
    // visitor enters exactly the same details.
    m_sentBooking = {};
    m_requestId.clear();
    const bool wasDetail = m_open.has_value();
    const std::optional<RoomType> left = m_open;
    // Noted before the switch, since hiding the page that holds the focus makes Qt move it
    // elsewhere.
    const bool keyboard = keyboardOn(this) && isVisible();
    m_open = m_fixed;
    m_start.reset();
    m_duration = Kiosk::kDefaultDuration;
    {
        // Clearing the fields would otherwise emit textChanged, which marks activity. On a
        // fixed-room kiosk that would restart the idle countdown stopped above.
        const QSignalBlocker a(m_name);
        const QSignalBlocker b(m_purpose);
        m_name->clear();
        m_purpose->clear();
    }
    // The switch comes before render(). It sets m_switching when it animates, and without that
    // render() would hide the leaving page at once and there would be no slide.
    if (wasDetail && !m_open)
        switchView(false);
    render();
    // Back on the overview, the keyboard is on the room it left.
    if (wasDetail && !m_open && keyboard && left) {
        if (KioskRoomCard *c = card(*left))
            c->setFocus(Qt::OtherFocusReason);
    }
}

// Restarts the idle countdown from zero. On the overview the timer stays stopped, as there is no
// form to clear.
void KioskScreen::markActivity()
{
    m_idle.stop();
    if (m_open)
        m_idle.start();
}

// Slides the page in only when coming from the overview; with a room already open, the same page
// is simply redrawn for the new one.
void KioskScreen::openRoomScreen(RoomType room)
{
    const bool wasOverview = !m_open;
    const bool keyboard = keyboardOn(this) && isVisible();
    m_open = room;
    // The scroll area is reused for all rooms, so without this it would open where the last
    // visitor had scrolled to.
    m_detail->verticalScrollBar()->setValue(0);
    if (wasOverview)
        switchView(true);
    render();
    // The keyboard goes on to the room's first free start, not to the hidden card.
    if (wasOverview && keyboard) {
        // Looked up after render(), which enables and disables the tiles for this room; before
        // that they would still show the state of the previous one.
        if (QWidget *first = FocusKeeper::firstControlIn(m_detail))
            first->setFocus(Qt::OtherFocusReason);
    }
}

void KioskScreen::pickStart(const QString &time)
{
    if (!m_open)
        return;
    // Checked again with the current time, because a tile's look dates from the last render() and
    // its start may have passed since.
    const int now = Kiosk::minuteOfDay(KioskClock::now());
    if (!Kiosk::freeSlot(m_today, *m_open, Kiosk::minutesOf(time), m_duration, now))
        return; // only free tiles react
    m_start = time;
    render();
}

void KioskScreen::pickDuration(int minutes)
{
    // The duration is taken first, then the chosen start is tested against it. If 10:00 is free
    // for 30 minutes but not for 60, choosing 60 drops the start and the button goes back to "Pick
    // a time".
    m_duration = minutes;
    if (m_start && m_open
        && !Kiosk::freeSlot(m_today, *m_open, Kiosk::minutesOf(*m_start), m_duration,
                             Kiosk::minuteOfDay(KioskClock::now())))
        m_start.reset();
    render();
}

// ---- view

void KioskScreen::render()
{
    // Brings the widgets in line with the state and can be called at any time, so callers change
    // the state first and then call this. The clock is read once, so the cards and tiles are
    // judged by the same minute.
    const QDateTime now = KioskClock::now();
    const int minute = Kiosk::minuteOfDay(now);
    m_spinner->setVisible(m_loading);
    m_back->setVisible(!m_loading && m_open && !m_fixed);
    // Until the first load has ended, only the spinner shows. The rest is skipped because there is
    // no list yet to judge the rooms by.
    if (m_loading) {
        m_overview->hide();
        m_detail->hide();
        update();
        return;
    }
    // A running switch needs both pages visible. Its closing step clears m_switching and calls
    // render() again, which then settles which page stays.
    if (!m_switching) {
        // Outside a running switch the visible page follows the state.
        m_overview->setVisible(!m_open);
        m_detail->setVisible(m_open.has_value());
    }
    for (KioskRoomCard *c : m_cards)
        c->setDay(m_today, minute, m_compact);
    if (m_open) {
        for (QAbstractButton *b : m_tiles) {
            // Whether a start is free depends on the chosen duration, so a new duration means
            // testing all the tiles again.
            const bool free = Kiosk::freeSlot(m_today, *m_open, Kiosk::minutesOf(b->text()), m_duration, minute);
            // The cast holds because build() puts nothing but KioskTile objects in this list; the
            // member uses the base type because the tile class is local to this file.
            static_cast<KioskTile *>(b)->setLook(free, m_start && *m_start == b->text(), m_compact);
        }
        for (std::size_t i = 0; i < Kiosk::kDurations.size(); ++i)
            static_cast<KioskTile *>(m_chips[qsizetype(i)])->setLook(true, Kiosk::kDurations[i] == m_duration, m_compact);
        m_tileFocus->setStop(m_start ? slotTile(*m_start) : nullptr);
        m_chipFocus->setStop(durationChip(m_duration));
    }
    const bool ready = !m_sending && m_start && !m_name->text().trimmed().isEmpty();
    m_book->setEnabled(ready);
    // While sending, the text is empty to make room for the spinner, so a screen reader gets
    // "Booking…" as the accessible name instead.
    m_book->setText(m_sending ? QString() : m_start ? L10n::trArgs(QStringLiteral("Book %s"), {*m_start})
                                                   : L10n::tr(QStringLiteral("Pick a time")));
    m_book->setAccessibleName(m_sending ? L10n::tr(QStringLiteral("Booking…")) : m_book->text());
    // Green means ready or sending, grey that something is missing. The first arg call fills %1
    // and %2 together, which leaves %3 for the font size in the second.
    m_book->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 16px;"
                                         " font-size: %3px; font-weight: 800; }"
                                         "QPushButton:focus { border: 2px solid white; }")
                              .arg(ready || m_sending ? QStringLiteral("#10B981") : QStringLiteral("#1F1F23"),
                                   ready ? QStringLiteral("white") : QStringLiteral("rgba(255,255,255,0.4)"))
                              .arg(m_compact ? 18 : 22));
    m_bookSpinner->setVisible(m_sending);
    m_bookSpinner->move((m_book->width() - m_bookSpinner->width()) / 2, (m_book->height() - m_bookSpinner->height()) / 2);
    // Outside the header this widget paints only a plain background, so a change of state needs no
    // wider repaint.
    update(headerRect());
}

// Both pages already exist; this moves one in and the other out by position and opacity. The
// caller sets m_open beforehand, so that the render() at the end keeps the right page.
void KioskScreen::switchView(bool toDetail)
{
    QWidget *entering = toDetail ? static_cast<QWidget *>(m_detail) : m_overview;
    QWidget *leaving = toDetail ? static_cast<QWidget *>(m_overview) : m_detail;
    const QRect home = contentRect();
    const int ms = Motion::duration(kSwitchMs);
    entering->setGeometry(home);
    entering->show();
    // With no duration to animate, the pages swap at once and m_switching is not set, so the
    // caller's render() sets the visibility as usual.
    if (ms == 0) {
        leaving->hide();
        return;
    }
    // The detail comes in from the right and leaves to the right; the overview the
    // other way round.
    const int dir = toDetail ? 1 : -1;
    m_switching = true;
    auto *inFx = new QGraphicsOpacityEffect(entering);
    auto *outFx = new QGraphicsOpacityEffect(leaving);
    inFx->setOpacity(0);
    // The widget takes ownership of the effect and deletes the one it had before, so inFx and
    // outFx must not be used in the later callbacks.
    entering->setGraphicsEffect(inFx);
    leaving->setGraphicsEffect(outFx);
    // Guarded pointers, because the callbacks run after this method has returned and a page may be
    // gone by then.
    QPointer<QWidget> in(entering), out(leaving);
    Motion::run(this, kSwitchMs, 0.0, 1.0, QEasingCurve(QEasingCurve::Linear),
                [this, in, out, dir](double t) {
                    // The effects are looked up each frame: a quick second switch may
                    // have replaced them.
                    const QRect r = contentRect();
                    // Time runs linearly and each page bends it its own way. At t = 0.5, a is
                    // 0.875 and b is 0.125, so both pages are 0.875 opaque at the halfway point.
                    const qreal a = QEasingCurve(QEasingCurve::OutCubic).valueForProgress(t);
                    const qreal b = QEasingCurve(QEasingCurve::InCubic).valueForProgress(t);
                    if (in) {
                        if (auto *fx = qobject_cast<QGraphicsOpacityEffect *>(in->graphicsEffect()))
                            fx->setOpacity(a);
                        // The slide covers 12 percent of the width. With a content width of 1000,
                        // the detail starts 120 pixels to the right and settles at the left edge,
                        // while the overview drifts 120 pixels to the left.
                        in->move(r.left() + qRound(dir * (1 - a) * 0.12 * r.width()), r.top());
                    }
                    if (out) {
                        if (auto *fx = qobject_cast<QGraphicsOpacityEffect *>(out->graphicsEffect()))
                            fx->setOpacity(1 - b);
                        out->move(r.left() - qRound(dir * b * 0.12 * r.width()), r.top());
                    }
                },
                [this, in, out] {
                    // Cleared first, or the render() below would leave the visibility alone. The
                    // leaving page is also put back in place, since the slide left it shifted to
                    // one side.
                    m_switching = false;
                    if (out) {
                        out->setGraphicsEffect(nullptr);
                        out->hide();
                        out->setGeometry(contentRect());
                    }
                    if (in) {
                        in->setGraphicsEffect(nullptr);
                        in->setGeometry(contentRect());
                    }
                    render();
                });
}

QRect KioskScreen::headerRect() const
{
    // The same margins as in contentRect(); the two must change together to keep header and
    // content aligned.
    const int pad = m_compact ? 14 : 28;
    return QRect(pad, pad, width() - 2 * pad, m_compact ? 56 : 84);
}

QRect KioskScreen::contentRect() const
{
    const int pad = m_compact ? 14 : 28;
    const QRect h = headerRect();
    // QRect::bottom() is top plus height minus one. For a 1000 by 800 kiosk the header ends at 28
    // + 84 - 1 = 111, the content starts at 135 and is 800 - 135 - 28 = 637 high. The lower limit
    // of 0 covers a window shorter than its header.
    const int top = h.bottom() + (m_compact ? 12 : 24);
    return QRect(pad, top, width() - 2 * pad, std::max(0, height() - top - pad));
}

void KioskScreen::resizeEvent(QResizeEvent *)
{
    // Either dimension is enough: 1000 by 700 is compact because of its height, 600 by 900 because
    // of its width.
    const bool compact = height() < 720 || width() < 620;
    if (compact != m_compact) {
        m_compact = compact;
        const QString fs = kioskFieldStyle(compact);
        m_name->setStyleSheet(fs);
        m_purpose->setStyleSheet(fs);
        for (QLabel *l : {m_timesLabel, m_durationLabel, m_nameLabel, m_purposeLabel})
            l->setStyleSheet(sectionStyle(compact, l->text()));
        m_book->setFixedHeight(compact ? 52 : 64);
        render();
    } else if (m_name->styleSheet().isEmpty()) {
        // Reached on the first resize when the size mode matches the initial one, so that the form
        // is styled at least once. The empty style sheet is the sign that this has not happened
        // yet.
        m_name->setStyleSheet(kioskFieldStyle(compact));
        m_purpose->setStyleSheet(kioskFieldStyle(compact));
        for (QLabel *l : {m_timesLabel, m_durationLabel, m_nameLabel, m_purposeLabel})
            l->setStyleSheet(sectionStyle(compact, l->text()));
    }
    // Last, because the header, margins and gaps it computes depend on m_compact.
    relayout();
}

// Places the direct children by hand, as the screen itself has no layout. Sizes come from
// headerRect() and contentRect(), which paintEvent() and the page switch use too.
void KioskScreen::relayout()
{
    m_spinner->move((width() - m_spinner->width()) / 2, (height() - m_spinner->height()) / 2);
    const QRect h = headerRect();
    const int backSize = m_compact ? 40 : 48;
    // A radius larger than half the button is not drawn at all: the circle's radius
    // follows the button's size.
    if (m_back->width() != backSize || m_back->styleSheet().isEmpty()) {
        m_back->setStyleSheet(QStringLiteral("QPushButton { background: #141416; border: 1px solid #2A2A2F;"
                                             " border-radius: %1px; }"
                                             "QPushButton:focus { border-color: white; }")
                                  .arg(backSize / 2));
        // The keyboard's ring is round like the button.
        KeyboardAccess::setFocusRingShape(m_back, QMarginsF(), backSize / 2.0);
    }
    // Centred in the header: with a height of 84 and a button of 48, it sits 18 pixels below the
    // header's top.
    m_back->setGeometry(h.left(), h.top() + (h.height() - backSize) / 2, backSize, backSize);
    m_overview->setGeometry(contentRect());
    m_detail->setGeometry(contentRect());
    // Needs the overview's new size, so it follows the setGeometry() call above.
    layoutGrid();
    m_bookSpinner->move((m_book->width() - m_bookSpinner->width()) / 2, (m_book->height() - m_bookSpinner->height()) / 2);
}

void KioskScreen::layoutGrid()
{
    const QSize area = m_overview->size();
    const int cols = area.width() > 560 ? 2 : 1;
    // Rounds up, so an odd last card still gets a row: 5 cards in 2 columns give (5 + 1) / 2 = 3
    // rows.
    const int rows = (int(m_cards.size()) + cols - 1) / cols;
    const int gap = m_compact ? 10 : 16;
    // The gaps are taken off before dividing. An overview 944 wide with two columns and a gap of
    // 16 gives cards 464 wide.
    const int w = (area.width() - gap * (cols - 1)) / cols;
    // Rows share the height evenly. If the gaps alone use it up, the height comes from the width
    // instead: 464 / 1.4 gives 331.
    int h = (area.height() - gap * (rows - 1)) / rows;
    if (h <= 0)
        h = int(w / 1.4);
    // Fills row by row: with two columns, index 3 lands in the second column of the second row.
    for (int i = 0; i < m_cards.size(); ++i)
        m_cards[i]->setGeometry((i % cols) * (w + gap), (i / cols) * (h + gap), w, h);
}

void KioskScreen::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

// Installed on the application, so it sees events for other windows too and keeps only presses on
// this screen or its descendants. It only observes: the base class result is returned, and the
// touch still reaches its control.
bool KioskScreen::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::TouchBegin) {
        auto *w = qobject_cast<QWidget *>(watched);
        if (w && (w == this || isAncestorOf(w)))
            markActivity();
    }
    return QWidget::eventFilter(watched, event);
}

void KioskScreen::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // Must cover the whole rectangle, as Qt does not clear an opaque widget beforehand. While
    // loading, this plain background is all that is painted.
    p.fillRect(rect(), colour(kBackground));
    if (m_loading)
        return;
    p.setRenderHint(QPainter::Antialiasing);
    const QRect h = headerRect();
    const int lead = m_compact ? 40 : 48;
    // The title starts after whatever leads the header: the back button, or the brand
    // mark, which is wider than it is tall.
    qreal leadW = lead;
    // The mark takes the back button's place whenever that is hidden, on the overview or on a
    // fixed-room kiosk.
    if (!m_back->isVisible() && m_mark->isValid()) {
        const QSizeF s = m_mark->defaultSize();
        const qreal mh = lead;
        // Keeps the mark's proportions: a 200 by 100 image at a height of 48 becomes 96 wide. A
        // reported height of 0 falls back to a square rather than dividing by it.
        const qreal mw = s.height() > 0 ? mh * s.width() / s.height() : mh;
        m_mark->render(&p, QRectF(h.left(), h.top() + (h.height() - mh) / 2, mw, mh));
        leadW = mw;
    }
    const QDateTime now = KioskClock::now();
    const QFont clockFont = KioskPaint::font(m_compact ? 26 : 40, QFont::Medium, true);
    const QFont dateFont = KioskPaint::font(m_compact ? 12 : 16, QFont::Normal);
    const QString time = DateFormat::format(now, QStringLiteral("HH:mm"));
    const QString date = DateFormat::format(now, QStringLiteral("EEE, MMM d"));
    // Both lines share the width of the wider one, with 4 pixels to spare, so they end at the same
    // right edge. The title's space is worked out from this width too.
    const qreal clockW = std::max(QFontMetricsF(clockFont).horizontalAdvance(time),
                                  QFontMetricsF(dateFont).horizontalAdvance(date)) + 4;
    const qreal clockH = QFontMetricsF(clockFont).height();
    const qreal dateH = QFontMetricsF(dateFont).height();
    // Centres the time and date as one block: line heights of 50 and 20 in a header of 84 leave 7
    // pixels above.
    const qreal cTop = h.top() + (h.height() - clockH - dateH) / 2;
    line(p, QRectF(h.right() - clockW, cTop, clockW, clockH), time, clockFont, Qt::white, Qt::AlignRight | Qt::AlignVCenter);
    line(p, QRectF(h.right() - clockW, cTop + clockH, clockW, dateH), date, dateFont, colour(kDimText),
         Qt::AlignRight | Qt::AlignVCenter);

    const qreal x = h.left() + leadW + (m_compact ? 12 : 20);
    // What remains between the leading element and the clock, with a 24 pixel gap, so the title
    // cannot claim the clock's space.
    const qreal textW = h.right() - clockW - 24 - x;
    const QFont titleFont = KioskPaint::font(m_compact ? 22 : 34, QFont::Medium, true);
    const QFont subFont = KioskPaint::font(m_compact ? 13 : 17);
    const qreal tH = QFontMetricsF(titleFont).height();
    const qreal sH = QFontMetricsF(subFont).height();
    const qreal tTop = h.top() + (h.height() - tH - sH) / 2;
    line(p, QRectF(x, tTop, textW, tH), title(), titleFont, Qt::white);
    line(p, QRectF(x, tTop + tH, textW, sH), subtitle(), subFont, colour(kDimText));
}
