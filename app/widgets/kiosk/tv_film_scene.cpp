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

constexpr int kFilmFooterHeight = 140;
const char *const kVenueLabel = "ORVELA S\u00C3O PAULO"; // the venue's name, never translated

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
        const int f = m_player ? TvFilmScene::progressThousandths(m_player->position(), m_player->duration()) : 0;
        const qreal played = width() * f / 1000.0;
        p.fillRect(QRectF(0, 0, played, height()), colour(Kiosk::kOrange));
        p.fillRect(QRectF(played, 0, width() - played, height()), white(0.12));
    }

private:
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

    void setState(FilmPlayer *player, bool ready, bool failed)
    {
        if (player != m_player) {
            if (m_player)
                disconnect(m_player, nullptr, this, nullptr);
            m_player = player;
            if (player)
                connect(player, &FilmPlayer::frameChanged, this, qOverload<>(&QWidget::update));
        }
        m_ready = ready && player;
        m_failed = failed;
        m_spinner->setVisible(!m_ready && !m_failed);
        if (m_ready && !m_progress) {
            m_progress = new FilmProgress(player, this);
            m_progress->show();
        }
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
        const QImage frame = m_ready && m_player ? m_player->frame() : QImage();
        if (!frame.isNull()) {
            // Cover the area at the film's own aspect ratio, cropping the overflow.
            const QSizeF scaled = QSizeF(frame.size()).scaled(size(), Qt::KeepAspectRatioByExpanding);
            const QRectF target((width() - scaled.width()) / 2, (height() - scaled.height()) / 2, scaled.width(),
                                scaled.height());
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            p.drawImage(target, frame);
        } else if (!m_ready) {
            const qreal iconH = m_failed ? 44 : 30;
            const qreal total = iconH + 14 + 18;
            const qreal top = (height() - total) / 2;
            if (m_failed)
                Icon::paint(p, QRectF(0, top, width(), iconH), QStringLiteral("videocam_off"), 44, white(0.25));
            line(p, QRectF(0, top + iconH + 14, width(), 18), QString::fromUtf8(kVenueLabel),
                 KioskPaint::font(13, QFont::ExtraBold, false, 4), white(0.35), Qt::AlignCenter);
        }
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

void TvFilmScene::startVideo()
{
    m_video = FilmPlayer::create(this);
    if (!m_video) {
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
        _pronto = true;
        static_cast<FilmArea *>(m_filmArea)->setState(m_video, true, false);
        m_lastPosition = -1;
        m_stall.start();
    });
    // A backend can report playing and then stand on one frame: the wall would show a
    // still with its progress stuck for the whole turn. A position that has not moved
    // over a check starts the film again.
    m_stall.setInterval(kStallCheckMs);
    connect(&m_stall, &QTimer::timeout, this, [this] {
        if (!m_video || !_pronto)
            return;
        const qint64 at = m_video->position();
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
        _falhou = true;
        static_cast<FilmArea *>(m_filmArea)->setState(m_video, false, true);
    });
    static_cast<FilmArea *>(m_filmArea)->setState(m_video, false, false);
    m_video->open(QUrl(filmUrl()));
}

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
    return int(std::clamp<qint64>(std::llround(1000.0 * double(position) / double(duration)), 0, 1000));
}

void TvFilmScene::setSceneData(const TvData &flowData)
{
    m_sceneData = flowData;
    update();
}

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
    if (!m_entranceStarted) {
        m_entranceStarted = true;
        // After the first frame shown, as the panel's pieces are then laid out.
        QTimer::singleShot(0, this, [this] { startEntrance(); });
    }
}

void TvFilmScene::startEntrance()
{
    const bool still = ReducedMotion::instance()->enabled() || Motion::duration(kRiseMs) == 0;
    for (std::size_t i = 0; i < m_rise.size(); ++i) {
        if (still) {
            m_rise[i] = 1.0;
            continue;
        }
        const bool footer = i == m_rise.size() - 1;
        const int delay = footer ? kFooterDelayMs : int(i) * kRowStepMs;
        QTimer::singleShot(Motion::duration(delay), this, [this, i] {
            Motion::run(this, kRiseMs, 0.0, 1.0, QEasingCurve(QEasingCurve::OutCubic), [this, i](double v) {
                m_rise[i] = v;
                update(panelRect().toAlignedRect());
            });
        });
    }
    update();
}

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
    const qreal unit = (width() - 20) / 11.0;
    m_filmArea->setGeometry(QRectF(unit * 4 + 20, 0, unit * 7, height()).toAlignedRect());
}

QRect TvFilmScene::qrRect() const
{
    return m_qrRect.toAlignedRect();
}

void TvFilmScene::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF panel = panelRect();

    // Header: a green bar and "THIS WEEK".
    p.fillRect(QRectF(panel.left(), 0, 4, 22), colour(Kiosk::kGreen));
    line(p, QRectF(panel.left() + 14, 0, panel.width() - 14, 22), L10n::tr(QStringLiteral("This week")).toUpper(),
         KioskPaint::font(15, QFont::ExtraBold, false, 2.4), white(0.85));

    const qreal rowsTop = 22 + 14;
    const qreal rowsBottom = panel.bottom() - kFilmFooterHeight - 12;
    const auto days = m_sceneData.semanaPorDia.keys(); // ascending
    const QDate today = m_sceneData.agora.date();
    const qreal rowH = days.isEmpty() ? 0 : (rowsBottom - rowsTop) / days.size();
    for (qsizetype i = 0; i < days.size(); ++i) {
        const qreal v = i < qsizetype(m_rise.size()) - 1 ? m_rise[i] : 1.0;
        if (v <= 0)
            continue;
        p.save();
        p.setOpacity(v);
        p.translate(0, (1 - v) * 16);
        paintDay(p, QRectF(panel.left(), rowsTop + i * rowH, panel.width(), rowH - 8), days[i],
                 m_sceneData.semanaPorDia.value(days[i]), days[i] == today, days[i] < today);
        p.restore();
    }

    const qreal footerV = m_rise.back();
    m_qrRect = {};
    if (footerV > 0) {
        p.save();
        p.setOpacity(footerV);
        p.translate(0, (1 - footerV) * 16);
        paintFooter(p, QRectF(panel.left(), panel.bottom() - kFilmFooterHeight, panel.width(), kFilmFooterHeight));
        p.restore();
    }
}

void TvFilmScene::paintDay(QPainter &p, const QRectF &r, const QDate &day, const QList<QJsonObject> &list, bool today,
                           bool past)
{
    if (r.height() <= 0)
        return;
    p.save();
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

    const QRectF inner = r.adjusted(14, 10, -14, -10);
    const QFont dayFont = KioskPaint::font(28, QFont::Medium, true);
    const QFont weekdayFont = KioskPaint::font(11.5, QFont::ExtraBold, false, 1.6);
    const qreal blockH = 16 + QFontMetricsF(dayFont).height() * 1.05;
    const qreal blockTop = inner.center().y() - blockH / 2;
    line(p, QRectF(inner.left(), blockTop, 62, 16), DateFormat::format(day, QStringLiteral("EEE")).toUpper(),
         weekdayFont, today ? colour(Kiosk::kOrange) : white(0.45));
    line(p, QRectF(inner.left(), blockTop + 16, 62, blockH - 16), QString::number(day.day()), dayFont, Qt::white);

    const QRectF right(inner.left() + 62, inner.top(), inner.width() - 62, inner.height());
    if (list.isEmpty()) {
        line(p, right, QStringLiteral("\u2014"), KioskPaint::font(18), white(0.25));
    } else {
        const QFont titleFont = KioskPaint::font(17, QFont::DemiBold);
        const QFont moreFont = KioskPaint::font(13);
        const qreal lh = QFontMetricsF(titleFont).height() * 1.3;
        const int shown = int(std::min<qsizetype>(2, list.size()));
        const qreal total = shown * lh + (list.size() > 2 ? QFontMetricsF(moreFont).height() : 0);
        qreal y = right.center().y() - total / 2;
        for (int i = 0; i < shown; ++i) {
            line(p, QRectF(right.left(), y, right.width(), lh), Tv::titleOf(list[i]), titleFont, Qt::white);
            y += lh;
        }
        if (list.size() > 2)
            line(p, QRectF(right.left(), y, right.width(), QFontMetricsF(moreFont).height()),
                 L10n::trArgs(QStringLiteral("+%s more"), {list.size() - 2}), moreFont, white(0.45));
    }
    p.restore();
}

void TvFilmScene::paintFooter(QPainter &p, const QRectF &r)
{
    p.setBrush(colour(0xFF101012));
    p.setPen(QPen(colour(kPanelBorder), 1));
    p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
    const QRectF inner = r.adjusted(14, 14, -14, -14);

    // The QR column on the right: a white tile, then "Book a room".
    const qreal tile = 74 + 2 * 7;
    const QFont bookFont = KioskPaint::font(10.5, QFont::Bold, false, 0.6);
    const QString book = L10n::tr(QStringLiteral("Book a room"));
    const qreal colW = std::max(tile, QFontMetricsF(bookFont).horizontalAdvance(book));
    const QRectF col(inner.right() - colW, inner.top(), colW, inner.height());
    const QRectF tileRect(col.center().x() - tile / 2, col.top(), tile, tile);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawRoundedRect(tileRect, 8, 8);
    const QRectF code = tileRect.adjusted(7, 7, -7, -7);
    m_qrRect = code;
    if (m_qrValid && m_qr.size() > 0) {
        p.save();
        p.setRenderHint(QPainter::Antialiasing, false);
        const qreal m = code.width() / m_qr.size();
        p.setBrush(Qt::black);
        for (int y = 0; y < m_qr.size(); ++y)
            for (int x = 0; x < m_qr.size(); ++x)
                if (m_qr.dark(x, y))
                    p.drawRect(QRectF(code.left() + x * m, code.top() + y * m, m, m));
        p.restore();
    }
    line(p, QRectF(col.left() - 20, tileRect.bottom() + 6, col.width() + 40, 16), book, bookFont, white(0.6),
         Qt::AlignHCenter | Qt::AlignTop);

    // Three counters on the left, bottoms aligned.
    const QRectF left(inner.left(), inner.top(), col.left() - 12 - inner.left(), inner.height());
    const QFont numberFont = KioskPaint::font(26, QFont::Medium, true);
    const QFont labelFont = KioskPaint::font(12);
    const qreal lineH = QFontMetricsF(numberFont).height();
    const qreal total = 3 * lineH + 2 * 8;
    qreal y = left.center().y() - total / 2;
    const std::pair<int, const char *> rows[] = {{m_sceneData.visitasNaSemana, ORV_TR_NOOP("visits this week")},
                                                 {m_sceneData.clientesNaSemana, ORV_TR_NOOP("clients")},
                                                 {m_sceneData.salasHoje, ORV_TR_NOOP("rooms booked today")}};
    for (const auto &[value, label] : rows) {
        const QFontMetricsF nm(numberFont);
        const QString figure = QString::number(value);
        p.setFont(numberFont);
        p.setPen(Qt::white);
        const qreal base = y + nm.ascent();
        p.drawText(QPointF(left.left(), base), figure);
        const qreal x = left.left() + nm.horizontalAdvance(figure) + 7;
        const QFontMetricsF lm(labelFont);
        const QString shown = lm.elidedText(L10n::tr(QString::fromLatin1(label)), Qt::ElideRight, left.right() - x);
        p.setFont(labelFont);
        p.setPen(white(0.5));
        p.drawText(QPointF(x, base - 2), shown);
        y += lineH + 8;
    }
}
