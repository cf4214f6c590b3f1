#include "screens/badges/badges_screen.h"
#include "utils/error_message.h"

#include "l10n/l10n.h"
#include "platform/ui/document_printer.h"
#include "platform/ui/share.h"
#include "providers/theme_provider.h"
#include "services/badges/badge_rules.h"
#include "services/badges/ui/badge_document.h"
#include "widgets/badges/access_badge.h"
#include "widgets/common/adaptive_panel_modal.h"
#include "widgets/common/icon.h"
#include "widgets/common/palette_colors.h"
#include "widgets/common/toast_notification.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

using Palette::colour;

namespace {

constexpr double kPageFactor = 0.86;
constexpr double kSideScale = 0.93;
constexpr int kBarHeight = 56;

// One dot per attendee; the current one is wide and green.
class PageDots : public QWidget
{
public:
    PageDots(const BadgesScreen *screen, int count, QWidget *parent)
        : QWidget(parent)
        , m_screen(screen)
        , m_count(count)
    {
        setObjectName(QStringLiteral("badgePageDots"));
        setFixedHeight(14);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const bool dark = Palette::isDarkTheme(this);
        // Width and colour follow the dots' own position, which slides over 200 ms.
        const double at = m_screen->dotPosition();
        const auto weight = [at](int i) { return std::max(0.0, 1.0 - std::abs(i - at)); };
        qreal total = 0;
        for (int i = 0; i < m_count; ++i)
            total += 6 + 12 * weight(i) + 6;
        qreal x = (width() - total) / 2 + 3;
        const QColor idle = dark ? colour(0xFFFFFFFF, 0.24) : colour(0xFF000000, 0.26);
        const QColor current(0xFF10B981);
        for (int i = 0; i < m_count; ++i) {
            const double k = weight(i);
            const qreal w = 6 + 12 * k;
            QColor c;
            c.setRgbF(idle.redF() + (current.redF() - idle.redF()) * k, idle.greenF() + (current.greenF() - idle.greenF()) * k,
                      idle.blueF() + (current.blueF() - idle.blueF()) * k, idle.alphaF() + (current.alphaF() - idle.alphaF()) * k);
            p.setPen(Qt::NoPen);
            p.setBrush(c);
            p.drawRoundedRect(QRectF(x, 4, w, 6), 3, 3);
            x += w + 6;
        }
    }

private:
    const BadgesScreen *m_screen;
    int m_count;
};

QString filledStyle(bool dark)
{
    return QStringLiteral("QPushButton{background:%1;color:%2;border:none;border-radius:22px;padding:13px 10px;"
                          "font-size:13.5px;font-weight:600;}QPushButton:disabled{background:%3;color:%4;}")
        .arg(dark ? "#FFFFFF" : "#000000", dark ? "#000000" : "#FFFFFF",
             dark ? "rgba(255,255,255,128)" : "rgba(0,0,0,128)", dark ? "rgba(0,0,0,128)" : "rgba(255,255,255,128)");
}

QString outlinedStyle(bool dark)
{
    return QStringLiteral("QPushButton{background:transparent;color:%1;border:1px solid %2;border-radius:22px;"
                          "padding:13px 10px;font-size:13.5px;font-weight:600;}QPushButton:disabled{color:%3;}")
        .arg(dark ? "#FFFFFF" : "#000000", dark ? "rgba(255,255,255,61)" : "rgba(0,0,0,66)",
             dark ? "rgba(255,255,255,128)" : "rgba(0,0,0,128)");
}

QString linkStyle(bool dark)
{
    return QStringLiteral("QPushButton{background:transparent;border:none;color:%1;font-size:12.5px;font-weight:600;"
                          "text-decoration:underline;}QPushButton:disabled{color:%2;}")
        .arg(dark ? "rgba(255,255,255,166)" : "rgba(0,0,0,166)", dark ? "rgba(255,255,255,77)" : "rgba(0,0,0,77)");
}

} // namespace

BadgesScreen::BadgesScreen(Booking booking, QWidget *parent)
    : QWidget(parent)
    , m_booking(std::move(booking))
    , m_attendees(m_booking.attendees().value_or(QList<Attendee>()))
{
    setObjectName(QStringLiteral("badgesScreen"));
    setFocusPolicy(Qt::StrongFocus);
    const int count = int(m_attendees.size());
    // A theme switch only restyles the page: the badge in front, a slide under way and
    // the keyboard's place stay.
    setProperty("followsTheme", true);
    connect(&ThemeProvider::instance(), &ThemeProvider::themeModeChanged, this, &BadgesScreen::applyTheme);

    m_bar = new QWidget(this);
    auto *bar = new QHBoxLayout(m_bar);
    bar->setContentsMargins(8, 0, 16, 0);
    m_back = new QToolButton(m_bar);
    m_back->setObjectName(QStringLiteral("badgesBack"));
    m_back->setAutoRaise(true);
    m_back->setIconSize({24, 24});
    bar->addWidget(m_back);
    bar->addSpacing(8);
    m_title = new QLabel(m_bar);
    m_title->setObjectName(QStringLiteral("badgesTitle"));
    bar->addWidget(m_title, 1);
    connect(m_back, &QToolButton::clicked, this, &BadgesScreen::backRequested);

    if (count == 0) {
        m_empty = new QWidget(this);
        m_empty->setObjectName(QStringLiteral("badgesEmpty"));
        auto *col = new QVBoxLayout(m_empty);
        col->setContentsMargins(32, 32, 32, 32);
        col->addStretch();
        // Drawn in the theme's colour by applyTheme.
        m_emptyIcon = Icon::label(QStringLiteral("badge"), 64, Qt::transparent, m_empty);
        col->addWidget(m_emptyIcon, 0, Qt::AlignHCenter);
        col->addSpacing(16);
        m_emptyTitle = new QLabel(m_empty);
        m_emptyTitle->setAlignment(Qt::AlignHCenter);
        col->addWidget(m_emptyTitle);
        col->addSpacing(8);
        m_emptyText = new QLabel(m_empty);
        m_emptyText->setWordWrap(true);
        m_emptyText->setAlignment(Qt::AlignHCenter);
        col->addWidget(m_emptyText);
        col->addStretch();
        retranslate();
        applyTheme();
        return;
    }

    for (const Attendee &a : m_attendees) {
        auto *badge = new AccessBadge(BadgeRules::forAttendee(a, m_booking), false, false, this);
        badge->installEventFilter(this);
        badge->setFocusPolicy(m_badges.isEmpty() ? Qt::StrongFocus : Qt::NoFocus);
        m_badges << badge;
    }
    if (count > 1)
        m_dots = new PageDots(this, count, this);

    m_actions = new QWidget(this);
    m_actions->setObjectName(QStringLiteral("badgesActions"));
    auto *col = new QVBoxLayout(m_actions);
    col->setContentsMargins(20, 6, 20, 14);
    col->setSpacing(0);
    if (count > 1) {
        m_name = new QLabel(m_actions);
        m_name->setObjectName(QStringLiteral("badgesCurrentName"));
        // A guest's name comes from the service: shown as typed, never read as markup.
        m_name->setTextFormat(Qt::PlainText);
        m_name->setAlignment(Qt::AlignHCenter);
        col->addWidget(m_name);
        col->addSpacing(2);
        m_position = new QLabel(m_actions);
        m_position->setObjectName(QStringLiteral("badgesPosition"));
        m_position->setAlignment(Qt::AlignHCenter);
        col->addWidget(m_position);
        col->addSpacing(12);
    }
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    m_download = new QPushButton(m_actions);
    m_download->setObjectName(QStringLiteral("badgesDownload"));
    m_download->setIconSize({17, 17});
    m_print = new QPushButton(m_actions);
    m_print->setObjectName(QStringLiteral("badgesPrint"));
    m_print->setIconSize({17, 17});
    buttons->addWidget(m_download, 1);
    buttons->addWidget(m_print, 1);
    col->addLayout(buttons);
    if (count > 1) {
        col->addSpacing(10);
        auto *links = new QHBoxLayout;
        links->addStretch();
        m_downloadAll = new QPushButton(m_actions);
        m_downloadAll->setObjectName(QStringLiteral("badgesDownloadAll"));
        m_separator = new QLabel(QStringLiteral("·"), m_actions);
        m_printAll = new QPushButton(m_actions);
        m_printAll->setObjectName(QStringLiteral("badgesPrintAll"));
        links->addWidget(m_downloadAll);
        links->addWidget(m_separator);
        links->addWidget(m_printAll);
        links->addStretch();
        col->addLayout(links);
        connect(m_downloadAll, &QPushButton::clicked, this, [this] { downloadAll(); });
        connect(m_printAll, &QPushButton::clicked, this, [this] { printAll(); });
    }
    m_progress = new QProgressBar(m_actions);
    m_progress->setObjectName(QStringLiteral("badgesProgress"));
    m_progress->setRange(0, 0);
    m_progress->setTextVisible(false);
    m_progress->setFixedHeight(2);
    m_progress->setStyleSheet(QStringLiteral("QProgressBar{border:none;background:transparent;}"
                                             "QProgressBar::chunk{background:#10B981;}"));
    col->addSpacing(12);
    col->addWidget(m_progress);
    m_progress->setVisible(false);
    connect(m_download, &QPushButton::clicked, this, [this] { downloadCurrent(); });
    connect(m_print, &QPushButton::clicked, this, [this] { printCurrent(); });
    retranslate();
    applyTheme();
}

void BadgesScreen::applyTheme()
{
    const bool dark = Palette::isDarkTheme(this);
    const QString fg = dark ? QStringLiteral("#FFFFFF") : QStringLiteral("#000000");
    m_back->setIcon(QIcon(Icon::pixmap(QStringLiteral("arrow_back"), 24, QColor(fg), 2.0)));
    m_title->setStyleSheet(QStringLiteral("color:%1;font-size:17px;font-weight:600;").arg(fg));
    if (m_empty) {
        m_emptyIcon->setPixmap(Icon::pixmap(QStringLiteral("badge"), 64, dark ? colour(0xFFFFFFFF, 0.2) : colour(0xFF000000, 0.2),
                                            m_empty->devicePixelRatioF()));
        m_emptyTitle->setStyleSheet(QStringLiteral("color:%1;font-size:16px;font-weight:600;")
                                        .arg(dark ? "rgba(255,255,255,179)" : "rgba(0,0,0,179)"));
        m_emptyText->setStyleSheet(QStringLiteral("color:%1;font-size:13px;")
                                       .arg(dark ? "rgba(255,255,255,128)" : "rgba(0,0,0,128)"));
    }
    if (m_name) {
        m_name->setStyleSheet(QStringLiteral("color:%1;font-size:14px;font-weight:600;").arg(fg));
        m_position->setStyleSheet(QStringLiteral("color:%1;font-size:11.5px;")
                                      .arg(dark ? "rgba(255,255,255,115)" : "rgba(0,0,0,115)"));
    }
    if (m_download) {
        m_download->setIcon(QIcon(Icon::pixmap(QStringLiteral("file_download"), 17, QColor(fg), 2.0)));
        m_download->setStyleSheet(outlinedStyle(dark));
        m_print->setIcon(QIcon(Icon::pixmap(QStringLiteral("print"), 17, dark ? Qt::black : Qt::white, 2.0)));
        m_print->setStyleSheet(filledStyle(dark));
    }
    if (m_downloadAll) {
        m_downloadAll->setStyleSheet(linkStyle(dark));
        m_printAll->setStyleSheet(linkStyle(dark));
        m_separator->setStyleSheet(QStringLiteral("color:%1;padding:0 10px;")
                                       .arg(dark ? "rgba(255,255,255,77)" : "rgba(0,0,0,77)"));
    }
    // The background and the dots read the theme when they paint.
    update();
    if (m_dots)
        m_dots->update();
}

QRect BadgesScreen::carouselRect() const
{
    const int actionsHeight = m_actions ? m_actions->sizeHint().height() : 0;
    const int dotsHeight = m_dots ? m_dots->height() + 8 : 0;
    return QRect(0, kBarHeight, width(), std::max(0, height() - kBarHeight - actionsHeight - dotsHeight));
}

void BadgesScreen::resizeEvent(QResizeEvent *)
{
    m_bar->setGeometry(0, 0, width(), kBarHeight);
    if (m_empty) {
        m_empty->setGeometry(0, kBarHeight, width(), height() - kBarHeight);
        return;
    }
    const QRect area = carouselRect();
    if (m_dots)
        m_dots->setGeometry(0, area.bottom() + 1, width(), m_dots->height());
    const int actionsHeight = m_actions->sizeHint().height();
    m_actions->setGeometry(0, height() - actionsHeight, width(), actionsHeight);
    layoutPages();
}

void BadgesScreen::layoutPages(double offsetPx)
{
    const QRect area = carouselRect();
    const double pageWidth = area.width() * kPageFactor;
    const double left = (area.width() - pageWidth) / 2;
    for (int i = 0; i < m_badges.size(); ++i) {
        // Pages sit at their distance from the sliding position; the one on it is full
        // size, its neighbours shrink towards 0.93 as they move away.
        const double distance = std::min(1.0, std::abs(i - m_slideAt));
        const double scale = offsetPx == 0 ? 1.0 - (1.0 - kSideScale) * distance : kSideScale;
        const QRectF page(left + (i - m_slideAt) * pageWidth + offsetPx, area.top() + 16, pageWidth, area.height() - 32);
        const QRectF inner = page.adjusted(8, 0, -8, 0);
        const QSizeF size(inner.width() * scale, inner.height() * scale);
        m_badges[i]->setGeometry(QRectF(inner.center() - QPointF(size.width() / 2, size.height() / 2), size).toRect());
    }
    if (m_dots)
        m_dots->update();
}

void BadgesScreen::swipeTo(int index)
{
    if (m_badges.isEmpty())
        return;
    index = std::clamp(index, 0, int(m_badges.size()) - 1);
    const bool changed = index != m_index;
    m_index = index;
    // Only the badge in front is a Tab stop; the arrows bring the others to it, and the
    // keyboard follows the badge that comes to the front.
    const bool badgeFocused = m_badges.contains(qobject_cast<AccessBadge *>(QApplication::focusWidget()));
    for (int i = 0; i < m_badges.size(); ++i)
        m_badges[i]->setFocusPolicy(i == m_index ? Qt::StrongFocus : Qt::NoFocus);
    if (badgeFocused)
        m_badges[m_index]->setFocus(Qt::OtherFocusReason);
    // The pages slide to the new one over 220 ms, the dots over 200 ms.
    if (m_slide)
        m_slide->stop();
    QPointer<BadgesScreen> self(this);
    m_slide = Motion::run(this, 220, m_slideAt, index, QEasingCurve(QEasingCurve::OutCubic), [self](double v) {
        if (!self)
            return;
        self->m_slideAt = v;
        self->layoutPages();
    });
    if (m_dotSlide)
        m_dotSlide->stop();
    m_dotSlide = Motion::run(this, 200, m_dotPosition, index, QEasingCurve(QEasingCurve::InOutQuad), [self](double v) {
        if (!self)
            return;
        self->m_dotPosition = v;
        if (self->m_dots)
            self->m_dots->update();
    });
    layoutPages();
    retranslate();
    if (changed)
        Q_EMIT currentChanged(index);
}

void BadgesScreen::mousePressEvent(QMouseEvent *event)
{
    m_dragStart = event->position().x();
    m_dragged = false;
}

void BadgesScreen::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragStart < 0)
        return;
    m_dragOffset = event->position().x() - m_dragStart;
    if (std::abs(m_dragOffset) > 6)
        m_dragged = true;
    layoutPages(m_dragOffset);
}

void BadgesScreen::mouseReleaseEvent(QMouseEvent *)
{
    if (m_dragStart < 0)
        return;
    const double threshold = carouselRect().width() * kPageFactor * 0.2;
    int target = m_index;
    if (m_dragOffset < -threshold)
        ++target;
    else if (m_dragOffset > threshold)
        --target;
    // The slide starts where the drag left the pages.
    const double pageWidth = carouselRect().width() * kPageFactor;
    if (pageWidth > 0)
        m_slideAt = m_index - m_dragOffset / pageWidth;
    m_dragStart = -1;
    m_dragOffset = 0;
    swipeTo(target);
}

bool BadgesScreen::eventFilter(QObject *watched, QEvent *event)
{
    // Drags that start on a badge move the carousel; a plain tap opens the badge.
    if (auto *badge = qobject_cast<AccessBadge *>(watched)) {
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseMove) {
            auto *me = static_cast<QMouseEvent *>(event);
            QMouseEvent mapped(me->type(), mapFromGlobal(me->globalPosition()), me->globalPosition(), me->button(),
                               me->buttons(), me->modifiers());
            if (event->type() == QEvent::MouseButtonPress)
                mousePressEvent(&mapped);
            else
                mouseMoveEvent(&mapped);
            return false;
        }
        if (event->type() == QEvent::MouseButtonRelease) {
            const bool dragged = m_dragged;
            auto *me = static_cast<QMouseEvent *>(event);
            QMouseEvent mapped(me->type(), mapFromGlobal(me->globalPosition()), me->globalPosition(), me->button(),
                               me->buttons(), me->modifiers());
            mouseReleaseEvent(&mapped);
            return dragged || badge != m_badges.value(m_index);
        }
    }
    return QWidget::eventFilter(watched, event);
}

void BadgesScreen::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Right)
        swipeTo(m_index + 1);
    else if (event->key() == Qt::Key_Left)
        swipeTo(m_index - 1);
    else
        QWidget::keyPressEvent(event);
}

void BadgesScreen::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Palette::isDarkTheme(this) ? Qt::black : Qt::white);
}

QCoro::Task<void> BadgesScreen::runAction(std::function<QCoro::Task<void>()> work)
{
    if (m_badges.isEmpty() || m_busy)
        co_return;
    QPointer<BadgesScreen> self(this);
    setBusy(true);
    try {
        auto task = work();
        co_await std::move(task);
    } catch (...) {
        if (self)
            setBusy(false);
        throw;
    }
    if (self)
        setBusy(false);
}

QCoro::Task<void> BadgesScreen::printCurrent()
{
    QPointer<BadgesScreen> self(this);
    const BadgeInfo badge = m_badges.value(m_index) ? m_badges[m_index]->badge() : BadgeInfo{};
    try {
        std::function<QCoro::Task<void>()> work = [this, badge]() -> QCoro::Task<void> {
            const auto printer = DocumentPrinter::instance();
            const std::function<void(QPagedPaintDevice &)> paint = [badge](QPagedPaintDevice &device) {
                BadgeDocument::render(device, {badge});
            };
            auto task = printer->print(this, QString::fromLatin1(BadgeRules::kSingleJobName), paint);
            co_await std::move(task);
        };
        auto action = runAction(work);
        co_await std::move(action);
    } catch (const std::exception &e) {
        if (self)
            ToastNotification::show(this, L10n::trArgs("Could not print badges: %s", {mensagemDeErro(e, ServiceMessage::asItStands)}), ToastType::error);
    }
}

QCoro::Task<void> BadgesScreen::downloadCurrent()
{
    QPointer<BadgesScreen> self(this);
    const BadgeInfo badge = m_badges.value(m_index) ? m_badges[m_index]->badge() : BadgeInfo{};
    try {
        std::function<QCoro::Task<void>()> work = [this, self, badge]() -> QCoro::Task<void> {
            const auto layer = Share::instance();
            const QByteArray bytes = BadgeDocument::buildPdfBytes(badge);
            const QString name = BadgeRules::currentBadgeFileName(badge.name);
            auto task = layer->sharePdf(bytes, name);
            const QString path = co_await std::move(task);
            if (self)
                ToastNotification::show(this, L10n::trArgs("Badge saved to %s", {path}), ToastType::success);
        };
        auto action = runAction(work);
        co_await std::move(action);
    } catch (const std::exception &e) {
        if (self)
            ToastNotification::show(this, L10n::trArgs("Could not export badges: %s", {mensagemDeErro(e, ServiceMessage::asItStands)}),
                                    ToastType::error);
    }
}

QCoro::Task<void> BadgesScreen::printAll()
{
    QPointer<BadgesScreen> self(this);
    const QList<BadgeInfo> all = BadgeDocument::batchBadges(m_attendees, m_booking);
    const QString job = BadgeRules::batchJobName(m_booking);
    try {
        std::function<QCoro::Task<void>()> work = [this, all, job]() -> QCoro::Task<void> {
            const auto printer = DocumentPrinter::instance();
            const std::function<void(QPagedPaintDevice &)> paint = [all](QPagedPaintDevice &device) {
                BadgeDocument::render(device, all);
            };
            auto task = printer->print(this, job, paint);
            co_await std::move(task);
        };
        auto action = runAction(work);
        co_await std::move(action);
    } catch (const std::exception &e) {
        if (self)
            ToastNotification::show(this, L10n::trArgs("Could not print badges: %s", {mensagemDeErro(e, ServiceMessage::asItStands)}), ToastType::error);
    }
}

QCoro::Task<void> BadgesScreen::downloadAll()
{
    QPointer<BadgesScreen> self(this);
    const Booking booking = m_booking;
    const QList<Attendee> attendees = m_attendees;
    try {
        std::function<QCoro::Task<void>()> work = [this, self, booking, attendees]() -> QCoro::Task<void> {
            const auto layer = Share::instance();
            const QByteArray bytes = BadgeDocument::buildBatchPdf(attendees, booking);
            const QString name = BadgeRules::batchFileName(booking);
            auto task = layer->sharePdf(bytes, name);
            const QString path = co_await std::move(task);
            if (self)
                ToastNotification::show(this, L10n::trArgs("Badges saved to %s", {path}), ToastType::success);
        };
        auto action = runAction(work);
        co_await std::move(action);
    } catch (const std::exception &e) {
        if (self)
            ToastNotification::show(this, L10n::trArgs("Could not export badges: %s", {mensagemDeErro(e, ServiceMessage::asItStands)}),
                                    ToastType::error);
    }
}

void BadgesScreen::setBusy(bool busy)
{
    m_busy = busy;
    for (QPushButton *b : {m_download, m_print, m_downloadAll, m_printAll})
        if (b)
            b->setEnabled(!busy);
    if (m_progress)
        m_progress->setVisible(busy);
    Q_EMIT busyChanged(busy);
}

void BadgesScreen::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

void BadgesScreen::retranslate()
{
    const int count = int(m_attendees.size());
    m_title->setText(count > 1 ? QStringLiteral("Badges (%1)").arg(count) : L10n::tr("Badge"));
    setAccessibleName(m_title->text());
    m_back->setToolTip(L10n::tr("Back"));
    m_back->setAccessibleName(L10n::tr("Back"));
    if (m_empty) {
        m_emptyTitle->setText(L10n::tr("No attendees registered yet"));
        m_emptyText->setText(L10n::tr("Add the people coming to this visit and their badges will be generated here, ready to print."));
        return;
    }
    if (m_name) {
        m_name->setText(m_attendees.value(m_index).name());
        m_position->setText(L10n::trArgs("%s of %s", {m_index + 1, count}));
        m_downloadAll->setText(L10n::trArgs("Download all (%s)", {count}));
        m_downloadAll->setAccessibleName(m_downloadAll->text());
        m_printAll->setText(L10n::trArgs("Print all (%s)", {count}));
        m_printAll->setAccessibleName(m_printAll->text());
    }
    m_download->setText(L10n::tr("Download"));
    m_download->setAccessibleName(m_download->text());
    m_print->setText(L10n::tr("Print"));
    m_print->setAccessibleName(m_print->text());
}
