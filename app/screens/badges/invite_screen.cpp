/*
 * Turns the code of an invite link into the guest's access badge, which can be printed or saved as
 * a PDF. load fetches the reply into m_reply and chooses a view through show: spinner, dead link,
 * image consent or the invitation. Agreeing in the consent gate runs authorizeImage, which sends
 * the consent and loads again, so the badge appears on the strength of a fresh reply. badgeInfo
 * reads m_reply anew at each call; buildInvitation and retranslate use its result untested and
 * depend on load having checked it first. m_busy keeps printing and exporting from overlapping.
 */
#include "screens/badges/invite_screen.h"
#include "utils/error_message.h"
#include "widgets/common/spinner.h"

#include "config/guest_pages_config.h"
#include "l10n/date_format.h"
#include "l10n/l10n.h"
#include "l10n/letter_spacing.h"
#include "platform/ui/document_printer.h"
#include "platform/ui/share.h"
#include "screens/badges/image_rights_gate.h"
#include "services/badges/guest_requests.h"
#include "services/badges/ui/badge_document.h"
#include "widgets/badges/access_badge.h"
#include "widgets/common/focus_keeper.h"
#include "widgets/common/icon.h"
#include "widgets/common/language_selector.h"
#include "widgets/common/theme.h"
#include "widgets/common/toast_notification.h"
#include "widgets/sign_in/sign_in_widgets.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadialGradient>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// Used for the spinner, the monogram's dot and the glow. kKickerStyle repeats the same colour as
// text, so a change here has to be made there too.
const QColor kInviteAccent(0xFFF05E1B);

constexpr const char *kKickerStyle = "color:#F05E1B;font-size:12px;font-weight:700;";

// A function and not a one-time style, because retranslate sets it again with a letter spacing
// worked out for the new text.
QString welcomeStyle()
{
    return QStringLiteral("color:white;font-family:'%1';font-size:30px;font-weight:700;")
        .arg(QString::fromLatin1(kDisplayFontFamily));
}

// Plain text, since the welcome line carries the guest's name from the reply and QLabel would
// otherwise read markup in it. Wrapping leaves room for longer translations.
QLabel *centred(const QString &style, QWidget *parent)
{
    auto *l = new QLabel(parent);
    l->setAlignment(Qt::AlignHCenter);
    l->setWordWrap(true);
    l->setTextFormat(Qt::PlainText);
    l->setStyleSheet(style);
    return l;
}

// The brand monogram: the first letter of the name in a thin rounded tile with an
// accent dot.
class Monogram : public QWidget
{
public:
    explicit Monogram(QWidget *parent)
        : QWidget(parent)
    {
        setFixedSize(30, 30);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(255, 255, 255, 97), 1));
        p.setBrush(Qt::NoBrush);
        // The half-pixel inset puts the one-pixel outline on whole pixels: centred on 0.5 and
        // 29.5, it covers exactly 0 to 1 and 29 to 30.
        p.drawRoundedRect(QRectF(0.5, 0.5, 29, 29), 7, 7);
        QFont f(QString::fromLatin1(kDisplayFontFamily));
        f.setPixelSize(15);
        f.setBold(true);
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(rect(), Qt::AlignCenter, QStringLiteral("O"));
        p.setPen(Qt::NoPen);
        p.setBrush(kInviteAccent);
        // A dot of 4 pixels in the lower right corner: x = 30 - 5 - 4 = 21 and y = 30 - 6 - 4 =
        // 20, leaving 5 pixels to the right edge and 6 to the bottom.
        p.drawEllipse(QRectF(30 - 5 - 4, 30 - 6 - 4, 4, 4));
    }
};

// Filled for the main action, outlined for the second one. Each has a paler disabled look, which
// is what the guest sees while setBusy holds the buttons.
QString pillStyle(bool filled)
{
    if (filled)
        return QStringLiteral("QPushButton{background:white;color:black;border:none;border-radius:23px;"
                              "padding:13px 22px;font-size:14px;font-weight:600;}"
                              "QPushButton:disabled{background:rgba(255,255,255,128);}");
    return QStringLiteral("QPushButton{background:transparent;color:white;border:1.2px solid rgba(255,255,255,138);"
                          "border-radius:23px;padding:13px 22px;font-size:14px;font-weight:600;}"
                          "QPushButton:disabled{color:rgba(255,255,255,100);}");
}

// Gives nullopt for a missing key, a null or any value that is not a string. An empty string
// counts as present, so a fallback with value_or does not replace it.
std::optional<QString> optText(const QJsonObject &o, const char *key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isString() ? std::optional<QString>(v.toString()) : std::nullopt;
}

} // namespace

// Builds only what needs no reply: the top bar, the spinner page and the dead-link page. The gate
// and the invitation are made by show once the reply is there. The language selector stands
// outside the stack and so stays in reach on every view.
InviteScreen::InviteScreen(QString code, QWidget *parent)
    : QWidget(parent)
    , m_code(std::move(code))
{
    setObjectName(QStringLiteral("inviteScreen"));
    setAutoFillBackground(false);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *top = new QHBoxLayout;
    m_top = top;
    top->setContentsMargins(20, 14, 14, 0);
    top->addWidget(new Monogram(this));
    top->addSpacing(10);
    auto *brand = new QLabel(QStringLiteral("ORVELA SCHEDULER"), this);
    brand->setStyleSheet(QStringLiteral("color:white;font-size:12px;font-weight:600;")
                         + LetterSpacing::css(brand->text(), 2.2));
    top->addWidget(brand);
    top->addStretch();
    auto *language = new LanguageSelector(true, this);
    language->setObjectName(QStringLiteral("inviteLanguageSelector"));
    top->addWidget(language);
    column->addLayout(top);

    m_body = new QStackedWidget(this);
    column->addWidget(m_body, 1);

    auto *loading = new QWidget;
    auto *lcol = new QVBoxLayout(loading);
    auto *spinner = new Spinner(kInviteAccent, loading, 28);
    spinner->setObjectName(QStringLiteral("inviteSpinner"));
    lcol->addWidget(spinner, 0, Qt::AlignCenter);
    // Has to be the first page added, as show selects it by index 0.
    m_body->addWidget(loading);

    m_invalid = new QWidget;
    m_invalid->setObjectName(QStringLiteral("inviteInvalid"));
    auto *icol = new QVBoxLayout(m_invalid);
    icol->setContentsMargins(32, 32, 32, 32);
    icol->addStretch();
    icol->addWidget(Icon::label(QStringLiteral("link_off"), 56, QColor(255, 255, 255, 61), m_invalid), 0,
                    Qt::AlignHCenter);
    icol->addSpacing(18);
    m_invalidTitle = centred(QStringLiteral("color:white;font-size:17px;"), m_invalid);
    icol->addWidget(m_invalidTitle);
    icol->addSpacing(8);
    m_invalidHint = centred(QStringLiteral("color:rgba(255,255,255,138);font-size:13.5px;"), m_invalid);
    icol->addWidget(m_invalidHint);
    icol->addStretch();
    m_body->addWidget(m_invalid);

    // m_invitation is still null here, so this fills the dead-link texts and stops before the
    // invitation's labels.
    retranslate();
    load();
}

// Reads the badge's data out of m_reply. It gives nullopt when there is no reply or the booking's
// day cannot be read; other missing fields get a fallback or stay empty and do not prevent a
// badge.
std::optional<BadgeInfo> InviteScreen::badgeInfo() const
{
    const QJsonObject booking = m_reply.value(QStringLiteral("booking")).toObject();
    // The first ten characters are the yyyy-MM-dd part of an ISO timestamp. Cutting there takes
    // the day as written, with no shift into the local time zone.
    const QDate date = QDate::fromString(booking.value(QStringLiteral("date")).toString().left(10), Qt::ISODate);
    if (m_reply.isEmpty() || !date.isValid())
        return std::nullopt;
    BadgeInfo b;
    b.name = optText(m_reply, "name").value_or(QString());
    b.position = optText(m_reply, "position");
    // The role stands in only when there is no position at all; an empty position is kept as it
    // is.
    if (!b.position)
        b.position = optText(m_reply, "role");
    b.attendeeId = optText(m_reply, "id");
    b.shortCode = optText(m_reply, "shortCode");
    b.company = optText(booking, "companyName").value_or(QString());
    b.date = date;
    b.startTime = optText(booking, "startTime").value_or(QStringLiteral("09:00"));
    b.duration = optText(booking, "duration").value_or(QStringLiteral("THREE_HOURS"));
    // The visit's own end, when the reply names it, wins over the duration's length, as
    // on the badges the hosts print.
    b.endTime = optText(booking, "endTime");
    b.bookingId = optText(booking, "id").value_or(QString());
    return b;
}

// Fetches the reply and decides the view. Whatever the request throws, a network failure included,
// leads to the dead-link view, so nothing is passed on to the caller. m_reply is replaced only
// when a reply has arrived.
QCoro::Task<void> InviteScreen::load()
{
    QPointer<InviteScreen> self(this);
    show(View::loading);
    try {
        // A copy in the coroutine frame, which stays valid if the screen is destroyed while the
        // request runs.
        const QString code = m_code;
        auto request = GuestRequests::loadAttendee(code);
        QJsonObject reply = co_await std::move(request);
        if (!self)
            co_return;
        m_reply = reply;
    } catch (...) {
        if (self)
            show(View::invalid);
        co_return;
    }
    // A visit without a readable day cannot make a badge: the link is as good as dead.
    if (!badgeInfo()) {
        show(View::invalid);
        co_return;
    }
    // Only a JSON true opens the invitation. A missing key, a null or the string "true" leads to
    // the gate, so consent is asked for whenever it is not plainly on record.
    show(m_reply.value(QStringLiteral("imageRightsAccepted")) == QJsonValue(true) ? View::invitation : View::gate);
}

// Runs as the gate's accept callback. A failed consent request is not caught here but travels back
// to the gate, which keeps itself open and shows the error. The reload after it handles its own
// failures and ends on the dead-link view instead.
QCoro::Task<void> InviteScreen::authorizeImage()
{
    QPointer<InviteScreen> self(this);
    const QString code = m_code;
    auto consent = GuestRequests::acceptImageRights(code);
    co_await std::move(consent);
    if (!self)
        co_return;
    auto reload = load();
    co_await std::move(reload);
}

// The one place where the visible page changes. It first settles the keyboard focus, then drops a
// gate no longer needed, then shows the page, and emits viewChanged last, when the new page is in
// place. The focus test must come before the gate is removed, as it asks whether the focus is
// inside it.
void InviteScreen::show(View view)
{
    m_view = view;
    // A guest who consented by keys: while the gate goes and the invitation loads, the
    // page holds the keyboard (Qt would pass it on to the language menu), and the
    // invitation's first control takes it once shown.
    if (QWidget *focus = QApplication::focusWidget(); m_gate && focus && m_gate->isAncestorOf(focus) && view != View::gate)
        FocusKeeper::holdOn(this);
    // deleteLater and not delete: the gate's own accept handler may still be waiting on
    // authorizeImage, whose reload leads here, and the gate must last until control is back in the
    // event loop.
    if (m_gate && view != View::gate) {
        m_body->removeWidget(m_gate);
        m_gate->deleteLater();
    }
    switch (view) {
    case View::loading: m_body->setCurrentIndex(0); break;
    case View::invalid: m_body->setCurrentWidget(m_invalid); break;
    case View::gate: {
        // Asked for while a gate is already up, the view gets a new one, so the name comes from
        // the latest reply and no earlier error or refusal is carried over.
        if (m_gate) {
            m_body->removeWidget(m_gate);
            m_gate->deleteLater();
        }
        m_gate = new ImageRightsGate(optText(m_reply, "name").value_or(QString()),
                                     [this]() -> QCoro::Task<void> { return authorizeImage(); });
        // The gate was made without a parent; the stack takes ownership here.
        m_body->addWidget(m_gate);
        m_body->setCurrentWidget(m_gate);
        break;
    }
    case View::invitation:
        buildInvitation();
        m_body->setCurrentWidget(m_invitation);
        // The page itself has the focus only when it was holding it for a guest who came by keys,
        // so others do not have theirs moved to a button.
        if (hasFocus()) {
            if (QWidget *first = FocusKeeper::firstControlIn(m_invitation))
                first->setFocus(Qt::OtherFocusReason);
        }
        break;
    }
    // Once the focus has moved on, the page leaves the Tab order again. While it still holds the
    // focus, as during loading, the policy is left alone.
    if (!hasFocus())
        setFocusPolicy(Qt::NoFocus);
    Q_EMIT viewChanged(view);
}

// Builds the invitation page once and keeps it. Later calls return at once, so the badge and the
// hour line stay as the first reply gave them.
void InviteScreen::buildInvitation()
{
    if (m_invitation)
        return;
    // Unwrapped without a test: load shows this view only after badgeInfo gave a value.
    const BadgeInfo info = *badgeInfo();
    // From here on a non-null m_invitation tells retranslate that the labels and buttons exist.
    // They are still being made, so nothing before the end of this method may call it.
    m_invitation = new QScrollArea;
    m_invitation->setObjectName(QStringLiteral("inviteInvitation"));
    m_invitation->setWidgetResizable(true);
    m_invitation->setFrameShape(QFrame::NoFrame);
    m_invitation->setStyleSheet(QStringLiteral("QScrollArea{background:transparent;}"));
    m_invitation->viewport()->setAutoFillBackground(false);
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("inviteContent"));
    // The page paints its own dark background and glow; nothing in the scroll area may
    // cover it.
    content->setStyleSheet(QStringLiteral("#inviteContent{background:transparent;}"));
    auto *outer = new QHBoxLayout(content);
    outer->setContentsMargins(24, 12, 24, 40);
    auto *inner = new QWidget(content);
    // Keeps the column from stretching over a wide window; the layout centres it in the space
    // left.
    inner->setMaximumWidth(560);
    outer->addWidget(inner);
    auto *col = new QVBoxLayout(inner);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    col->addSpacing(10);
    // The letter spacing of these two is set with their text (see retranslate).
    m_kicker = centred(QString::fromLatin1(kKickerStyle), inner);
    m_kicker->setObjectName(QStringLiteral("inviteKicker"));
    col->addWidget(m_kicker);
    col->addSpacing(12);
    m_welcome = centred(welcomeStyle(), inner);
    m_welcome->setObjectName(QStringLiteral("inviteWelcome"));
    col->addWidget(m_welcome);
    col->addSpacing(8);
    m_intro = centred(QStringLiteral("color:rgba(255,255,255,153);font-size:14.5px;"), inner);
    m_intro->setObjectName(QStringLiteral("inviteIntro"));
    col->addWidget(m_intro);
    col->addSpacing(28);
    m_badge = new AccessBadge(info, false, false, inner);
    col->addWidget(m_badge);
    col->addSpacing(28);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    buttons->addStretch();
    m_print = new QPushButton(inner);
    m_print->setObjectName(QStringLiteral("invitePrintButton"));
    m_print->setIcon(QIcon(Icon::pixmap(QStringLiteral("print"), 20, Qt::black, 2.0)));
    m_print->setIconSize({20, 20});
    m_print->setStyleSheet(pillStyle(true));
    m_print->setCursor(Qt::PointingHandCursor);
    m_download = new QPushButton(inner);
    m_download->setObjectName(QStringLiteral("inviteDownloadButton"));
    m_download->setIcon(QIcon(Icon::pixmap(QStringLiteral("file_download"), 20, Qt::white, 2.0)));
    m_download->setIconSize({20, 20});
    m_download->setStyleSheet(pillStyle(false));
    m_download->setCursor(Qt::PointingHandCursor);
    buttons->addWidget(m_print);
    buttons->addWidget(m_download);
    buttons->addStretch();
    col->addLayout(buttons);
    col->addSpacing(34);

    const QStringList icons = {QStringLiteral("calendar_today"), QStringLiteral("schedule"),
                               QStringLiteral("place")};
    const QJsonObject booking = m_reply.value(QStringLiteral("booking")).toObject();
    // Goes by index with the icons above. The day is left empty because its wording depends on the
    // language; retranslate fills it through m_dayLine. The other two are written once.
    const QStringList lines = {QString(), optText(booking, "startTime").value_or(QString()),
                               GuestPagesConfig::venueStreetAddress()};
    for (int i = 0; i < 3; ++i) {
        auto *row = new QHBoxLayout;
        row->setContentsMargins(0, 5, 0, 5);
        row->addStretch();
        row->addWidget(Icon::label(icons[i], 15, QColor(255, 255, 255, 97), inner));
        row->addSpacing(9);
        auto *text = new QLabel(lines[i], inner);
        text->setObjectName(QStringLiteral("inviteDetail%1").arg(i));
        text->setStyleSheet(QStringLiteral("color:rgba(255,255,255,179);font-size:13.5px;"));
        if (i == 0)
            m_dayLine = text;
        row->addWidget(text);
        row->addStretch();
        col->addLayout(row);
    }
    col->addSpacing(26);
    m_arrive = centred(QStringLiteral("color:rgba(255,255,255,97);font-size:12.5px;"), inner);
    col->addWidget(m_arrive);
    col->addStretch();
    m_invitation->setWidget(content);
    m_body->addWidget(m_invitation);

    connect(m_print, &QPushButton::clicked, this, [this] { printBadge(); });
    connect(m_download, &QPushButton::clicked, this, [this] { downloadPdf(); });
    // Needed here because the constructor's call stopped before these widgets, and the labels have
    // no text until now.
    retranslate();
}

// Does nothing while another print or export runs or when there is no badge. The buttons are held
// for as long as the print task takes and are released after success and after a reported error
// alike.
QCoro::Task<void> InviteScreen::printBadge()
{
    const auto info = badgeInfo();
    if (m_busy || !info)
        co_return;
    QPointer<InviteScreen> self(this);
    setBusy(true);
    try {
        const BadgeInfo badge = *info;
        const auto printer = DocumentPrinter::instance();
        // Captures the badge by value, so painting does not depend on the screen still being there
        // or on m_reply staying unchanged.
        const std::function<void(QPagedPaintDevice &)> paint = [badge](QPagedPaintDevice &device) {
            BadgeDocument::render(device, {badge});
        };
        auto task = printer->print(this, QString::fromLatin1(BadgeRules::kSingleJobName), paint);
        co_await std::move(task);
    } catch (const std::exception &e) {
        if (self)
            ToastNotification::show(this, L10n::trArgs("Could not print badges: %s", {mensagemDeErro(e, ServiceMessage::asItStands)}),
                                    ToastType::error);
    }
    if (self)
        setBusy(false);
}

// Shares m_busy with printBadge, so only one of the two runs at a time. The PDF is built in memory
// before the first wait, and an exception from building it ends in the same error toast as one
// from saving it.
QCoro::Task<void> InviteScreen::downloadPdf()
{
    const auto info = badgeInfo();
    if (m_busy || !info)
        co_return;
    QPointer<InviteScreen> self(this);
    setBusy(true);
    try {
        const QByteArray bytes = BadgeDocument::buildPdfBytes(*info);
        // The name goes in as an optional, leaving the file name for a guest without one to the
        // naming rule.
        const QString name = BadgeRules::guestBadgeFileName(optText(m_reply, "name"));
        const auto layer = Share::instance();
        auto task = layer->sharePdf(bytes, name);
        const QString path = co_await std::move(task);
        if (self)
            ToastNotification::show(this, L10n::trArgs("Badge saved to %s", {path}), ToastType::success);
    } catch (const std::exception &e) {
        if (self)
            ToastNotification::show(this, L10n::trArgs("Could not export badges: %s", {mensagemDeErro(e, ServiceMessage::asItStands)}),
                                    ToastType::error);
    }
    if (self)
        setBusy(false);
}

// Both buttons are created together in buildInvitation, so testing one is enough; before that only
// the flag changes.
void InviteScreen::setBusy(bool busy)
{
    m_busy = busy;
    if (m_print) {
        m_print->setEnabled(!busy);
        m_download->setEnabled(!busy);
    }
}

void InviteScreen::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(0xFF09090B));
    // The glow reaches 1.1 times the shorter side, and its centre lies a little above the middle.
    // For 400 x 800 the radius is 440 and the centre is at (200, 340), since 0.15 * 800 / 2 = 60
    // is taken from 400. The accent falls from 10% opacity there to none at the rim.
    const qreal radius = 1.1 * std::min(width(), height());
    const QPointF centre(width() / 2.0, height() / 2.0 - 0.15 * height() / 2.0);
    QRadialGradient glow(centre, radius);
    QColor accent = kInviteAccent;
    accent.setAlphaF(0.10);
    glow.setColorAt(0, accent);
    accent.setAlphaF(0);
    glow.setColorAt(1, accent);
    p.fillRect(rect(), glow);
}

void InviteScreen::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

// Works in two stages: the dead-link texts exist from the start, the rest only after
// buildInvitation. Dates are formatted again here because month and weekday names change with the
// language.
void InviteScreen::retranslate()
{
    setAccessibleName(L10n::tr("Your access badge"));
    m_invalidTitle->setText(L10n::tr("This invite link is not valid anymore."));
    m_invalidHint->setText(L10n::tr("Ask the person who invited you for a new link."));
    if (!m_invitation)
        return;
    const BadgeInfo info = *badgeInfo();
    m_kicker->setText(L10n::tr("YOUR VISIT TO ORVELA"));
    // Spacing is worked out for the text in hand, so the style has to be set again after each
    // change of text.
    m_kicker->setStyleSheet(QString::fromLatin1(kKickerStyle) + LetterSpacing::css(m_kicker->text(), 3));
    m_welcome->setText(L10n::trArgs("Welcome, %s.", {BadgeRules::firstWord(info.name)}));
    m_welcome->setStyleSheet(welcomeStyle() + LetterSpacing::css(m_welcome->text(), -0.5));
    m_intro->setText(L10n::trArgs("This is your access badge for %s. Present it at reception — printed or on your phone.",
                                  {DateFormat::format(info.date, QStringLiteral("MMMM d"))}));
    m_print->setText(L10n::tr("Print badge"));
    m_print->setAccessibleName(m_print->text());
    m_download->setText(L10n::tr("Download PDF"));
    m_download->setAccessibleName(m_download->text());
    m_dayLine->setText(DateFormat::format(info.date, QStringLiteral("EEEE, MMMM d, yyyy")));
    m_arrive->setText(L10n::tr("Please arrive 15 minutes early"));
}
