/*
 * Paints the wall TV's weekly panel and runs the film beside it, the film half being a child
 * widget with its own painting. The constructor encodes the QR code and starts the player, whose
 * signals then move two flags from waiting to either playing or failed; each change is passed on
 * to the film area. A paint of the panel measures the footer first, shares the remaining height
 * among the day cards and records the boxes it drew for the accessors. The first show starts the
 * entrance values that fade and lift those cards in. New data replaces the stored copy and asks
 * for a repaint, so the film runs on.
 */
#include "widgets/kiosk/tv_film_scene.h"

#include "config/api_config.h"
#include "config/guest_pages_config.h"
#include "l10n/date_format.h"
#include "l10n/l10n.h"
#include "platform/freed_memory.h"
#include "platform/reduced_motion.h"
#include "services/kiosk/kiosk_rules.h"
#include "services/kiosk/tv_rules.h"
#include "widgets/common/adaptive_panel_modal.h"
#include "widgets/common/icon.h"
#include "widgets/common/spinner.h"
#include "widgets/kiosk/film_player.h"
#include "widgets/kiosk/kiosk_paint.h"

#include <QEasingCurve>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

using namespace KioskPaint;

namespace {

// The footer's height at full scale. footerHeight() multiplies it by the panel's scale and uses it
// as a minimum, since the QR column or wrapped labels can need more.
constexpr int kFilmFooterHeight = 140;
const char *const kVenueLabel = "ORVELA S\u00C3O PAULO"; // the venue's name, never translated
// The footer's three counters, in their order.
const char *const kCounterLabels[] = {ORV_TR_NOOP("visits this week"), ORV_TR_NOOP("clients"),
                                      ORV_TR_NOOP("rooms booked today")};

// The progress bar under the film: redrawn by the player's position alone.
class FilmProgress : public QWidget
{
public:
    FilmProgress(FilmPlayer *player, QWidget *parent) : QWidget(parent), m_player(player)
    {
        setObjectName(QStringLiteral("tvFilmProgress"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        connect(player, &FilmPlayer::progressChanged, this, qOverload<>(&QWidget::update));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        // The position is turned into thousandths first, so a bar 980 wide at 250 thousandths is
        // filled to 245. A player that has gone gives 0 and an empty bar.
        const int f = m_player ? TvFilmScene::progressThousandths(m_player->position(), m_player->duration()) : 0;
        const qreal played = width() * f / 1000.0;
        p.fillRect(QRectF(0, 0, played, height()), colour(Kiosk::kOrange));
        p.fillRect(QRectF(played, 0, width() - played, height()), white(0.12));
    }

private:
    // Guarded, because the player can be deleted before this widget; the pointer then reads as
    // null at the next paint.
    QPointer<FilmPlayer> m_player;
};

// The film's picture, or the waiting and failure view, with the left-edge shade.
class FilmArea : public QWidget
{
public:
    explicit FilmArea(QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("tvFilmArea"));
        m_spinner = new Spinner(colour(Kiosk::kOrange), this, 30);
    }

    // Takes over the player and one of three states: waiting (both flags false), ready or failed.
    // The scene calls it on each change. The spinner shows in the waiting state alone, and the
    // call ends with a layout and a repaint, so nothing else is needed to make the new state
    // visible.
    void setState(FilmPlayer *player, bool ready, bool failed)
    {
        if (player != m_player) {
            // The old player's frames must stop repainting this widget before the new one is
            // connected. Calling again with the same player skips this, so frameChanged is not
            // connected twice.
            if (m_player)
                disconnect(m_player, nullptr, this, nullptr);
            m_player = player;
            if (player)
                connect(player, &FilmPlayer::frameChanged, this, qOverload<>(&QWidget::update));
        }
        m_ready = ready && player;
        m_failed = failed;
        m_spinner->setVisible(!m_ready && !m_failed);
        // The bar is made at the first ready state and kept from then on, holding the player
        // passed at that moment. It needs show() because a child added to a parent that is already
        // visible stays hidden.
        if (m_ready && !m_progress) {
            m_progress = new FilmProgress(player, this);
            m_progress->show();
        }
        // A bar made just now has no geometry yet, and no resize event is due to give it one.
        layoutChildren();
        update();
    }

protected:
    void resizeEvent(QResizeEvent *) override { layoutChildren(); }

    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath clip;
        clip.addRoundedRect(QRectF(rect()), 18, 18);
        p.setClipPath(clip);
        p.fillRect(rect(), Qt::black);
        // Three outcomes follow: a frame is drawn, a ready player without a frame leaves plain
        // black, and a player that is not ready gets the venue label.
        const QImage frame = m_ready && m_player ? m_player->frame() : QImage();
        if (!frame.isNull()) {
            // Cover the area at the film's own aspect ratio, cropping the overflow.
            const QSizeF scaled = QSizeF(frame.size()).scaled(size(), Qt::KeepAspectRatioByExpanding);
            // The offsets turn negative on the side that overflows. A 1920 x 1080 frame in a 1200
            // x 776 area is scaled by 776 / 1080 to about 1380 x 776, so it starts at x = -90 and
            // loses 90 on each side.
            const QRectF target((width() - scaled.width()) / 2, (height() - scaled.height()) / 2, scaled.width(),
                                scaled.height());
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            p.drawImage(target, frame);
        } else if (!m_ready) {
            // While waiting, the 30 left free above the label is the spinner's place.
            // layoutChildren() uses the same 30 + 14 + 18 sum, so the two must change together or
            // the spinner drifts away from the label.
            const qreal iconH = m_failed ? 44 : 30;
            const qreal total = iconH + 14 + 18;
            const qreal top = (height() - total) / 2;
            if (m_failed)
                Icon::paint(p, QRectF(0, top, width(), iconH), QStringLiteral("videocam_off"), 44, white(0.25));
            line(p, QRectF(0, top + iconH + 14, width(), 18), QString::fromUtf8(kVenueLabel),
                 KioskPaint::font(13, QFont::ExtraBold, false, 4), white(0.35), Qt::AlignCenter);
        }
        // The shade is black at 115 of 255 on the left edge and fades to nothing at 22% of the
        // width. It is painted last, so it lies over the picture and the waiting view alike.
        QLinearGradient shade(0, 0, width(), 0);
        shade.setColorAt(0, QColor(0, 0, 0, 115));
        shade.setColorAt(0.22, QColor(0, 0, 0, 0));
        shade.setColorAt(1, QColor(0, 0, 0, 0));
        p.fillRect(rect(), shade);
    }

private:
    void layoutChildren()
    {
        const qreal total = 30 + 14 + 18;
        m_spinner->move((width() - 30) / 2, int((height() - total) / 2));
        // The bar does not exist before the first ready state, while resize events can arrive
        // earlier.
        if (m_progress)
            m_progress->setGeometry(0, height() - 3, width(), 3);
    }

    QPointer<FilmPlayer> m_player;
    Spinner *m_spinner;
    FilmProgress *m_progress = nullptr;
    bool m_ready = false;
    bool m_failed = false;
};

} // namespace

TvFilmScene::TvFilmScene(const TvData &flowData, QWidget *parent) : QWidget(parent), m_sceneData(flowData)
{
    setObjectName(QStringLiteral("tvFilmScene"));
    setAccessibleName(L10n::tr(QStringLiteral("This week")));
    m_filmArea = new FilmArea(this);
    m_qrText = GuestPagesConfig::publicWebUrl();
    try {
        m_qr = QrCode::encode(m_qrText.toUtf8());
        m_qrValid = true;
    } catch (const std::exception &) {
        m_qrValid = false; // an address too long for a code: the tile stays white
    }
    // This comes last because startVideo() hands its first state to m_filmArea, which must exist
    // by then.
    startVideo();
}

TvFilmScene::~TvFilmScene()
{
    // The player goes with the scene, whatever it was doing.
    delete m_video.data();
    FreedMemory::returnSoon();
}

QString TvFilmScene::filmUrl() const
{
    return ApiConfig::baseUrl() + QStringLiteral("/uploads/orvela-launch.mp4");
}

// Sets up the film's whole life: the waiting state, then initialised starts playback, then playing
// or failed settles the outcome. The signals are connected before open() is called, so one sent
// during that call is not missed.
void TvFilmScene::startVideo()
{
    m_video = FilmPlayer::create(this);
    if (!m_video) {
        // Without a player the scene goes straight to failed. The stall timer is never started,
        // and the panel works as usual beside the failure view.
        _falhou = true;
        static_cast<FilmArea *>(m_filmArea)->setState(nullptr, false, true);
        return;
    }
    connect(m_video, &FilmPlayer::initialised, this, [this] {
        if (_falhou || _pronto)
            return;
        m_video->start();
    });
    connect(m_video, &FilmPlayer::playing, this, [this] {
        if (_falhou || _pronto)
            return;
        // From here on the later initialised, playing and failed signals are ignored, as each
        // handler checks this flag.
        _pronto = true;
        static_cast<FilmArea *>(m_filmArea)->setState(m_video, true, false);
        // -1 stands for no position noted yet, so the first check after the start only records
        // where the film is.
        m_lastPosition = -1;
        m_stall.start();
    });
    // A backend can report playing and then stand on one frame: the wall would show a
    // still with its progress stuck for the whole turn. A position that has not moved
    // over a check starts the film again.
    m_stall.setInterval(kStallCheckMs);
    // Compares the position with the one noted 4 seconds earlier. If the checks read 3900, 7900
    // and 7900, the third one restarts the film; noting -1 then leaves the restarted film a full
    // interval before it can be judged again.
    connect(&m_stall, &QTimer::timeout, this, [this] {
        if (!m_video || !_pronto)
            return;
        const qint64 at = m_video->position();
        // While the length is unknown, a position that stands still does not count as a stall.
        if (at == m_lastPosition && m_video->duration() > 0) {
            m_video->restart();
            m_lastPosition = -1;
            return;
        }
        m_lastPosition = at;
    });
    connect(m_video, &FilmPlayer::failed, this, [this] {
        if (_pronto || _falhou) {
            // A film that stops later keeps its last picture; failure is for the start.
            if (_pronto)
                return;
        }
        // Nothing clears this flag, so a late initialised or playing signal cannot bring the film
        // back in this scene.
        _falhou = true;
        static_cast<FilmArea *>(m_filmArea)->setState(m_video, false, true);
    });
    // The waiting state also connects the film area to the player's frames, so it is set before
    // the film is opened.
    static_cast<FilmArea *>(m_filmArea)->setState(m_video, false, false);
    m_video->open(QUrl(filmUrl()));
}

// The two flags cannot both be set: the playing handler returns when the film has failed, and the
// failed handler returns once it has played.
TvFilmScene::Film TvFilmScene::filme() const
{
    if (_falhou)
        return Film::Failed;
    return _pronto ? Film::Playing : Film::Waiting;
}

int TvFilmScene::progressThousandths(qint64 position, qint64 duration)
{
    if (duration <= 0)
        return 0;
    // The division is done in double, as whole numbers would drop the fraction: 15000 of 60000
    // gives 250. The clamp keeps a position past the end at 1000 and a negative one at 0, so the
    // bar never leaves its widget.
    return int(std::clamp<qint64>(std::llround(1000.0 * double(position) / double(duration)), 0, 1000));
}

// A repaint is enough, because the panel's layout is worked out anew from the data in each paint.
// The entrance values are left alone, so fresh figures do not make the panel rise again.
void TvFilmScene::setSceneData(const TvData &flowData)
{
    m_sceneData = flowData;
    update();
}

// m_rise has eight entries, the last one kept for the footer. Five days give six values: m_rise[0]
// to m_rise[4], then the footer's. More than seven days still give seven row values.
QList<qreal> TvFilmScene::rise() const
{
    QList<qreal> out;
    for (qsizetype i = 0; i < m_sceneData.semanaPorDia.size() && i < qsizetype(m_rise.size()) - 1; ++i)
        out << m_rise[i];
    out << m_rise.back();
    return out;
}

void TvFilmScene::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The entrance runs once per scene; hiding and showing the same scene again leaves the cards
    // in place.
    if (!m_entranceStarted) {
        m_entranceStarted = true;
        // After the first frame shown, as the panel's pieces are then laid out.
        QTimer::singleShot(0, this, [this] { startEntrance(); });
    }
}

// Moves each entry of m_rise from 0 to 1. By the nominal times, row 0 starts at once, row 4 after
// 4 * 90 = 360 ms and the footer after 560 ms, each taking 520 ms, so the footer settles at 1080
// ms.
void TvFilmScene::startEntrance()
{
    // With reduced motion, or with durations cut to zero, the values jump to 1 and no timer is
    // started.
    const bool still = ReducedMotion::instance()->enabled() || Motion::duration(kRiseMs) == 0;
    for (std::size_t i = 0; i < m_rise.size(); ++i) {
        if (still) {
            m_rise[i] = 1.0;
            continue;
        }
        const bool footer = i == m_rise.size() - 1;
        const int delay = footer ? kFooterDelayMs : int(i) * kRowStepMs;
        // The scene is the timer's context object, so a delayed start is dropped if the scene is
        // deleted first.
        QTimer::singleShot(Motion::duration(delay), this, [this, i] {
            Motion::run(this, kRiseMs, 0.0, 1.0, QEasingCurve(QEasingCurve::OutCubic), [this, i](double v) {
                m_rise[i] = v;
                // Only the panel's side is repainted. The rectangle is rounded outwards so that a
                // fractional edge is covered.
                update(panelRect().toAlignedRect());
            });
        });
    }
    // Needed for the still case, where no animation follows to ask for a repaint.
    update();
}

// The width less a gap of 20 is split into eleven units, four for the panel and seven for the
// film. At a width of 1560 a unit is 140, so the panel is 560 wide and the film takes 980 from x =
// 580.
QRectF TvFilmScene::panelRect() const
{
    const qreal unit = (width() - 20) / 11.0;
    return QRectF(0, 0, unit * 4, height());
}

void TvFilmScene::resizeEvent(QResizeEvent *)
{
    layoutFilm();
}

void TvFilmScene::layoutFilm()
{
    // The same split as in panelRect(); changing one without the other makes the panel and the
    // film overlap or part.
    const qreal unit = (width() - 20) / 11.0;
    m_filmArea->setGeometry(QRectF(unit * 4 + 20, 0, unit * 7, height()).toAlignedRect());
}

QRect TvFilmScene::qrRect() const
{
    return m_qrRect.toAlignedRect();
}

qreal TvFilmScene::panelScale() const
{
    // Full size on a wall screen; a smaller window scales the panel with its width and
    // height.
    return std::clamp(std::min(panelRect().width() / 539.0, height() / 776.0), 0.4, 1.0);
}

// Rebuilds the recorded boxes and cards from scratch, so the accessors describe the latest paint.
// While the entrance runs, the boxes hold the resting positions, without the shift of the rise.
void TvFilmScene::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF panel = panelRect();
    m_drawn.clear();
    m_cards.clear();
    const qreal s = panelScale();

    // Header: a green bar and "THIS WEEK".
    p.fillRect(QRectF(panel.left(), 0, 4, 22), colour(Kiosk::kGreen));
    line(p, QRectF(panel.left() + 14, 0, panel.width() - 14, 22), L10n::tr(QStringLiteral("This week")).toUpper(),
         KioskPaint::font(15, QFont::ExtraBold, false, 2.4), white(0.85));

    const qreal footerH = footerHeight(panel.width(), s);
    const qreal rowsTop = 22 + 14;
    const qreal rowsBottom = panel.bottom() - footerH - 12;
    const auto days = m_sceneData.semanaPorDia.keys(); // ascending
    const QDate today = m_sceneData.agora.date();
    // With a height of 776 and a footer of 140, the rows run from 36 to 624. Five days get 117.6
    // each, of which 8 is the gap below the card. No days means no division.
    const qreal rowH = days.isEmpty() ? 0 : (rowsBottom - rowsTop) / days.size();
    for (qsizetype i = 0; i < days.size(); ++i) {
        const QRectF r(panel.left(), rowsTop + i * rowH, panel.width(), rowH - 8);
        // Recorded even while the card is still invisible, so a card's index stays equal to its
        // day's index.
        m_cards << r;
        // Rows past the seventh have no entrance value of their own and are drawn at rest; the
        // last entry belongs to the footer.
        const qreal v = i < qsizetype(m_rise.size()) - 1 ? m_rise[i] : 1.0;
        if (v <= 0)
            continue;
        p.save();
        p.setOpacity(v);
        p.translate(0, (1 - v) * 16);
        paintDay(p, r, int(i), days[i], m_sceneData.semanaPorDia.value(days[i]), days[i] == today, days[i] < today, s);
        p.restore();
    }

    const qreal footerV = m_rise.back();
    // Cleared first, so qrRect() is empty as long as the footer has not appeared.
    m_qrRect = {};
    const QRectF footer(panel.left(), panel.bottom() - footerH, panel.width(), footerH);
    m_cards << footer;
    if (footerV > 0) {
        p.save();
        p.setOpacity(footerV);
        p.translate(0, (1 - footerV) * 16);
        paintFooter(p, footer, int(m_cards.size()) - 1, s);
        p.restore();
    }
}

// Lays out one day card from its height: the weekday and number in a fixed left column of 62, and
// up to two titles on the right. Sizes follow the scale s down to a readable minimum, after which
// the text is fitted to the space left.
void TvFilmScene::paintDay(QPainter &p, const QRectF &r, int card, const QDate &day, const QList<QJsonObject> &list,
                           bool today, bool past, qreal s)
{
    // A very low window can leave the rows less than their gap of 8, which makes this height
    // negative.
    if (r.height() <= 0)
        return;
    p.save();
    p.setClipRect(r.adjusted(-2, -2, 2, 2), Qt::IntersectClip);
    // Multiplied, not set, so the entrance fade is kept: a past day halfway in is drawn at 0.5 *
    // 0.4 = 0.2.
    if (past)
        p.setOpacity(p.opacity() * 0.4);
    if (today) {
        p.setBrush(colour(Kiosk::kOrange, 0.12));
        p.setPen(QPen(colour(Kiosk::kOrange, 0.6), 2));
    } else {
        p.setBrush(colour(kPanel));
        p.setPen(QPen(colour(kPanelBorder), 1));
    }
    p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);

    // The padding shrinks with the card: 10 from a height of 60 up, 5 at 50, and never under 4.
    const qreal padY = std::min(10.0, std::max(4.0, (r.height() - 40) / 2));
    const QRectF inner = r.adjusted(14, padY, -14, -padY);
    const qreal leftW = 62;
    // Weekday over the day's number: both step down until they fit the card's height.
    const QFont weekdayFont = KioskPaint::font(std::max(10.0, 11.5 * s), QFont::ExtraBold, false, 1.6);
    const qreal weekdayH = std::max(13.0, 16 * s);
    qreal dayPx = std::max(20.0, 28 * s);
    while (dayPx > 12 && weekdayH + QFontMetricsF(KioskPaint::font(dayPx, QFont::Medium, true)).height() * 1.05 > inner.height())
        dayPx -= 1;
    const QFont dayFont = KioskPaint::font(dayPx, QFont::Medium, true);
    const qreal blockH = weekdayH + QFontMetricsF(dayFont).height() * 1.05;
    const qreal blockTop = inner.center().y() - blockH / 2;
    const QString weekday = DateFormat::format(day, QStringLiteral("EEE")).toUpper();
    const qreal ww = line(p, QRectF(inner.left(), blockTop, leftW, weekdayH), weekday, weekdayFont,
                          today ? colour(Kiosk::kOrange) : white(0.45));
    // The last value tells whether the weekday fitted its column whole, measured on the full text
    // and not on what was drawn.
    m_drawn << DrawnBox{QStringLiteral("weekday"), QRectF(inner.left(), blockTop, ww, weekdayH), card,
                        textWidth(weekdayFont, weekday) <= leftW};
    const QString dayText = QString::number(day.day());
    const qreal dw = line(p, QRectF(inner.left(), blockTop + weekdayH, leftW, blockH - weekdayH), dayText, dayFont, Qt::white);
    m_drawn << DrawnBox{QStringLiteral("day"), QRectF(inner.left(), blockTop + weekdayH, dw, blockH - weekdayH), card, true};

    const QRectF right(inner.left() + leftW, inner.top(), inner.width() - leftW, inner.height());
    if (list.isEmpty()) {
        line(p, right, QStringLiteral("\u2014"), KioskPaint::font(std::max(14.0, 18 * s)), white(0.25));
    } else {
        const QFont titleFont = KioskPaint::font(std::max(12.0, 17 * s), QFont::DemiBold);
        const QFont moreFont = KioskPaint::font(std::max(11.0, 13 * s));
        const qreal moreH = QFontMetricsF(moreFont).height();
        const int shown = int(std::min<qsizetype>(2, list.size()));
        const bool more = list.size() > 2;
        // Titles keep their airy line height while the card is tall enough; a low card
        // closes them up, and one too low for a line of its own puts "+n more" at the
        // end of the last title.
        const qreal th = QFontMetricsF(titleFont).height();
        qreal lh = th * 1.3;
        // Say a title needs 20, "+n more" needs 15 and there are three bookings. Airy lines take 2
        // * 26 + 15 = 67. At a height of 60 they close up to 22.5 and all fits; at 50 even 2 * 20
        // + 15 is too much, so "+1 more" joins the last title and the lines open again to 25.
        if (shown * lh + (more ? moreH : 0) > right.height())
            lh = std::max(th, (right.height() - (more ? moreH : 0)) / shown);
        const bool moreInline = more && shown * lh + moreH > right.height();
        if (moreInline)
            lh = std::max(th, std::min(th * 1.3, right.height() / shown));
        const qreal total = shown * lh + (more && !moreInline ? moreH : 0);
        qreal y = right.center().y() - total / 2;
        const QString moreText = more ? L10n::trArgs(QStringLiteral("+%s more"), {list.size() - 2}) : QString();
        const qreal moreW = more ? textWidth(moreFont, moreText) : 0;
        for (int i = 0; i < shown; ++i) {
            const bool last = i == shown - 1;
            // The last title gives up the width of "+n more" and a gap of 8, so the two cannot
            // overlap.
            const qreal w = moreInline && last ? right.width() - moreW - 8 : right.width();
            const qreal tw = line(p, QRectF(right.left(), y, w, lh), Tv::titleOf(list[i]), titleFont, Qt::white);
            m_drawn << DrawnBox{QStringLiteral("title"), QRectF(right.left(), y + (lh - th) / 2, tw, th), card, true};
            if (moreInline && last) {
                line(p, QRectF(right.right() - moreW, y, moreW, lh), moreText, moreFont, white(0.45));
                m_drawn << DrawnBox{QStringLiteral("more"), QRectF(right.right() - moreW, y + (lh - moreH) / 2, moreW, moreH),
                                    card, true};
            }
            y += lh;
        }
        if (more && !moreInline) {
            const qreal mw = line(p, QRectF(right.left(), y, right.width(), moreH), moreText, moreFont, white(0.45));
            m_drawn << DrawnBox{QStringLiteral("more"), QRectF(right.left(), y, mw, moreH), card, true};
        }
    }
    p.restore();
}

// Measures the footer without painting. footerHeight() and paintFooter() both call it with the
// panel's width and the same scale, which is what keeps the reserved height and the drawing in
// agreement.
TvFilmScene::FooterLayout TvFilmScene::footerLayout(qreal width, qreal s) const
{
    FooterLayout z;
    z.pad = std::max(10.0, 14 * s);
    z.code = 74 * std::max(0.75, s);
    z.tile = z.code + 2 * 7;
    z.numberFont = KioskPaint::font(std::max(18.0, 26 * s), QFont::Medium, true);
    z.labelFont = KioskPaint::font(std::max(11.0, 12 * s));
    const QFont bookFont = KioskPaint::font(10.5, QFont::Bold, false, 0.6);
    const QString book = L10n::tr(QStringLiteral("Book a room"));
    const qreal inner = width - 2 * z.pad;
    // The caption sits on one line under the code while the counters keep ample room
    // beside it; otherwise the column narrows to the code (or the caption's widest word)
    // and the caption wraps, so the counters' labels are not squeezed out.
    const qreal countersMin = KioskPaint::textWidth(z.numberFont, QStringLiteral("000")) + 7 + 120;
    const qreal bookW = KioskPaint::textWidth(bookFont, book);
    qreal widestWord = 0;
    for (const QString &word : book.split(u' ', Qt::SkipEmptyParts))
        widestWord = std::max(widestWord, KioskPaint::textWidth(bookFont, word));
    // With an inner width of 196 and 165 wanted by the counters, 196 - 12 - 165 leaves 19. A
    // caption 80 wide does not fit that, so the column falls back to the tile or the widest word
    // and the caption wraps.
    z.colW = bookW <= inner - 12 - countersMin ? std::max(z.tile, bookW) : std::max(z.tile, widestWord);
    z.captionLines = KioskPaint::wrappedLineCount(book, bookFont, z.colW, 3);
    z.captionH = z.captionLines * QFontMetricsF(bookFont).lineSpacing();
    // Each counter's label stands beside its figure, on up to three lines when narrow.
    const qreal leftW = inner - z.colW - 12;
    const QFontMetricsF nm(z.numberFont);
    const QFontMetricsF lm(z.labelFont);
    const int values[] = {m_sceneData.visitasNaSemana, m_sceneData.clientesNaSemana, m_sceneData.salasHoje};
    for (int i = 0; i < 3; ++i) {
        const QString text = L10n::tr(QString::fromLatin1(kCounterLabels[i]));
        // This can be negative in a narrow panel with a long figure, hence the minimum width of 1
        // passed to the line count.
        const qreal room = leftW - nm.horizontalAdvance(QString::number(values[i])) - 7;
        const int lines = KioskPaint::textWidth(z.labelFont, text) <= room
                              ? 1
                              : KioskPaint::wrappedLineCount(text, z.labelFont, std::max(1.0, room), 3);
        z.labelLines[i] = lines;
        // The label's last line sits 2 above the figure's baseline and further lines grow upwards.
        // With ascents of 24 and 11 and a line spacing of 14, three lines need 2 + 11 + 28 = 41
        // above the baseline, more than the figure's 24.
        z.above[i] = std::max(nm.ascent(), 2 + lm.ascent() + (lines - 1) * lm.lineSpacing());
        z.rowH[i] = z.above[i] + std::max(nm.descent(), lm.descent() - 2);
        z.wraps = z.wraps || lines > 1;
    }
    z.countersH = z.rowH[0] + z.rowH[1] + z.rowH[2] + 2 * 8;
    return z;
}

// Takes the tallest of the scaled base height, the QR column and, when a label wraps, the
// counters. At a scale of 0.4 the base is 56, but the tile of 69.5 with its caption and padding
// already exceeds it.
qreal TvFilmScene::footerHeight(qreal width, qreal s) const
{
    const FooterLayout z = footerLayout(width, s);
    const qreal qr = z.tile + 6 + z.captionH + 2 * z.pad;
    // Labels that wrap make the counters the taller side.
    return std::max({kFilmFooterHeight * s, qr, z.wraps ? z.countersH + 2 * z.pad : 0.0});
}

void TvFilmScene::paintFooter(QPainter &p, const QRectF &r, int card, qreal s)
{
    const FooterLayout z = footerLayout(r.width(), s);
    p.setBrush(colour(0xFF101012));
    p.setPen(QPen(colour(kPanelBorder), 1));
    p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
    const QRectF inner = r.adjusted(z.pad, z.pad, -z.pad, -z.pad);

    // The QR column on the right: a white tile, then "Book a room".
    const QFont bookFont = KioskPaint::font(10.5, QFont::Bold, false, 0.6);
    const QString book = L10n::tr(QStringLiteral("Book a room"));
    const QRectF col(inner.right() - z.colW, inner.top(), z.colW, inner.height());
    const QRectF tileRect(col.center().x() - z.tile / 2, col.top(), z.tile, z.tile);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawRoundedRect(tileRect, 8, 8);
    const QRectF code = tileRect.adjusted(7, 7, -7, -7);
    m_qrRect = code;
    if (m_qrValid && m_qr.size() > 0) {
        p.save();
        // Module edges often fall between pixels, as with 29 modules across 74. Smoothing them
        // would leave pale seams between neighbouring dark modules.
        p.setRenderHint(QPainter::Antialiasing, false);
        const qreal m = code.width() / m_qr.size();
        p.setBrush(Qt::black);
        for (int y = 0; y < m_qr.size(); ++y)
            for (int x = 0; x < m_qr.size(); ++x)
                if (m_qr.dark(x, y))
                    p.drawRect(QRectF(code.left() + x * m, code.top() + y * m, m, m));
        p.restore();
    }
    m_drawn << DrawnBox{QStringLiteral("qr"), tileRect, card, true};
    const QRectF caption(col.left(), tileRect.bottom() + 6, col.width(), z.captionH);
    if (z.captionLines <= 1) {
        const qreal bw = line(p, QRectF(col.left() - 20, caption.top(), col.width() + 40, 16), book, bookFont, white(0.6),
                              Qt::AlignHCenter | Qt::AlignTop);
        m_drawn << DrawnBox{QStringLiteral("caption"), QRectF(col.center().x() - bw / 2, caption.top(), bw, z.captionH), card,
                            true};
    } else {
        wrapped(p, caption, book, bookFont, white(0.6), int(z.captionLines));
        // Counting up to four lines, one more than the layout allows, shows whether the caption
        // was cut.
        m_drawn << DrawnBox{QStringLiteral("caption"), caption, card,
                            wrappedLineCount(book, bookFont, col.width(), 4) <= z.captionLines};
    }

    // Three counters on the left, bottoms aligned.
    const QRectF left(inner.left(), inner.top(), col.left() - 12 - inner.left(), inner.height());
    const QFont &numberFont = z.numberFont;
    const QFont &labelFont = z.labelFont;
    const QFontMetricsF nm(numberFont);
    const QFontMetricsF lm(labelFont);
    qreal y = left.center().y() - z.countersH / 2;
    // The order must match kCounterLabels and the array in footerLayout(), as the three are joined
    // by index alone.
    const int values[] = {m_sceneData.visitasNaSemana, m_sceneData.clientesNaSemana, m_sceneData.salasHoje};
    for (int i = 0; i < 3; ++i) {
        const QString figure = QString::number(values[i]);
        p.setFont(numberFont);
        p.setPen(Qt::white);
        const qreal base = y + z.above[i];
        p.drawText(QPointF(left.left(), base), figure);
        const qreal x = left.left() + nm.horizontalAdvance(figure) + 7;
        const QString text = L10n::tr(QString::fromLatin1(kCounterLabels[i]));
        m_drawn << DrawnBox{QStringLiteral("figure"), QRectF(left.left(), base - nm.ascent(), nm.horizontalAdvance(figure), nm.height()),
                            card, true};
        if (z.labelLines[i] == 1) {
            const QString shown = lm.elidedText(text, Qt::ElideRight, left.right() - x);
            p.setFont(labelFont);
            p.setPen(white(0.5));
            p.drawText(QPointF(x, base - 2), shown);
            m_drawn << DrawnBox{QStringLiteral("label"), QRectF(x, base - 2 - lm.ascent(), lm.horizontalAdvance(shown), lm.height()),
                                card, shown == text};
        } else {
            const int n = z.labelLines[i];
            // The top is worked out backwards from the baseline, so the last line of a wrapped
            // label ends level with where a single line would stand.
            const QRectF box(x, base - 2 - lm.ascent() - (n - 1) * lm.lineSpacing(), left.right() - x,
                             (n - 1) * lm.lineSpacing() + lm.height());
            wrapped(p, box, text, labelFont, white(0.5), n);
            m_drawn << DrawnBox{QStringLiteral("label"), box, card, wrappedLineCount(text, labelFont, box.width(), 4) <= n};
        }
        y += z.rowH[i] + 8;
    }
}
