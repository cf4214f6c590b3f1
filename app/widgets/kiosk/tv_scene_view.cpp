/*
 * Paints the wall TV's list scenes: the week, today, what is coming up and the rooms. One widget
 * shows one scene, fixed at construction, and setSceneData() swaps the data under it. A paint
 * draws the title row, whose returned height is where the body starts, and then hands over to the
 * painter of the scene. The week and room painters scale their type with the card and record the
 * boxes they draw, while today and coming up use fixed sizes. The film scene has neither title nor
 * body here.
 */
#include "widgets/kiosk/tv_scene_view.h"

#include "l10n/date_format.h"
#include "l10n/l10n.h"
#include "services/kiosk/kiosk_rules.h"
#include "widgets/common/icon.h"
#include "widgets/kiosk/kiosk_paint.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

using namespace KioskPaint;

namespace {

// The title row and the gap make 64, the value paintTitle() returns and the painters receive as
// their top.
constexpr qreal kTitleRow = 44;
constexpr qreal kGapAfterTitle = 20;

// A missing key or a value that is not a string gives an empty text, so callers need no check of
// their own.
QString sceneText(const QJsonObject &o, const char *key)
{
    return o.value(QLatin1String(key)).toString();
}

// The match is exact. An entry with another kind, or with none, takes the green accent and gets no
// "Event" line.
bool isEvent(const QJsonObject &e)
{
    return sceneText(e, "kind") == u"EVENT";
}

QColor accentOf(const QJsonObject &e)
{
    return colour(isEvent(e) ? Kiosk::kOrange : Kiosk::kGreen);
}

} // namespace

TvSceneView::TvSceneView(Tv::Scene currentScene, const Tv::TvData &flowData, QWidget *parent)
    : QWidget(parent), m_currentScene(currentScene), m_sceneData(flowData)
{
    setObjectName(QStringLiteral("tvScene_") + Tv::sceneName(currentScene));
    setAccessibleName(title(currentScene));
}

// The accessible name is looked up again along with the data, so it is renewed here and not just
// at construction.
void TvSceneView::setSceneData(const Tv::TvData &flowData)
{
    m_sceneData = flowData;
    setAccessibleName(title(m_currentScene));
    update();
}

QString TvSceneView::title(Tv::Scene currentScene)
{
    switch (currentScene) {
    case Tv::Scene::semana: return L10n::tr(QStringLiteral("This week"));
    case Tv::Scene::hoje: return L10n::tr(QStringLiteral("Today"));
    case Tv::Scene::proximos: return L10n::tr(QStringLiteral("Coming up"));
    case Tv::Scene::salas: return L10n::tr(QStringLiteral("Rooms today"));
    case Tv::Scene::filme: break;
    }
    return {};
}

// The number for the pill beside the title. Today adds engagements and room bookings and gives an
// empty text at zero, which makes paintTitle() leave the pill out; the other counted scenes show
// "0".
QString TvSceneView::contagem() const
{
    switch (m_currentScene) {
    case Tv::Scene::semana: return QString::number(m_sceneData.ofWeek().size());
    case Tv::Scene::hoje: {
        const qsizetype n = m_sceneData.ofToday().size() + m_sceneData.salasHoje().size();
        return n ? QString::number(n) : QString();
    }
    case Tv::Scene::proximos: return QString::number(m_sceneData.outsideWeek().size());
    case Tv::Scene::salas: return QString::number(m_sceneData.salasHoje().size());
    case Tv::Scene::filme: break;
    }
    return {};
}

// Of at most eight entries, tells how many go in the left column. On a width over 1100, eight
// split 4 and 4, seven split 4 and 3, and five split 3 and 2. Up to three entries, or a narrower
// window, stay in one column.
int TvSceneView::leftColumnCount() const
{
    const int taken = int(std::min<qsizetype>(8, m_sceneData.outsideWeek().size()));
    if (width() > 1100 && taken > 3)
        return (taken + 1) / 2;
    return taken;
}

void TvSceneView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setClipRect(rect());
    // These lists describe the latest paint only. The spans kept per room are cleared in
    // paintRooms() instead.
    m_drawn.clear();
    m_cards.clear();
    switch (m_currentScene) {
    case Tv::Scene::semana:
        paintWeek(p, paintTitle(p, title(m_currentScene), colour(Kiosk::kGreen), contagem()));
        break;
    case Tv::Scene::hoje:
        paintToday(p, paintTitle(p, title(m_currentScene), colour(Kiosk::kOrange), contagem()));
        break;
    case Tv::Scene::proximos:
        paintNext(p, paintTitle(p, title(m_currentScene), colour(Kiosk::kGreen), contagem()));
        break;
    case Tv::Scene::salas:
        paintRooms(p, paintTitle(p, title(m_currentScene), white(0.6), contagem()));
        break;
    case Tv::Scene::filme: break;
    }
}

// Lays the row out from left to right: the title in at most 60% of the width, the count pill if
// there is a count, then a thin rule over what remains. Returns the top of the scene's body.
qreal TvSceneView::paintTitle(QPainter &p, const QString &title, const QColor &c, const QString &count)
{
    const QFont f = KioskPaint::font(22, QFont::Bold, false, 4);
    qreal x = line(p, QRectF(0, 0, width() * 0.6, kTitleRow), title.toUpper(), f, c);
    x += 16;
    if (!count.isEmpty()) {
        QColor fill = c;
        // This replaces the alpha and does not multiply it, so the half-clear white of the rooms
        // scene also gives a fill of 0.18.
        fill.setAlphaF(0.18f);
        x += pill(p, QPointF(x, (kTitleRow - 32) / 2), 32, count, KioskPaint::font(18, QFont::Bold), fill, c, 14) + 16;
    }
    p.fillRect(QRectF(x, kTitleRow / 2, width() - x, 1), white(0.12));
    return kTitleRow + kGapAfterTitle;
}

// Draws one column per day, the width being divided for five. In each column y runs downwards from
// the weekday and the number to the engagements, and an entry is started only if it can be read.
void TvSceneView::paintWeek(QPainter &p, qreal top)
{
    const auto week = m_sceneData.semanaPorDia();
    const QDate today = m_sceneData.agora.date();
    const qreal gap = 16;
    const qreal colW = (width() - gap * 4) / 5;
    const qreal colH = height() - top;
    // A wall screen shows the columns at full size; a smaller window scales them down
    // with the column, keeping type that can still be read.
    const qreal s = std::clamp(std::min(colW / 240.0, colH / 712.0), 0.4, 1.0);
    const QFont weekdayFont = KioskPaint::font(std::max(12.0, 18 * s), QFont::ExtraBold, false, 2 * s);
    const qreal weekdayH = std::max(18.0, 24 * s);
    const qreal dayTop = weekdayH + 2 * s;
    const QFont pillFont = KioskPaint::font(std::max(12.0, 18 * s), QFont::Bold);
    const qreal pillH = std::max(22.0, 34 * s);
    const qreal pillPad = std::max(7.0, 13 * s);
    const QFont timeFont = KioskPaint::font(std::max(13.0, 18 * s), QFont::Bold);
    const qreal timeH = std::max(18.0, 24 * s);
    // The minimum sizes stop shrinking before the steps do. At a scale of 0.4 the plain step would
    // be 10.4 under a time row of 18, so it is held at 19 to keep the title clear of the time.
    const qreal timeStep = std::max(timeH + 1, 26 * s);
    const QFont titleFont = KioskPaint::font(std::max(14.0, 22 * s), QFont::DemiBold);
    const qreal titleLine = QFontMetricsF(titleFont).lineSpacing();
    const QFont moreFont = KioskPaint::font(std::max(13.0, 18 * s));
    const qreal moreH = std::max(18.0, 26 * s);
    int i = 0;
    for (auto it = week.cbegin(); it != week.cend(); ++it, ++i) {
        const QRectF col(i * (colW + gap), top, colW, colH);
        m_cards << col;
        const bool isToday = it.key() == today;
        p.save();
        // The opacity and the clip set below last until the restore at the end of the column, so
        // they do not leak into the next day.
        if (it.key() < today)
            p.setOpacity(0.45);
        p.setBrush(isToday ? colour(Kiosk::kOrange, 0.10) : colour(kPanel));
        p.setPen(isToday ? QPen(colour(Kiosk::kOrange), 3) : QPen(colour(kPanelBorder), 1));
        p.drawRoundedRect(col.adjusted(1, 1, -1, -1), 18, 18);
        const QRectF inner = col.adjusted(std::max(12.0, 22 * s), std::max(12.0, 20 * s), -std::max(12.0, 22 * s),
                                          -std::max(12.0, 20 * s));
        // What does not fit is cut at the card's edge, never drawn over its neighbour.
        p.setClipRect(col, Qt::IntersectClip);
        const QString weekday = DateFormat::format(it.key(), QStringLiteral("EEE")).toUpper();
        const qreal wdW = line(p, QRectF(inner.left(), inner.top(), inner.width(), weekdayH), weekday, weekdayFont,
                               isToday ? colour(Kiosk::kOrange) : white(0.55));
        m_drawn << DrawnBox{QStringLiteral("weekday"), QRectF(inner.left(), inner.top(), wdW, weekdayH), i,
                            textWidth(weekdayFont, weekday) <= inner.width()};
        const QList<QJsonObject> &list = it.value();
        const QString count = QString::number(list.size());
        const qreal pillW = list.isEmpty() ? 0 : textWidth(pillFont, count) + 2 * pillPad;
        // At least 48 * s is kept for the pill, however narrow the count. A day without
        // engagements has no pill and leaves the whole width to its number.
        const qreal pillX = list.isEmpty() ? inner.right() : inner.right() - std::max(48 * s, pillW);
        // The day's number steps down until it stands clear of the count pill.
        const QString dayText = QString::number(it.key().day());
        qreal dayPx = 64 * s;
        // A gap of 8 to the pill is part of the test. The number shrinks in steps of 2 and stops
        // at about 16 even if it still does not fit.
        while (dayPx > 16 && textWidth(KioskPaint::font(dayPx, QFont::Medium, true), dayText) + 8 > pillX - inner.left())
            dayPx -= 2;
        const QFont dayFont = KioskPaint::font(dayPx, QFont::Medium, true);
        const qreal dayH = QFontMetricsF(dayFont).height();
        const qreal dayW = line(p, QRectF(inner.left(), inner.top() + dayTop, pillX - inner.left(), dayH), dayText,
                                dayFont, Qt::white);
        m_drawn << DrawnBox{QStringLiteral("day"), QRectF(inner.left(), inner.top() + dayTop, dayW, dayH), i,
                            textWidth(dayFont, dayText) <= pillX - inner.left()};
        if (!list.isEmpty()) {
            const QPointF at(pillX, inner.top() + dayTop + dayH / 2 - pillH / 2);
            pill(p, at, pillH, count, pillFont, isToday ? colour(Kiosk::kOrange, 0.25) : colour(Kiosk::kGreen, 0.2),
                 isToday ? colour(Kiosk::kOrange) : colour(Kiosk::kGreen), pillPad);
            m_drawn << DrawnBox{QStringLiteral("count"), QRectF(at, QSizeF(pillW, pillH)), i, true};
        }
        qreal y = inner.top() + dayTop + dayH + 18 * s;
        if (list.isEmpty()) {
            line(p, QRectF(inner.left(), y, inner.width(), 40 * s), QStringLiteral("\u2014"),
                 KioskPaint::font(std::max(18.0, 30 * s)), white(0.25));
        } else {
            // Declared outside the loop because the "+n more" test below needs to know how many
            // entries were drawn.
            int k = 0;
            for (; k < std::min<qsizetype>(4, list.size()); ++k) {
                // An engagement shows only when its time and a line of its title fit.
                if (y + timeStep + titleLine > inner.bottom())
                    break;
                const QJsonObject &e = list[k];
                const QString start = sceneText(e, "startTime");
                const qreal tw = line(p, QRectF(inner.left(), y, inner.width(), timeH), start, timeFont, accentOf(e));
                m_drawn << DrawnBox{QStringLiteral("time"), QRectF(inner.left(), y, tw, timeH), i, true};
                y += timeStep;
                // The check above leaves room for at least one line, so this is 1 or 2. With a
                // line of 30, a remainder of 70 gives two lines and 40 gives one.
                const int lines = std::min(2, int((inner.bottom() - y) / titleLine));
                const qreal used = wrapped(p, QRectF(inner.left(), y, inner.width(), lines * titleLine), Tv::titleOf(e),
                                           titleFont, Qt::white, lines);
                m_drawn << DrawnBox{QStringLiteral("title"), QRectF(inner.left(), y, inner.width(), used), i, true};
                // Moves on by the height the title really took, so a short title leaves more room
                // for the next engagement.
                y += used + 16 * s;
            }
            // Shown only when all four entries were drawn, since the number is the list's size
            // less 4: six engagements give "+2 more". After an early break that number would not
            // match what is on the screen.
            if (list.size() > 4 && k == 4 && y + moreH <= inner.bottom()) {
                const QString more = L10n::trArgs(QStringLiteral("+%s more"), {list.size() - 4});
                const qreal mw = line(p, QRectF(inner.left(), y, inner.width(), moreH), more, moreFont, white(0.5));
                m_drawn << DrawnBox{QStringLiteral("more"), QRectF(inner.left(), y, mw, moreH), i, true};
            }
        }
        p.restore();
    }
}

// Draws up to five engagement cards and, below them, up to three room bookings when there are
// fewer than four engagements. With nothing of either kind, an icon and a sentence are centred in
// the body instead.
void TvSceneView::paintToday(QPainter &p, qreal top)
{
    const auto ofToday = m_sceneData.ofToday();
    const auto salas = m_sceneData.salasHoje();
    if (ofToday.isEmpty() && salas.isEmpty()) {
        const qreal mid = top + (height() - top) / 2;
        Icon::paint(p, QRectF(0, mid - 120, width(), 120), QStringLiteral("event_available"), 110, white(0.18));
        line(p, QRectF(0, mid + 10, width(), 44), L10n::tr(QStringLiteral("Nothing scheduled today.")), KioskPaint::font(30),
             white(0.4), Qt::AlignCenter);
        return;
    }
    qreal y = top;
    const qreal cardH = 104;
    // Each card takes 104 and a gap of 14, so the fifth one ends at 64 + 4 * 118 + 104 = 640.
    for (int i = 0; i < std::min<qsizetype>(5, ofToday.size()); ++i) {
        const QJsonObject &e = ofToday[i];
        const bool now = Tv::isHappening(e, m_sceneData.hoje, m_sceneData.agora);
        const QRectF card(0, y, width(), cardH);
        p.setBrush(now ? colour(Kiosk::kGreen, 0.12) : colour(kPanel));
        p.setPen(now ? QPen(colour(Kiosk::kGreen), 3) : QPen(colour(kPanelBorder), 1));
        p.drawRoundedRect(card.adjusted(1, 1, -1, -1), 18, 18);
        const QRectF inner = card.adjusted(28, 14, -28, -14);
        line(p, QRectF(inner.left(), inner.top(), 112, inner.height()), sceneText(e, "startTime"), KioskPaint::font(38, QFont::Medium, true),
             Qt::white);
        qreal right = inner.right();
        if (now) {
            const QFont nf = KioskPaint::font(18, QFont::ExtraBold, false, 2);
            // The 32 is the padding of 16 on both sides that pill() is given below. The width is
            // needed beforehand, as the pill is placed from its right edge.
            const qreal w = QFontMetricsF(nf).horizontalAdvance(L10n::get(QStringLiteral("NOW"))) + 32;
            pill(p, QPointF(inner.right() - w, inner.center().y() - 18), 36, L10n::get(QStringLiteral("NOW")), nf,
                 colour(Kiosk::kGreen), Qt::white, 16);
            // The title box ends at this edge, so a title wraps 20 before the "NOW" pill.
            right -= w + 20;
        }
        // The 136 taken off the width is the 112 of the time column and its gap of 24.
        const QRectF titleBox(inner.left() + 112 + 24, inner.top(), right - inner.left() - 136, inner.height());
        const QFont tf = KioskPaint::font(28, QFont::DemiBold);
        const bool event = isEvent(e);
        const qreal tfH = QFontMetricsF(tf).lineSpacing();
        // An estimate used to centre the block: a title 900 long in a box of 700 gives 1.29,
        // rounded up to 2. An empty title gives 0, which the next line raises to 1.
        const qreal lines = std::min(2.0, std::ceil(QFontMetricsF(tf).horizontalAdvance(Tv::titleOf(e)) / titleBox.width()));
        const qreal blockH = std::max(1.0, lines) * tfH + (event ? 24 : 0);
        qreal ty = titleBox.center().y() - blockH / 2;
        // The returned height moves ty to just under the title, where the "Event" line follows.
        ty += wrapped(p, QRectF(titleBox.left(), ty, titleBox.width(), 2 * tfH), Tv::titleOf(e), tf, Qt::white, 2);
        if (event)
            line(p, QRectF(titleBox.left(), ty, titleBox.width(), 24), L10n::get(QStringLiteral("Event")).toUpper(),
                 KioskPaint::font(16, QFont::ExtraBold, false, 2), colour(Kiosk::kOrange));
        y += cardH + 14;
    }
    // From four engagements on, the room bookings are left out to save height, though contagem()
    // still counts them in the title.
    if (!salas.isEmpty() && ofToday.size() < 4) {
        y += 12;
        for (int i = 0; i < std::min<qsizetype>(3, salas.size()); ++i) {
            const QJsonObject &r = salas[i];
            line(p, QRectF(8, y, 150, 40), Kiosk::spanText(r), KioskPaint::font(24, QFont::DemiBold), Qt::white);
            line(p, QRectF(8 + 150, y, width() - 158, 40), Tv::roomText(r), KioskPaint::font(22, QFont::Normal, false, 1.5),
                 white(0.5));
            y += 48;
        }
    }
}

// Draws the entries outside the week in one or two columns, filled downwards, the left one first.
// leftColumnCount() decides the split.
void TvSceneView::paintNext(QPainter &p, qreal top)
{
    const auto all = m_sceneData.outsideWeek();
    // The limit of 8 has to agree with the one in leftColumnCount(), which counts the entries on
    // its own.
    const QList<QJsonObject> taken = all.mid(0, 8);
    const int leftCount = leftColumnCount();
    // If the left column holds the whole list there is no second one, and the rows get the full
    // width.
    const bool two = leftCount < taken.size();
    const qreal colW = two ? (width() - 48) / 2 : width();
    const qreal rowH = 108;
    const QDate today = m_sceneData.agora.date();
    for (qsizetype i = 0; i < taken.size(); ++i) {
        const bool right = i >= leftCount;
        // Rows start again at the top in the right column: with four on the left, entry 4 becomes
        // row 0 there and entry 7 row 3.
        const qsizetype row = right ? i - leftCount : i;
        const QRectF r(right ? colW + 48 : 0, top + row * rowH, colW, rowH - 14);
        const QJsonObject &e = taken[i];
        // An entry may have no date; its month and day number then stay blank and the rest of the
        // row is still drawn.
        const auto d = Tv::calendarDate(e);
        const QColor accent = accentOf(e);
        line(p, QRectF(r.left(), r.top() + 4, 92, 22), d ? DateFormat::format(*d, QStringLiteral("MMM")).toUpper() : QString(),
             KioskPaint::font(17, QFont::ExtraBold, false, 2), accent, Qt::AlignHCenter | Qt::AlignVCenter);
        line(p, QRectF(r.left(), r.top() + 26, 92, 56), d ? QString::number(d->day()) : QString(), KioskPaint::font(50, QFont::Medium, true),
             Qt::white, Qt::AlignHCenter | Qt::AlignVCenter);
        const QRectF textBox(r.left() + 92 + 20, r.top(), r.width() - 112, r.height());
        const QFont tf = KioskPaint::font(26, QFont::DemiBold);
        // y lands 4 below the title's real height, so the date line moves down when the title
        // takes two lines.
        qreal y = textBox.top() + wrapped(p, QRectF(textBox.left(), textBox.top(), textBox.width(), 70), Tv::titleOf(e), tf,
                                          Qt::white, 2) + 4;
        QString when = d ? DateFormat::format(*d, QStringLiteral("EEE, MMM d")) : QString();
        if (!sceneText(e, "startTime").isEmpty())
            when += QStringLiteral(" \u00B7 ") + sceneText(e, "startTime");
        const QFont wf = KioskPaint::font(19);
        const qreal w = line(p, QRectF(textBox.left(), y, textBox.width(), 28), when, wf, white(0.5));
        const QString note = Tv::comingNote(e, today);
        // The note follows 14 after the drawn end of the date text and may use what is left of the
        // line.
        if (!note.isEmpty())
            line(p, QRectF(textBox.left() + w + 14, y, textBox.width() - w - 14, 28), note, KioskPaint::font(19, QFont::Bold), accent);
    }
}

// Draws a grid of room cards, four across on a width over 1100 and otherwise two. The card's size
// is settled first, the type scale follows from it, and inside the card the room's name and the
// booking lines share what height remains.
void TvSceneView::paintRooms(QPainter &p, qreal top)
{
    const auto rooms = RoomBooking::displayOrder();
    const int cols = width() > 1100 ? 4 : 2;
    const qreal gap = 16;
    const qreal cardW = (width() - gap * (cols - 1)) / cols;
    qreal cardH = cardW / 1.15;
    // Division rounded up, so a last row that is not full still counts: five rooms in four columns
    // make two rows.
    const int rows = (int(rooms.size()) + cols - 1) / cols;
    // A short screen makes the cards lower rather than cutting them; they keep the
    // column's width, so the room's name and state keep their room across.
    const qreal fitH = (height() - top - gap * (rows - 1)) / rows;
    // With two rows in a height of 600, fitH is (600 - 64 - 16) / 2 = 260, so a card 364 wide
    // drops from about 316 to 260. A window too low for any card gives a value of zero or less,
    // which is ignored so that heights stay positive.
    if (cardH > fitH && fitH > 0)
        cardH = fitH;
    // Type follows the card: full size on a wall, smaller in a small window.
    const qreal s = std::clamp(std::min(cardW / 364.0, cardH / 316.0), 0.4, 1.0);
    for (int i = 0; i < rooms.size(); ++i) {
        const RoomType room = rooms[i];
        const QRectF card((i % cols) * (cardW + gap), top + (i / cols) * (cardH + gap), cardW, cardH);
        m_cards << card;
        const auto list = m_sceneData.todayRoom(room);
        // A single booking that covers the present minute is enough to turn the whole card to "In
        // use".
        const bool busy = std::any_of(list.cbegin(), list.cend(),
                                      [&](const QJsonObject &r) { return Tv::coversMoment(r, m_sceneData.agora); });
        p.save();
        p.setClipRect(card, Qt::IntersectClip);
        p.setBrush(busy ? colour(Kiosk::kRed, 0.12) : colour(kPanel));
        p.setPen(busy ? QPen(colour(Kiosk::kRed), 3) : QPen(colour(kPanelBorder), 1));
        p.drawRoundedRect(card.adjusted(1, 1, -1, -1), 20, 20);
        const QRectF inner =
            card.adjusted(std::max(14.0, 26 * s), std::max(12.0, 24 * s), -std::max(14.0, 26 * s), -std::max(12.0, 24 * s));
        const QColor state = colour(busy ? Kiosk::kRed : Kiosk::kGreen);
        const qreal dot = std::max(4.0, 6 * s);
        const qreal stateH = std::max(18.0, 26 * s);
        p.setPen(Qt::NoPen);
        p.setBrush(state);
        p.drawEllipse(QPointF(inner.left() + dot, inner.top() + stateH / 2), dot, dot);
        // The state is read in full: its type steps down before it would be cut.
        const QString stateText = busy ? L10n::tr(QStringLiteral("In use")) : L10n::tr(QStringLiteral("Free now"));
        // The extra term makes up for the dot's minimum radius. At full scale the text starts 22
        // in; at 0.4 the dot is 8 across and not 4.8, so 3.2 is added and the gap after the dot
        // keeps its proportion.
        const qreal stateLeft = inner.left() + 22 * s + std::max(0.0, 2 * dot - 12 * s);
        const qreal stateRoom = inner.right() - stateLeft;
        // Shrinks by 1 at a time down to 10. The box recorded below notes whether the state fitted
        // whole at the size reached.
        qreal statePx = std::max(14.0, 18 * s);
        while (statePx > 10 && textWidth(KioskPaint::font(statePx, QFont::Bold), stateText) > stateRoom)
            statePx -= 1;
        const QFont stateFont = KioskPaint::font(statePx, QFont::Bold);
        const qreal sw = line(p, QRectF(stateLeft, inner.top(), stateRoom, stateH), stateText, stateFont, state);
        m_drawn << DrawnBox{QStringLiteral("state"), QRectF(inner.left(), inner.top(), stateLeft - inner.left() + sw, stateH),
                            i, textWidth(stateFont, stateText) <= stateRoom};
        qreal y = inner.top() + std::max(stateH + 6, 40 * s);
        // The bookings are what the card is for: the room's name gives way to them. It
        // steps down from two large lines to one small one, and only then do the
        // booking lines close up, so a long or translated name never hides a booking.
        const int shown = list.isEmpty() ? 1 : int(std::min<qsizetype>(4, list.size()));
        const QString label = RoomBooking::roomLabel(room);
        const qreal entryMax = std::max(18.0, 32 * s);
        const qreal nameGap = 14 * s;
        // The height left for the name once the bookings have their full lines. A card 316 high at
        // scale 1 has its name at 64 and its inner edge at 292, so four bookings leave 292 - 64 -
        // 14 - 128 = 86. It can be negative in a small card; no size fits then.
        const qreal nameBudget = inner.bottom() - y - nameGap - shown * entryMax;
        const int largest = std::max(16, int(std::lround(34 * s)));
        QFont nameFont = KioskPaint::font(largest, QFont::Medium, true);
        int nameLines = 2;
        // Tries sizes downwards by 2, first with the lines the label really needs, then, from
        // about 22 * s down, with one line. The first fit wins. If none fits, the values of the
        // last size tried remain in use.
        for (int pt = largest; pt >= 14; pt -= 2) {
            nameFont = KioskPaint::font(pt, QFont::Medium, true);
            nameLines = wrappedLineCount(label, nameFont, inner.width(), 2);
            if (nameLines * QFontMetricsF(nameFont).lineSpacing() <= nameBudget)
                break;
            if (pt <= std::max(14, int(std::lround(22 * s)))) // small type fits on one line, cut with an ellipsis
                nameLines = 1;
            if (nameLines * QFontMetricsF(nameFont).lineSpacing() <= nameBudget)
                break;
        }
        const qreal nameH = nameLines * QFontMetricsF(nameFont).lineSpacing();
        // Shares what the name leaves among the lines, between 18 and entryMax. With a name 82
        // high in that same card, (296 - 64 - 82 - 14) / 4 = 34 is cut to 32. The inner min()
        // keeps the lower bound from passing the upper one, which std::clamp requires.
        const qreal entryH = std::clamp((inner.bottom() + 4 - y - nameH - nameGap) / shown, std::min(18.0, entryMax), entryMax);
        const qreal usedName = wrapped(p, QRectF(inner.left(), y, inner.width(), nameH), label, nameFont, Qt::white, nameLines);
        m_drawn << DrawnBox{QStringLiteral("room"), QRectF(inner.left(), y, inner.width(), usedName), i,
                            wrappedLineCount(label, nameFont, inner.width(), 3) <= nameLines};
        y += usedName + nameGap;
        // At full line height the type follows the scale, held at the point where 32 * s reaches
        // 18. Closed-up lines use 62% of their height, so 24 gives 14, and never less than 12.
        const int entryPt = entryH >= entryMax ? int(std::lround(21 * std::max(s, 18.0 / 32))) : std::max(12, int(entryH * 0.62));
        // Cleared before the empty case leaves the loop, so a room whose bookings are gone does
        // not keep its old spans.
        m_shownSpans[room].clear();
        if (list.isEmpty()) {
            const QString free = L10n::tr(QStringLiteral("Free all day"));
            const QFont ff = KioskPaint::font(std::min(20, entryPt));
            const qreal fw = line(p, QRectF(inner.left(), y, inner.width(), entryH - 2), free, ff, white(0.45));
            m_drawn << DrawnBox{QStringLiteral("free"), QRectF(inner.left(), y, fw, entryH - 2), i, true};
            // The early exit needs its own restore to match the save at the top of the card.
            p.restore();
            continue;
        }
        for (int k = 0; k < shown; ++k) {
            const bool now = Tv::coversMoment(list[k], m_sceneData.agora);
            const QFont ef = KioskPaint::font(entryPt, now ? QFont::Bold : QFont::Normal);
            const qreal ew = line(p, QRectF(inner.left(), y, inner.width(), entryH - 2), Kiosk::spanText(list[k]), ef,
                                  now ? QColor(Qt::white) : white(0.5));
            // Lines at their minimum height can still run past the card, where the clip cuts them.
            // Only a line that ends within the card is recorded as shown.
            if (y + entryH - 2 <= card.bottom()) {
                m_shownSpans[room] << Kiosk::spanText(list[k]);
                m_drawn << DrawnBox{QStringLiteral("booking"), QRectF(inner.left(), y, ew, entryH - 2), i, true};
            }
            y += entryH;
        }
        p.restore();
    }
}
