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

constexpr qreal kTitleRow = 44;
constexpr qreal kGapAfterTitle = 20;

QString sceneText(const QJsonObject &o, const char *key)
{
    return o.value(QLatin1String(key)).toString();
}

bool isEvent(const QJsonObject &e)
{
    return sceneText(e, "kind") == u"EVENT";
}

QColor accentOf(const QJsonObject &e)
{
    return colour(isEvent(e) ? Kiosk::kOrange : Kiosk::kGreen);
}

// How many lines `text` takes, wrapped to `width`, up to `most`.
int wrappedLineCount(const QString &text, const QFont &font, qreal width, int most)
{
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    int n = 0;
    while (n < most) {
        QTextLine l = layout.createLine();
        if (!l.isValid())
            break;
        l.setLineWidth(width);
        ++n;
    }
    layout.endLayout();
    return std::max(1, n);
}

} // namespace

TvSceneView::TvSceneView(Tv::Scene currentScene, const Tv::TvData &flowData, QWidget *parent)
    : QWidget(parent), m_currentScene(currentScene), m_sceneData(flowData)
{
    setObjectName(QStringLiteral("tvScene_") + Tv::sceneName(currentScene));
    setAccessibleName(titulo(currentScene));
}

void TvSceneView::setSceneData(const Tv::TvData &flowData)
{
    m_sceneData = flowData;
    setAccessibleName(titulo(m_currentScene));
    update();
}

QString TvSceneView::titulo(Tv::Scene currentScene)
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
    switch (m_currentScene) {
    case Tv::Scene::semana:
        paintWeek(p, paintTitle(p, titulo(m_currentScene), colour(Kiosk::kGreen), contagem()));
        break;
    case Tv::Scene::hoje:
        paintToday(p, paintTitle(p, titulo(m_currentScene), colour(Kiosk::kOrange), contagem()));
        break;
    case Tv::Scene::proximos:
        paintNext(p, paintTitle(p, titulo(m_currentScene), colour(Kiosk::kGreen), contagem()));
        break;
    case Tv::Scene::salas:
        paintRooms(p, paintTitle(p, titulo(m_currentScene), white(0.6), contagem()));
        break;
    case Tv::Scene::filme: break;
    }
}

qreal TvSceneView::paintTitle(QPainter &p, const QString &title, const QColor &c, const QString &count)
{
    const QFont f = KioskPaint::font(22, QFont::Bold, false, 4);
    qreal x = line(p, QRectF(0, 0, width() * 0.6, kTitleRow), title.toUpper(), f, c);
    x += 16;
    if (!count.isEmpty()) {
        QColor fill = c;
        fill.setAlphaF(0.18f);
        x += pill(p, QPointF(x, (kTitleRow - 32) / 2), 32, count, KioskPaint::font(18, QFont::Bold), fill, c, 14) + 16;
    }
    p.fillRect(QRectF(x, kTitleRow / 2, width() - x, 1), white(0.12));
    return kTitleRow + kGapAfterTitle;
}

void TvSceneView::paintWeek(QPainter &p, qreal top)
{
    const auto week = m_sceneData.semanaPorDia();
    const QDate today = m_sceneData.agora.date();
    const qreal gap = 16;
    const qreal colW = (width() - gap * 4) / 5;
    const qreal colH = height() - top;
    int i = 0;
    for (auto it = week.cbegin(); it != week.cend(); ++it, ++i) {
        const QRectF col(i * (colW + gap), top, colW, colH);
        const bool isToday = it.key() == today;
        p.save();
        if (it.key() < today)
            p.setOpacity(0.45);
        p.setBrush(isToday ? colour(Kiosk::kOrange, 0.10) : colour(kPanel));
        p.setPen(isToday ? QPen(colour(Kiosk::kOrange), 3) : QPen(colour(kPanelBorder), 1));
        p.drawRoundedRect(col.adjusted(1, 1, -1, -1), 18, 18);
        const QRectF inner = col.adjusted(22, 20, -22, -20);
        line(p, QRectF(inner.left(), inner.top(), inner.width(), 24), DateFormat::format(it.key(), QStringLiteral("EEE")).toUpper(),
             KioskPaint::font(18, QFont::ExtraBold, false, 2), isToday ? colour(Kiosk::kOrange) : white(0.55));
        const QFont dayFont = KioskPaint::font(64, QFont::Medium, true);
        const qreal dayH = QFontMetricsF(dayFont).height();
        line(p, QRectF(inner.left(), inner.top() + 26, inner.width(), dayH), QString::number(it.key().day()), dayFont,
             Qt::white);
        const QList<QJsonObject> &list = it.value();
        if (!list.isEmpty())
            pill(p, QPointF(inner.right() - 48, inner.top() + 26 + dayH / 2 - 17), 34, QString::number(list.size()),
                 KioskPaint::font(18, QFont::Bold), isToday ? colour(Kiosk::kOrange, 0.25) : colour(Kiosk::kGreen, 0.2),
                 isToday ? colour(Kiosk::kOrange) : colour(Kiosk::kGreen), 13);
        qreal y = inner.top() + 26 + dayH + 18;
        if (list.isEmpty()) {
            line(p, QRectF(inner.left(), y, inner.width(), 40), QStringLiteral("\u2014"), KioskPaint::font(30), white(0.25));
        } else {
            const QFont timeFont = KioskPaint::font(18, QFont::Bold);
            const QFont titleFont = KioskPaint::font(22, QFont::DemiBold);
            for (int k = 0; k < std::min<qsizetype>(4, list.size()); ++k) {
                const QJsonObject &e = list[k];
                line(p, QRectF(inner.left(), y, inner.width(), 24), sceneText(e, "startTime"), timeFont, accentOf(e));
                y += 26;
                y += wrapped(p, QRectF(inner.left(), y, inner.width(), 80), Tv::titleOf(e), titleFont, Qt::white, 2);
                y += 16;
            }
            if (list.size() > 4)
                line(p, QRectF(inner.left(), y, inner.width(), 26),
                     L10n::trArgs(QStringLiteral("+%s more"), {list.size() - 4}), KioskPaint::font(18), white(0.5));
        }
        p.restore();
    }
}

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
            const qreal w = QFontMetricsF(nf).horizontalAdvance(L10n::get(QStringLiteral("NOW"))) + 32;
            pill(p, QPointF(inner.right() - w, inner.center().y() - 18), 36, L10n::get(QStringLiteral("NOW")), nf,
                 colour(Kiosk::kGreen), Qt::white, 16);
            right -= w + 20;
        }
        const QRectF titleBox(inner.left() + 112 + 24, inner.top(), right - inner.left() - 136, inner.height());
        const QFont tf = KioskPaint::font(28, QFont::DemiBold);
        const bool event = isEvent(e);
        const qreal tfH = QFontMetricsF(tf).lineSpacing();
        const qreal lines = std::min(2.0, std::ceil(QFontMetricsF(tf).horizontalAdvance(Tv::titleOf(e)) / titleBox.width()));
        const qreal blockH = std::max(1.0, lines) * tfH + (event ? 24 : 0);
        qreal ty = titleBox.center().y() - blockH / 2;
        ty += wrapped(p, QRectF(titleBox.left(), ty, titleBox.width(), 2 * tfH), Tv::titleOf(e), tf, Qt::white, 2);
        if (event)
            line(p, QRectF(titleBox.left(), ty, titleBox.width(), 24), L10n::get(QStringLiteral("Event")).toUpper(),
                 KioskPaint::font(16, QFont::ExtraBold, false, 2), colour(Kiosk::kOrange));
        y += cardH + 14;
    }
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

void TvSceneView::paintNext(QPainter &p, qreal top)
{
    const auto all = m_sceneData.outsideWeek();
    const QList<QJsonObject> taken = all.mid(0, 8);
    const int leftCount = leftColumnCount();
    const bool two = leftCount < taken.size();
    const qreal colW = two ? (width() - 48) / 2 : width();
    const qreal rowH = 108;
    const QDate today = m_sceneData.agora.date();
    for (qsizetype i = 0; i < taken.size(); ++i) {
        const bool right = i >= leftCount;
        const qsizetype row = right ? i - leftCount : i;
        const QRectF r(right ? colW + 48 : 0, top + row * rowH, colW, rowH - 14);
        const QJsonObject &e = taken[i];
        const auto d = Tv::calendarDate(e);
        const QColor accent = accentOf(e);
        line(p, QRectF(r.left(), r.top() + 4, 92, 22), d ? DateFormat::format(*d, QStringLiteral("MMM")).toUpper() : QString(),
             KioskPaint::font(17, QFont::ExtraBold, false, 2), accent, Qt::AlignHCenter | Qt::AlignVCenter);
        line(p, QRectF(r.left(), r.top() + 26, 92, 56), d ? QString::number(d->day()) : QString(), KioskPaint::font(50, QFont::Medium, true),
             Qt::white, Qt::AlignHCenter | Qt::AlignVCenter);
        const QRectF textBox(r.left() + 92 + 20, r.top(), r.width() - 112, r.height());
        const QFont tf = KioskPaint::font(26, QFont::DemiBold);
        qreal y = textBox.top() + wrapped(p, QRectF(textBox.left(), textBox.top(), textBox.width(), 70), Tv::titleOf(e), tf,
                                          Qt::white, 2) + 4;
        QString when = d ? DateFormat::format(*d, QStringLiteral("EEE, MMM d")) : QString();
        if (!sceneText(e, "startTime").isEmpty())
            when += QStringLiteral(" \u00B7 ") + sceneText(e, "startTime");
        const QFont wf = KioskPaint::font(19);
        const qreal w = line(p, QRectF(textBox.left(), y, textBox.width(), 28), when, wf, white(0.5));
        const QString note = Tv::comingNote(e, today);
        if (!note.isEmpty())
            line(p, QRectF(textBox.left() + w + 14, y, textBox.width() - w - 14, 28), note, KioskPaint::font(19, QFont::Bold), accent);
    }
}

void TvSceneView::paintRooms(QPainter &p, qreal top)
{
    const auto rooms = RoomBooking::displayOrder();
    const int cols = width() > 1100 ? 4 : 2;
    const qreal gap = 16;
    qreal cardW = (width() - gap * (cols - 1)) / cols;
    qreal cardH = cardW / 1.15;
    const int rows = (int(rooms.size()) + cols - 1) / cols;
    // Cards keep their shape; a short screen makes them smaller rather than cutting them.
    const qreal fitH = (height() - top - gap * (rows - 1)) / rows;
    if (cardH > fitH && fitH > 0) {
        cardH = fitH;
        cardW = cardH * 1.15;
    }
    for (int i = 0; i < rooms.size(); ++i) {
        const RoomType room = rooms[i];
        const QRectF card((i % cols) * (cardW + gap), top + (i / cols) * (cardH + gap), cardW, cardH);
        const auto list = m_sceneData.todayRoom(room);
        const bool busy = std::any_of(list.cbegin(), list.cend(),
                                      [&](const QJsonObject &r) { return Tv::coversMoment(r, m_sceneData.agora); });
        p.setBrush(busy ? colour(Kiosk::kRed, 0.12) : colour(kPanel));
        p.setPen(busy ? QPen(colour(Kiosk::kRed), 3) : QPen(colour(kPanelBorder), 1));
        p.drawRoundedRect(card.adjusted(1, 1, -1, -1), 20, 20);
        const QRectF inner = card.adjusted(26, 24, -26, -24);
        const QColor state = colour(busy ? Kiosk::kRed : Kiosk::kGreen);
        p.setPen(Qt::NoPen);
        p.setBrush(state);
        p.drawEllipse(QPointF(inner.left() + 6, inner.top() + 13), 6, 6);
        line(p, QRectF(inner.left() + 22, inner.top(), inner.width() - 22, 26),
             busy ? L10n::tr(QStringLiteral("In use")) : L10n::tr(QStringLiteral("Free now")), KioskPaint::font(18, QFont::Bold), state);
        qreal y = inner.top() + 40;
        // The bookings are what the card is for: the room's name gives way to them. It
        // steps down from two large lines to one small one, and only then do the
        // booking lines close up, so a long or translated name never hides a booking.
        const int shown = list.isEmpty() ? 1 : int(std::min<qsizetype>(4, list.size()));
        const QString label = RoomBooking::roomLabel(room);
        qreal entryH = 32;
        qreal nameBudget = inner.bottom() - y - 14 - shown * entryH;
        QFont nameFont = KioskPaint::font(34, QFont::Medium, true);
        int nameLines = 2;
        for (int pt = 34; pt >= 16; pt -= 2) {
            nameFont = KioskPaint::font(pt, QFont::Medium, true);
            nameLines = wrappedLineCount(label, nameFont, inner.width(), 2);
            if (nameLines * QFontMetricsF(nameFont).lineSpacing() <= nameBudget)
                break;
            if (pt <= 22) // small type fits on one line, cut with an ellipsis
                nameLines = 1;
            if (nameLines * QFontMetricsF(nameFont).lineSpacing() <= nameBudget)
                break;
        }
        const qreal nameH = nameLines * QFontMetricsF(nameFont).lineSpacing();
        entryH = std::clamp((inner.bottom() + 4 - y - nameH - 14) / shown, 18.0, 32.0);
        y += wrapped(p, QRectF(inner.left(), y, inner.width(), nameH), label, nameFont, Qt::white, nameLines) + 14;
        const int entryPt = entryH >= 32 ? 21 : std::max(12, int(entryH * 0.62));
        m_shownSpans[room].clear();
        if (list.isEmpty()) {
            line(p, QRectF(inner.left(), y, inner.width(), entryH - 2), L10n::tr(QStringLiteral("Free all day")),
                 KioskPaint::font(std::min(20, entryPt)), white(0.45));
            continue;
        }
        for (int k = 0; k < shown; ++k) {
            const bool now = Tv::coversMoment(list[k], m_sceneData.agora);
            line(p, QRectF(inner.left(), y, inner.width(), entryH - 2), Kiosk::spanText(list[k]),
                 KioskPaint::font(entryPt, now ? QFont::Bold : QFont::Normal), now ? QColor(Qt::white) : white(0.5));
            if (y + entryH - 2 <= card.bottom())
                m_shownSpans[room] << Kiosk::spanText(list[k]);
            y += entryH;
        }
    }
}
