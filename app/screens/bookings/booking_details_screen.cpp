#include "screens/bookings/booking_details_screen.h"

#include "config/guest_pages_config.h"
#include "config/venue_access_config.h"
#include "l10n/date_format.h"
#include "l10n/date_order.h"
#include "l10n/l10n.h"
#include "platform/ui/share.h"
#include "providers/theme_provider.h"
#include "screens/bookings/image_viewer_screen.h"
#include "screens/bookings/reschedule_drawer.h"
#include "services/api_service.h"
#include "services/areas/readiness_rules.h"
#include "services/badges/badge_rules.h"
#include "services/booking/engagement_options.h"
#include "services/booking/occupancy.h"
#include "services/booking/ui/booking_flow_service.h"
#include "services/bookings/attachment_rules.h"
#include "services/realtime_service.h"
#include "services/router/location.h"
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
#include "widgets/bookings/booking_details_panels.h"
#include "widgets/bookings/booking_status_stepper.h"
#include "widgets/common/adaptive_panel.h"
#include "widgets/common/icon.h"
#include "widgets/common/overlay_dialogs.h"
#include "widgets/common/pull_to_refresh.h"
#include "widgets/common/reason_dialog.h"
#include "widgets/common/toast_notification.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace BookingDetails;
using namespace BookingPanels;

namespace {

QString trd(const char *s)
{
    return L10n::tr(QString::fromUtf8(s));
}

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
        yes->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:white;border:none;border-radius:8px;"
                                          "padding:8px 16px;font-weight:600;}")
                               .arg(t.confirmColour.name()));
        row->addWidget(no);
        row->addWidget(yes);
        v->addLayout(row);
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
    : QWidget(parent), _bookingId(std::move(bookingId)), _viewer(std::move(viewer)), _scroll(scroll),
      _close(std::move(close))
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
    if (_scroll) {
        _scroll->installEventFilter(this);
        QPointer<QScrollArea> area = _scroll;
        _pull = new PullToRefresh(
            _scroll->viewport(), [area] { return area && area->verticalScrollBar()->value() == 0; },
            [this] { if (_booking) _loadBookingDetails(); });
    }
    rebuild();
    _loadBookingDetails();
}

BookingDetailsScreen::~BookingDetailsScreen()
{
    auto &rt = RealtimeService::instance();
    const QString tag = QStringLiteral("bookingDetails");
    rt.removeBookingUpdatedListener(this, tag);
    rt.removeBookingApprovedListener(this, tag);
    rt.removeBookingDeletedListener(this, tag);
    delete _pull.data();
    delete _header.data();
}

Viewer BookingDetailsScreen::viewer() const
{
    return _viewer ? _viewer() : Viewer{};
}

bool BookingDetailsScreen::dark() const
{
    return ThemeProvider::instance().isDark();
}

QCoro::Task<void> BookingDetailsScreen::_loadBookingDetails()
{
    QPointer<BookingDetailsScreen> self(this);
    if (!_booking) {
        _loading = true;
        _error.reset();
        rebuild();
    }
    const QString id = _bookingId;
    try {
        auto call = ApiService::instance().getBookingById(id);
        const QJsonObject reply = co_await std::move(call);
        if (!self)
            co_return;
        Booking b = Booking::fromJson(reply);
        _booking = b;
        _loading = false;
        _error.reset();
    } catch (const std::exception &e) {
        if (!self)
            co_return;
        _error = mensagemDeErro(e);
        _loading = false;
    }
    rebuild();
}

void BookingDetailsScreen::_onRealtimeBookingChanged(const QJsonObject &json)
{
    try {
        Booking b = Booking::fromJson(json);
        if (b.id() != _bookingId)
            return;
        _booking = b;
        rebuild();
    } catch (const std::exception &) {
        // A map that is not a booking says nothing about this one.
    }
}

void BookingDetailsScreen::_onRealtimeBookingDeleted(const QString &id)
{
    if (_booking && _booking->id() == id && _close)
        _close();
}

void BookingDetailsScreen::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        rebuild();
    QWidget::changeEvent(event);
}

QPushButton *BookingDetailsScreen::actionButton(Acao acao) const
{
    for (const auto &[a, button] : _buttons)
        if (a == acao)
            return button;
    return nullptr;
}

QList<QList<QString>> BookingDetailsScreen::actionRowTexts() const
{
    QList<QList<QString>> out;
    if (!_booking)
        return out;
    const Viewer v = viewer();
    for (const auto &row : linhasDeAcoes(v, ehCriador(v, *_booking), _booking->status())) {
        QList<QString> texts;
        for (const Botao &b : row)
            texts << trd(b.label);
        out << texts;
    }
    return out;
}

void BookingDetailsScreen::placeHeader()
{
    if (!_scroll || !_header)
        return;
    const QRect port = _scroll->viewport()->geometry();
    _header->setGeometry(port.x(), port.y(), port.width(), _header->sizeHint().height());
}

bool BookingDetailsScreen::eventFilter(QObject *watched, QEvent *event)
{
    // The area also sends events while it is being torn down, when it is no scroll area
    // any more: only a live one is compared with ours (turning the guarded pointer into a
    // QScrollArea* at that point would be a cast to a type the object no longer has).
    if ((event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest)
        && qobject_cast<QScrollArea *>(watched) && watched == _scroll.data())
        placeHeader();
    return QWidget::eventFilter(watched, event);
}

void BookingDetailsScreen::rebuild()
{
    // The body is rebuilt whole: a booking is a few dozen widgets and every change can
    // move sections in or out.
    _buttons.clear();
    delete _header.data();
    if (_body) {
        _body->hide();
        _body->deleteLater();
    }
    _body = new QWidget(this);
    _body->setObjectName(QStringLiteral("bookingDetailsBody"));
    auto *column = new QVBoxLayout(_body);
    layout()->addWidget(_body);

    if (_loading) {
        column->addStretch(1);
        column->addWidget(new BusyRing(_body), 0, Qt::AlignHCenter);
        column->addStretch(1);
        return;
    }
    if (_error) {
        column->addStretch(1);
        column->addWidget(Icon::label(QStringLiteral("error_outline"), 64, QColor(0xFFEF4444)), 0, Qt::AlignHCenter);
        auto *title = new QLabel(trd(ORV_TR_NOOP("Error Loading Booking")), _body);
        title->setObjectName(QStringLiteral("errorTitle"));
        title->setAccessibleName(title->text());
        title->setAlignment(Qt::AlignCenter);
        QFont f = title->font();
        f.setPixelSize(18);
        f.setBold(true);
        title->setFont(f);
        column->addWidget(title);
        auto *text = new QLabel(*_error, _body);
        text->setObjectName(QStringLiteral("errorText"));
        text->setAccessibleName(*_error);
        text->setWordWrap(true);
        text->setAlignment(Qt::AlignCenter);
        column->addWidget(text);
        auto *retry = new QPushButton(trd(ORV_TR_NOOP("Retry")), _body);
        retry->setObjectName(QStringLiteral("retryButton"));
        retry->setAccessibleName(retry->text());
        connect(retry, &QPushButton::clicked, this, [this] { _loadBookingDetails(); });
        column->addWidget(retry, 0, Qt::AlignHCenter);
        column->addStretch(1);
        return;
    }
    if (!_booking) {
        auto *none = new QLabel(trd(ORV_TR_NOOP("Booking not found")), _body);
        none->setObjectName(QStringLiteral("notFound"));
        none->setAlignment(Qt::AlignCenter);
        column->addWidget(none);
        return;
    }
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    QWidget *header = buildHeader();
    if (_scroll) {
        // Close and share stay in reach: the header sits over the top of the drawer's
        // scroll area, and the content starts below it and scrolls under it.
        header->setParent(_scroll);
        header->setAttribute(Qt::WA_StyledBackground);
        _header = header;
        column->addSpacing(header->sizeHint().height());
        placeHeader();
        header->show();
        header->raise();
    } else {
        column->addWidget(header);
    }
    auto *view = new QWidget(_body);
    auto *inner = new QVBoxLayout(view);
    inner->setContentsMargins(16, 16, 16, 16);
    inner->setSpacing(16);
    buildView(inner, *_booking);
    column->addWidget(view);
    column->addStretch(1);
}

QWidget *BookingDetailsScreen::buildHeader()
{
    auto *header = new QFrame(_body);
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
    connect(close, &QPushButton::clicked, this, [this] { if (_close) _close(); });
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
    auto *stepCard = new Section(QString(), isDark, _body);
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

    auto *requester = new Section(trd(ORV_TR_NOOP("Requester Information")), isDark, _body);
    requester->setObjectName(QStringLiteral("requesterSection"));
    if (has(b.requesterName()))
        requester->add(infoRow(QStringLiteral("person"), trd(ORV_TR_NOOP("Name")), *b.requesterName(), isDark));
    if (has(b.employeeId()))
        requester->add(infoRow(QStringLiteral("badge"), trd(ORV_TR_NOOP("Employee ID")), *b.employeeId(), isDark));
    if (b.vertical())
        requester->add(infoRow(QStringLiteral("business"), trd(ORV_TR_NOOP("Vertical")), rotuloDaVertical(nomeDe(*b.vertical())), isDark));
    column->addWidget(requester);

    const QString eventName = b.eventName().value_or(QString()).trimmed();
    if (!eventName.isEmpty()) {
        auto *event = new Section(trd(ORV_TR_NOOP("Event")), isDark, _body);
        event->add(infoRow(QStringLiteral("celebration"), trd(ORV_TR_NOOP("Name")), eventName, isDark));
        column->addWidget(event);
    }

    auto *org = new Section(trd(ORV_TR_NOOP("Organization Information")), isDark, _body);
    if (has(b.organizationName()))
        org->add(infoRow(QStringLiteral("apartment"), trd(ORV_TR_NOOP("Organization")), *b.organizationName(), isDark));
    if (b.organizationType())
        org->add(infoRow(QStringLiteral("category"), trd(ORV_TR_NOOP("Type")), rotuloDoTipoDeOrganizacao(nomeDe(*b.organizationType())), isDark));
    if (has(b.organizationTypeOther()))
        org->add(infoRow(QStringLiteral("category"), trd(ORV_TR_NOOP("Type (Other)")), *b.organizationTypeOther(), isDark));
    if (has(b.organizationDescription()))
        org->add(infoRow(QStringLiteral("description"), trd(ORV_TR_NOOP("Description")), *b.organizationDescription(), isDark));
    column->addWidget(org);

    const QString engagement = b.engagementType() ? formatEnum(nomeDe(*b.engagementType())) : QString();
    auto *eng = new Section(trd(ORV_TR_NOOP("Engagement Details")), isDark, _body);
    eng->add(infoRow(QStringLiteral("handshake"), trd(ORV_TR_NOOP("Engagement Type")), engagement, isDark));
    eng->add(infoRow(QStringLiteral("event"), trd(ORV_TR_NOOP("Engagement")), engagement, isDark));
    if (has(b.objectiveInterest()))
        eng->add(infoRow(QStringLiteral("flag"), trd(ORV_TR_NOOP("Objective / Interest")), *b.objectiveInterest(), isDark));
    if (b.targetAudience())
        if (QWidget *chips = targetAudienceRow(*b.targetAudience(), isDark))
            eng->add(chips);
    column->addWidget(eng);

    if (b.scoreDoFit()) {
        auto *fit = new Section(trd(ORV_TR_NOOP("Orvela Fit Assessment")), isDark, _body);
        fit->setObjectName(QStringLiteral("fitSection"));
        fit->add(fitPanel(*b.scoreDoFit(), isDark));
        column->addWidget(fit);
    }
    if (b.techDomains() && !b.techDomains()->isEmpty()) {
        auto *tech = new Section(trd(ORV_TR_NOOP("Technology focus")), isDark, _body);
        tech->setObjectName(QStringLiteral("techSection"));
        tech->add(domainStrip(*b.techDomains(), isDark));
        column->addWidget(tech);
    }
    if (b.tavexAccount() || b.budgetSubmittedAt()) {
        auto *budget = new Section(trd(ORV_TR_NOOP("Budget")), isDark, _body);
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
        auto *answers = new Section(trd(ORV_TR_NOOP("Questionnaire Answers")), isDark, _body);
        answers->add(questionnaireAnswers(QJsonValue(*b.questionnaireAnswers()), isDark));
        column->addWidget(answers);
    }

    auto *visit = new Section(trd(ORV_TR_NOOP("Visit Details")), isDark, _body);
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
    visit->add(infoRow(QStringLiteral("schedule"), trd(ORV_TR_NOOP("Time")), horarioDoAgendamento(b), isDark));
    if (b.previousStartTime())
        visit->add(infoRow(QStringLiteral("history"), trd(ORV_TR_NOOP("Previous Time")), *b.previousStartTime(), isDark, true));
    if (!ocupaODiaInteiro(b))
        visit->add(infoRow(QStringLiteral("timer"), trd(ORV_TR_NOOP("Duration")), duracaoEmTexto(minutosDoAgendamento(b)), isDark));
    if (b.kind() == u"EVENT")
        visit->add(infoRow(QStringLiteral("celebration"), trd(ORV_TR_NOOP("Type")), trd(ORV_TR_NOOP("Event at Orvela")), isDark));
    else
        visit->add(infoRow(QStringLiteral("event"), trd(ORV_TR_NOOP("Engagement")), engagement, isDark));
    if (const auto label = rotuloDoMotivo(b))
        visit->add(infoRow(QStringLiteral("info"), trd(ORV_TR_NOOP("In review because")), trd(*label), isDark));
    visit->add(attendeesRow(b.attendees().value_or(QList<Attendee>{}), b.expectedAttendees(), isDark));
    if (b.venue())
        visit->add(infoRow(QStringLiteral("place"), trd(ORV_TR_NOOP("Venue")), *b.venue(), isDark));
    if (b.overallTheme())
        visit->add(infoRow(QStringLiteral("palette"), trd(ORV_TR_NOOP("Theme")), *b.overallTheme(), isDark));
    column->addWidget(visit);

    if (b.eventType() || b.dealStatus()) {
        auto *deal = new Section(trd(ORV_TR_NOOP("Event & Deal Information")), isDark, _body);
        deal->setObjectName(QStringLiteral("dealSection"));
        if (b.eventType())
            deal->add(infoRow(QStringLiteral("event"), trd(ORV_TR_NOOP("Event Type")),
                              *b.eventType() == EventType::ZORVIK ? trd(ORV_TR_NOOP("Internal"))
                                                                  : formatEnum(nomeDe(*b.eventType())),
                              isDark));
        if (b.partnerName())
            deal->add(infoRow(QStringLiteral("handshake"), trd(ORV_TR_NOOP("Partner")), *b.partnerName(), isDark));
        if (b.dealStatus())
            deal->add(infoRow(QStringLiteral("monetization_on"), trd(ORV_TR_NOOP("Deal Status")), formatEnum(nomeDe(*b.dealStatus())), isDark));
        deal->add(infoRow(QStringLiteral("verified"), trd(ORV_TR_NOOP("Attach Head Approval")),
                          b.attachHeadApproval() ? trd(ORV_TR_NOOP("Required")) : trd(ORV_TR_NOOP("Not Required")), isDark));
        column->addWidget(deal);
    }

    if (b.attachments() && !b.attachments()->isEmpty())
        column->addWidget(buildAttachments(b));

    // The area cards load their own data and take no room while they have nothing to show.
    column->addWidget(new AreaFeedbackCard(b.id(), _body));
    // The column's spacing keeps the 16 px under the journey.
    column->addWidget(new AreaJourney(b.id(), ehCriador(me, b), _body));
    column->addWidget(new EngagementReadiness(
        b.id(), b.demoSelections(), Prontidao::nomeDeExibicao(b.eventName(), b.organizationName(), b.companyName()), _body));

    const QList<Attendee> attendees = b.attendees().value_or(QList<Attendee>{});
    if (!attendees.isEmpty()) {
        auto *list = new Section(L10n::trArgs(QStringLiteral("Attendees (%s)"), {QString::number(attendees.size())}), isDark, _body);
        list->setObjectName(QStringLiteral("attendeesSection"));
        for (const Attendee &a : attendees)
            list->add(attendeeCard(a, isDark));
        column->addWidget(list);
    }
    if (has(b.additionalNotes())) {
        auto *notes = new Section(trd(ORV_TR_NOOP("Additional Notes")), isDark, _body);
        auto *text = new QLabel(*b.additionalNotes(), notes);
        text->setWordWrap(true);
        text->setTextFormat(Qt::PlainText);
        notes->add(text);
        column->addWidget(notes);
    }
    if (b.status() == BookingStatus::APPROVED) {
        auto *access = new Section(trd(ORV_TR_NOOP("Access Information")), isDark, _body);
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
        auto *meta = new Section(trd(ORV_TR_NOOP("Metadata")), isDark, _body);
        meta->setObjectName(QStringLiteral("metadataSection"));
        meta->add(infoRow(QStringLiteral("add_circle"), trd(ORV_TR_NOOP("Created")), formatted(b.createdAt(), "MMM d, yyyy - HH:mm"), isDark));
        meta->add(infoRow(QStringLiteral("update"), trd(ORV_TR_NOOP("Updated")), formatted(b.updatedAt(), "MMM d, yyyy - HH:mm"), isDark));
        if (b.approvedAt())
            meta->add(infoRow(QStringLiteral("check_circle"), trd(ORV_TR_NOOP("Approved")), formatted(*b.approvedAt(), "MMM d, yyyy - HH:mm"), isDark));
        meta->add(infoRow(QStringLiteral("tag"), QStringLiteral("ID"), idCurto(b.id()), isDark));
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
    auto *section = new Section(L10n::trArgs(QStringLiteral("Attachments (%s)"), {QString::number(files.size())}), dark(), _body);
    section->setObjectName(QStringLiteral("attachmentsSection"));
    section->add(attachmentGrid(files, dark(), [this](const QString &address) { _openAttachment(address); }));
    return section;
}

void BookingDetailsScreen::_openAttachment(const QString &address)
{
    if (FileUtils::isImage(address)) {
        QStringList images;
        for (const QString &f : _booking ? _booking->attachments().value_or(QStringList{}) : QStringList{})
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
    const QString id = b.id();
    auto *carousel = new BadgeCarousel(badges, dark(), _badgePage, _body);
    connect(carousel, &BadgeCarousel::pageChanged, this, [this](int page) { _badgePage = page; });
    connect(carousel, &BadgeCarousel::openAll, this, [this, id] {
        QPointer<RootNavigator> nav(rootNavigatorOf(this));
        // The badges page replaces the drawer: it closes first, and the page under it
        // drops the drawer's address, so nothing opens the closed drawer again later.
        if (_close)
            _close();
        if (!nav)
            return;
        const Location here = Location::parse(nav->currentLocation());
        if (here.queryValue(QStringLiteral("bookingId")) || here.queryValue(QStringLiteral("roomBookingId")))
            nav->replace(here.path);
        nav->push(QStringLiteral("/app/booking/") + encodeUrlValue(id) + QStringLiteral("/badges"));
    });
    return carousel;
}

QWidget *BookingDetailsScreen::buildActionArea(const Booking &b)
{
    const Viewer me = viewer();
    const auto rows = linhasDeAcoes(me, ehCriador(me, b), b.status());
    if (rows.isEmpty())
        return nullptr;
    auto *area = new QWidget(_body);
    area->setObjectName(QStringLiteral("actionArea"));
    auto *v = new QVBoxLayout(area);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(8);
    for (const auto &row : rows) {
        auto *h = new QHBoxLayout;
        h->setSpacing(8);
        for (const Botao &botao : row) {
            const QString label = trd(botao.label);
            auto *button = new ActionButton(botao, label, dark(), area);
            button->setBusy(_busy, _busy && _busyLabel == label);
            connect(button, &QPushButton::clicked, this, [this, botao] { press(botao); });
            _buttons << qMakePair(botao.acao, static_cast<QPushButton *>(button));
            h->addWidget(button, 1);
        }
        v->addLayout(h);
    }
    return area;
}

void BookingDetailsScreen::setBusy(bool busy, const QString &label)
{
    _busy = busy;
    _busyLabel = label;
    for (const auto &[acao, button] : _buttons)
        if (auto *ab = dynamic_cast<ActionButton *>(button))
            ab->setBusy(busy, busy && ab->text() == label);
}

void BookingDetailsScreen::press(const Botao &botao)
{
    if (_busy)
        return;
    _busyLabel = trd(botao.label);
    switch (botao.acao) {
    case Acao::approve: _handleApprove(); break;
    case Acao::askForNewDate: _handleRequestReschedule(); break;
    case Acao::askToFixInfo: _handleRequestEdit(); break;
    case Acao::cancel:
    case Acao::cancelReview: _handleCancel(); break;
    case Acao::deletePermanently: _handleExcluirDefinitivo(); break;
    case Acao::edit:
    case Acao::editInformation: _enterEditMode(); break;
    case Acao::reschedule:
    case Acao::pickNewDate: _handleUserReschedule(); break;
    case Acao::addToCalendar: _addToCalendar(); break;
    }
}

QCoro::Task<void> BookingDetailsScreen::_handleApprove()
{
    if (!_booking)
        co_return;
    QPointer<BookingDetailsScreen> self(this);
    const QString id = _booking->id();
    ConfirmPanel::Texts t{trd(ORV_TR_NOOP("Approve Booking")), trd(ORV_TR_NOOP("Approve this booking?")),
                          trd(ORV_TR_NOOP("Approve")), {}, {}, QColor(0xFF059669), false};
    auto asked = ConfirmPanel::ask(this, t);
    const QVariant answer = co_await std::move(asked);
    if (!self || !answer.isValid())
        co_return;
    auto sent = sendAction(trd(ORV_TR_NOOP("Approve")), [id] { return ApiService::instance().approveBooking(id); },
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
        if (_close)
            _close();
    } catch (const std::exception &e) {
        if (!self)
            co_return;
        setBusy(false, QString());
        if (fimDaSessao(e))
            co_return;
        ToastNotification::show(this,
                                errorTemplate.isEmpty() ? mensagemDeErro(e)
                                                        : L10n::trArgs(errorTemplate, {mensagemDeErro(e)}),
                                ToastType::error);
    }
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
    if (!_booking)
        co_return;
    QPointer<BookingDetailsScreen> self(this);
    const QString id = _booking->id();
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
    auto asking = sendAction(
        reschedule ? trd(ORV_TR_NOOP("Ask for new date")) : trd(ORV_TR_NOOP("Ask to fix info")),
        [id, sent, reschedule] {
            return reschedule ? ApiService::instance().requestReschedule(id, sent)
                              : ApiService::instance().requestEdit(id, sent);
        },
        reschedule ? trd(ORV_TR_NOOP("Reschedule requested successfully")) : trd(ORV_TR_NOOP("Edit requested successfully")),
        ToastType::warning,
        reschedule ? QStringLiteral(ORV_TR_NOOP("Error requesting reschedule: %s")) : QStringLiteral(ORV_TR_NOOP("Error requesting edit: %s")));
    co_await std::move(asking);
}

QCoro::Task<void> BookingDetailsScreen::_handleCancel()
{
    if (!_booking)
        co_return;
    QPointer<BookingDetailsScreen> self(this);
    const QString id = _booking->id();
    const Viewer me = viewer();
    const bool requester = cancelamentoDoSolicitante(me, ehCriador(me, *_booking));
    auto texts = [requester] {
        return ReasonDialog::Texts{
            trd(ORV_TR_NOOP("Cancel Booking")),
            requester ? trd(ORV_TR_NOOP("Are you sure you want to cancel this booking? This action cannot be undone."))
                      : trd(ORV_TR_NOOP("Cancel this booking. This can be used for approved bookings that need to be cancelled.")),
            requester ? trd(ORV_TR_NOOP("Cancellation Reason (optional)")) : trd(ORV_TR_NOOP("Cancellation Reason")) + u'*',
            trd(ORV_TR_NOOP("Explain why this booking is cancelled...")), trd(ORV_TR_NOOP("Cancel Booking"))};
    };
    auto dialog = ReasonDialog::show(this, texts, 1000, !requester);
    const std::optional<QString> reason = co_await std::move(dialog);
    if (!self || !reason)
        co_return;
    const std::optional<QString> sent = reason->isEmpty() ? std::nullopt : reason;
    auto cancelling = sendAction(trd(ORV_TR_NOOP("Cancel")), [id, sent] { return ApiService::instance().cancelBooking(id, sent); },
                                 trd(ORV_TR_NOOP("Booking cancelled")), ToastType::error,
                                 QStringLiteral(ORV_TR_NOOP("Error cancelling booking: %s")));
    co_await std::move(cancelling);
}

QCoro::Task<void> BookingDetailsScreen::_handleExcluirDefinitivo()
{
    if (!_booking)
        co_return;
    QPointer<BookingDetailsScreen> self(this);
    const QString id = _booking->id();
    ConfirmPanel::Texts t{
        trd(ORV_TR_NOOP("Delete permanently?")),
        trd(ORV_TR_NOOP("This removes the booking and everything attached to it — attendees, assessments, area approvals, budget, agenda and notifications. It cannot be undone. To keep the history, cancel it instead.")),
        trd(ORV_TR_NOOP("Delete permanently")), {}, {}, QColor(0xFFDC2626), false};
    auto asked = ConfirmPanel::ask(this, t);
    const QVariant answer = co_await std::move(asked);
    if (!self || !answer.isValid())
        co_return;
    auto deleting = sendAction(trd(ORV_TR_NOOP("Delete permanently")),
                               [id] { return ApiService::instance().excluirAgendamentoDefinitivo(id); },
                               trd(ORV_TR_NOOP("Booking deleted permanently")), ToastType::success, QString());
    co_await std::move(deleting);
}

void BookingDetailsScreen::_enterEditMode()
{
    if (!_booking)
        return;
    const Viewer me = viewer();
    if (!podeEditar(me, ehCriador(me, *_booking), _booking->status()))
        return;
    const Booking &b = *_booking;
    QPointer<BookingDetailsScreen> self(this);
    // The run keeps itself alive for as long as its panels are open.
    const auto flow = BookingFlowService::criar();
    flow->startEditFlow(this, participantesParaEdicao(b), informacaoBase(b), b.id(),
                        b.engagementType() ? std::optional<QString>(nomeDe(*b.engagementType())) : std::nullopt, b.kind(),
                        [self] { if (self) self->_loadBookingDetails(); }, respostasParaEdicao(b));
}

void BookingDetailsScreen::_handleUserReschedule()
{
    if (!_booking)
        return;
    QPointer<BookingDetailsScreen> self(this);
    const Booking b = *_booking;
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
                        self->_loadBookingDetails();
                });
            *holder = drawer;
            return drawer;
        },
        options);
}

void BookingDetailsScreen::_addToCalendar()
{
    if (!_booking)
        return;
    const Booking &b = *_booking;
    DadosDoCompromisso d;
    const QString event = b.eventName().value_or(QString()).trimmed();
    d.title = !event.isEmpty() ? event : b.organizationName().value_or(QStringLiteral("Orvela"));
    d.description = b.objectiveInterest();
    d.location = QStringLiteral("Orvela");
    d.date = calendarDay(b.date());
    if (b.endDate())
        d.endDate = calendarDay(*b.endDate());
    d.start = b.startTime();
    d.minutes = minutosDoAgendamento(b);
    d.allDay = ocupaODiaInteiro(b);
    for (const Attendee &a : b.attendees().value_or(QList<Attendee>{}))
        d.invitees << a.email();
    if (b.contactEmail())
        d.invitees << *b.contactEmail();
    mostrarAdicionarAoCalendario(this, b.id(), d);
}

void BookingDetailsScreen::_shareBooking()
{
    if (!_booking)
        return;
    try {
        const auto share = textoDeCompartilhamento(*_booking, GuestPagesConfig::publicWebUrl());
        Share::instance()->shareText(share.text, share.subject);
        ToastNotification::show(this, trd(ORV_TR_NOOP("Booking shared successfully")), ToastType::success,
                                std::chrono::seconds(2));
    } catch (const std::exception &) {
        ToastNotification::show(this, trd(ORV_TR_NOOP("Failed to share booking")), ToastType::error);
    }
}
