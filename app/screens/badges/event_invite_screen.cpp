#include "screens/badges/event_invite_screen.h"
#include "widgets/common/spinner.h"

#include "l10n/l10n.h"
#include "l10n/letter_spacing.h"
#include "platform/reduced_motion.h"
#include "platform/ui/file_opener.h"
#include "services/badges/event_invite_rules.h"
#include "services/badges/guest_requests.h"
#include "widgets/common/icon.h"
#include "widgets/common/theme.h"
#include "widgets/sign_in/sign_in_widgets.h"

#include <QEasingCurve>
#include <QEvent>
#include <QFrame>
#include <QGraphicsEffect>
#include <QHBoxLayout>
#include <QImage>
#include <QJsonArray>
#include <QLinearGradient>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadialGradient>
#include <QScrollArea>
#include <QStackedWidget>
#include <QSvgRenderer>
#include <QVBoxLayout>
#include <QVariantAnimation>

using namespace EventInviteRules;

namespace {

const QColor kGlow(0xFFF55324);
constexpr int kFilmMs = 1400;

// The event picture behind the content: as wide as the page, anchored at the top, faint,
// and fading out downwards so the text below always reads on black.
constexpr double kPictureOpacity = 0.22;
constexpr double kFadeFrom = 0.35; // of the picture's height, fully drawn above
constexpr double kFadeTo = 0.95;   // and gone from here

// Small grey capitals; their letter spacing is added with the text (see retranslate).
constexpr const char *kSmallCapsStyle = "color:#A1A1AA;font-size:12px;";
constexpr double kSmallCapsSpacing = 3;

QLabel *label(const QString &text, const QString &style, QWidget *parent, Qt::Alignment align = Qt::AlignHCenter)
{
    auto *l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    l->setAlignment(align);
    l->setStyleSheet(style);
    return l;
}

QWidget *mark(int height, QWidget *parent)
{
    QSvgRenderer svg(QStringLiteral(":/assets/icons/orvela-mark-w.svg"));
    const QSizeF natural = svg.defaultSize();
    const QSize size(qRound(natural.width() * height / natural.height()), height);
    QPixmap pixmap(size * 2);
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    svg.render(&p, QRectF(QPointF(0, 0), QSizeF(size)));
    p.end();
    auto *label = new QLabel(parent);
    label->setPixmap(pixmap);
    label->setFixedSize(size);
    return label;
}

// An item's entrance: drawn faded and lower than its place, without moving it in the
// layout, so the column below keeps still while the items come in. The effect is only
// on an item while it enters: inside the scroll area, an item drawn through an effect
// is drawn out of place once the page is scrolled (lower, cut off, leaving a gap), so
// a shown item carries none.
class InviteRiseEffect : public QGraphicsEffect
{
public:
    using QGraphicsEffect::QGraphicsEffect;

    void set(double opacity, double rise)
    {
        if (opacity == m_opacity && rise == m_rise)
            return;
        m_opacity = opacity;
        m_rise = rise;
        updateBoundingRect();
        update();
    }

protected:
    QRectF boundingRectFor(const QRectF &rect) const override { return rect.adjusted(0, 0, 0, m_rise); }
    void draw(QPainter *painter) override
    {
        QPoint offset;
        const QPixmap pixmap = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
        painter->save();
        painter->setOpacity(painter->opacity() * m_opacity);
        painter->drawPixmap(QPointF(offset) + QPointF(0, m_rise), pixmap);
        painter->restore();
    }

private:
    double m_opacity = 0.0;
    double m_rise = 0.0;
};

EventTimes timesOf(const QJsonObject &e)
{
    auto opt = [&](const char *key) -> std::optional<QString> {
        const QJsonValue v = e.value(QLatin1String(key));
        return v.isString() ? std::optional<QString>(v.toString()) : std::nullopt;
    };
    return {e.value(QStringLiteral("title")).toString(), e.value(QStringLiteral("date")).toString(), opt("endDate"),
            opt("startTime").value_or(QString()), opt("endTime")};
}

} // namespace

EventInviteScreen::EventInviteScreen(QString code, QWidget *parent)
    : QWidget(parent)
    , m_code(std::move(code))
{
    setObjectName(QStringLiteral("eventInviteScreen"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_body = new QStackedWidget(this);
    column->addWidget(m_body);

    auto *loading = new QWidget;
    auto *lcol = new QVBoxLayout(loading);
    lcol->addWidget(new Spinner(Qt::white, loading, 24), 0, Qt::AlignCenter);
    m_body->addWidget(loading);

    m_messagePage = new QWidget;
    auto *mcol = new QVBoxLayout(m_messagePage);
    mcol->addStretch();
    mcol->addWidget(mark(48, m_messagePage), 0, Qt::AlignHCenter);
    mcol->addSpacing(16);
    m_message = label({}, QStringLiteral("color:rgba(255,255,255,191);font-size:15px;"), m_messagePage);
    m_message->setObjectName(QStringLiteral("eventInviteMessage"));
    mcol->addWidget(m_message);
    mcol->addStretch();
    m_body->addWidget(m_messagePage);

    loadAll();
}

QCoro::Task<void> EventInviteScreen::loadAll()
{
    QPointer<EventInviteScreen> self(this);
    const QString code = m_code;
    auto request = GuestRequests::loadEvent(code);
    const GuestRequests::EventReply reply = co_await std::move(request);
    if (!self)
        co_return;
    switch (reply.outcome) {
    case GuestRequests::EventOutcome::shown:
        m_event = reply.event;
        show(View::shown);
        break;
    case GuestRequests::EventOutcome::notFound: show(View::notFound); break;
    case GuestRequests::EventOutcome::failed: show(View::failed); break;
    }
}

std::optional<QString> EventInviteScreen::linkGoogle() const
{
    return m_event.isEmpty() ? std::nullopt : googleLink(timesOf(m_event));
}

std::optional<QString> EventInviteScreen::linkOutlook() const
{
    return m_event.isEmpty() ? std::nullopt : outlookLink(timesOf(m_event));
}

void EventInviteScreen::show(View view)
{
    m_view = view;
    if (view == View::shown) {
        buildEvent();
        m_body->setCurrentWidget(m_eventPage);
        if (ReducedMotion::instance()->enabled()) {
            applyFilm(1.0);
        } else {
            m_filmAnimation = new QVariantAnimation(this);
            m_filmAnimation->setDuration(kFilmMs);
            m_filmAnimation->setStartValue(0.0);
            m_filmAnimation->setEndValue(1.0);
            connect(m_filmAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) { applyFilm(v.toDouble()); });
            applyFilm(0.0);
            m_filmAnimation->start(QAbstractAnimation::DeleteWhenStopped);
        }
    } else if (view != View::loading) {
        m_body->setCurrentWidget(m_messagePage);
    }
    retranslate();
    Q_EMIT viewChanged(view);
}

void EventInviteScreen::applyFilm(double t)
{
    m_film = t;
    static const QEasingCurve ease(QEasingCurve::OutCubic);
    for (int k = 0; k < m_items.size(); ++k) {
        const double begin = std::min(0.8, k * 0.09);
        const double end = std::min(1.0, begin + 0.35);
        const double local = std::clamp((t - begin) / (end - begin), 0.0, 1.0);
        const double eased = ease.valueForProgress(local);
        QWidget *item = m_items[k];
        if (eased >= 1.0) {
            item->setGraphicsEffect(nullptr);
            continue;
        }
        auto *effect = dynamic_cast<InviteRiseEffect *>(item->graphicsEffect());
        if (!effect) {
            effect = new InviteRiseEffect(item);
            item->setGraphicsEffect(effect);
        }
        effect->set(eased, 14 * (1 - eased));
    }
}

void EventInviteScreen::buildEvent()
{
    if (m_eventPage)
        return;
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("eventInviteContent"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setStyleSheet(QStringLiteral("QScrollArea{background:transparent;}"));
    scroll->viewport()->setAutoFillBackground(false);
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("eventInviteBody"));
    content->setStyleSheet(QStringLiteral("#eventInviteBody{background:transparent;}"));
    auto *outer = new QHBoxLayout(content);
    outer->setContentsMargins(24, 32, 24, 32);
    auto *inner = new QWidget(content);
    inner->setMaximumWidth(560);
    outer->addWidget(inner);
    auto *col = new QVBoxLayout(inner);
    col->setSpacing(18);

    auto item = [&](QWidget *w) {
        m_items << w;
        col->addWidget(w);
        return w;
    };

    item(mark(44, inner));
    auto *kickerRow = new QWidget(inner);
    auto *kr = new QHBoxLayout(kickerRow);
    kr->setContentsMargins(0, 0, 0, 0);
    auto *dot = new QLabel(kickerRow);
    dot->setFixedSize(8, 8);
    dot->setStyleSheet(QStringLiteral("background:#F55324;border-radius:4px;"));
    kr->addWidget(dot);
    kr->addSpacing(8);
    auto *kicker = label({}, QString::fromLatin1(kSmallCapsStyle), kickerRow, Qt::AlignLeft);
    kicker->setObjectName(QStringLiteral("eventInviteKicker"));
    m_translated << qMakePair(kicker, QString::fromUtf8(ORV_TR_NOOP("You are invited")));
    kr->addWidget(kicker, 1);
    item(kickerRow);

    const EventTimes times = timesOf(m_event);
    auto *title = label(times.title,
                        QStringLiteral("color:white;font-family:'%1';font-size:34px;font-weight:700;")
                            .arg(QString::fromLatin1(kDisplayFontFamily)),
                        inner, Qt::AlignLeft);
    title->setObjectName(QStringLiteral("eventInviteTitle"));
    item(title);

    auto *rows = new QWidget(inner);
    auto *rcol = new QVBoxLayout(rows);
    rcol->setContentsMargins(0, 0, 0, 0);
    auto dataRow = [&](const QString &icon, const QString &text, const QString &name) {
        auto *row = new QHBoxLayout;
        row->addWidget(Icon::label(icon, 18, QColor(255, 255, 255, 160), rows));
        row->addSpacing(10);
        auto *l = label(text, QStringLiteral("color:rgba(255,255,255,217);font-size:15px;"), rows, Qt::AlignLeft);
        l->setObjectName(name);
        row->addWidget(l, 1);
        rcol->addLayout(row);
    };
    dataRow(QStringLiteral("calendar_today"), dayLabel(times.date, times.endDate.value_or(QString())),
            QStringLiteral("eventInviteDay"));
    const QString hours = hoursLabel(times.startTime, times.endTime.value_or(QString()));
    if (!hours.isEmpty())
        dataRow(QStringLiteral("schedule"), hours, QStringLiteral("eventInviteHours"));
    dataRow(QStringLiteral("place"), QString::fromUtf8(kVenueLine), QStringLiteral("eventInviteVenue"));
    item(rows);

    QList<EventAgendaBlock> blocks;
    for (const QJsonValue &v : m_event.value(QStringLiteral("agenda")).toArray())
        blocks << EventAgendaBlock::fromJson(v.toObject());
    if (!blocks.isEmpty()) {
        auto *heading = label({}, QString::fromLatin1(kSmallCapsStyle), inner, Qt::AlignLeft);
        heading->setObjectName(QStringLiteral("eventInviteProgramHeading"));
        m_translated << qMakePair(heading, QString::fromUtf8(ORV_TR_NOOP("The program")));
        item(heading);
        auto *program = new QWidget(inner);
        program->setObjectName(QStringLiteral("eventInviteProgram"));
        auto *pcol = new QVBoxLayout(program);
        pcol->setContentsMargins(0, 0, 0, 0);
        pcol->setSpacing(0);
        const QList<EventAgendaDay> days = groupAgenda(blocks);
        for (const EventAgendaDay &day : days) {
            if (days.size() >= 2) {
                auto *h = label(agendaDayHeading(day.date),
                                QStringLiteral("color:rgba(255,255,255,217);font-weight:700;font-size:14px;"
                                               "padding-top:10px;padding-bottom:6px;"),
                                program, Qt::AlignLeft);
                h->setObjectName(QStringLiteral("eventInviteDayHeading"));
                pcol->addWidget(h);
            }
            for (int i = 0; i < day.blocks.size(); ++i) {
                const EventAgendaBlock &b = day.blocks[i];
                const bool last = i == day.blocks.size() - 1;
                auto *row = new QWidget(program);
                auto *rl = new QHBoxLayout(row);
                rl->setContentsMargins(0, 0, 0, 0);
                auto *time = new QLabel(b.startTime + u'–' + b.endTime, row);
                time->setFixedWidth(88);
                time->setAlignment(Qt::AlignLeft | Qt::AlignTop);
                time->setStyleSheet(QStringLiteral("color:white;font-weight:700;font-size:13px;"));
                rl->addWidget(time);
                auto *line = new QLabel(row);
                line->setFixedWidth(14);
                line->setStyleSheet(last ? QStringLiteral("background:transparent;")
                                         : QStringLiteral("background:qlineargradient(x1:0,y1:0,x2:1,y2:0,"
                                                          "stop:0 transparent,stop:0.45 transparent,"
                                                          "stop:0.46 rgba(255,255,255,36),stop:0.54 rgba(255,255,255,36),"
                                                          "stop:0.55 transparent,stop:1 transparent);"));
                auto *dotLabel = new QLabel(line);
                dotLabel->setGeometry(3, 4, 8, 8);
                dotLabel->setStyleSheet(QStringLiteral("background:#F55324;border-radius:4px;"));
                rl->addWidget(line);
                rl->addSpacing(10);
                auto *texts = new QVBoxLayout;
                texts->setContentsMargins(0, 0, 0, 14);
                auto *t = label({}, QStringLiteral("color:white;font-size:14px;"), row, Qt::AlignLeft);
                t->setObjectName(QStringLiteral("eventInviteBlockTitle"));
                m_translated << qMakePair(t, b.title);
                texts->addWidget(t);
                const QString area = areaLabelSource(b.ownerArea);
                if (!area.isEmpty()) {
                    auto *a = label({}, QStringLiteral("color:#A1A1AA;font-size:12px;"), row, Qt::AlignLeft);
                    a->setObjectName(QStringLiteral("eventInviteBlockArea"));
                    m_translated << qMakePair(a, area);
                    texts->addWidget(a);
                }
                rl->addLayout(texts, 1);
                pcol->addWidget(row);
            }
        }
        item(program);
    }

    const auto google = googleLink(times);
    const auto outlook = outlookLink(times);
    if (google || outlook) {
        auto *buttons = new QWidget(inner);
        auto *bl = new QHBoxLayout(buttons);
        bl->setContentsMargins(0, 0, 0, 0);
        bl->setSpacing(10);
        auto button = [&](const QString &text, const QString &name, const QString &url) {
            auto *b = new QPushButton(text, buttons);
            b->setObjectName(name);
            b->setAccessibleName(text);
            b->setCursor(Qt::PointingHandCursor);
            b->setIcon(QIcon(Icon::pixmap(QStringLiteral("event"), 18, Qt::white, 2.0)));
            b->setStyleSheet(QStringLiteral("QPushButton{background:transparent;color:white;"
                                            "border:1px solid rgba(255,255,255,160);border-radius:20px;"
                                            "padding:10px 18px;font-size:14px;font-weight:600;}"));
            connect(b, &QPushButton::clicked, this, [url] { FileOpener::instance()->openUrl(url); });
            bl->addWidget(b);
        };
        if (google)
            button(QStringLiteral("Google Calendar"), QStringLiteral("eventInviteGoogle"), *google);
        if (outlook)
            button(QStringLiteral("Outlook"), QStringLiteral("eventInviteOutlook"), *outlook);
        bl->addStretch();
        item(buttons);
    }

    col->addSpacing(20);
    // The wordmark in white at 40 % and, after it, the brand's orange dot.
    auto *signature = new QWidget(inner);
    signature->setObjectName(QStringLiteral("eventInviteWordmark"));
    auto *signatureRow = new QHBoxLayout(signature);
    signatureRow->setContentsMargins(0, 0, 0, 0);
    signatureRow->setSpacing(8);
    signatureRow->addStretch();
    const QString wordmark = QStringLiteral("ORVELA SCHEDULER");
    auto *word = label(wordmark,
                       QStringLiteral("color:rgba(255,255,255,102);font-size:11px;") + LetterSpacing::css(wordmark, 3),
                       signature);
    word->setWordWrap(false);
    signatureRow->addWidget(word);
    auto *brandDot = new QFrame(signature);
    brandDot->setObjectName(QStringLiteral("eventInviteWordmarkDot"));
    brandDot->setFixedSize(6, 6);
    brandDot->setStyleSheet(QStringLiteral("QFrame{background:#F05E1B;border:none;border-radius:3px;}"));
    signatureRow->addWidget(brandDot, 0, Qt::AlignVCenter);
    signatureRow->addStretch();
    col->addWidget(signature);
    col->addStretch();
    scroll->setWidget(content);
    m_eventPage = scroll;
    m_body->addWidget(m_eventPage);
}

QImage EventInviteScreen::backdrop(int width, qreal dpr)
{
    QSvgRenderer svg(QStringLiteral(":/assets/images/invite/backdrop.svg"));
    const QSizeF natural = svg.defaultSize();
    if (width <= 0 || !svg.isValid() || natural.isEmpty())
        return {};
    const QSize size(width, qRound(width * natural.height() / natural.width()));
    QImage image((QSizeF(size) * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::transparent);
    QPainter p(&image);
    svg.render(&p, QRectF(QPointF(0, 0), QSizeF(size)));
    // The fade is the picture's own alpha, so the page paints it with one call.
    p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    QLinearGradient fade(0, 0, 0, size.height());
    fade.setColorAt(0, QColor(0, 0, 0, qRound(255 * kPictureOpacity)));
    fade.setColorAt(kFadeFrom, QColor(0, 0, 0, qRound(255 * kPictureOpacity)));
    fade.setColorAt(kFadeTo, QColor(0, 0, 0, 0));
    fade.setColorAt(1, QColor(0, 0, 0, 0));
    p.fillRect(QRect(QPoint(0, 0), size), fade);
    return image;
}

void EventInviteScreen::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    // Drawn once per width: the picture is a vector drawing and the page repaints on
    // every frame of its entrance.
    const qreal dpr = devicePixelRatioF();
    if (m_backdrop.isNull() || m_backdropWidth != width() || !qFuzzyCompare(m_backdrop.devicePixelRatio(), dpr)) {
        m_backdrop = backdrop(width(), dpr);
        m_backdropWidth = width();
    }
    if (!m_backdrop.isNull())
        p.drawImage(QPointF(0, 0), m_backdrop);
    QRadialGradient glow(QPointF(width() / 2.0, height() * 0.42), 260);
    QColor c = kGlow;
    c.setAlphaF(0.13);
    glow.setColorAt(0, c);
    c.setAlphaF(0);
    glow.setColorAt(1, c);
    p.fillRect(rect(), glow);
}

void EventInviteScreen::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

void EventInviteScreen::retranslate()
{
    setAccessibleName(L10n::tr("Event invitation"));
    if (m_view == View::notFound)
        m_message->setText(L10n::tr("This invite is no longer available."));
    else if (m_view == View::failed)
        m_message->setText(L10n::tr("Could not load this section."));
    for (const auto &[labelWidget, source] : std::as_const(m_translated)) {
        QString text = L10n::tr(source);
        if (source == u"You are invited" || source == u"The program") {
            text = text.toUpper();
            labelWidget->setStyleSheet(QString::fromLatin1(kSmallCapsStyle)
                                       + LetterSpacing::css(text, kSmallCapsSpacing));
        }
        labelWidget->setText(text);
    }
}
