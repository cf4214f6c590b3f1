/*
 * Shows one room booking in a drawer and carries out the actions the viewer may take on it.
 * loadRoomBooking() draws a spinner and starts runLoad(), which stores the record or an error
 * message and has render() build the whole page anew. A click on an action button runs a coroutine
 * that, except for approval, first asks through a dialog and then hands path and body to send(),
 * which reloads the record or closes the drawer on success. The dialogs at the end of the code
 * pass their answer to AdaptivePanel::close(), and openPanel() returns it to the waiting
 * coroutine. Scroll position (m_keptPlace) and keyboard focus (m_keptFocus) are kept in members,
 * because a redraw or a disabled button would otherwise lose them.
 */
#include "screens/rooms/room_booking_details_screen.h"

#include "app_start.h"
#include "l10n/date_format.h"
#include "l10n/l10n.h"
#include "models/user.h"
#include "platform/ui/share.h"
#include "providers/auth_provider.h"
#include "services/api_service.h"
#include "services/bookings/booking_review_rules.h"
#include "utils/session_end.h"
#include "widgets/bookings/booking_status_stepper.h"
#include "widgets/common/focus_keeper.h"
#include "widgets/common/adaptive_panel.h"
#include "widgets/common/icon.h"
#include "widgets/common/palette_colors.h"
#include "widgets/common/reason_dialog.h"
#include "widgets/common/snack_bar.h"
#include "widgets/common/spinner.h"
#include "widgets/common/toast_notification.h"
#include "widgets/rooms/rooms_ui.h"

#include <QApplication>
#include <QDateEdit>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimeEdit>
#include <QUrl>
#include <QVBoxLayout>

using namespace RoomsUi;
using Rooms::Action;

namespace {

// The id becomes one segment of the request path, so characters with a meaning in a URL are
// escaped: "a/b" turns into "a%2Fb" rather than two segments. Percent-encoding yields plain ASCII,
// so the Latin-1 conversion loses nothing.
QString encoded(const QString &id)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(id));
}

// The tone chooses the pair of text and background colours in render(), with a light and a dark
// variant of the background.
enum class Tone { Positive, Destructive, Neutral };

// The pointers refer to string literals, so a look can be copied and kept freely. The label is the
// untranslated source text; render() translates it when the button is made, so that a language
// change takes effect with the next redraw.
struct ActionLook
{
    const char *label;
    const char *icon;
    Tone tone;
};

// Two pairs of actions share a handler in render() but differ here: Edit and EditInformation, and
// Reschedule and PickNewTime. The second of each pair has a fuller label and the positive tone.
ActionLook lookOf(Action a)
{
    switch (a) {
    case Action::Edit: return {ORV_TR_NOOP("Edit"), "edit", Tone::Neutral};
    case Action::EditInformation: return {ORV_TR_NOOP("Edit information"), "edit", Tone::Positive};
    case Action::Reschedule: return {ORV_TR_NOOP("Reschedule"), "event", Tone::Neutral};
    case Action::PickNewTime: return {ORV_TR_NOOP("Pick a new time"), "event", Tone::Positive};
    case Action::Cancel: return {ORV_TR_NOOP("Cancel"), "thumb_down", Tone::Destructive};
    case Action::AskFix: return {ORV_TR_NOOP("Ask to fix info"), "edit_note", Tone::Neutral};
    case Action::AskNewTime: return {ORV_TR_NOOP("Ask for new time"), "update", Tone::Neutral};
    case Action::Approve: return {ORV_TR_NOOP("Approve"), "thumb_up", Tone::Positive};
    }
    // Reached only by a value outside the enumeration; the empty strings keep the pointers valid
    // for QString::fromLatin1().
    return {"", "", Tone::Neutral};
}

// Takes a plain date or a full timestamp, since only the first ten characters are parsed:
// "2025-03-07T09:00:00Z" is read as 2025-03-07. Text that is no ISO date comes back unchanged, so
// the reader sees what the record holds instead of an empty row.
QString formatDay(const QString &text, const QString &pattern)
{
    const QDate d = QDate::fromString(text.left(10), Qt::ISODate);
    return d.isValid() ? DateFormat::format(d, pattern) : text;
}

// Shows a dialog and waits until it is closed. The result is whatever the dialog passed to
// AdaptivePanel::close(); the callers take an invalid QVariant as "dismissed" and send nothing.
QCoro::Task<QVariant> openPanel(QWidget *context, PanelBuilder builder, int width)
{
    AdaptivePanelOptions o;
    // The dialog paints its own rounded background through panelStyle(); an opaque panel behind it
    // would show at the corners.
    o.backgroundColor = Qt::transparent;
    o.desktopMaxWidth = width;
    auto shown = showAdaptivePanel(context, std::move(builder), std::move(o));
    const QVariant result = co_await std::move(shown);
    co_return result;
}

// The name must equal the dialog's objectName, because the background rule selects by it. That
// keeps the background and the rounding on the dialog itself, while the QLabel rule reaches the
// labels inside.
QString panelStyle(const QString &name, bool dark)
{
    return QStringLiteral("#%1 { background: %2; border-radius: 16px; } QLabel { color: %3; }")
        .arg(name, hex(panelBackground(dark)), hex(textColour(dark)));
}

} // namespace

RoomBookingDetailsScreen::RoomBookingDetailsScreen(QString roomBookingId, AuthProvider *auth, QScrollArea *scroll,
                                                   std::function<void()> onClose, QWidget *parent)
    : QWidget(parent), m_id(std::move(roomBookingId)), m_auth(auth), m_scroll(scroll), m_onClose(std::move(onClose))
{
    // The load at the end of this constructor calls render() at once, so the layout and the
    // connections have to be in place before it.
    setObjectName(QStringLiteral("roomBookingDetails"));
    setAccessibleName(L10n::tr("Room booking"));
    m_content = new QVBoxLayout(this);
    m_content->setContentsMargins(0, 0, 0, 16);
    m_content->setSpacing(0);
    // Another user or role changes which actions are offered, so the page is built again; the
    // record itself is not fetched anew.
    if (m_auth)
        connect(m_auth, &AuthProvider::changed, this, &RoomBookingDetailsScreen::render);
    if (m_scroll) {
        // The record drawn anew reaches its full height only once the drawer has laid it
        // out: the kept place is followed through the changes of the range until the
        // content reaches it, or the reader scrolls or moves on themselves.
        QScrollBar *bar = m_scroll->verticalScrollBar();
        // Example: the kept place is 600 and the range first grows to 350, then to 900. The bar
        // goes to 350 and the place stays kept, then it goes to 600 and m_keptPlace becomes -1,
        // which means nothing is kept.
        connect(bar, &QScrollBar::rangeChanged, this, [this](int, int max) {
            if (m_keptPlace < 0 || !m_shownRecord || !m_scroll)
                return;
            // Fetched again through m_scroll, which the check above has just found alive, instead
            // of capturing the outer pointer.
            QScrollBar *bar = m_scroll->verticalScrollBar();
            bar->setValue(std::min(m_keptPlace, max));
            if (bar->value() == m_keptPlace)
                m_keptPlace = -1;
        });
        // Emitted for the reader's own scrolling but not for setValue(), so the corrections made
        // above do not cancel themselves.
        connect(bar, &QScrollBar::actionTriggered, this, [this] { m_keptPlace = -1; });
        // Two moves of the focus inside the screen do not count as the reader's: the screen
        // holding the keyboard itself, and the control that giveFocusBack() has just returned it
        // to. The connection is stored because the destructor has to cut it early.
        m_focusWatch = connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
            if (m_keptPlace >= 0 && now && now != this && now != m_givenBack && isAncestorOf(now))
                m_keptPlace = -1; // the reader moved on
        });
    }
    loadRoomBooking();
}

RoomBookingDetailsScreen::~RoomBookingDetailsScreen()
{
    // QWidget's own destructor moves the focus off the children it deletes, after this
    // object's members are gone: the handler must not hear that.
    disconnect(m_focusWatch);
}

// Empty when there is no provider or nobody is signed in, so callers need no null check of their
// own.
QString RoomBookingDetailsScreen::userId() const
{
    return m_auth && m_auth->currentUser() ? m_auth->currentUser()->id() : QString();
}

// The role in its wire spelling, which render() compares with "ADMIN" and "MANAGER". Empty under
// the same conditions as userId().
QString RoomBookingDetailsScreen::role() const
{
    return m_auth && m_auth->currentUser() ? QString(json::toWire(m_auth->currentUser()->role())) : QString();
}

// Serves the first load and the reload after a successful edit or reschedule. The earlier record
// stays in m_roomBooking meanwhile, but render() tests m_loading first and so shows the spinner.
void RoomBookingDetailsScreen::loadRoomBooking()
{
    m_loading = true;
    m_error.reset();
    render();
    AppStart::runDetached(runLoad());
}

// The result goes into local variables first, and members are touched only after the check that
// the screen still exists. The local QPointer lives in the coroutine's frame and therefore
// outlasts the screen.
QCoro::Task<void> RoomBookingDetailsScreen::runLoad()
{
    QPointer<RoomBookingDetailsScreen> self(this);
    std::optional<RoomBookingRecord> loaded;
    std::exception_ptr failure;
    try {
        auto call = Rooms::loadRoomBooking(m_id);
        loaded = co_await std::move(call);
    } catch (...) {
        failure = std::current_exception();
    }
    // The drawer can be closed and the screen destroyed while the reply is awaited; from then on
    // even m_error would be freed memory.
    if (!self)
        co_return;
    // After a failed reload the old record is still there, but render() looks at m_error before
    // it, so the message is what appears.
    if (failure)
        m_error = errorMessage(failure);
    else
        m_roomBooking = loaded;
    // Cleared before render(), which would otherwise draw the spinner again, and before
    // loadFinished(), so that listeners find the finished state.
    m_loading = false;
    render();
    Q_EMIT loadFinished();
}

// Tells render() whether the step row may animate: it does for the three statuses in which
// somebody still has to act, and stands still for the rest, such as an approved booking.
bool RoomBookingDetailsScreen::pulsing() const
{
    // A record without a status reads as pending but starts no pulse: its halo stays.
    if (!m_roomBooking || !m_roomBooking->statusSent)
        return false;
    const QString &st = m_roomBooking->status;
    return st == u"PENDING" || st == u"NEED_EDIT" || st == u"NEED_RESCHEDULE";
}

// Relies on m_actions and m_actionButtons having the same order. The second bound matters because
// render() fills m_actions in one go and adds the buttons one at a time; an action that is not
// offered gives nullptr.
QPushButton *RoomBookingDetailsScreen::actionButton(Action action) const
{
    const int i = int(m_actions.indexOf(action));
    return i >= 0 && i < m_actionButtons.size() ? m_actionButtons[i] : nullptr;
}

// Switches the action buttons off while a request is out and on again afterwards. The order
// counts: the focus is saved before the buttons are disabled, since Qt moves it off a disabled
// widget, and given back once they can take it again.
void RoomBookingDetailsScreen::setBusy(bool busy)
{
    if (busy) {
        // When the focus is not on a button the cast gives nullptr, which the list does not
        // contain, so the focus is left alone. Focus on Close or Share also stays, as those are
        // not disabled.
        if (auto *focused = qobject_cast<QPushButton *>(window()->focusWidget()); m_actionButtons.contains(focused))
            keepFocus();
    }
    m_busy = busy;
    for (QPushButton *b : std::as_const(m_actionButtons))
        b->setEnabled(!busy);
    if (!busy)
        giveFocusBack();
}

// Saves the control that has the keyboard now. If the screen itself has it, a place is already
// being held, and saving again would replace the real control with the screen.
void RoomBookingDetailsScreen::keepFocus()
{
    QWidget *focused = window()->focusWidget();
    if (focused && focused != this && isAncestorOf(focused))
        keepFocus(FocusKeeper::placeOf(focused));
}

void RoomBookingDetailsScreen::keepFocus(const FocusKeeper::Place &control)
{
    // The control that got the focus back last time loses its exemption in the focus watch: from
    // now on a move to it counts as the reader's own.
    m_keptFocus = control;
    m_givenBack = nullptr;
    // Held by the screen itself while its control is disabled or drawn anew: Qt would
    // hand it on to the next control (the header's Close) and scroll the drawer up to it.
    // The drawer brings what the keyboard reaches into view, which for the whole screen
    // means its middle: the reader's place is put back.
    FocusKeeper::holdOn(this, m_scroll ? m_scroll->verticalScrollBar() : nullptr);
}

// Returns the keyboard from the screen to the saved control, or to its successor on a redrawn
// page. It can be called at any time: with nothing saved, or with no control ready yet, it leaves
// things as they are, and a later setBusy() tries again.
void RoomBookingDetailsScreen::giveFocusBack()
{
    // A place counts as empty only when both the widget and the name are missing. After a redraw
    // the widget is gone, but the name, such as "action_" with the action's number, can still lead
    // to the new button.
    if (!m_keptFocus.widget && m_keptFocus.objectName.isEmpty())
        return;
    if (window()->focusWidget() != this) {
        // The reader moved on meanwhile.
        m_keptFocus = {};
        // The screen accepts focus only while it holds a place; afterwards it must not remain a
        // stop for the Tab key or a click.
        setFocusPolicy(Qt::NoFocus);
        return;
    }
    QWidget *back = FocusKeeper::find(m_keptFocus);
    if (!back)
        return; // still busy, or not drawn yet
    // Both members are set before setFocus(), because the focus watch runs during that call. Were
    // m_givenBack still unset, the watch would take the move for the reader's and drop
    // m_keptPlace.
    m_keptFocus = {};
    m_givenBack = back;
    // A control shown whole stays where it is; one the reader scrolled away from
    // meanwhile is brought into view with the keyboard.
    const bool shownWhole = back->visibleRegion().boundingRect().size() == back->size();
    // Read before the focus moves, as that move can itself scroll the drawer; the value is put
    // back below for a control that was fully visible.
    const int place = m_scroll ? m_scroll->verticalScrollBar()->value() : 0;
    back->setFocus(Qt::OtherFocusReason);
    setFocusPolicy(Qt::NoFocus);
    if (m_scroll && shownWhole)
        m_scroll->verticalScrollBar()->setValue(place);
}

// Builds one titled box; each row is a tuple of icon name, label and value, in that order. The
// icon name has a second role: "history" marks the row whose value is struck through.
QWidget *RoomBookingDetailsScreen::section(const QString &title, const QList<std::tuple<QString, QString, QString>> &rows)
{
    const bool dk = Palette::isDarkTheme(this);
    auto *box = new QWidget(this);
    box->setObjectName(QStringLiteral("detailSection"));
    box->setAttribute(Qt::WA_StyledBackground);
    box->setStyleSheet(QStringLiteral("#detailSection { background: %1; border: 1px solid %2; border-radius: 14px; }")
                           .arg(dk ? QStringLiteral("#18181B") : QStringLiteral("#FAFAFA"), hex(borderColour(dk))));
    auto *v = new QVBoxLayout(box);
    v->setContentsMargins(16, 12, 16, 12);
    v->setSpacing(10);
    auto *t = new QLabel(title, box);
    t->setStyleSheet(QStringLiteral("color: %1; font-size: 14px; font-weight: 700; border: none;").arg(hex(textColour(dk))));
    v->addWidget(t);
    for (const auto &[icon, label, value] : rows) {
        auto *row = new QHBoxLayout;
        row->setSpacing(12);
        row->addWidget(Icon::label(icon, 18, mutedColour(dk), box), 0, Qt::AlignTop);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(1);
        auto *l = new QLabel(label, box);
        l->setStyleSheet(QStringLiteral("color: %1; font-size: 11px; border: none;").arg(hex(mutedColour(dk))));
        auto *val = new QLabel(value, box);
        val->setObjectName(QStringLiteral("detailValue"));
        val->setAccessibleName(label);
        val->setWordWrap(true);
        val->setStyleSheet(QStringLiteral("color: %1; font-size: 14px; border: none;%2")
                               .arg(hex(textColour(dk)),
                                    // The schedule before a change is struck through.
                                    icon == QLatin1String("history") ? QStringLiteral(" text-decoration: line-through;")
                                                                     : QString()));
        texts->addWidget(l);
        texts->addWidget(val);
        row->addLayout(texts, 1);
        v->addLayout(row);
    }
    return box;
}

// Ends in one of three pages: spinner, error or record. Only the record page sets m_shownRecord
// and reaches setBusy(), so during a reload the screen goes on holding the keyboard and the scroll
// position until the record is back.
void RoomBookingDetailsScreen::render()
{
    // Everything of the last render lives on one page widget, which goes as a whole:
    // no old section, button or animated step row stays behind, shown or clickable.
    // The record drawn anew (a reload, another viewer, another language) keeps the
    // reader's place in the drawer and the control they were on.
    if (m_shownRecord && m_scroll && m_keptPlace < 0)
        m_keptPlace = m_scroll->verticalScrollBar()->value();
    // Has to happen before the old page is hidden, since hiding it would send the focus on to some
    // other widget and the reader's control would no longer be known.
    if (QWidget *focused = window()->focusWidget(); _page && focused && _page->isAncestorOf(focused))
        keepFocus();
    // While this is false the range handler ignores the short spinner page, and the render() that
    // follows the reply does not overwrite the kept place with the spinner's. Example: a place of
    // 600 saved at the start of a reload is still 600 when the record is drawn.
    m_shownRecord = false;
    // Taking the parent away also removes the page from m_content and from searches among the
    // screen's children. The deletion itself waits for the event loop, so a widget of the page
    // that is still handling an event is not destroyed under it.
    if (_page) {
        _page->hide();
        _page->setParent(nullptr);
        _page->deleteLater();
    }
    _page = new QWidget(this);
    _page->setObjectName(QStringLiteral("detailsPage"));
    auto *page = new QVBoxLayout(_page);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(12);
    m_content->addWidget(_page, 1);
    // These lists and _steps point into the page just discarded; setBusy() and actionButton()
    // would otherwise reach deleted widgets.
    m_actionButtons.clear();
    m_actions.clear();
    _steps = nullptr;
    const bool dk = Palette::isDarkTheme(this);
    if (m_loading) {
        auto *spinner = new Spinner(QColor(Palette::kAccent), _page, 32);
        spinner->setObjectName(QStringLiteral("detailsLoading"));
        spinner->setAccessibleName(L10n::tr("Loading"));
        page->addSpacing(84);
        page->addWidget(spinner, 0, Qt::AlignHCenter);
        page->addSpacing(84);
        return;
    }
    // The error comes first, so a failed reload is not hidden by the older record. Having neither
    // an error nor a record gives the "not found" text.
    if (m_error || !m_roomBooking) {
        // This page has nothing to do with the place in the record, so a later successful load
        // starts without one.
        m_keptPlace = -1;
        page->addSpacing(60);
        page->addWidget(Icon::label(QStringLiteral("error_outline"), 48, QColor(0xF4, 0x43, 0x36), this), 0, Qt::AlignHCenter);
        auto *l = new QLabel(m_error ? *m_error : L10n::tr("Room booking not found"), this);
        l->setObjectName(QStringLiteral("detailsError"));
        l->setAccessibleDescription(QStringLiteral("alert"));
        l->setAlignment(Qt::AlignCenter);
        l->setWordWrap(true);
        l->setStyleSheet(QStringLiteral("color: #F44336;"));
        page->addWidget(l);
        page->addStretch(1);
        return;
    }
    const RoomBookingRecord &rb = *m_roomBooking;
    const QString &status = rb.status;

    auto *header = new QWidget(this);
    header->setObjectName(QStringLiteral("detailsHeader"));
    header->setStyleSheet(QStringLiteral("#detailsHeader { border-bottom: 1px solid %1; }").arg(hex(borderColour(dk))));
    auto *hl = new QHBoxLayout(header);
    hl->setContentsMargins(8, 8, 8, 8);
    auto *close = iconButton(QStringLiteral("close"), L10n::tr("Close"), textColour(dk), header);
    close->setObjectName(QStringLiteral("detailsClose"));
    // The screen does not close the drawer itself; that is up to the callback it was given, which
    // may be empty.
    connect(close, &QPushButton::clicked, this, [this] {
        if (m_onClose)
            m_onClose();
    });
    hl->addWidget(close);
    auto *title = new QLabel(Rooms::roomText(rb), header);
    title->setObjectName(QStringLiteral("detailsTitle"));
    title->setAlignment(Qt::AlignCenter);
    title->setStyleSheet(QStringLiteral("color: %1; font-size: 17px; font-weight: 700;").arg(hex(textColour(dk))));
    hl->addWidget(title, 1);
    auto *share = iconButton(QStringLiteral("share"), L10n::tr("Share"), textColour(dk), header);
    share->setObjectName(QStringLiteral("detailsShare"));
    connect(share, &QPushButton::clicked, this, &RoomBookingDetailsScreen::shareBooking);
    hl->addWidget(share);
    page->addWidget(header);

    // The layout has no parent widget yet, so the widgets added below stay children of the screen
    // until page->addLayout() moves them under _page.
    auto *body = new QVBoxLayout;
    body->setContentsMargins(16, 0, 16, 0);
    body->setSpacing(12);
    if (rb.source == u"watch") {
        auto *w = new QLabel(L10n::tr("Booked from the watch"), this);
        w->setAlignment(Qt::AlignCenter);
        w->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(hex(mutedColour(dk))));
        body->addWidget(w);
    }
    BookingReview::Steps steps = BookingReview::roomSteps(status);
    steps.translated = {true, true, true};
    // The row is rebuilt with each render, so stopping the animation after a status change needs
    // no further code.
    steps.still = !pulsing();
    _steps = new StepRow(steps, dk, this);
    _steps->setObjectName(QStringLiteral("detailsSteps"));
    body->addWidget(_steps);

    // The room row is always there; the capacity row appears only when the record carries a
    // number.
    QList<std::tuple<QString, QString, QString>> roomRows{{QStringLiteral("meeting_room"), L10n::tr("Room"), Rooms::roomText(rb)}};
    if (rb.capacity)
        roomRows.append({QStringLiteral("groups"), L10n::tr("Capacity"), QString::number(*rb.capacity)});
    body->addWidget(section(L10n::tr("Room Information"), roomRows));

    if (rb.reviewReason) {
        const auto badge = BookingReview::reviewBadge(*rb.reviewReason);
        // The badge's own colour is used twice: at full strength for the text and at 15 percent
        // opacity for the background.
        const QColor c = QColor::fromRgba(badge.colour);
        auto *b = new QLabel(badge.text, this);
        b->setObjectName(QStringLiteral("reviewBadge"));
        b->setStyleSheet(QStringLiteral("color: %1; background: rgba(%2,%3,%4,0.15); border-radius: 8px; padding: 3px 10px; font-weight: 600;")
                             .arg(c.name()).arg(c.red()).arg(c.green()).arg(c.blue()));
        body->addWidget(b, 0, Qt::AlignLeft);
    }
    // Both requests can be shown together, the edit request first; an empty message gives no
    // banner. The titles are untranslated literals here and pass through L10n::tr() below.
    for (const auto &[message, titleText] : {std::pair{rb.editRequestMessage, ORV_TR_NOOP("Edit Requested")},
                                             std::pair{rb.rescheduleRequestMessage, ORV_TR_NOOP("Reschedule Requested")}}) {
        if (message.isEmpty())
            continue;
        auto *banner = new QWidget(this);
        banner->setObjectName(QStringLiteral("requestBanner"));
        banner->setAttribute(Qt::WA_StyledBackground);
        banner->setStyleSheet(QStringLiteral("#requestBanner { background: rgba(255,152,0,0.08); border: 1px solid rgba(255,152,0,0.25);"
                                             " border-radius: 12px; }"));
        auto *bl = new QVBoxLayout(banner);
        auto *bt = new QHBoxLayout;
        bt->addWidget(Icon::label(QStringLiteral("info"), 18, QColor(0xFF, 0x98, 0x00), banner));
        auto *tl = new QLabel(L10n::tr(QString::fromLatin1(titleText)), banner);
        tl->setStyleSheet(QStringLiteral("color: #FF9800; font-weight: 700; border: none;"));
        bt->addWidget(tl, 1);
        bl->addLayout(bt);
        auto *ml = new QLabel(message, banner);
        ml->setWordWrap(true);
        ml->setStyleSheet(QStringLiteral("color: %1; border: none;").arg(hex(textColour(dk))));
        bl->addWidget(ml);
        body->addWidget(banner);
    }

    QList<std::tuple<QString, QString, QString>> schedule;
    // The former schedule, shown struck through above the current one. A previous date of
    // 2025-03-07 with times 09:00 and 10:00 reads "Mar 7, 2025 • 09:00 – 10:00" in English; with
    // the date alone the separator is left out, because join() puts it only between parts.
    if (rb.previousDate || rb.previousStartTime) {
        QStringList parts;
        if (rb.previousDate)
            parts << formatDay(*rb.previousDate, QStringLiteral("MMM d, yyyy"));
        if (rb.previousStartTime && rb.previousEndTime)
            parts << *rb.previousStartTime + QStringLiteral(" – ") + *rb.previousEndTime;
        schedule.append({QStringLiteral("history"), L10n::tr("Previous"),
                         parts.join(QStringLiteral(" • "))});
    }
    schedule.append({QStringLiteral("calendar_today"), L10n::tr("Date"), formatDay(rb.date, QStringLiteral("EEEE, MMM d, yyyy"))});
    schedule.append({QStringLiteral("schedule"), L10n::tr("Time"), rb.startTime + QStringLiteral(" – ") + rb.endTime});
    body->addWidget(section(L10n::tr("Schedule"), schedule));

    // A field the record leaves empty gets no row. The section is added regardless, with just its
    // title when no row is left.
    QList<std::tuple<QString, QString, QString>> details;
    if (!rb.purpose.isEmpty())
        details.append({QStringLiteral("subject"), L10n::tr("Purpose"), rb.purpose});
    if (rb.attendees)
        details.append({QStringLiteral("people"), L10n::tr("Attendees"), QString::number(*rb.attendees)});
    if (!rb.vertical.isEmpty())
        details.append({QStringLiteral("business"), L10n::tr("Vertical"), rb.vertical});
    body->addWidget(section(L10n::tr("Details"), details));

    QList<std::tuple<QString, QString, QString>> info;
    const QString &by = rb.bookedByName;
    info.append({QStringLiteral("person"), L10n::tr("Booked by"), by.isEmpty() ? L10n::tr("Unknown") : by});
    if (rb.createdAt) {
        // Shown as written, in the time zone the service wrote it.
        const QDateTime asWritten(rb.createdAt->date(), rb.createdAt->time());
        info.append({QStringLiteral("access_time"), L10n::tr("Created"), DateFormat::format(asWritten, QStringLiteral("MMM d, yyyy • HH:mm"))});
    }
    info.append({QStringLiteral("flag"), L10n::tr("Status"), L10n::tr(Rooms::statusLabel(rb.status))});
    body->addWidget(section(L10n::tr("Booking Info"), info));

    const QString uid = userId();
    const QString r = role();
    // Three things decide the buttons: whether the viewer owns the booking, whether they are an
    // administrator or manager, and the status. The list also sets the order of the buttons.
    m_actions = Rooms::availableActions(Rooms::isOwner(rb, uid), r == u"ADMIN" || r == u"MANAGER", rb.status);
    if (!m_actions.isEmpty()) {
        auto *grid = new QGridLayout;
        grid->setSpacing(10);
        for (int i = 0; i < m_actions.size(); ++i) {
            const Action a = m_actions[i];
            const auto lk = lookOf(a);
            auto *b = new QPushButton(L10n::tr(QString::fromLatin1(lk.label)), this);
            // The name depends on the action and not on its position, so a focus place saved
            // before a redraw still names the same action when the set of buttons has changed.
            b->setObjectName(QStringLiteral("action_%1").arg(int(a)));
            b->setAccessibleName(b->text());
            b->setMinimumHeight(48);
            b->setCursor(Qt::PointingHandCursor);
            QString fg, bg;
            switch (lk.tone) {
            case Tone::Positive: fg = QStringLiteral("#059669"); bg = dk ? QStringLiteral("#052E16") : QStringLiteral("#DCFCE7"); break;
            case Tone::Destructive: fg = QStringLiteral("#F44336"); bg = dk ? QStringLiteral("#450A0A") : QStringLiteral("#FEE2E2"); break;
            case Tone::Neutral: fg = dk ? QStringLiteral("white") : QStringLiteral("black"); bg = dk ? QStringLiteral("#27272A") : QStringLiteral("#F3F4F6"); break;
            }
            b->setIcon(QIcon(Icon::pixmap(QString::fromLatin1(lk.icon), 18, QColor(fg), 2.0)));
            b->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: %2; border: none; border-radius: 12px; font-weight: 600; padding: 6px; }"
                                            " QPushButton:disabled { color: #9CA3AF; }").arg(fg, bg));
            // Two buttons to a row, and a last one without a neighbour takes the full width. With
            // three actions, index 2 is last and even, so it goes to row 1, column 0 and spans two
            // columns; with four, index 3 is odd and nothing spans.
            const bool lone = i == m_actions.size() - 1 && i % 2 == 0;
            grid->addWidget(b, i / 2, i % 2, 1, lone ? 2 : 1);
            QPointer<RoomBookingDetailsScreen> self(this);
            connect(b, &QPushButton::clicked, this, [self, a, b] {
                // send() sets m_busy until its reply arrives, so a second request cannot be
                // started from here in the meantime.
                if (!self || self->m_busy)
                    return;
                // Where the keyboard goes back to once the action's dialog has closed.
                self->m_pressed = b->hasFocus() ? FocusKeeper::placeOf(b) : FocusKeeper::Place{};
                // The handlers are coroutines and return at their first wait; runDetached() lets
                // them finish on their own while the click handler ends.
                switch (a) {
                case Action::Approve: AppStart::runDetached(self->approveBooking()); break;
                case Action::AskFix: AppStart::runDetached(self->handleRequestEdit()); break;
                case Action::AskNewTime: AppStart::runDetached(self->handleRequestReschedule()); break;
                case Action::Reschedule:
                case Action::PickNewTime: AppStart::runDetached(self->handleReschedule()); break;
                case Action::Cancel: AppStart::runDetached(self->cancelRoomBooking()); break;
                case Action::Edit:
                case Action::EditInformation: AppStart::runDetached(self->handleEdit()); break;
                }
            });
            // Added in the order of m_actions, which actionButton() depends on.
            m_actionButtons << b;
        }
        body->addLayout(grid);
    }
    body->addStretch(1);
    // From here on the widgets collected in body belong to _page, so the next render() removes
    // them together with it.
    page->addLayout(body, 1);
    m_shownRecord = true;
    // Shown at once rather than on the next turn of the event loop, so that the kept
    // control can take the keyboard back now.
    _page->show();
    // If the new page is still too short, say a maximum of 350 for a kept place of 600, the bar
    // goes to 350 and m_keptPlace stays set, leaving the rest to the range handler.
    if (m_scroll && m_keptPlace >= 0) {
        // Measured first, so that the place fits in the range the new page gives.
        layout()->activate();
        QScrollBar *bar = m_scroll->verticalScrollBar();
        bar->setValue(std::min(m_keptPlace, bar->maximum()));
        if (bar->value() == m_keptPlace)
            m_keptPlace = -1;
    }
    // New buttons start enabled. If the redraw came in the middle of a request, for instance
    // through a language change, this disables them again; otherwise it hands a held focus to the
    // new control.
    setBusy(m_busy);
}

QString RoomBookingDetailsScreen::actionRequestId(const QString &action)
{
    // One id per kind of action for as long as the drawer is open: trying an action
    // again after a failure sends it under the same id, so one that was carried out but
    // whose answer was lost gets that answer instead of a refusal ("only a pending room
    // booking can be approved"). The service tells other words (another reason, another
    // time) apart by the digest of the body.
    QString &id = m_actionRequestIds[action];
    // Indexing has just inserted an empty string for an action not seen before. As id refers to
    // the stored entry, the new value is kept for the next attempt.
    if (id.isEmpty())
        id = ApiService::newRequestId();
    return id;
}

// The common end of the actions: send, report, then reload or close. The strings and the body are
// taken by value because the coroutine keeps using them after its first wait, when a caller's
// temporaries could be gone. The request id goes only with a POST; a PATCH is sent without one.
QCoro::Task<void> RoomBookingDetailsScreen::send(QString path, QJsonObject body, bool patch, QString success,
                                                 quint32 colour, bool reload, QString requestId)
{
    QPointer<RoomBookingDetailsScreen> self(this);
    // An action asked through a dialog starts as the dialog closes, with the keyboard on
    // its way back to the action's button, which is about to be disabled: the screen
    // holds it until the button can take it again.
    if (QWidget *focused = window()->focusWidget(); m_pressed.widget && !(focused && isAncestorOf(focused)))
        keepFocus(m_pressed);
    // Used up, so that a later action started with the mouse does not send the keyboard to this
    // button.
    m_pressed = {};
    setBusy(true);
    std::exception_ptr failure;
    try {
        auto call = patch ? ApiService::instance().patch(path, body) : ApiService::instance().post(path, body, requestId);
        co_await std::move(call);
    } catch (...) {
        // Kept for later, so that the checks below run before a message is shown on a screen that
        // may no longer exist.
        failure = std::current_exception();
    }
    // A reply that comes after the drawer was closed is dropped: the closing drawer is
    // no longer the user's screen (a session that ended has closed it too).
    if (!self)
        co_return;
    // The panel may still exist while it closes, so the check on self alone is not enough. Neither
    // a message nor actionFinished() follows in this case.
    if (AdaptivePanel *drawer = AdaptivePanel::of(this); drawer && drawer->isClosing())
        co_return;
    // Done before success and failure part ways, so the buttons work again in both cases and the
    // keyboard returns to the pressed one.
    setBusy(false);
    if (failure) {
        // A failure that sessionEnd() recognises gets no error message here, but listeners still
        // hear that the action failed. The request ids are left as they are on this path, so a
        // retry goes out under the same id.
        if (!sessionEnd(failure))
            SnackBar::failure(this, L10n::trArgs("Error: %s", {errorMessage(failure)}));
        Q_EMIT actionFinished(false);
        co_return;
    }
    // Done: the next action, even one with the same words (a move back to an earlier
    // time), is a new request.
    m_actionRequestIds.clear();
    SnackBar::Options o;
    o.background = QColor::fromRgba(colour);
    SnackBar::show(this, success, o);
    Q_EMIT actionFinished(true);
    // Edit and reschedule leave the drawer open and fetch the changed record; approval,
    // cancellation and the two requests to the user close it. The callback comes last, as the
    // screen may not outlive it.
    if (reload)
        loadRoomBooking();
    else if (m_onClose)
        m_onClose();
}

// The one action without a dialog: the click sends an empty body straight away.
QCoro::Task<void> RoomBookingDetailsScreen::approveBooking()
{
    auto sent = send(QStringLiteral("/api/rooms/") + encoded(m_id) + QStringLiteral("/approve"), {}, false,
                     L10n::tr("Room booking approved"), Rooms::kGreen, false, actionRequestId(QStringLiteral("approve")));
    co_await std::move(sent);
}

// Asks staff for an optional message and sends the booking back to its user for correction.
// Confirming with an empty field still sends the request, only without the "message" key;
// dismissing the dialog sends nothing.
QCoro::Task<void> RoomBookingDetailsScreen::handleRequestEdit()
{
    QPointer<RoomBookingDetailsScreen> self(this);
    const bool dk = Palette::isDarkTheme(this);
    auto asked = openPanel(this, [dk]() -> QWidget * {
        auto *d = new RoomMessageDialog(L10n::tr("Request Edit"), L10n::tr("Request the user to make edits to this booking."),
                                        {{L10n::tr("Message (optional)"), L10n::tr("Explain what needs to be edited..."), {}, 3, false}},
                                        L10n::tr("Request Edit"), QStringLiteral("#FF9800"));
        d->setProperty("dark", dk);
        return d;
    }, 480);
    const QVariant answer = co_await std::move(asked);
    // The screen is checked first: it can be destroyed while the dialog is open, and send() is a
    // member call that uses m_id.
    if (!self || !answer.isValid())
        co_return;
    const QString message = answer.toStringList().value(0);
    QJsonObject body;
    if (!message.isEmpty())
        body.insert(QStringLiteral("message"), message);
    auto sent = send(QStringLiteral("/api/rooms/") + encoded(m_id) + QStringLiteral("/request-edit"), body, false,
                     L10n::tr("Edit requested"), Rooms::kOrange, false, actionRequestId(QStringLiteral("request-edit")));
    co_await std::move(sent);
}

// Same course as handleRequestEdit(), with its own path and its own request id key, so that a
// retry of one request is not taken for the other.
QCoro::Task<void> RoomBookingDetailsScreen::handleRequestReschedule()
{
    QPointer<RoomBookingDetailsScreen> self(this);
    auto asked = openPanel(this, []() -> QWidget * {
        return new RoomMessageDialog(L10n::tr("Request Reschedule"),
                                     L10n::tr("Request the user to reschedule this booking to a different date/time."),
                                     {{L10n::tr("Message (optional)"), L10n::tr("Explain why reschedule is needed..."), {}, 3, false}},
                                     L10n::tr("Request Reschedule"), QStringLiteral("#FF9800"));
    }, 480);
    const QVariant answer = co_await std::move(asked);
    if (!self || !answer.isValid())
        co_return;
    const QString message = answer.toStringList().value(0);
    QJsonObject body;
    if (!message.isEmpty())
        body.insert(QStringLiteral("message"), message);
    auto sent = send(QStringLiteral("/api/rooms/") + encoded(m_id) + QStringLiteral("/request-reschedule"), body, false,
                     L10n::tr("Reschedule requested"), Rooms::kOrange, false,
                     actionRequestId(QStringLiteral("request-reschedule")));
    co_await std::move(sent);
}

// The picker returns a complete JSON body, which goes out unchanged. The drawer then reloads
// instead of closing, so the new time and the status the service gave it are visible.
QCoro::Task<void> RoomBookingDetailsScreen::handleReschedule()
{
    if (!m_roomBooking)
        co_return;
    QPointer<RoomBookingDetailsScreen> self(this);
    // Read once, before the dialog opens, and captured by value, so that the initial date and the
    // allowed range in the picker come from the same moment.
    const QDateTime n = now();
    auto asked = openPanel(this, [n]() -> QWidget * { return new RoomReschedulePicker(n); }, 420);
    const QVariant answer = co_await std::move(asked);
    if (!self || !answer.isValid())
        co_return;
    auto sent = send(QStringLiteral("/api/rooms/") + encoded(m_id) + QStringLiteral("/reschedule"), answer.toJsonObject(),
                     false, L10n::tr("Room booking rescheduled"), Rooms::kGreen, true,
                     actionRequestId(QStringLiteral("reschedule")));
    co_await std::move(sent);
}

// Somebody cancelling a booking that is not theirs has to give a reason; the booking user may
// leave it out. The same flag chooses the question, marks the label with an asterisk or
// "(optional)", and is passed to the dialog.
QCoro::Task<void> RoomBookingDetailsScreen::cancelRoomBooking()
{
    if (!m_roomBooking)
        co_return;
    QPointer<RoomBookingDetailsScreen> self(this);
    const bool bookingUser = Rooms::isBookingUser(*m_roomBooking, userId(), role());
    const bool required = !bookingUser;
    // Captures two plain flags by value, so the dialog can call it without depending on the screen
    // or its record.
    auto texts = [bookingUser, required] {
        return ReasonDialog::Texts{
            L10n::tr("Cancel Booking"),
            bookingUser ? L10n::tr("Are you sure you want to cancel this booking? This action cannot be undone.")
                        : L10n::tr("Cancel this booking. This can be used for approved bookings that need to be cancelled."),
            required ? L10n::tr("Cancellation Reason") + QStringLiteral("*") : L10n::tr("Cancellation Reason (optional)"),
            L10n::tr("Explain why this booking is cancelled..."), L10n::tr("Cancel Booking"),
            L10n::trIn(QStringLiteral("cancel booking"), QStringLiteral("Cancel"))};
    };
    auto asked = ReasonDialog::show(this, texts, 500, required);
    const std::optional<QString> reason = co_await std::move(asked);
    // No value means the dialog was dismissed, while an empty string means it was confirmed
    // without a reason. In the second case the booking is cancelled and the key is left out of the
    // body.
    if (!self || !reason)
        co_return;
    QJsonObject body;
    if (!reason->isEmpty())
        body.insert(QStringLiteral("cancellationReason"), *reason);
    auto sent = send(QStringLiteral("/api/rooms/") + encoded(m_id) + QStringLiteral("/cancel"), body, false,
                     L10n::tr("Room booking cancelled"), Rooms::kOrange, false, actionRequestId(QStringLiteral("cancel")));
    co_await std::move(sent);
}

// The present values are copied before the dialog opens, because the coroutine must not hold on to
// the record while it waits.
QCoro::Task<void> RoomBookingDetailsScreen::handleEdit()
{
    if (!m_roomBooking)
        co_return;
    QPointer<RoomBookingDetailsScreen> self(this);
    const QString purpose = m_roomBooking->purpose;
    const auto known = m_roomBooking->attendees;
    // The field starts with a usable number: 12 attendees give "12", while a missing count or 0
    // gives "1".
    const QString attendees = known && *known > 0 ? QString::number(*known) : QStringLiteral("1");
    auto asked = openPanel(this, [purpose, attendees]() -> QWidget * {
        return new RoomMessageDialog(L10n::tr("Edit Room Booking"), {},
                                     {{L10n::tr("Purpose"), {}, purpose, 2, false},
                                      {L10n::tr("Attendees"), {}, attendees, 1, true}},
                                     L10n::tr("Save"), QStringLiteral("#3B82F6"));
    }, 480);
    const QVariant answer = co_await std::move(asked);
    if (!self || !answer.isValid())
        co_return;
    // The positions follow the order of the fields above: purpose, then attendees.
    const QStringList values = answer.toStringList();
    // The PATCH carries no request id, so the last argument is left at its default. The reload
    // shows the record as the service stored it.
    auto sent = send(QStringLiteral("/api/rooms/") + encoded(m_id), Rooms::editBody(values.value(0), values.value(1)), true,
                     L10n::tr("Room booking updated"), Rooms::kGreen, true);
    co_await std::move(sent);
}

// Runs directly as the slot of the Share button, so exceptions are caught here: they must not
// travel through Qt's event handling.
void RoomBookingDetailsScreen::shareBooking()
{
    if (!m_roomBooking)
        return;
    try {
        Share::instance()->shareText(Rooms::shareText(*m_roomBooking), {});
        // The text went to the clipboard: the user is told so, as the booking's drawer
        // and the badge tell of theirs.
        ToastNotification::show(this, L10n::tr("Room booking copied to clipboard"), ToastType::success,
                                std::chrono::seconds(2));
    } catch (...) {
        SnackBar::failure(this, L10n::trArgs("Error: %s", {errorMessage(std::current_exception())}));
    }
}

void RoomBookingDetailsScreen::changeEvent(QEvent *event)
{
    // Texts are translated while the page is built, so a new language needs a new page. During a
    // load the redraw can wait, since runLoad() renders in the new language when the reply is in.
    if (event->type() == QEvent::LanguageChange && !m_loading)
        render();
    QWidget::changeEvent(event);
}

// ---- dialogs

RoomMessageDialog::RoomMessageDialog(const QString &title, const QString &explanation, QList<Field> fields,
                                     const QString &confirm, const QString &confirmColour, QWidget *parent)
    : QWidget(parent)
{
    // Set before the style sheet, which uses this name as its selector.
    setObjectName(QStringLiteral("roomMessageDialog"));
    setAccessibleName(title);
    const bool dk = Palette::isDarkTheme(parent);
    // Qt does not paint a style sheet's background on a QWidget subclass without this attribute or
    // a paintEvent of its own.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(panelStyle(objectName(), dk));
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(24, 20, 24, 16);
    v->setSpacing(10);
    auto *t = new QLabel(title, this);
    t->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: 700;"));
    v->addWidget(t);
    // The edit dialog passes no explanation; skipping the label avoids an empty line and its
    // spacing.
    if (!explanation.isEmpty()) {
        auto *e = new QLabel(explanation, this);
        e->setWordWrap(true);
        v->addWidget(e);
    }
    const QString input = QStringLiteral("border: 1px solid %1; border-radius: 8px; padding: 6px; color: %2;")
                              .arg(hex(borderColour(dk)), hex(textColour(dk)));
    for (const Field &f : fields) {
        auto *l = new QLabel(f.label, this);
        l->setStyleSheet(QStringLiteral("font-weight: 600;"));
        v->addWidget(l);
        if (f.lines > 1) {
            auto *e = new QPlainTextEdit(f.initial, this);
            e->setAccessibleName(f.label);
            e->setPlaceholderText(f.hint);
            // About 22 pixels for each line plus 16 for the frame: three lines give 82, two give
            // 60. The height is fixed, so longer text scrolls inside the field.
            e->setFixedHeight(22 * f.lines + 16);
            e->setStyleSheet(QStringLiteral("QPlainTextEdit { %1 }").arg(input));
            v->addWidget(e);
            m_fields << e;
        } else {
            auto *e = new QLineEdit(f.initial, this);
            e->setAccessibleName(f.label);
            e->setPlaceholderText(f.hint);
            // This suggests a digit keyboard to input methods and does not filter the text;
            // values() returns what was entered.
            if (f.number)
                e->setInputMethodHints(Qt::ImhDigitsOnly);
            e->setStyleSheet(QStringLiteral("QLineEdit { %1 }").arg(input));
            v->addWidget(e);
            m_fields << e;
        }
    }
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    m_cancel = new QPushButton(L10n::tr("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("dialogCancel"));
    m_cancel->setAccessibleName(m_cancel->text());
    m_cancel->setFlat(true);
    m_confirm = new QPushButton(confirm, this);
    m_confirm->setObjectName(QStringLiteral("dialogConfirm"));
    m_confirm->setAccessibleName(confirm);
    m_confirm->setFlat(true);
    m_confirm->setStyleSheet(QStringLiteral("QPushButton { color: %1; font-weight: 700; border: none; padding: 6px 12px; }").arg(confirmColour));
    m_cancel->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; padding: 6px 12px; }").arg(hex(mutedColour(dk))));
    row->addWidget(m_cancel);
    row->addWidget(m_confirm);
    v->addLayout(row);
    // Closing without a value gives openPanel() an invalid QVariant, which the callers read as
    // dismissed. Confirming passes a list even when its texts are empty, so the two cases stay
    // apart.
    connect(m_cancel, &QPushButton::clicked, this, [this] { AdaptivePanel::close(this); });
    connect(m_confirm, &QPushButton::clicked, this, [this] { AdaptivePanel::close(this, values()); });
}

// One text per field, in the order the fields were given to the constructor; callers pick them by
// position. The casts are needed because the list mixes multi-line and single-line editors, which
// have no common way to read their text.
QStringList RoomMessageDialog::values() const
{
    QStringList out;
    for (QWidget *w : m_fields) {
        if (auto *e = qobject_cast<QPlainTextEdit *>(w))
            out << e->toPlainText();
        else if (auto *l = qobject_cast<QLineEdit *>(w))
            out << l->text();
    }
    return out;
}

// Chooses a new date and time for a booking. The current time comes in from outside, so the
// defaults and limits depend on the argument and not on a clock read here.
RoomReschedulePicker::RoomReschedulePicker(const QDateTime &n, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("roomReschedulePicker"));
    setAccessibleName(L10n::tr("Reschedule"));
    const bool dk = Palette::isDarkTheme(parent);
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(panelStyle(objectName(), dk));
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(24, 20, 24, 16);
    v->setSpacing(10);
    auto *t = new QLabel(L10n::tr("Reschedule"), this);
    t->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: 700;"));
    v->addWidget(t);
    auto *form = new QGridLayout;
    // Starts on tomorrow: opened on 2025-03-07 at 15:00 it shows 2025-03-08. Today can still be
    // chosen, as the range set below begins there.
    m_date = new QDateEdit(n.addSecs(24 * 3600).date(), this);
    m_date->setObjectName(QStringLiteral("rescheduleDate"));
    m_date->setAccessibleName(L10n::tr("Date"));
    m_date->setCalendarPopup(true);
    // From today up to 365 days ahead, so 2025-03-07 allows dates up to 2026-03-07. QDateEdit
    // holds typed dates to these limits as well.
    m_date->setDateRange(n.date(), n.addDays(365).date());
    m_start = new QTimeEdit(QTime(9, 0), this);
    m_start->setObjectName(QStringLiteral("rescheduleStart"));
    m_start->setAccessibleName(L10n::tr("Start Time"));
    m_start->setDisplayFormat(QStringLiteral("HH:mm"));
    m_end = new QTimeEdit(QTime(10, 0), this);
    m_end->setObjectName(QStringLiteral("rescheduleEnd"));
    m_end->setAccessibleName(L10n::tr("End Time"));
    m_end->setDisplayFormat(QStringLiteral("HH:mm"));
    // The end follows the start by an hour, kept inside the day near midnight.
    connect(m_start, &QTimeEdit::timeChanged, this, [this](QTime s) {
        // A start of 14:30 gives 15:30 and 22:45 gives 23:45, while 23:10 gives 23:59, since hour
        // 24 would be no valid QTime. A change of the start replaces an end chosen by hand;
        // changing the end leaves the start alone.
        m_end->setTime(s.hour() >= 23 ? QTime(23, 59) : QTime(s.hour() + 1, s.minute()));
    });
    form->addWidget(new QLabel(L10n::tr("Date"), this), 0, 0);
    form->addWidget(m_date, 0, 1);
    form->addWidget(new QLabel(L10n::tr("Start Time"), this), 1, 0);
    form->addWidget(m_start, 1, 1);
    form->addWidget(new QLabel(L10n::tr("End Time"), this), 2, 0);
    form->addWidget(m_end, 2, 1);
    v->addLayout(form);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    auto *cancel = new QPushButton(L10n::tr("Cancel"), this);
    cancel->setObjectName(QStringLiteral("dialogCancel"));
    cancel->setAccessibleName(cancel->text());
    cancel->setFlat(true);
    m_confirm = new QPushButton(L10n::tr("Save"), this);
    m_confirm->setObjectName(QStringLiteral("dialogConfirm"));
    m_confirm->setAccessibleName(m_confirm->text());
    m_confirm->setFlat(true);
    m_confirm->setStyleSheet(QStringLiteral("QPushButton { color: #3B82F6; font-weight: 700; border: none; padding: 6px 12px; }"));
    row->addWidget(cancel);
    row->addWidget(m_confirm);
    v->addLayout(row);
    connect(cancel, &QPushButton::clicked, this, [this] { AdaptivePanel::close(this); });
    // body() is read at the moment of the click, so it holds the last values shown in the fields.
    connect(m_confirm, &QPushButton::clicked, this, [this] { AdaptivePanel::close(this, body()); });
}

// The body of the reschedule request, sent by handleReschedule() as it is. Date and times are
// separate strings without a time zone, zero-padded on the 24-hour clock: five past nine is
// "09:05".
QJsonObject RoomReschedulePicker::body() const
{
    return {{QStringLiteral("date"), m_date->date().toString(QStringLiteral("yyyy-MM-dd"))},
            {QStringLiteral("startTime"), m_start->time().toString(QStringLiteral("HH:mm"))},
            {QStringLiteral("endTime"), m_end->time().toString(QStringLiteral("HH:mm"))}};
}
