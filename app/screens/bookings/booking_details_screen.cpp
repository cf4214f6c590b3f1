#include "screens/bookings/booking_details_screen.h"

#include "config/guest_pages_config.h"
#include "config/venue_access_config.h"
#include "l10n/date_format.h"
#include "l10n/date_order.h"
#include "l10n/l10n.h"
#include "platform/ui/share.h"
#include "providers/theme_provider.h"
#include "screens/badges/badges_screen.h"
#include "screens/bookings/image_viewer_screen.h"
#include "screens/bookings/reschedule_drawer.h"
#include "services/api_exceptions.h"
#include "services/api_service.h"
#include "services/areas/readiness_rules.h"
#include "services/badges/badge_rules.h"
#include "services/booking/engagement_options.h"
#include "services/booking/occupancy.h"
#include "services/booking/ui/booking_flow_service.h"
#include "services/bookings/attachment_rules.h"
#include "services/realtime_service.h"
#include "services/shell/ui/drawer_service.h"
#include "services/ui/document_opener.h"
#include "services/ui/router/root_navigator.h"
#include "utils/error_message.h"
#include "utils/session_end.h"
#include "utils/file_utils.h"
#include "widgets/areas/area_feedback_card.h"
#include "widgets/areas/area_journey.h"
#include "widgets/areas/engagement_readiness.h"
#include "widgets/badges/access_badge.h"
#include "widgets/bookings/add_to_calendar_sheet.h"
#include "widgets/bookings/action_button.h"
#include "widgets/bookings/badge_carousel.h"
#include "widgets/bookings/booking_details_panels.h"
#include "widgets/bookings/section.h"
#include "widgets/bookings/booking_status_stepper.h"
#include "widgets/common/focus_keeper.h"
#include "widgets/common/adaptive_panel.h"
#include "widgets/common/icon.h"
#include "widgets/common/overlay_dialogs.h"
#include "widgets/common/pull_to_refresh.h"
#include "widgets/common/reason_dialog.h"
#include "widgets/common/toast_notification.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

using namespace BookingDetails;
using namespace BookingPanels;

namespace {

QString trd(const char *s)
{
    return L10n::tr(QString::fromUtf8(s));
}

// The badges page over the drawer that opened it: it covers the window as a page does
// and follows its size. Back (its arrow, or Escape through the navigator) takes it
// away and leaves the drawer as it was. It is a modal layer of its own: the drawer it
// covers is no longer the top layer, so the keyboard (Tab, Escape, a screen reader's
// focus) stays on the page and not on the drawer hidden under it.
class BadgesOverDrawer : public QWidget
{
public:
    BadgesOverDrawer(const Booking &booking, QWidget *host) : QWidget(host)
    {
        setObjectName(QStringLiteral("badgesOverDrawer"));
        FocusKeeper::markLayer(this);
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        m_screen = new BadgesScreen(booking, this);
        column->addWidget(m_screen);
        // The keyboard that comes to the layer lands on the page, named by its title.
        setFocusProxy(m_screen);
        setGeometry(host->rect());
        host->installEventFilter(this);
    }
    BadgesScreen *screen() const { return m_screen; }
    // What Back does; Escape does the same.
    std::function<void()> onBack;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == parentWidget() && event->type() == QEvent::Resize)
            setGeometry(parentWidget()->rect());
        return QWidget::eventFilter(watched, event);
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && onBack) {
            event->accept();
            onBack();
            return;
        }
        QWidget::keyPressEvent(event);
    }

private:
    BadgesScreen *m_screen = nullptr;
};

// A yes/no question, optionally with a message field; closes with the field's text (or
// true) for yes and nothing for no.
class ConfirmPanel : public QWidget
{
public:
    struct Texts
    {
        QString title, text, confirm, fieldLabel, fieldHint;
        QColor confirmColour;
        bool field = false;
        // What the answer undoes cannot be taken back: the keyboard starts on Cancel, so
        // an Enter pressed out of habit keeps the booking.
        bool destructive = false;
    };

    explicit ConfirmPanel(const Texts &t)
    {
        setObjectName(QStringLiteral("confirmPanel"));
        setAccessibleName(t.title);
        auto *v = new QVBoxLayout(this);
        v->setContentsMargins(24, 20, 24, 20);
        v->setSpacing(12);
        auto *title = new QLabel(t.title, this);
        QFont f = title->font();
        f.setPixelSize(18);
        f.setBold(true);
        title->setFont(f);
        v->addWidget(title);
        auto *text = new QLabel(t.text, this);
        text->setWordWrap(true);
        v->addWidget(text);
        QPlainTextEdit *field = nullptr;
        if (t.field) {
            auto *label = new QLabel(t.fieldLabel, this);
            v->addWidget(label);
            field = new QPlainTextEdit(this);
            field->setObjectName(QStringLiteral("confirmMessage"));
            field->setAccessibleName(t.fieldLabel);
            field->setPlaceholderText(t.fieldHint);
            field->setFixedHeight(field->fontMetrics().lineSpacing() * 3 + 16);
            v->addWidget(field);
        }
        auto *row = new QHBoxLayout;
        row->addStretch(1);
        auto *no = new QPushButton(trd(ORV_TR_NOOP("Cancel")), this);
        no->setObjectName(QStringLiteral("confirmNo"));
        no->setAccessibleName(no->text());
        no->setFlat(true);
        auto *yes = new QPushButton(t.confirm, this);
        yes->setObjectName(QStringLiteral("confirmYes"));
        yes->setAccessibleName(t.confirm);
        yes->setDefault(true);
        yes->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:white;border:none;border-radius:8px;"
                                          "padding:8px 16px;font-weight:600;}")
                               .arg(t.confirmColour.name()));
        row->addWidget(no);
        row->addWidget(yes);
        v->addLayout(row);
        if (t.destructive)
            FocusKeeper::markFirstFocus(no);
        connect(no, &QPushButton::clicked, this, [this] { AdaptivePanel::close(this, QVariant()); });
        connect(yes, &QPushButton::clicked, this, [this, field] {
            AdaptivePanel::close(this, field ? QVariant(field->toPlainText()) : QVariant(true));
        });
    }

    static QCoro::Task<QVariant> ask(QWidget *context, Texts t)
    {
        AdaptivePanelOptions options;
        options.desktopMaxWidth = 480;
        options.desktopBuilder = [t]() -> QWidget * { return new ConfirmPanel(t); };
        auto shown = showAdaptivePanel(
            context, [t]() -> QWidget * { return new PanelSheet(new ConfirmPanel(t)); }, options);
        const QVariant result = co_await std::move(shown);
        co_return QVariant(result);
    }
};

QString formatted(const QDateTime &dt, const char *pattern)
{
    return DateFormat::formatLocalised(dt.toLocalTime(), QString::fromLatin1(pattern));
}

QString dayText(const QDateTime &dt, const char *pattern)
{
    return DateFormat::formatLocalised(calendarDay(dt), QString::fromLatin1(pattern));
}

} // namespace

BookingDetailsScreen::BookingDetailsScreen(QString bookingId, ViewerSource viewer, QScrollArea *scroll,
                                           std::function<void()> close, QWidget *parent)
    : QWidget(parent), m_bookingId(std::move(bookingId)), m_viewer(std::move(viewer)), m_scroll(scroll),
      m_close(std::move(close))
{
    setObjectName(QStringLiteral("bookingDetailsScreen"));
    setAccessibleName(trd(ORV_TR_NOOP("Booking Details")));
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    auto &rt = RealtimeService::instance();
    const QString tag = QStringLiteral("bookingDetails");
    rt.addBookingUpdatedListener(this, [this](const QJsonObject &o) { _onRealtimeBookingChanged(o); }, tag);
    rt.addBookingApprovedListener(this, [this](const QJsonObject &o) { _onRealtimeBookingChanged(o); }, tag);
    rt.addBookingDeletedListener(this, [this](const QString &id) { _onRealtimeBookingDeleted(id); }, tag);
    if (m_scroll) {
        m_scroll->installEventFilter(this);
        m_port = m_scroll->viewport();
        m_port->installEventFilter(this);
        // The header lies on the viewport beside the content and is raised over it, which
        // puts it after the content among the viewport's children. Held by a layout of
        // its own there (the content is the scroll area's, placed by hand), it reads
        // first, so Tab comes to Close and Share before the booking, however often the
        // header is made anew.
        m_headerRow = new QVBoxLayout(m_port);
        m_headerRow->setContentsMargins(0, 0, 0, 0);
        m_headerRow->setSpacing(0);
        m_headerRow->addStretch(1);
        // A booking drawn again grows back in steps (the sign-off and readiness cards
        // load their own records), so the kept place is followed through every change of
        // the range until the content reaches it, or the reader scrolls themselves.
        QScrollBar *bar = m_scroll->verticalScrollBar();
        connect(bar, &QScrollBar::rangeChanged, this, [this](int, int max) {
            if (m_keptPlace < 0 || !m_scroll)
                return;
            m_scroll->verticalScrollBar()->setValue(std::min(m_keptPlace, max));
        });
        connect(bar, &QScrollBar::actionTriggered, this, [this] { m_keptPlace = -1; });
        m_focusWatch = connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
            if (m_keptPlace >= 0 && now && now != m_keptFocus && isAncestorOf(now))
                m_keptPlace = -1; // the reader moved on
        });
        QPointer<QScrollArea> area = m_scroll;
        m_pull = new PullToRefresh(
            m_scroll->viewport(), [area] { return area && area->verticalScrollBar()->value() == 0; },
            [this] { if (m_booking) _loadBookingDetails(); });
    }
    rebuild();
    _loadBookingDetails();
}

BookingDetailsScreen::~BookingDetailsScreen()
{
    // QWidget's own destructor moves the focus off the children it deletes, after this
    // object's members are gone: the handler must not hear that.
    disconnect(m_focusWatch);
    auto &rt = RealtimeService::instance();
    const QString tag = QStringLiteral("bookingDetails");
    rt.removeBookingUpdatedListener(this, tag);
    rt.removeBookingApprovedListener(this, tag);
    rt.removeBookingDeletedListener(this, tag);
    delete m_pull.data();
    delete _header.data();
    delete m_headerRow.data(); // the viewport is the drawer's: it is left as it was found
}

Viewer BookingDetailsScreen::viewer() const
{
    return m_viewer ? m_viewer() : Viewer{};
}

bool BookingDetailsScreen::dark() const
{
    return ThemeProvider::instance().isDark();
}

QCoro::Task<void> BookingDetailsScreen::_loadBookingDetails()
{
    QPointer<BookingDetailsScreen> self(this);
    if (!m_booking) {
        m_loading = true;
        m_error.reset();
        rebuild();
    }
    const QString id = m_bookingId;
    try {
        auto call = ApiService::instance().getBookingById(id);
        const QJsonObject reply = co_await std::move(call);
        if (!self)
            co_return;
        Booking b = Booking::fromJson(reply);
        m_booking = b;
        m_loading = false;
        m_error.reset();
    } catch (const std::exception &e) {
        if (!self)
            co_return;
        m_error = mensagemDeErro(e);
        m_loading = false;
    }
    rebuild();
}

void BookingDetailsScreen::_onRealtimeBookingChanged(const QJsonObject &json)
{
    try {
        Booking b = Booking::fromJson(json);
        if (b.id() != m_bookingId)
            return;
        m_booking = b;
        rebuild();
    } catch (const std::exception &) {
        // A map that is not a booking says nothing about this one.
    }
}

void BookingDetailsScreen::_onRealtimeBookingDeleted(const QString &id)
{
    if (m_booking && m_booking->id() == id && m_close)
        m_close();
}

void BookingDetailsScreen::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        rebuild();
    QWidget::changeEvent(event);
}

QPushButton *BookingDetailsScreen::actionButton(DetailsAction shortcutAction) const
{
    for (const auto &[a, button] : m_buttons)
        if (a == shortcutAction)
            return button;
    return nullptr;
}

QList<QList<QString>> BookingDetailsScreen::actionRowTexts() const
{
    QList<QList<QString>> out;
    if (!m_booking)
        return out;
    const Viewer v = viewer();
    for (const auto &row : actionsLines(v, isCreator(v, *m_booking), m_booking->status())) {
        QList<QString> texts;
        for (const DetailsButton &b : row)
            texts << trd(b.label);
        out << texts;
    }
    return out;
}

bool BookingDetailsScreen::eventFilter(QObject *watched, QEvent *event)
{
    // The area also sends events while it is being torn down, when it is no scroll area
    // any more: only a live one is compared with ours (turning the guarded pointer into a
    // QScrollArea* at that point would be a cast to a type the object no longer has).
    if (event->type() == QEvent::Wheel && watched == m_port.data())
        m_keptPlace = -1; // the reader scrolls on their own
    return QWidget::eventFilter(watched, event);
}

namespace {

QList<QWidget *> controlsNamed(const QList<QWidget *> &roots, const QString &name)
{
    QList<QWidget *> out;
    for (QWidget *root : roots)
        if (root)
            for (QWidget *w : root->findChildren<QWidget *>(name))
                if (w->focusPolicy() != Qt::NoFocus)
                    out << w;
    return out;
}

} // namespace

void BookingDetailsScreen::rebuild()
{
    // The body is rebuilt whole: a booking is a few dozen widgets and every change can
    // move sections in or out. A booking drawn again (a live change, a reload, a language
    // change) keeps the reader's place in the drawer and the control they were on.
    const bool redraw = m_shownBooking;
    // Drawn again before the last drawing settled (a live change on top of a reload):
    // the place is still the one the reader left, not where the shorter body that is
    // still loading its cards let the drawer go.
    const int place = !m_scroll ? 0 : m_keptPlace >= 0 && !m_settled ? m_keptPlace : m_scroll->verticalScrollBar()->value();
    KeptControl focused;
    QWidget *const f = QApplication::focusWidget();
    if (redraw && f && !f->objectName().isEmpty()
        && ((m_body && m_body->isAncestorOf(f)) || (_header && _header->isAncestorOf(f)))) {
        focused.name = f->objectName();
        focused.index = controlsNamed({m_body, _header.data()}, focused.name).indexOf(f);
        for (QWidget *w = f->parentWidget(); w && w != m_body; w = w->parentWidget())
            focused.inActions = focused.inActions || w->objectName() == u"actionArea";
        // Handed to the screen while the old controls go, so that focus does not wander
        // to the next control and scroll the drawer to it.
        parkKeyboard();
    } else if (redraw && f == this && m_returnTo.index >= 0) {
        focused = m_returnTo; // still waiting for the drawing before this one to settle
    }
    m_returnTo = {};
    m_shownBooking = false;
    m_buttons.clear();
    delete _header.data();
    if (m_body) {
        m_body->hide();
        m_body->deleteLater();
    }
    m_body = new QWidget(this);
    m_body->setObjectName(QStringLiteral("bookingDetailsBody"));
    auto *column = new QVBoxLayout(m_body);
    layout()->addWidget(m_body);

    if (m_loading) {
        column->addStretch(1);
        column->addWidget(new BusyRing(m_body), 0, Qt::AlignHCenter);
        column->addStretch(1);
        return;
    }
    if (m_error) {
        column->addStretch(1);
        column->addWidget(Icon::label(QStringLiteral("error_outline"), 64, QColor(0xFFEF4444)), 0, Qt::AlignHCenter);
        auto *title = new QLabel(trd(ORV_TR_NOOP("Error Loading Booking")), m_body);
        title->setObjectName(QStringLiteral("errorTitle"));
        title->setAccessibleName(title->text());
        title->setAlignment(Qt::AlignCenter);
        QFont f = title->font();
        f.setPixelSize(18);
        f.setBold(true);
        title->setFont(f);
        column->addWidget(title);
        auto *text = new QLabel(*m_error, m_body);
        text->setObjectName(QStringLiteral("errorText"));
        text->setAccessibleName(*m_error);
        text->setWordWrap(true);
        text->setAlignment(Qt::AlignCenter);
        column->addWidget(text);
        auto *retry = new QPushButton(trd(ORV_TR_NOOP("Retry")), m_body);
        retry->setObjectName(QStringLiteral("retryButton"));
        retry->setAccessibleName(retry->text());
        connect(retry, &QPushButton::clicked, this, [this] { _loadBookingDetails(); });
        column->addWidget(retry, 0, Qt::AlignHCenter);
        column->addStretch(1);
        return;
    }
    if (!m_booking) {
        auto *none = new QLabel(trd(ORV_TR_NOOP("Booking not found")), m_body);
        none->setObjectName(QStringLiteral("notFound"));
        none->setAlignment(Qt::AlignCenter);
        column->addWidget(none);
        return;
    }
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    QWidget *header = buildHeader();
    if (m_port && m_headerRow) {
        // Close and share stay in reach: the header sits over the top of the drawer's
        // scroll area, and the content starts below it and scrolls under it. It lies on
        // the viewport, beside the content, because a scroll area tells assistive
        // technology only of its viewport and scroll bars: a header on the area itself
        // would leave both buttons without a voice.
        header->setParent(m_port);
        header->setAttribute(Qt::WA_StyledBackground);
        _header = header;
        column->addSpacing(header->sizeHint().height());
        m_headerRow->insertWidget(0, header);
        header->show();
        header->raise();
    } else {
        column->addWidget(header);
    }
    auto *view = new QWidget(m_body);
    auto *inner = new QVBoxLayout(view);
    inner->setContentsMargins(16, 16, 16, 16);
    inner->setSpacing(16);
    buildView(inner, *m_booking);
    column->addWidget(view);
    column->addStretch(1);
    m_shownBooking = true;
    m_settled = false;
    if (!redraw)
        return;
    m_keptFocus = nullptr;
    // The keyboard stays on the screen until the body has settled: the area cards load
    // their records anew and grow the body above the actions as they come in, so a
    // control given the keyboard now would be brought into view where it stands before
    // they have (and the drawer then moves again as they grow).
    m_returnTo = focused;
    if (m_scroll) {
        // The new body is measured first, so the place fits in the range it gives.
        layout()->activate();
        m_keptPlace = place;
        QScrollBar *bar = m_scroll->verticalScrollBar();
        bar->setValue(std::min(place, bar->maximum()));
    }
}

void BookingDetailsScreen::parkKeyboard()
{
    // Taking the keyboard brings the screen into view, which for a screen taller than
    // the drawer means its top: the reader's place is put back.
    FocusKeeper::holdOn(this, m_scroll ? m_scroll->verticalScrollBar() : nullptr);
}

bool BookingDetailsScreen::cardsLoading() const
{
    if (!m_body)
        return false;
    for (const auto *card : m_body->findChildren<AreaFeedbackCard *>())
        if (card->isLoading())
            return true;
    for (const auto *card : m_body->findChildren<AreaJourney *>())
        if (card->isLoading())
            return true;
    // A block that concerns nobody signed in is hidden and asks for nothing.
    for (const auto *card : m_body->findChildren<EngagementReadiness *>())
        if (!card->isHidden() && card->loadingNow())
            return true;
    return false;
}

void BookingDetailsScreen::settle()
{
    if (!m_shownBooking || m_settled || cardsLoading())
        return;
    m_settled = true;
    // The cards' last answers are laid out before the place is measured against them.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    layout()->activate();
    QScrollBar *bar = m_scroll ? m_scroll->verticalScrollBar() : nullptr;
    if (bar && m_keptPlace >= 0)
        bar->setValue(std::min(m_keptPlace, bar->maximum()));
    const KeptControl back = std::exchange(m_returnTo, KeptControl{});
    if (back.index < 0)
        return;
    if (QApplication::focusWidget() != this) {
        // The reader moved on meanwhile.
        setFocusPolicy(Qt::NoFocus);
        return;
    }
    QWidget *target = controlsNamed({m_body, _header.data()}, back.name).value(back.index);
    // The control is gone with the change (a reviewer's decision takes the requester's
    // buttons away): the keyboard goes to the first action the booking offers now,
    // else to the drawer's Close, rather than staying on the screen itself, where no
    // ring shows it and the next Tab starts over at the top.
    if (!target && back.inActions && !m_buttons.isEmpty())
        target = m_buttons.first().second;
    if (!target && _header)
        target = _header->findChild<QPushButton *>(QStringLiteral("closeButton"));
    if (!target)
        return;
    // A control shown whole takes the keyboard where it stands; one out of sight is
    // brought into view with it.
    const bool shownWhole = target->visibleRegion().boundingRect().size() == target->size();
    const int place = bar ? bar->value() : 0;
    m_keptFocus = target;
    target->setFocus(Qt::OtherFocusReason);
    setFocusPolicy(Qt::NoFocus);
    if (bar && shownWhole)
        bar->setValue(place);
}

QWidget *BookingDetailsScreen::buildHeader()
{
    auto *header = new QFrame(m_body);
    header->setObjectName(QStringLiteral("detailsHeader"));
    header->setStyleSheet(QStringLiteral("#detailsHeader{background:%2;border-bottom:1px solid %1;}")
                              .arg(dark() ? QStringLiteral("#3f3f46") : QStringLiteral("#e4e4e7"),
                                   dark() ? QStringLiteral("#1C1C1E") : QStringLiteral("#FFFFFF")));
    auto *h = new QHBoxLayout(header);
    h->setContentsMargins(8, 8, 8, 8);
    const QString ink = dark() ? QStringLiteral("#FAFAFA") : QStringLiteral("#18181B");
    auto iconButton = [header, ink](const QString &icon, const QString &name, const QString &tip) {
        auto *b = new QPushButton(Icon::glyph(icon), header);
        b->setFont(Icon::font(22));
        b->setFlat(true);
        b->setObjectName(name);
        b->setToolTip(tip);
        b->setAccessibleName(tip);
        b->setFixedSize(40, 40);
        b->setStyleSheet(QStringLiteral("QPushButton{background:transparent;color:%1;border:none;border-radius:20px;"
                                        "padding:0;}"
                                        "QPushButton:hover{background:rgba(128,128,128,40);}")
                             .arg(ink));
        return b;
    };
    auto *close = iconButton(QStringLiteral("close"), QStringLiteral("closeButton"), trd(ORV_TR_NOOP("Close")));
    connect(close, &QPushButton::clicked, this, [this] { if (m_close) m_close(); });
    auto *title = new QLabel(trd(ORV_TR_NOOP("Booking Details")), header);
    QFont f = title->font();
    f.setPixelSize(18);
    f.setBold(true);
    title->setFont(f);
    auto *share = iconButton(QStringLiteral("share"), QStringLiteral("shareButton"), trd(ORV_TR_NOOP("Share Booking")));
    connect(share, &QPushButton::clicked, this, [this] { _shareBooking(); });
    h->addWidget(close);
    h->addWidget(title, 1);
    h->addWidget(share);
    return header;
}

void BookingDetailsScreen::buildView(QVBoxLayout *column, const Booking &b)
{
    const bool isDark = dark();
    const Viewer me = viewer();
    auto *stepCard = new Section(QString(), isDark, m_body);
    stepCard->setObjectName(QStringLiteral("stepperCard"));
    stepCard->add(BookingStatusStepper::continuing(b.id(), b.status(), isDark, stepCard));
    column->addWidget(stepCard);

    if (b.status() == BookingStatus::CANCELLED && b.cancellationReason()) {
        column->addWidget(notice(Notice::red, trd(ORV_TR_NOOP("Cancellation Reason")), *b.cancellationReason(),
                                 b.cancelledAt() ? trd(ORV_TR_NOOP("Cancelled on ")) + formatted(*b.cancelledAt(), "MMM d, yyyy - HH:mm")
                                                 : QString(),
                                 isDark));
    }
    if (b.status() == BookingStatus::NOT_APPROVED && b.rejectionReason()) {
        column->addWidget(notice(Notice::red, trd(ORV_TR_NOOP("Rejection Reason")), *b.rejectionReason(),
                                 b.rejectedAt() ? trd(ORV_TR_NOOP("Rejected on ")) + formatted(*b.rejectedAt(), "MMM d, yyyy - HH:mm")
                                                : QString(),
                                 isDark));
    }
    if (b.status() == BookingStatus::NEED_EDIT)
        column->addWidget(notice(Notice::orange, trd(ORV_TR_NOOP("Change request from manager")),
                                 b.editRequestMessage().value_or(
                                     trd(ORV_TR_NOOP("Please review and make the necessary changes to this booking."))),
                                 QString(), isDark));
    if (b.status() == BookingStatus::NEED_RESCHEDULE)
        column->addWidget(notice(Notice::orange, trd(ORV_TR_NOOP("Manager requested reschedule")),
                                 b.rescheduleRequestMessage().value_or(
                                     trd(ORV_TR_NOOP("Please reschedule this booking to a different date/time."))),
                                 QString(), isDark));

    auto has = [](const std::optional<QString> &s) { return s && !s->isEmpty(); };

    auto *requester = new Section(trd(ORV_TR_NOOP("Requester Information")), isDark, m_body);
    requester->setObjectName(QStringLiteral("requesterSection"));
    if (has(b.requesterName()))
        requester->add(infoRow(QStringLiteral("person"), trd(ORV_TR_NOOP("Name")), *b.requesterName(), isDark));
    if (has(b.employeeId()))
        requester->add(infoRow(QStringLiteral("badge"), trd(ORV_TR_NOOP("Employee ID")), *b.employeeId(), isDark));
    if (b.vertical())
        requester->add(infoRow(QStringLiteral("business"), trd(ORV_TR_NOOP("Vertical")), verticalLabel(nameOf(*b.vertical())), isDark));
    column->addWidget(requester);

    const QString eventName = b.eventName().value_or(QString()).trimmed();
    if (!eventName.isEmpty()) {
        auto *event = new Section(trd(ORV_TR_NOOP("Event")), isDark, m_body);
        event->add(infoRow(QStringLiteral("celebration"), trd(ORV_TR_NOOP("Name")), eventName, isDark));
        column->addWidget(event);
    }

    auto *org = new Section(trd(ORV_TR_NOOP("Organization Information")), isDark, m_body);
    if (has(b.organizationName()))
        org->add(infoRow(QStringLiteral("apartment"), trd(ORV_TR_NOOP("Organization")), *b.organizationName(), isDark));
    if (b.organizationType())
        org->add(infoRow(QStringLiteral("category"), trd(ORV_TR_NOOP("Type")), organizationTypeLabel(nameOf(*b.organizationType())), isDark));
    if (has(b.organizationTypeOther()))
        org->add(infoRow(QStringLiteral("category"), trd(ORV_TR_NOOP("Type (Other)")), *b.organizationTypeOther(), isDark));
    if (has(b.organizationDescription()))
        org->add(infoRow(QStringLiteral("description"), trd(ORV_TR_NOOP("Description")), *b.organizationDescription(), isDark));
    column->addWidget(org);

    const QString engagement = b.engagementType() ? formatEnum(nameOf(*b.engagementType())) : QString();
    auto *eng = new Section(trd(ORV_TR_NOOP("Engagement Details")), isDark, m_body);
    eng->add(infoRow(QStringLiteral("handshake"), trd(ORV_TR_NOOP("Engagement Type")), engagement, isDark));
    eng->add(infoRow(QStringLiteral("event"), trd(ORV_TR_NOOP("Engagement")), engagement, isDark));
    if (has(b.objectiveInterest()))
        eng->add(infoRow(QStringLiteral("flag"), trd(ORV_TR_NOOP("Objective / Interest")), *b.objectiveInterest(), isDark));
    if (b.targetAudience())
        if (QWidget *chips = targetAudienceRow(*b.targetAudience(), isDark))
            eng->add(chips);
    column->addWidget(eng);

    if (b.scoreDoFit()) {
        auto *fit = new Section(trd(ORV_TR_NOOP("Orvela Fit Assessment")), isDark, m_body);
        fit->setObjectName(QStringLiteral("fitSection"));
        fit->add(fitPanel(*b.scoreDoFit(), isDark));
        column->addWidget(fit);
    }
    if (b.techDomains() && !b.techDomains()->isEmpty()) {
        auto *tech = new Section(trd(ORV_TR_NOOP("Technology focus")), isDark, m_body);
        tech->setObjectName(QStringLiteral("techSection"));
        tech->add(domainStrip(*b.techDomains(), isDark));
        column->addWidget(tech);
    }
    if (b.tavexAccount() || b.budgetSubmittedAt()) {
        auto *budget = new Section(trd(ORV_TR_NOOP("Budget")), isDark, m_body);
        budget->setObjectName(QStringLiteral("budgetSection"));
        if (b.tavexAccount())
            budget->add(infoRow(QStringLiteral("account_balance"), trd(ORV_TR_NOOP("Tavex account")), *b.tavexAccount(), isDark));
        budget->add(b.budgetSubmittedAt()
                        ? infoRow(QStringLiteral("task_alt"), trd(ORV_TR_NOOP("Proposal")),
                                  L10n::trArgs(QStringLiteral("Sent on %s"), {dayText(*b.budgetSubmittedAt(), "MMM d, yyyy")}), isDark)
                        : infoRow(QStringLiteral("pending"), trd(ORV_TR_NOOP("Proposal")), trd(ORV_TR_NOOP("Not sent yet")), isDark));
        column->addWidget(budget);
    }
    if (b.questionnaireAnswers()) {
        auto *answers = new Section(trd(ORV_TR_NOOP("Questionnaire Answers")), isDark, m_body);
        answers->add(questionnaireAnswers(QJsonValue(*b.questionnaireAnswers()), isDark));
        column->addWidget(answers);
    }

    auto *visit = new Section(trd(ORV_TR_NOOP("Visit Details")), isDark, m_body);
    visit->setObjectName(QStringLiteral("visitSection"));
    visit->add(infoRow(QStringLiteral("calendar_today"), trd(ORV_TR_NOOP("Date")), dayText(b.date(), "EEEE, MMMM d, yyyy"), isDark));
    if (b.eventDates().size() >= 2) {
        QStringList days;
        for (const QDateTime &d : b.eventDates())
            days << dayText(d, "MMM d");
        visit->add(infoRow(QStringLiteral("date_range"), trd(ORV_TR_NOOP("All days")), days.join(QStringLiteral(" · ")), isDark));
    }
    if (b.previousDate())
        visit->add(infoRow(QStringLiteral("history"), trd(ORV_TR_NOOP("Previous Date")), dayText(*b.previousDate(), "MMM d, yyyy"),
                           isDark, true));
    visit->add(infoRow(QStringLiteral("schedule"), trd(ORV_TR_NOOP("Time")), bookingSlot(b), isDark));
    if (b.previousStartTime())
        visit->add(infoRow(QStringLiteral("history"), trd(ORV_TR_NOOP("Previous Time")), *b.previousStartTime(), isDark, true));
    if (!ocupaODiaInteiro(b))
        visit->add(infoRow(QStringLiteral("timer"), trd(ORV_TR_NOOP("Duration")), durationInText(bookingMinutes(b)), isDark));
    if (b.kind() == u"EVENT")
        visit->add(infoRow(QStringLiteral("celebration"), trd(ORV_TR_NOOP("Type")), trd(ORV_TR_NOOP("Event at Orvela")), isDark));
    else
        visit->add(infoRow(QStringLiteral("event"), trd(ORV_TR_NOOP("Engagement")), engagement, isDark));
    if (const auto label = reasonLabel(b))
        visit->add(infoRow(QStringLiteral("info"), trd(ORV_TR_NOOP("In review because")), trd(*label), isDark));
    visit->add(attendeesRow(b.attendees().value_or(QList<Attendee>{}), b.expectedAttendees(), isDark));
    if (b.venue())
        visit->add(infoRow(QStringLiteral("place"), trd(ORV_TR_NOOP("Venue")), *b.venue(), isDark));
    if (b.overallTheme())
        visit->add(infoRow(QStringLiteral("palette"), trd(ORV_TR_NOOP("Theme")), *b.overallTheme(), isDark));
    column->addWidget(visit);

    if (b.eventType() || b.dealStatus()) {
        auto *deal = new Section(trd(ORV_TR_NOOP("Event & Deal Information")), isDark, m_body);
        deal->setObjectName(QStringLiteral("dealSection"));
        if (b.eventType())
            deal->add(infoRow(QStringLiteral("event"), trd(ORV_TR_NOOP("Event Type")),
                              *b.eventType() == EventType::ZORVIK ? trd(ORV_TR_NOOP("Internal"))
                                                                  : formatEnum(nameOf(*b.eventType())),
                              isDark));
        if (b.partnerName())
            deal->add(infoRow(QStringLiteral("handshake"), trd(ORV_TR_NOOP("Partner")), *b.partnerName(), isDark));
        if (b.dealStatus())
            deal->add(infoRow(QStringLiteral("monetization_on"), trd(ORV_TR_NOOP("Deal Status")), formatEnum(nameOf(*b.dealStatus())), isDark));
        deal->add(infoRow(QStringLiteral("verified"), trd(ORV_TR_NOOP("Attach Head Approval")),
                          b.attachHeadApproval() ? trd(ORV_TR_NOOP("Required")) : trd(ORV_TR_NOOP("Not Required")), isDark));
        column->addWidget(deal);
    }

    if (b.attachments() && !b.attachments()->isEmpty())
        column->addWidget(buildAttachments(b));

    // The area cards load their own data and take no room while they have nothing to show.
    // The drawer settles once each has answered (see settle()).
    auto *feedback = new AreaFeedbackCard(b.id(), m_body);
    connect(feedback, &AreaFeedbackCard::feedbackLoaded, this, &BookingDetailsScreen::settle, Qt::QueuedConnection);
    column->addWidget(feedback);
    // The column's spacing keeps the 16 px under the journey.
    auto *journey = new AreaJourney(b.id(), isCreator(me, b), m_body);
    connect(journey, &AreaJourney::feedbackLoaded, this, &BookingDetailsScreen::settle, Qt::QueuedConnection);
    column->addWidget(journey);
    auto *readiness = new EngagementReadiness(
        b.id(), b.demoSelections(), Readiness::displayName(b.eventName(), b.organizationName(), b.companyName()), m_body);
    connect(readiness, &EngagementReadiness::feedbackLoaded, this, &BookingDetailsScreen::settle, Qt::QueuedConnection);
    column->addWidget(readiness);

    const QList<Attendee> attendees = b.attendees().value_or(QList<Attendee>{});
    if (!attendees.isEmpty()) {
        auto *list = new Section(L10n::trArgs(QStringLiteral("Attendees (%s)"), {QString::number(attendees.size())}), isDark, m_body);
        list->setObjectName(QStringLiteral("attendeesSection"));
        for (const Attendee &a : attendees)
            list->add(attendeeCard(a, isDark));
        column->addWidget(list);
    }
    if (has(b.additionalNotes())) {
        auto *notes = new Section(trd(ORV_TR_NOOP("Additional Notes")), isDark, m_body);
        auto *text = new QLabel(*b.additionalNotes(), notes);
        text->setWordWrap(true);
        text->setTextFormat(Qt::PlainText);
        notes->add(text);
        column->addWidget(notes);
    }
    if (b.status() == BookingStatus::APPROVED) {
        auto *access = new Section(trd(ORV_TR_NOOP("Access Information")), isDark, m_body);
        access->setObjectName(QStringLiteral("accessSection"));
        // Every row stays; a setting the installation left empty reads as not set, so
        // an empty password never reads as a password of nothing.
        const auto configured = [](const QString &value) {
            return value.trimmed().isEmpty() ? trd(ORV_TR_NOOP("Not set")) : value;
        };
        access->add(infoRow(QStringLiteral("wifi"), trd(ORV_TR_NOOP("WiFi Network")), configured(VenueAccessConfig::guestNetworkName()), isDark));
        access->add(infoRow(QStringLiteral("key"), trd(ORV_TR_NOOP("WiFi Password")), configured(VenueAccessConfig::guestNetworkPassword()), isDark));
        access->add(infoRow(QStringLiteral("place"), trd(ORV_TR_NOOP("Location")), configured(VenueAccessConfig::venueAddress()), isDark));
        access->add(infoRow(QStringLiteral("login"), trd(ORV_TR_NOOP("Check-in")), trd(ORV_TR_NOOP("Please arrive 15 minutes early")), isDark));
        access->add(infoRow(QStringLiteral("call"), trd(ORV_TR_NOOP("Reception")), configured(VenueAccessConfig::receptionPhone()), isDark));
        column->addWidget(access);
        if (!attendees.isEmpty())
            column->addWidget(buildBadges(b));
    }
    if (me.role == u"ADMIN") {
        auto *meta = new Section(trd(ORV_TR_NOOP("Metadata")), isDark, m_body);
        meta->setObjectName(QStringLiteral("metadataSection"));
        meta->add(infoRow(QStringLiteral("add_circle"), trd(ORV_TR_NOOP("Created")), formatted(b.createdAt(), "MMM d, yyyy - HH:mm"), isDark));
        meta->add(infoRow(QStringLiteral("update"), trd(ORV_TR_NOOP("Updated")), formatted(b.updatedAt(), "MMM d, yyyy - HH:mm"), isDark));
        if (b.approvedAt())
            meta->add(infoRow(QStringLiteral("check_circle"), trd(ORV_TR_NOOP("Approved")), formatted(*b.approvedAt(), "MMM d, yyyy - HH:mm"), isDark));
        meta->add(infoRow(QStringLiteral("tag"), QStringLiteral("ID"), shortId(b.id()), isDark));
        column->addWidget(meta);
    }
    if (QWidget *actions = buildActionArea(b)) {
        column->addSpacing(4);
        column->addWidget(actions);
    }
    column->addSpacing(16);
}

QWidget *BookingDetailsScreen::buildAttachments(const Booking &b)
{
    const QStringList files = *b.attachments();
    auto *section = new Section(L10n::trArgs(QStringLiteral("Attachments (%s)"), {QString::number(files.size())}), dark(), m_body);
    section->setObjectName(QStringLiteral("attachmentsSection"));
    section->add(attachmentGrid(files, dark(), [this](const QString &address) { _openAttachment(address); }));
    return section;
}

void BookingDetailsScreen::_openAttachment(const QString &address)
{
    if (FileUtils::isImage(address)) {
        QStringList images;
        for (const QString &f : m_booking ? m_booking->attachments().value_or(QStringList{}) : QStringList{})
            if (FileUtils::isImage(f))
                images << f;
        ImageViewerScreen::show(this, images, std::max<int>(0, int(images.indexOf(address))));
        return;
    }
    // Resolved like the previews, and only from the service itself: the requester wrote
    // the list, so a reviewer's app never fetches from a host the requester chose.
    const auto url = Attachments::serviceAddress(address);
    if (!url) {
        ToastNotification::show(this, L10n::tr(QStringLiteral("This file is not stored on the service, so it was not opened.")),
                                ToastType::error);
        return;
    }
    // Only documents and pictures of the allowed kinds go to a default application; the
    // opener offers anything else for saving.
    DocumentOpener::openDocument(this, url->toString(QUrl::FullyEncoded));
}

QWidget *BookingDetailsScreen::buildBadges(const Booking &b)
{
    const QList<Attendee> attendees = *b.attendees();
    QList<BadgeInfo> badges;
    for (const Attendee &a : attendees)
        badges << BadgeRules::forAttendee(a, b);
    auto *carousel = new BadgeCarousel(badges, dark(), m_badgePage, m_body);
    connect(carousel, &BadgeCarousel::pageChanged, this, [this](int page) { m_badgePage = page; });
    connect(carousel, &BadgeCarousel::openAll, this, &BookingDetailsScreen::openBadgesPage);
    return carousel;
}

void BookingDetailsScreen::openBadgesPage()
{
    if (!m_booking)
        return;
    RootNavigator *nav = rootNavigatorOf(this);
    if (!nav)
        return;
    // Pushed over the drawer, which stays open under it with its booking, its place and
    // its badge page; nothing is asked of the service again.
    auto *page = new BadgesOverDrawer(*m_booking, nav->overlayHost());
    FocusKeeper::opening(page);
    QPointer<RootNavigator> navigator(nav);
    QPointer<QWidget> shown(page);
    // Queued: going back deletes the page whose button or key asked for it.
    page->onBack = [navigator, shown] {
        if (!navigator)
            return;
        // The page no longer holds the keyboard, which goes back to the button that
        // opened it.
        if (shown)
            FocusKeeper::closing(shown);
        QMetaObject::invokeMethod(
            navigator, [navigator, shown] {
                if (navigator && shown)
                    navigator->popOverlay(shown);
            },
            Qt::QueuedConnection);
    };
    connect(page->screen(), &BadgesScreen::backRequested, page, [page] { page->onBack(); });
    // Back in the drawer, the keyboard is on the button that opened the page. The
    // navigator drops the focus of a layer that goes at the end of that turn: this runs
    // after it.
    QPointer<BookingDetailsScreen> self(this);
    connect(page, &QObject::destroyed, this, [self] {
        if (!self)
            return;
        QTimer::singleShot(0, self, [self] {
            if (!self || !self->isVisible())
                return;
            if (auto *button = self->findChild<QPushButton *>(QStringLiteral("openBadges")); button && button->isVisible())
                button->setFocus(Qt::OtherFocusReason);
        });
    });
    nav->pushOverlay(page);
}

QWidget *BookingDetailsScreen::buildActionArea(const Booking &b)
{
    const Viewer me = viewer();
    const auto rows = actionsLines(me, isCreator(me, b), b.status());
    if (rows.isEmpty())
        return nullptr;
    auto *area = new QWidget(m_body);
    area->setObjectName(QStringLiteral("actionArea"));
    auto *v = new QVBoxLayout(area);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(8);
    for (const auto &row : rows) {
        auto *h = new QHBoxLayout;
        h->setSpacing(8);
        for (const DetailsButton &buttonSpec : row) {
            const QString label = trd(buttonSpec.label);
            auto *button = new ActionButton(buttonSpec, label, dark(), area);
            button->setBusy(m_busy, m_busy && m_busyLabel == label);
            connect(button, &QPushButton::clicked, this, [this, buttonSpec] { press(buttonSpec); });
            m_buttons << qMakePair(buttonSpec.shortcutAction, static_cast<QPushButton *>(button));
            h->addWidget(button, 1);
        }
        v->addLayout(h);
    }
    return area;
}

void BookingDetailsScreen::setBusy(bool busy, const QString &label)
{
    m_busy = busy;
    m_busyLabel = label;
    for (const auto &[shortcutAction, button] : m_buttons)
        if (auto *ab = dynamic_cast<ActionButton *>(button))
            ab->setBusy(busy, busy && ab->text() == label);
}

void BookingDetailsScreen::press(const DetailsButton &buttonSpec)
{
    if (m_busy)
        return;
    m_busyLabel = trd(buttonSpec.label);
    m_pressed = {};
    for (const auto &[action, button] : std::as_const(m_buttons)) {
        if (action == buttonSpec.shortcutAction && button->hasFocus()) {
            m_pressed.name = button->objectName();
            m_pressed.index = controlsNamed({m_body}, m_pressed.name).indexOf(button);
            m_pressed.inActions = true;
        }
    }
    switch (buttonSpec.shortcutAction) {
    case DetailsAction::approve: _handleApprove(); break;
    case DetailsAction::askForNewDate: _handleRequestReschedule(); break;
    case DetailsAction::askToFixInfo: _handleRequestEdit(); break;
    case DetailsAction::cancel:
    case DetailsAction::cancelReview: _handleCancel(); break;
    case DetailsAction::deletePermanently: _handleExcluirDefinitivo(); break;
    case DetailsAction::edit:
    case DetailsAction::editInformation: _enterEditMode(); break;
    case DetailsAction::reschedule:
    case DetailsAction::pickNewDate: _handleUserReschedule(); break;
    case DetailsAction::addToCalendar: showAddToCalendar(); break;
    }
}

QCoro::Task<void> BookingDetailsScreen::_handleApprove()
{
    if (!m_booking)
        co_return;
    QPointer<BookingDetailsScreen> self(this);
    const QString id = m_booking->id();
    ConfirmPanel::Texts t{trd(ORV_TR_NOOP("Approve Booking")), trd(ORV_TR_NOOP("Approve this booking?")),
                          trd(ORV_TR_NOOP("Approve")), {}, {}, QColor(0xFF059669), false};
    auto asked = ConfirmPanel::ask(this, t);
    const QVariant answer = co_await std::move(asked);
    if (!self || !answer.isValid())
        co_return;
    const QString requestId = actionRequestId(QStringLiteral("approve"));
    auto sent = sendAction(trd(ORV_TR_NOOP("Approve")),
                           [id, requestId] { return ApiService::instance().approveBooking(id, requestId); },
                           trd(ORV_TR_NOOP("Booking approved successfully!")), ToastType::success,
                           QStringLiteral(ORV_TR_NOOP("Error approving booking: %s")));
    co_await std::move(sent);
}

QCoro::Task<void> BookingDetailsScreen::sendAction(QString busyLabel, std::function<QCoro::Task<QJsonObject>()> call,
                                                   QString success, ToastType successType, QString errorTemplate)
{
    QPointer<BookingDetailsScreen> self(this);
    setBusy(true, busyLabel);
    try {
        auto request = call();
        co_await std::move(request);
        if (!self)
            co_return;
        ToastNotification::show(this, success, successType);
        if (m_close)
            m_close();
    } catch (const std::exception &e) {
        if (!self)
            co_return;
        setBusy(false, QString());
        if (sessionEnd(e))
            co_return;
        // A refusal is told in the service's own words ("You cannot review your own
        // booking"); only the deletion, which names no reason of its own, takes the
        // app's wording of the failure.
        ToastNotification::show(this,
                                errorTemplate.isEmpty()
                                    ? mensagemDeErro(e)
                                    : L10n::trArgs(errorTemplate, {mensagemDeErro(e, ServiceMessage::asItStands)}),
                                ToastType::error);
    }
}

QString BookingDetailsScreen::actionRequestId(const QString &action)
{
    // One id per kind of decision for as long as the drawer is open (a success closes
    // it): trying a decision again after a failure sends it under the same id, so one
    // that was carried out but whose answer was lost gets that answer instead of a
    // refusal. A decision with other words (another reason) is told apart by the
    // service from the digest of its body.
    QString &id = m_actionRequestIds[action];
    if (id.isEmpty())
        id = ApiService::newRequestId();
    return id;
}

QCoro::Task<void> BookingDetailsScreen::_handleRequestReschedule()
{
    return requestChange(true);
}

QCoro::Task<void> BookingDetailsScreen::_handleRequestEdit()
{
    return requestChange(false);
}

QCoro::Task<void> BookingDetailsScreen::requestChange(bool reschedule)
{
    if (!m_booking)
        co_return;
    QPointer<BookingDetailsScreen> self(this);
    const QString id = m_booking->id();
    const char *title = reschedule ? ORV_TR_NOOP("Request Reschedule") : ORV_TR_NOOP("Request Edit");
    ConfirmPanel::Texts t{trd(title),
                          reschedule ? trd(ORV_TR_NOOP("Request the user to reschedule this booking to a different date/time."))
                                     : trd(ORV_TR_NOOP("Request the user to make edits to this booking.")),
                          trd(title), trd(ORV_TR_NOOP("Message (optional)")),
                          reschedule ? trd(ORV_TR_NOOP("Explain why reschedule is needed..."))
                                     : trd(ORV_TR_NOOP("Explain what needs to be edited...")),
                          QColor(0xFFF05E1B), true};
    auto asked = ConfirmPanel::ask(this, t);
    const QVariant answer = co_await std::move(asked);
    if (!self || !answer.isValid())
        co_return;
    const QString message = answer.toString();
    const std::optional<QString> sent = message.isEmpty() ? std::nullopt : std::optional<QString>(message);
    const QString requestId =
        actionRequestId(reschedule ? QStringLiteral("request-reschedule") : QStringLiteral("request-edit"));
    auto asking = sendAction(
        reschedule ? trd(ORV_TR_NOOP("Ask for new date")) : trd(ORV_TR_NOOP("Ask to fix info")),
        [id, sent, reschedule, requestId] {
            return reschedule ? ApiService::instance().requestReschedule(id, sent, requestId)
                              : ApiService::instance().requestEdit(id, sent, requestId);
        },
        reschedule ? trd(ORV_TR_NOOP("Reschedule requested successfully")) : trd(ORV_TR_NOOP("Edit requested successfully")),
        ToastType::warning,
        reschedule ? QStringLiteral(ORV_TR_NOOP("Error requesting reschedule: %s")) : QStringLiteral(ORV_TR_NOOP("Error requesting edit: %s")));
    co_await std::move(asking);
}

QCoro::Task<void> BookingDetailsScreen::_handleCancel()
{
    if (!m_booking)
        co_return;
    QPointer<BookingDetailsScreen> self(this);
    const QString id = m_booking->id();
    const Viewer me = viewer();
    const bool requester = requesterCancellation(me, isCreator(me, *m_booking));
    auto texts = [requester] {
        return ReasonDialog::Texts{
            trd(ORV_TR_NOOP("Cancel Booking")),
            requester ? trd(ORV_TR_NOOP("Are you sure you want to cancel this booking? This action cannot be undone."))
                      : trd(ORV_TR_NOOP("Cancel this booking. This can be used for approved bookings that need to be cancelled.")),
            requester ? trd(ORV_TR_NOOP("Cancellation Reason (optional)")) : trd(ORV_TR_NOOP("Cancellation Reason")) + u'*',
            trd(ORV_TR_NOOP("Explain why this booking is cancelled...")), trd(ORV_TR_NOOP("Cancel Booking")),
            L10n::trIn(QStringLiteral("cancel booking"), QStringLiteral("Cancel"))};
    };
    auto dialog = ReasonDialog::show(this, texts, 1000, !requester);
    const std::optional<QString> reason = co_await std::move(dialog);
    if (!self || !reason)
        co_return;
    const std::optional<QString> sent = reason->isEmpty() ? std::nullopt : reason;
    const QString requestId = actionRequestId(QStringLiteral("cancel"));
    auto cancelling = sendAction(trd(ORV_TR_NOOP("Cancel")),
                                 [id, sent, requestId] { return ApiService::instance().cancelBooking(id, sent, requestId); },
                                 trd(ORV_TR_NOOP("Booking cancelled")), ToastType::error,
                                 QStringLiteral(ORV_TR_NOOP("Error cancelling booking: %s")));
    co_await std::move(cancelling);
}

QCoro::Task<void> BookingDetailsScreen::_handleExcluirDefinitivo()
{
    if (!m_booking)
        co_return;
    QPointer<BookingDetailsScreen> self(this);
    const QString id = m_booking->id();
    ConfirmPanel::Texts t{
        trd(ORV_TR_NOOP("Delete permanently?")),
        trd(ORV_TR_NOOP("This removes the booking and everything attached to it — attendees, assessments, area approvals, budget, agenda and notifications. It cannot be undone. To keep the history, cancel it instead.")),
        trd(ORV_TR_NOOP("Delete permanently")), {}, {}, QColor(0xFFDC2626), false, true};
    auto asked = ConfirmPanel::ask(this, t);
    const QVariant answer = co_await std::move(asked);
    if (!self || !answer.isValid())
        co_return;
    const QString requestId = actionRequestId(QStringLiteral("delete"));
    auto deleting = sendAction(trd(ORV_TR_NOOP("Delete permanently")),
                               [self, id, requestId] {
                                   return self->deletePermanently(id, requestId);
                               },
                               trd(ORV_TR_NOOP("Booking deleted permanently")), ToastType::success, QString());
    co_await std::move(deleting);
}

QCoro::Task<QJsonObject> BookingDetailsScreen::deletePermanently(QString id, QString requestId)
{
    QPointer<BookingDetailsScreen> self(this);
    const bool afterLoss = m_deleteAnswerLost;
    try {
        auto call = ApiService::instance().excluirAgendamentoDefinitivo(id, requestId);
        co_return co_await std::move(call);
    } catch (const ApiException &e) {
        // A service that does not replay the id answers the repeat with "not found":
        // the booking is gone, which is what the user asked for.
        if (afterLoss && e.status() == 404)
            co_return QJsonObject();
        throw;
    } catch (const TransportException &) {
        // Sent, but no answer came: the booking may be deleted already.
        if (self)
            self->m_deleteAnswerLost = true;
        throw;
    }
}

void BookingDetailsScreen::_enterEditMode()
{
    if (!m_booking)
        return;
    const Viewer me = viewer();
    if (!podeEditar(me, isCreator(me, *m_booking), m_booking->status()))
        return;
    const Booking &b = *m_booking;
    QPointer<BookingDetailsScreen> self(this);
    // The run keeps itself alive for as long as its panels are open.
    const auto flow = BookingFlowService::createFlow();
    flow->startEditFlow(this, participantsForEdit(b), baseInformation(b), b.id(),
                        b.engagementType() ? std::optional<QString>(nameOf(*b.engagementType())) : std::nullopt, b.kind(),
                        [self] { if (self) self->_loadBookingDetails(); }, answersForEdit(b));
}

void BookingDetailsScreen::_handleUserReschedule()
{
    if (!m_booking)
        return;
    QPointer<BookingDetailsScreen> self(this);
    const Booking b = *m_booking;
    AdaptivePanelOptions options;
    options.backgroundColor = Qt::transparent;
    // As wide and tall as the calendar sheet of the booking form, so the month grid has
    // room for its day cells.
    options.desktopMaxWidth = 920;
    options.desktopMaxHeightFactor = 0.92;
    AdaptivePanel::open(
        this,
        [b, self]() -> QWidget * {
            auto holder = std::make_shared<QPointer<QWidget>>();
            auto *drawer = new RescheduleDrawer(
                b, [holder] { if (*holder) AdaptivePanel::close(*holder); },
                [holder, self] {
                    if (*holder)
                        AdaptivePanel::close(*holder);
                    if (self)
                        self->reloadAfterPanel();
                });
            *holder = drawer;
            return drawer;
        },
        options);
}

void BookingDetailsScreen::reloadAfterPanel()
{
    // The closing panel would give the keyboard back to the button that opened it,
    // which the reload is about to replace: the screen holds it instead, and the
    // button drawn anew gets it once the drawer has settled.
    const QWidget *focus = QApplication::focusWidget();
    if (m_pressed.index >= 0 && m_shownBooking && (!focus || !focus->isVisible())) {
        parkKeyboard();
        m_returnTo = std::exchange(m_pressed, KeptControl{});
    }
    _loadBookingDetails();
}

void BookingDetailsScreen::showAddToCalendar()
{
    if (!m_booking)
        return;
    const Booking &b = *m_booking;
    DadosDoCompromisso d;
    const QString event = b.eventName().value_or(QString()).trimmed();
    d.title = !event.isEmpty() ? event : b.organizationName().value_or(QStringLiteral("Orvela"));
    d.description = b.objectiveInterest();
    d.location = QStringLiteral("Orvela");
    d.date = calendarDay(b.date());
    if (b.endDate())
        d.endDate = calendarDay(*b.endDate());
    d.start = b.startTime();
    d.minutes = bookingMinutes(b);
    d.allDay = ocupaODiaInteiro(b);
    for (const Attendee &a : b.attendees().value_or(QList<Attendee>{}))
        d.invitees << a.email();
    if (b.contactEmail())
        d.invitees << *b.contactEmail();
    mostrarAdicionarAoCalendario(this, b.id(), d);
}

void BookingDetailsScreen::_shareBooking()
{
    if (!m_booking)
        return;
    try {
        const auto share = sharingText(*m_booking, GuestPagesConfig::publicWebUrl());
        Share::instance()->shareText(share.text, share.subject);
        ToastNotification::show(this, trd(ORV_TR_NOOP("Booking shared successfully")), ToastType::success,
                                std::chrono::seconds(2));
    } catch (const std::exception &) {
        ToastNotification::show(this, trd(ORV_TR_NOOP("Failed to share booking")), ToastType::error);
    }
}
