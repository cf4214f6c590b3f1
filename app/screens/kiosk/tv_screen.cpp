/*
 * Paints a wall display's header and scene pills itself and shows each scene as a child widget
 * that is built anew at every change. Three timers drive it: one reloads the agenda, one advances
 * the clock value, and a single-shot one moves to the next scene and is then armed again for that
 * scene's length. Loads and ticks write into one shared data record, which is then handed to the
 * body on show, so new data never restarts a scene. A scene change picks the next scene first,
 * then swaps the body with a cross-fade while the pills move on their own animation.
 */
#include "screens/kiosk/tv_screen.h"

#include "app_start.h"
#include "l10n/date_format.h"
#include "l10n/l10n.h"
#include "services/api_service.h"
#include "services/kiosk/kiosk_clock.h"
#include "services/kiosk/kiosk_rules.h"
#include "widgets/common/adaptive_panel_modal.h"
#include "widgets/common/spinner.h"
#include "widgets/kiosk/kiosk_paint.h"
#include "widgets/kiosk/tv_film_scene.h"
#include "widgets/kiosk/tv_scene_view.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QJsonArray>
#include <QFontMetricsF>
#include <QPainter>
#include <QPushButton>
#include <QSvgRenderer>

#include <algorithm>

using namespace KioskPaint;

namespace {

// Margins and strip sizes are fixed pixels; only the header height is multiplied by headerScale(),
// in both bodyRect() and paintEvent(), and the two must agree or the body slides under the header.
constexpr int kLeft = 48;
constexpr int kTop = 28;
constexpr int kBottom = 24;
constexpr int kHeaderH = 120;
constexpr int kIndicatorH = 6;
constexpr int kSwitchMs = 650;

// A missing or non-array value gives an empty list, and an entry that is not an object becomes an
// empty object, so the count of the array is kept.
QList<QJsonObject> objects(const QJsonValue &list)
{
    QList<QJsonObject> out;
    for (const QJsonValue &v : list.toArray())
        out << v.toObject();
    return out;
}

// The film gets figures rather than the bookings themselves. The values are matched by position,
// and several are plain ints, so a changed order would still compile and show the wrong numbers.
TvFilmScene::TvData filmData(const Tv::TvData &d)
{
    return {d.semanaPorDia(), d.agora, int(d.ofWeek().size()), d.clientesNaSemana(), int(d.salasHoje().size())};
}

} // namespace

TvScreen::TvScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("tvScreen"));
    setAccessibleName(L10n::tr(QStringLiteral("Wall TV")));
    // Qt no longer clears the background with this set, so paintEvent() has to fill the whole rect
    // on each paint.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_mark = new QSvgRenderer(QStringLiteral(":/assets/icons/orvela-mark-transparent.svg"), this);
    // Seeded here because the header is painted before the first reply arrives.
    m_sceneData.agora = KioskClock::now();
    m_sceneData.hoje = Kiosk::dateText(m_sceneData.agora.date());
    m_spinner = new Spinner(colour(Kiosk::kOrange), this, 44);

    m_reload.setInterval(Tv::kReloadMs);
    m_clock.setInterval(Tv::kClockMs);
    // Scenes last for different times, so the timer fires once and scheduleNextScene() sets the
    // interval anew after each change.
    m_scene.setSingleShot(true);
    connect(&m_reload, &QTimer::timeout, this, [this] { AppStart::runDetached(loadAll()); });
    connect(&m_clock, &QTimer::timeout, this, &TvScreen::onClockTick);
    connect(&m_scene, &QTimer::timeout, this, [this] {
        nextSceneAfter();
        scheduleNextScene();
    });
    m_reload.start();
    m_clock.start();
    scheduleNextScene();
    AppStart::runDetached(loadAll());
}

// A load may still be suspended on its reply. Clearing the shared flag first makes it stop at its
// check after the wait instead of writing into a screen being torn down.
TvScreen::~TvScreen()
{
    *m_alive = false;
    m_reload.stop();
    m_clock.stop();
    m_scene.stop();
}

QCoro::Task<void> TvScreen::loadAll()
{
    // Both guards are taken before the wait and live in the coroutine, so they can be read after
    // the screen itself is gone.
    QPointer<TvScreen> self(this);
    std::shared_ptr<bool> alive = m_alive;
    try {
        auto call = ApiService::instance().getKioskAgenda();
        const QJsonObject reply = co_await std::move(call);
        if (!self || !*alive)
            co_return;
        m_sceneData.engagements = objects(reply.value(QStringLiteral("engagements")));
        m_sceneData.roomBookings = objects(reply.value(QStringLiteral("roomBookings")));
        m_sceneData.agora = KioskClock::now();
        m_sceneData.hoje = Kiosk::dateText(m_sceneData.agora.date());
        // Only the first load to end builds the body. Later ones go through refresh(), which
        // leaves the running scene in place.
        const bool first = m_loading;
        m_loading = false;
        if (first) {
            showBody(false);
            // The scene dots and the header's fresh clock are painted on the screen
            // itself, not on the body: they show now, not at the clock's next tick.
            update();
        } else {
            refresh();
        }
    } catch (...) {
        // Silent: the previous data stays and the next reload tries again.
        if (!self || !*alive)
            co_return;
        // A failed first load still ends the spinner and shows the scene with the data held, and
        // loadFinished is emitted as after a success.
        if (m_loading) {
            m_loading = false;
            showBody(false);
        }
    }
    Q_EMIT loadFinished();
}

void TvScreen::onClockTick()
{
    m_sceneData.agora = KioskClock::now();
    refresh();
}

// Only the current body gets the data; one that is fading out keeps its last picture. With no body
// yet both casts give null and just the header is repainted.
void TvScreen::refresh()
{
    // Today's lists follow the live date at once; the week follows the clock value.
    m_sceneData.hoje = Kiosk::dateText(KioskClock::now().date());
    if (auto *scene = qobject_cast<TvSceneView *>(m_body))
        scene->setSceneData(m_sceneData);
    else if (auto *film = qobject_cast<TvFilmScene *>(m_body))
        film->setSceneData(filmData(m_sceneData));
    update();
}

// The interval depends on m_currentScene, so this has to run after nextSceneAfter() has changed
// it.
void TvScreen::scheduleNextScene()
{
    m_scene.stop();
    m_scene.setInterval(m_currentScene == Tv::Scene::filme ? Tv::kFilmSceneMs : Tv::kSceneMs);
    m_scene.start();
}

void TvScreen::nextSceneAfter()
{
    m_sceneData.hoje = Kiosk::dateText(KioskClock::now().date());
    const QList<Tv::Scene> list = m_sceneData.scenesWithContent();
    // Taken before m_currentScene changes, since the pill at this index is the one that shrinks.
    // It is -1 when the scene has no pill.
    const int before = int(indicatorScenes().indexOf(m_currentScene));
    const Tv::Advance next = Tv::nextSceneAfter(list, m_currentScene);
    if (!next.account && next.currentScene == m_currentScene)
        return; // the film alone stays as it is
    m_previousIndex = before;
    m_currentScene = next.currentScene;
    if (next.account)
        ++m_counter;
    // Before the first load ends only the scene value moves on; loadAll() then builds the body for
    // whichever scene is current.
    if (!m_loading)
        showBody(true);
    // Starts the pill animation from the old scene. Each frame repaints only the strip, with 2 px
    // to spare above and below, and not the header.
    m_indicatorT = 0;
    Motion::run(this, 400, 0.0, 1.0, Motion::easeOutCubic(), [this](double t) {
        m_indicatorT = t;
        update(0, height() - kBottom - kIndicatorH - 2, width(), kIndicatorH + 4);
    });
    update();
    Q_EMIT sceneChanged();
}

// Works on a copy so that the live date can be set in a const method. A single scene gives an
// empty list, and so no pills.
QList<Tv::Scene> TvScreen::indicatorScenes() const
{
    Tv::TvData d = m_sceneData;
    d.hoje = Kiosk::dateText(KioskClock::now().date());
    const auto list = d.scenesWithContent();
    return list.size() >= 2 ? list : QList<Tv::Scene>{};
}

// refresh() knows these two classes by cast, so a third kind of body would need a branch there too
// or it would never receive new data.
QWidget *TvScreen::makeBody(Tv::Scene currentScene)
{
    if (currentScene == Tv::Scene::filme)
        return new TvFilmScene(filmData(m_sceneData), this);
    return new TvSceneView(currentScene, m_sceneData, this);
}

// At 1200 x 800 the ratios are 0.75 and 0.8, so the scale is 0.75; 800 x 600 gives 0.5, raised to
// 0.6; 1920 x 1080 gives 1.08, held at 1.
qreal TvScreen::headerScale() const
{
    // A wall screen shows the header at full size; a smaller window scales it down so the
    // whole date still fits beside the time.
    return std::clamp(std::min(width() / 1600.0, height() / 1000.0), 0.6, 1.0);
}

// At 1920 x 1080 the top is 28 + 144 = 172 and the bottom 1080 - 24 - 6 - 22 = 1028, so the body
// is 1824 x 856. A very low window gives height 0, never a negative one.
QRect TvScreen::bodyRect() const
{
    const qreal s = headerScale();
    const int top = kTop + qRound(kHeaderH * s + 24 * s);
    const int bottom = height() - kBottom - kIndicatorH - 22;
    return QRect(kLeft, top, width() - 2 * kLeft, std::max(0, bottom - top));
}

// A body still leaving from an unfinished switch is deleted first, so at most two bodies exist at
// a time.
void TvScreen::showBody(bool animate)
{
    m_spinner->hide();
    if (m_leaving)
        delete m_leaving.data();
    QWidget *old = m_body;
    m_body = makeBody(m_currentScene);
    m_body->setGeometry(bodyRect());
    m_body->show();
    if (!old)
        return;
    // With a duration of 0 there is nothing to animate, and the old body goes at once.
    const int ms = Motion::duration(kSwitchMs);
    if (!animate || ms == 0) {
        delete old;
        return;
    }
    // The new body fades in from 6 % of the width to the right while the old one fades out.
    m_leaving = old;
    // The widget owns its effect and deletes it when another is set, which is why the frames below
    // hold the widgets and not the effects.
    auto *inFx = new QGraphicsOpacityEffect(m_body);
    inFx->setOpacity(0);
    m_body->setGraphicsEffect(inFx);
    auto *outFx = new QGraphicsOpacityEffect(old);
    old->setGraphicsEffect(outFx);
    QPointer<QWidget> entering = m_body;
    QPointer<QWidget> leaving = old;
    const QRect home = bodyRect();
    Motion::run(this, kSwitchMs, 0.0, 1.0, QEasingCurve(QEasingCurve::Linear),
                [entering, leaving, home](double t) {
                    // The effects are looked up each frame: a later switch may have
                    // replaced them.
                    const qreal in = QEasingCurve(QEasingCurve::OutCubic).valueForProgress(t);
                    const qreal out = QEasingCurve(QEasingCurve::InCubic).valueForProgress(t);
                    if (entering) {
                        if (auto *fx = qobject_cast<QGraphicsOpacityEffect *>(entering->graphicsEffect()))
                            fx->setOpacity(in);
                        // With a body 1824 wide the first frame stands 109 px to the right;
                        // halfway through time the curve is at 0.875 and 14 px remain.
                        entering->move(home.left() + qRound((1 - in) * 0.06 * home.width()), home.top());
                    }
                    // Null once a later switch has deleted this body, and the rest of the run then
                    // skips it.
                    if (leaving)
                        if (auto *fx = qobject_cast<QGraphicsOpacityEffect *>(leaving->graphicsEffect()))
                            fx->setOpacity(1 - out);
                },
                [this, entering, leaving] {
                    if (leaving)
                        delete leaving.data();
                    if (entering) {
                        // Without the effect the body paints directly again. Its place is read
                        // afresh because the window may have been resized since home was taken.
                        entering->setGraphicsEffect(nullptr);
                        entering->setGeometry(bodyRect());
                    }
                });
}

void TvScreen::resizeEvent(QResizeEvent *)
{
    const QRect body = bodyRect();
    m_spinner->move(body.center().x() - m_spinner->width() / 2, body.center().y() - m_spinner->height() / 2);
    if (m_body)
        m_body->setGeometry(bodyRect());
    if (m_leaving)
        m_leaving->setGeometry(bodyRect());
}

// The body is handed its data again rather than rebuilt, so the scene timer and any running fade
// are left alone.
void TvScreen::retranslate()
{
    setAccessibleName(L10n::tr(QStringLiteral("Wall TV")));
    refresh();
}

void TvScreen::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

void TvScreen::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), colour(kBackground));
    // The header stands from the first frame: a wall that waits for a slow first load
    // still shows the venue, the date and the time, with the spinner below.
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = headerScale();
    const QRectF header(kLeft, kTop, width() - 2 * kLeft, kHeaderH * s);

    // Brand mark, 46 high.
    qreal x = header.left();
    // The width follows the image's own proportions at a height of 46, or is 46 if it reports no
    // height. Without a valid mark the date starts at the left margin.
    if (m_mark->isValid()) {
        const QSizeF ms = m_mark->defaultSize();
        const qreal w = ms.height() > 0 ? 46 * ms.width() / ms.height() : 46;
        m_mark->render(&p, QRectF(x, header.top() + 8 * s, w, 46));
        x += w + 28 * s;
    }
    // The time at the end, very large.
    const QFont timeFont = KioskPaint::font(96 * s, QFont::Medium, true);
    // Measured before the date, which gets only the width that the time leaves over.
    const QString time = DateFormat::format(m_sceneData.agora, QStringLiteral("HH:mm"));
    const qreal timeW = QFontMetricsF(timeFont).horizontalAdvance(time);
    line(p, QRectF(header.right() - timeW - 4, header.top() - 6 * s, timeW + 8, 110 * s), time, timeFont, Qt::white,
         Qt::AlignRight | Qt::AlignVCenter);
    // The date, a short orange bar and the venue label. The date is read whole: a long
    // weekday or month steps its type down rather than losing the day.
    const qreal textW = header.right() - timeW - 40 * s - x;
    const QString date = DateFormat::format(m_sceneData.agora, QStringLiteral("EEEE, MMMM d"));
    // At full scale the type starts at 50 px and drops a pixel at a time until the text fits or
    // the size is 16 or less. A date that is still too wide is recorded in m_dateWhole.
    qreal datePx = 50 * s;
    while (datePx > 16 && textWidth(KioskPaint::font(datePx, QFont::Medium, true), date) > textW)
        datePx -= 1;
    const QFont dateFont = KioskPaint::font(datePx, QFont::Medium, true);
    const qreal dateW = line(p, QRectF(x, header.top(), textW, 62 * s), date, dateFont, Qt::white);
    m_dateBox = QRectF(x, header.top(), dateW, 62 * s);
    m_dateWhole = textWidth(dateFont, date) <= textW;
    m_timeBox = QRectF(header.right() - timeW, header.top() - 6 * s, timeW, 110 * s);
    p.fillRect(QRectF(x, header.top() + 72 * s, 44 * s, 4), colour(Kiosk::kOrange));
    line(p, QRectF(x + 58 * s, header.top() + 62 * s, textW - 58 * s, 24), QStringLiteral("ORVELA S\u00C3O PAULO"),
         KioskPaint::font(15 * std::max(s, 0.8), QFont::Bold, false, 5 * s), white(0.45));

    if (!m_loading)
        paintIndicator(p, QRectF(0, height() - kBottom - kIndicatorH, width(), kIndicatorH));
}

// Each pill is 8 px wide when off and 34 when lit. A quarter into a change the old one is 27.5 and
// the new one 14.5, together still 42, so the row stays centred without shifting. With five scenes
// it is 4 * 8 + 34 + 4 * 10 = 106 px wide.
void TvScreen::paintIndicator(QPainter &p, const QRectF &strip)
{
    const QList<Tv::Scene> list = indicatorScenes();
    if (list.size() < 2)
        return;
    const int current = int(list.indexOf(m_currentScene));
    QList<qreal> widths;
    QList<qreal> lits;
    qreal total = 0;
    for (int i = 0; i < list.size(); ++i) {
        const qreal was = i == m_previousIndex ? 1.0 : 0.0;
        const qreal now = i == current ? 1.0 : 0.0;
        const qreal lit = was + (now - was) * m_indicatorT;
        lits << lit;
        widths << 8 + 26 * lit;
        total += widths.last();
    }
    total += 10 * (list.size() - 1);
    qreal x = (strip.width() - total) / 2;
    p.setPen(Qt::NoPen);
    for (int i = 0; i < list.size(); ++i) {
        const QColor off = white(0.22);
        const QColor on = colour(Kiosk::kOrange);
        const qreal t = lits[i];
        // All four channels are blended, alpha included, because the off colour is a translucent
        // white and the lit one is not.
        const QColor c = QColor::fromRgbF(off.redF() + (on.redF() - off.redF()) * t,
                                          off.greenF() + (on.greenF() - off.greenF()) * t,
                                          off.blueF() + (on.blueF() - off.blueF()) * t,
                                          off.alphaF() + (on.alphaF() - off.alphaF()) * t);
        p.setBrush(c);
        p.drawRoundedRect(QRectF(x, strip.top(), widths[i], strip.height()), 3, 3);
        x += widths[i] + 10;
    }
}
