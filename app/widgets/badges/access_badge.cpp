#include "widgets/badges/access_badge.h"

#include "config/guest_pages_config.h"
#include "l10n/date_format.h"
#include "l10n/l10n.h"
#include "platform/ui/document_printer.h"
#include "platform/ui/share.h"
#include "services/badges/ui/badge_document.h"
#include "services/shell/ui/drawer_service.h"
#include "services/ui/router/root_navigator.h"
#include "utils/error_message.h"
#include "widgets/common/adaptive_panel_modal.h"
#include "widgets/common/icon.h"
#include "widgets/common/palette_colors.h"
#include "widgets/common/toast_notification.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QToolButton>

#include <functional>

using namespace BadgePaint;
using Cores::cor;

namespace {

constexpr int kActionsGap = 14;
constexpr int kActionsHeight = 44;

QString buttonStyle(bool filled, bool darkTheme)
{
    const QString ink = darkTheme ? QStringLiteral("#FFFFFF") : QStringLiteral("#000000");
    const QString paper = darkTheme ? QStringLiteral("#000000") : QStringLiteral("#FFFFFF");
    const QString border = darkTheme ? QStringLiteral("rgba(255,255,255,61)") : QStringLiteral("rgba(0,0,0,66)");
    if (filled)
        return QStringLiteral("QPushButton{background:%1;color:%2;border:none;border-radius:20px;padding:12px 14px;"
                              "font-size:13px;font-weight:600;}QPushButton:disabled{background:rgba(128,128,128,90);}")
            .arg(ink, paper);
    return QStringLiteral("QPushButton{background:transparent;color:%1;border:1px solid %2;border-radius:20px;"
                          "padding:12px 14px;font-size:13px;font-weight:600;}")
        .arg(ink, border);
}

QPushButton *actionButton(const QString &objectName, const QString &icon, bool filled, bool darkTheme,
                          QWidget *parent)
{
    auto *b = new QPushButton(parent);
    b->setObjectName(objectName);
    b->setIcon(QIcon(Icon::pixmap(icon, 16, filled ? (darkTheme ? Qt::black : Qt::white)
                                                   : (darkTheme ? Qt::white : Qt::black), 2.0)));
    b->setIconSize({16, 16});
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(buttonStyle(filled, darkTheme));
    return b;
}

// The layer of the full-screen view under its controls: it fills the window, so a tap
// on it is a tap on the background, which closes the view.
class FullScreenBackdrop : public QWidget
{
public:
    explicit FullScreenBackdrop(std::function<void()> onTap) : m_onTap(std::move(onTap)) {}

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        event->accept();
        if (event->button() == Qt::LeftButton && m_onTap)
            m_onTap();
    }

private:
    std::function<void()> m_onTap;
};

// The full-screen view: the badge as large as the window allows over a dark barrier,
// a close button, and share and print at the bottom. Taps on the badge do nothing; a
// tap on the background closes the view.
class BadgeFullScreen : public ModalOverlay
{
public:
    BadgeFullScreen(QWidget *host, AccessBadge *source)
        : ModalOverlay(host, 0.88, true)
        , m_source(source)
    {
        setObjectName(QStringLiteral("badgeFullScreen"));
        setAccessibleName(L10n::tr("Access badge"));
        auto *card = new FullScreenBackdrop([this] { closeWith(); });
        auto *column = new QVBoxLayout(card);
        column->setContentsMargins(20, 12, 20, 12);
        auto *top = new QHBoxLayout;
        top->addStretch();
        auto *close = new QToolButton(card);
        close->setObjectName(QStringLiteral("badgeFullScreenClose"));
        close->setToolTip(L10n::tr("Close"));
        close->setAccessibleName(L10n::tr("Close"));
        close->setIcon(QIcon(Icon::pixmap(QStringLiteral("close"), 24, Qt::white, 2.0)));
        close->setIconSize({24, 24});
        close->setAutoRaise(true);
        close->setStyleSheet(QStringLiteral("QToolButton{border:none;background:transparent;}"));
        top->addWidget(close);
        column->addLayout(top);
        m_copy = new AccessBadge(source->badge(), source->isDark(), false, card);
        m_copy->setObjectName(QStringLiteral("badgeFullScreenCard"));
        m_copy->setOpensFullScreen(false);
        column->addWidget(m_copy, 1);
        auto *row = new QHBoxLayout;
        row->setSpacing(8);
        auto *share = actionButton(QStringLiteral("badgeFullScreenShare"), QStringLiteral("share"), true, true, card);
        share->setText(L10n::tr("Share"));
        share->setAccessibleName(share->text());
        auto *print = actionButton(QStringLiteral("badgeFullScreenPrint"), QStringLiteral("print"), false, true, card);
        print->setText(L10n::tr("Print"));
        print->setAccessibleName(print->text());
        row->addWidget(share, 2);
        row->addWidget(print, 1);
        column->addLayout(row);
        setCard(card);
        QObject::connect(close, &QToolButton::clicked, this, [this] { closeWith(); });
        QObject::connect(share, &QPushButton::clicked, this, [this] {
            if (m_source)
                m_source->handleShare();
        });
        QObject::connect(print, &QPushButton::clicked, this, [this] {
            if (m_source)
                m_source->handlePrint();
        });
        open();
    }

protected:
    QRect cardGeometry(const QSize &area) const override { return QRect(QPoint(0, 0), area); }
    int enterMs() const override { return 220; }
    QEasingCurve enterCurve() const override { return Motion::easeOutCubic(); }
    void animateCard(double t) override
    {
        ModalOverlay::animateCard(t);
        if (card()) {
            const QRect full(QPoint(0, 0), size());
            const double s = 0.96 + 0.04 * t;
            const QSize sz(int(full.width() * s), int(full.height() * s));
            card()->setGeometry(QRect(full.center() - QPoint(sz.width() / 2, sz.height() / 2), sz));
        }
    }

private:
    QPointer<AccessBadge> m_source;
    AccessBadge *m_copy = nullptr;
};

} // namespace

AccessBadge::AccessBadge(BadgeInfo badge, bool isDark, bool showActions, QWidget *parent)
    : QWidget(parent)
    , m_badge(std::move(badge))
    , m_dark(isDark)
    , m_showActions(showActions)
{
    setObjectName(QStringLiteral("accessBadge"));
    setCursor(Qt::PointingHandCursor);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    if (m_showActions) {
        const bool darkTheme = Cores::temaEscuro(this);
        m_actions = new QWidget(this);
        m_actions->setObjectName(QStringLiteral("badgeActions"));
        auto *row = new QHBoxLayout(m_actions);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        m_share = actionButton(QStringLiteral("badgeShareButton"), QStringLiteral("share"), true, darkTheme, m_actions);
        m_copy = actionButton(QStringLiteral("badgeCopyButton"), QStringLiteral("link"), false, darkTheme, m_actions);
        m_print = actionButton(QStringLiteral("badgePrintButton"), QStringLiteral("print"), false, darkTheme, m_actions);
        row->addWidget(m_share, 2);
        row->addWidget(m_copy, 1);
        row->addWidget(m_print, 1);
        connect(m_share, &QPushButton::clicked, this, [this] { handleShare(); });
        connect(m_copy, &QPushButton::clicked, this, [this] { handleCopyLink(); });
        connect(m_print, &QPushButton::clicked, this, [this] { handlePrint(); });
    }
    retranslate();
}

double AccessBadge::alturaPara(double width)
{
    return 58 + kCardHeight * std::clamp(width / kCardWidth, 0.0, 1.0);
}

QString AccessBadge::publicUrl() const
{
    return BadgeRules::publicUrl(GuestPagesConfig::publicWebUrl(), m_badge);
}

int AccessBadge::heightForWidth(int width) const
{
    const double scale = std::clamp(double(width) / kCardWidth, 0.0, 1.0);
    return int(std::ceil(kCardHeight * scale)) + (m_showActions ? kActionsGap + kActionsHeight : 0);
}

QSize AccessBadge::sizeHint() const
{
    return {kCardWidth, heightForWidth(kCardWidth)};
}

QRectF AccessBadge::cardRect() const
{
    const int available = height() - (m_showActions ? kActionsGap + kActionsHeight : 0);
    const double scale = std::max(0.05, std::min({1.0, double(width()) / kCardWidth, double(available) / kCardHeight}));
    const QSizeF size(kCardWidth * scale, kCardHeight * scale);
    return QRectF(QPointF((width() - size.width()) / 2, (available - size.height()) / 2), size);
}

void AccessBadge::resizeEvent(QResizeEvent *)
{
    if (m_actions)
        m_actions->setGeometry(0, height() - kActionsHeight, width(), kActionsHeight);
}

void AccessBadge::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QRectF r = cardRect();
    p.translate(r.topLeft());
    p.scale(r.width() / kCardWidth, r.height() / kCardHeight);
    paintCard(p, m_badge, m_dark);
}

void AccessBadge::paintCard(QPainter &p, const BadgeInfo &badge, bool dark)
{
    const QColor ink = dark ? Qt::white : Qt::black;
    const QColor caption = dark ? QColor(0xFF6B7280) : QColor(0xFF9CA3AF);
    const QColor secondary = dark ? QColor(0xFF9CA3AF) : QColor(0xFF6B7280);
    const QColor accent(0xFFF05E1B);
    const QRectF card(0, 0, kCardWidth, kCardHeight);

    p.save();
    Sombra::pintar(p, card, 16, cor(0xFF000000, dark ? 0.5 : 0.12), 10, 26);
    QPainterPath shape;
    shape.addRoundedRect(card, 16, 16);
    QLinearGradient gradient(card.topLeft(), card.bottomRight());
    gradient.setColorAt(0, dark ? QColor(0xFF09090B) : Qt::white);
    gradient.setColorAt(0.5, dark ? Qt::black : QColor(0xFFF9FAFB));
    gradient.setColorAt(1, dark ? QColor(0xFF09090B) : Qt::white);
    p.fillPath(shape, gradient);
    p.setClipPath(shape);

    // Punch-hole guides.
    for (const qreal cx : {kCardWidth / 2.0 - 24, kCardWidth / 2.0 + 24}) {
        p.setBrush(dark ? cor(0xFFFFFFFF, 0.06) : cor(0xFF000000, 0.06));
        p.setPen(QPen(dark ? cor(0xFFFFFFFF, 0.3) : cor(0xFF000000, 0.22), 1));
        p.drawEllipse(QPointF(cx, 18), 8, 8);
    }

    const qreal left = 20, width = kCardWidth - 40;
    qreal y = 20;
    // Header: brand column and the QR tile.
    const QRectF tile(left + width - 96, y, 96, 96);
    QPainterPath tilePath;
    tilePath.addRoundedRect(tile, 8, 8);
    p.fillPath(tilePath, dark ? QColor(Qt::white) : QColor(0xFF18181B));
    paintQr(p, tile.adjusted(18, 18, -18, -18), BadgeRules::badgeData(badge), dark ? Qt::black : Qt::white);
    const QFont ticketFont = BadgePaint::font(10, QFont::Bold, 2, QString::fromLatin1("BasisGrotesquePro"));
    const QFont officeFont = BadgePaint::font(12, QFont::DemiBold, 0, QString::fromLatin1("BasisGrotesquePro"));
    const qreal colH = 22 + 4 + lineHeight(ticketFont) + lineHeight(officeFont);
    qreal cy = y + (96 - colH) / 2;
    paintMark(p, QRectF(left, cy, 120, 22), dark, false);
    cy += 26;
    auto line = [&](qreal x, qreal yy, qreal w, const QString &text, const QFont &f, const QColor &c,
                    Qt::Alignment a = Qt::AlignLeft) {
        p.setFont(f);
        p.setPen(c);
        p.drawText(QRectF(x, yy, w, lineHeight(f)), int(a | Qt::AlignVCenter),
                   QFontMetricsF(f).elidedText(text, Qt::ElideRight, w));
    };
    line(left, cy, width - 110, L10n::tr("ACCESS TICKET"), ticketFont, caption);
    cy += lineHeight(ticketFont);
    line(left, cy, width - 110, L10n::tr("São Paulo Office"), officeFont, secondary);
    y += 96 + 16;

    QPainterPath bar;
    bar.addRoundedRect(QRectF(left, y, 34, 3), 2, 2);
    p.fillPath(bar, accent);
    p.fillRect(QRectF(left + 34, y + 1, width - 34, 1), dark ? cor(0xFFFFFFFF, 0.12) : cor(0xFF000000, 0.10));
    y += 3 + 16;

    const QFont visitorFont = BadgePaint::font(10, QFont::Bold, 2, QString::fromLatin1("BasisGrotesquePro"));
    line(left, y, width, QStringLiteral("VISITOR"), visitorFont, accent);
    y += lineHeight(visitorFont) + 8;
    drawWrapped(&p, {left, y}, width, badge.name, displayFont(25, QFont::Medium, -0.3), ink, 2, 1.1);
    y += 53 + 12;

    const QFont capFont = BadgePaint::font(10, QFont::Bold, 2, QString::fromLatin1("BasisGrotesquePro"));
    const QFont valFont = BadgePaint::font(14, QFont::DemiBold, 0, QString::fromLatin1("BasisGrotesquePro"));
    const qreal col = (width - 12) / 2;
    const QList<QPair<QString, QString>> columns = {{QStringLiteral("POSITION"), BadgeRules::positionText(badge)},
                                                    {QStringLiteral("COMPANY"), badge.company}};
    for (int i = 0; i < 2; ++i) {
        const qreal x = left + i * (col + 12);
        line(x, y, col, columns[i].first, capFont, caption);
        drawWrapped(&p, {x, y + lineHeight(capFont) + 6}, col, columns[i].second, valFont, secondary, 3, 1.2);
    }
    y += lineHeight(capFont) + 6 + 50 + 12;
    p.fillRect(QRectF(left, y, width, 1), dark ? cor(0xFFFFFFFF, 0.10) : cor(0xFF000000, 0.10));
    y += 1 + 12;

    const QString end = BadgeRules::endTime(badge);
    const QStringList captions = {QStringLiteral("DATE"), QStringLiteral("TIME"), QStringLiteral("DURATION")};
    const QStringList values = {DateFormat::format(badge.date, QStringLiteral("MMM d")), badge.startTime,
                                BadgeRules::durationValue(badge.duration)};
    const QStringList subs = {DateFormat::format(badge.date, QStringLiteral("yyyy")),
                              end.isEmpty() ? QString() : L10n::trArgs("to %s", {end}),
                              BadgeRules::durationSublabel(badge.duration)};
    const QFont c9 = BadgePaint::font(9, QFont::Bold, 1.5, QString::fromLatin1("BasisGrotesquePro"));
    const QFont v14 = BadgePaint::font(14, QFont::Bold, 0, QString::fromLatin1("BasisGrotesquePro"));
    const QFont s10 = BadgePaint::font(10, QFont::Normal, 0, QString::fromLatin1("BasisGrotesquePro"));
    const qreal box = width / 3;
    for (int i = 0; i < 3; ++i) {
        const qreal x = left + i * box;
        qreal yy = y;
        line(x, yy, box, captions[i], c9, caption, Qt::AlignHCenter);
        yy += lineHeight(c9) + 6;
        line(x, yy, box, values[i], v14, ink, Qt::AlignHCenter);
        yy += lineHeight(v14) + 2;
        line(x, yy, box, subs[i], s10, caption, Qt::AlignHCenter);
    }
    y += lineHeight(c9) + 6 + lineHeight(v14) + 2 + lineHeight(s10) + 12;

    QFont mono(QStringLiteral("DejaVu Sans Mono"));
    mono.setStyleHint(QFont::Monospace);
    mono.setPixelSize(10);
    mono.setLetterSpacing(QFont::AbsoluteSpacing, 1);
    line(left, y, width / 2, BadgeRules::bookingReference(badge.bookingId), mono, caption);
    line(left + width / 2, y, width / 2, L10n::tr("AUTHORIZED ACCESS"),
         BadgePaint::font(9, QFont::Bold, 1, QString::fromLatin1("BasisGrotesquePro")), caption, Qt::AlignRight);

    p.fillRect(QRectF(0, kCardHeight - 4, kCardWidth, 4), ink);
    p.setClipping(false);
    p.setPen(QPen(dark ? cor(0xFFFFFFFF, 0.25) : cor(0xFF000000, 0.12), 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawPath(shape);
    p.restore();
}

void AccessBadge::setOpensFullScreen(bool opens)
{
    m_opensFullScreen = opens;
    setCursor(opens ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void AccessBadge::mousePressEvent(QMouseEvent *event)
{
    // A press on the card belongs to the card; one beside it goes to what lies behind
    // (the full-screen view's background closes the view).
    if (cardRect().contains(event->position()))
        event->accept();
    else
        event->ignore();
}

void AccessBadge::mouseReleaseEvent(QMouseEvent *event)
{
    if (!cardRect().contains(event->position())) {
        event->ignore();
        return;
    }
    event->accept();
    if (event->button() == Qt::LeftButton && m_opensFullScreen) {
        Q_EMIT tapped();
        abrirEmTelaCheia(this);
    }
}

void AccessBadge::abrirEmTelaCheia(QWidget *context)
{
    RootNavigator *nav = rootNavigatorOf(context);
    QWidget *host = nav ? nav->overlayHost() : context->window();
    auto *view = new BadgeFullScreen(host, this);
    if (nav)
        nav->pushOverlay(view);
}

QCoro::Task<void> AccessBadge::handleShare()
{
    QPointer<AccessBadge> self(this);
    try {
        Share::instance()->shareText(BadgeRules::shareText(m_badge, publicUrl()),
                                     QString::fromLatin1(BadgeRules::kShareSubject));
        ToastNotification::show(this, L10n::tr("Link copied to clipboard"), ToastType::success,
                                std::chrono::milliseconds(2000));
    } catch (const std::exception &e) {
        if (self)
            ToastNotification::show(this, L10n::trArgs("Error sharing: %s", {mensagemDeErro(e, ServiceMessage::asItStands)}),
                                    ToastType::error);
    }
    co_return;
}

void AccessBadge::handleCopyLink()
{
    try {
        Share::instance()->copyText(publicUrl());
        ToastNotification::show(this, L10n::tr("Link copied to clipboard"), ToastType::success,
                                std::chrono::milliseconds(2000));
    } catch (const std::exception &e) {
        ToastNotification::show(this, L10n::trArgs("Error copying link: %s", {mensagemDeErro(e, ServiceMessage::asItStands)}),
                                ToastType::error);
    }
}

QCoro::Task<void> AccessBadge::handlePrint()
{
    QPointer<AccessBadge> self(this);
    try {
        auto task = generateAndPrintPDF(this);
        co_await std::move(task);
    } catch (const std::exception &e) {
        const QString text = mensagemDeErro(e, ServiceMessage::asItStands);
        if (self)
            ToastNotification::show(self, L10n::trArgs("Could not print badges: %s", {text}), ToastType::error);
    }
}

QByteArray AccessBadge::buildPdfBytes() const
{
    return BadgeDocument::buildPdfBytes(m_badge, m_dark);
}

QCoro::Task<bool> AccessBadge::generateAndPrintPDF(QWidget *context) const
{
    const BadgeInfo badge = m_badge;
    const bool dark = m_dark;
    const auto printer = DocumentPrinter::instance();
    const std::function<void(QPagedPaintDevice &)> paint = [badge, dark](QPagedPaintDevice &device) {
        BadgeDocument::render(device, {badge}, dark);
    };
    auto task = printer->print(context, QString::fromLatin1(BadgeRules::kSingleJobName), paint);
    const bool printed = co_await std::move(task);
    co_return printed;
}

void AccessBadge::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

void AccessBadge::retranslate()
{
    setAccessibleName(L10n::trArgs("Access badge of %s", {m_badge.name}));
    if (m_share) {
        m_share->setText(L10n::tr("Share"));
        m_share->setAccessibleName(L10n::tr("Share"));
        m_copy->setText(L10n::tr("Copy"));
        m_copy->setAccessibleName(L10n::tr("Copy link"));
        m_print->setText(L10n::tr("Print"));
        m_print->setAccessibleName(L10n::tr("Print"));
    }
    update();
}
