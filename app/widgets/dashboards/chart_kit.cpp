#include "widgets/dashboards/chart_kit.h"

#include "platform/reduced_motion.h"
#include "widgets/common/adaptive_panel_modal.h"
#include "widgets/common/icon.h"
#include "widgets/common/keyboard_access.h"
#include "widgets/common/palette_colors.h"
#include "widgets/dashboards/bars_chart.h"
#include "widgets/dashboards/donut.h"
#include "widgets/dashboards/lines_chart.h"

#include <QCache>
#include <QEasingCurve>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLayoutItem>
#include <QRawFont>
#include <QTextLayout>
#include <QMouseEvent>
#include <QToolTip>
#include <QPainter>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace ChartKit {

int durationText(int ms)
{
    const auto motion = ReducedMotion::instance();
    return motion && motion->enabled() ? 0 : Motion::duration(ms);
}

namespace {

// ---- Texts laid out once

struct TextKey
{
    QString text;
    QFont baseFont;
    bool operator==(const TextKey &o) const { return text == o.text && baseFont == o.baseFont; }
};

size_t qHash(const TextKey &c, size_t seed = 0)
{
    return qHashMulti(seed, c.text, c.baseFont);
}

struct CutKey
{
    QString text;
    QFont baseFont;
    int widthPx;
    bool operator==(const CutKey &o) const
    {
        return widthPx == o.widthPx && text == o.text && baseFont == o.baseFont;
    }
};

size_t qHash(const CutKey &c, size_t seed = 0)
{
    return qHashMulti(seed, c.text, c.baseFont, c.widthPx);
}

// A line laid out: its glyphs placed from the line's top left, its natural width and
// height (the tallest font the line falls back to included).
struct ReadyLine
{
    QList<QGlyphRun> stretches;
    double widthPx = 0;
    double height = 0;
    // Where its glyphs put ink, from the line's top left, and the same a pixel wider all
    // round for their smoothed edges.
    QRectF ink;
    QRectF inkWithMargin;
};

struct ImageKey
{
    QString text;
    QFont baseFont;
    QRgb colour;
    QRgb background;
    QPointF fraction;
    qreal scaleFactor;
    bool operator==(const ImageKey &o) const
    {
        return colour == o.colour && background == o.background && fraction == o.fraction && scaleFactor == o.scaleFactor && text == o.text
               && baseFont == o.baseFont;
    }
};

size_t qHash(const ImageKey &c, size_t seed = 0)
{
    return qHashMulti(seed, c.text, c.baseFont, c.colour, c.background, c.fraction.x(), c.fraction.y(), c.scaleFactor);
}

// A few dashboards' worth of texts; the least recently used go first.
constexpr int kSavedTexts = 3000;

ReadyLine readyLine(const QFont &baseFont, const QString &text)
{
    static QCache<TextKey, ReadyLine> saved(kSavedTexts);
    TextKey keyName{text, baseFont};
    if (const ReadyLine *l = saved.object(keyName))
        return *l;
    auto *l = new ReadyLine;
    QTextLayout layout(text, baseFont);
    QTextOption textOption;
    textOption.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(textOption);
    layout.beginLayout();
    QTextLine rowLine = layout.createLine();
    if (rowLine.isValid()) {
        rowLine.setLineWidth(1e6);
        rowLine.setPosition(QPointF(0, 0));
    }
    layout.endLayout();
    if (rowLine.isValid()) {
        l->stretches = layout.glyphRuns();
        l->widthPx = rowLine.naturalTextWidth();
        l->height = rowLine.ascent() + rowLine.descent();
        // A run's own box is its line's; each glyph's box is its ink.
        for (const QGlyphRun &t : std::as_const(l->stretches)) {
            const QRawFont rawFontOfRun = t.rawFont();
            const QList<quint32> glyphs = t.glyphIndexes();
            const QList<QPointF> glyphPositions = t.positions();
            for (qsizetype i = 0; i < glyphs.size() && i < glyphPositions.size(); ++i)
                l->ink |= rawFontOfRun.boundingRect(glyphs[i]).translated(glyphPositions[i]);
        }
        if (!l->ink.isEmpty())
            l->inkWithMargin = l->ink.adjusted(-1, -1, 1, 1);
    }
    const ReadyLine lineCopy = *l;
    saved.insert(std::move(keyName), l);
    return lineCopy;
}

QString clipped(const QFont &baseFont, const QString &text, int widthPx)
{
    static QCache<CutKey, QString> savedList(kSavedTexts);
    CutKey keyName{text, baseFont, widthPx};
    if (const QString *c = savedList.object(keyName))
        return *c;
    const QString c = QFontMetrics(baseFont).elidedText(text, Qt::ElideRight, widthPx);
    savedList.insert(std::move(keyName), new QString(c));
    return c;
}

// The line blended onto `background` at the painter's place for `origin`, copied from a
// picture kept per text, font, colours and position between device pixels. False when
// the painter's transform is one a copy cannot follow.
bool drawOverBackground(QPainter &p, const ReadyLine &l, const QString &text, const QFont &baseFont,
                        const QPointF &origin, const QColor &background)
{
    const QTransform &m = p.deviceTransform();
    const qreal scaleFactor = m.m11();
    if (m.type() > QTransform::TxScale || scaleFactor <= 0 || !qFuzzyCompare(scaleFactor, m.m22()))
        return false;
    if (l.inkWithMargin.isEmpty())
        return true;
    // The text's origin on the device, its whole pixel and the fraction the glyphs are
    // placed by.
    const QPointF o = m.map(origin);
    const QPointF intOf(std::floor(o.x()), std::floor(o.y()));
    const QPointF fraction = o - intOf;
    const QRectF ink(fraction + l.inkWithMargin.topLeft() * scaleFactor, l.inkWithMargin.size() * scaleFactor);
    const QPoint inkCorner(int(std::floor(ink.left())), int(std::floor(ink.top())));
    static QCache<ImageKey, QImage> saved(16 * 1024);
    ImageKey keyName{text, baseFont, p.pen().color().rgba(), background.rgba(), fraction, scaleFactor};
    const QImage *image = saved.object(keyName);
    if (!image) {
        const QSize size(int(std::ceil(ink.right())) - inkCorner.x(), int(std::ceil(ink.bottom())) - inkCorner.y());
        auto *newWindow = new QImage(size, QImage::Format_ARGB32_Premultiplied);
        newWindow->fill(background);
        QPainter q(newWindow);
        q.setPen(p.pen());
        q.setTransform(QTransform(scaleFactor, 0, 0, scaleFactor, fraction.x() - inkCorner.x(), fraction.y() - inkCorner.y()));
        for (const QGlyphRun &glyphRun : std::as_const(l.stretches))
            q.drawGlyphRun(QPointF(0, 0), glyphRun);
        q.end();
        newWindow->setDevicePixelRatio(scaleFactor);
        saved.insert(std::move(keyName), newWindow, std::max<qsizetype>(1, newWindow->sizeInBytes() / 1024));
        image = newWindow;
        // A picture larger than the whole store was not kept; draw this once from it.
        if (!saved.contains(ImageKey{text, baseFont, p.pen().color().rgba(), background.rgba(), fraction, scaleFactor}))
            return false;
    }
    // Where the picture's corner falls on the device, back in the painter's terms.
    const QPointF targetValue = m.inverted().map(QPointF(intOf + QPointF(inkCorner)));
    p.drawImage(targetValue, *image);
    return true;
}

} // namespace

QColor cardSurface(bool dark)
{
    return dark ? QColor::fromRgba(0xFF121214) : QColor(Qt::white);
}

double measuredTextWidth(const QFont &baseFont, const QString &text)
{
    return text.isEmpty() ? 0.0 : readyLine(baseFont, text).widthPx;
}

void drawTextIn(QPainter &p, const QFont &baseFont, const QRectF &boxRect, int textAlignment, const QString &text,
                   double cutLevel, const QColor &background)
{
    if (text.isEmpty())
        return;
    // Lines of their own, and painters that cannot take glyph runs, go the long way.
    if (text.contains(u'\n') || text.contains(QChar::LineSeparator) || !p.transform().isAffine()) {
        p.save();
        p.setFont(baseFont);
        p.drawText(boxRect, textAlignment,
                   cutLevel >= 0 ? QFontMetrics(baseFont).elidedText(text, Qt::ElideRight, int(cutLevel)) : text);
        p.restore();
        return;
    }
    ReadyLine l = readyLine(baseFont, text);
    QString shownText = text;
    if (cutLevel >= 0 && l.widthPx > cutLevel) {
        shownText = clipped(baseFont, text, int(cutLevel));
        if (shownText.isEmpty())
            return;
        l = readyLine(baseFont, shownText);
    }
    double x = boxRect.left(), y = boxRect.top();
    if (textAlignment & Qt::AlignRight)
        x = boxRect.right() - l.widthPx;
    else if (textAlignment & Qt::AlignHCenter)
        x = boxRect.left() + (boxRect.width() - l.widthPx) / 2;
    if (textAlignment & Qt::AlignBottom)
        y = boxRect.bottom() - l.height;
    else if (textAlignment & Qt::AlignVCenter)
        y = boxRect.top() + (boxRect.height() - l.height) / 2;
    // As drawText does: cut to the box only what does not fit in it.
    const bool clip = !boxRect.contains(QRectF(x, y, l.widthPx, l.height));
    // A line taller than its box is cut to it; when its ink lies inside all the same, the
    // cut takes nothing and the kept picture serves.
    if (background.isValid() && background.alpha() == 255 && (!clip || boxRect.contains(l.ink.translated(x, y)))
        && drawOverBackground(p, l, shownText, baseFont, QPointF(x, y), background))
        return;
    if (clip) {
        p.save();
        p.setClipRect(boxRect, Qt::IntersectClip);
    }
    for (const QGlyphRun &glyphRun : std::as_const(l.stretches))
        p.drawGlyphRun(QPointF(x, y), glyphRun);
    if (clip)
        p.restore();
}

namespace {

struct DrawingKey
{
    QString nameText;
    QSizeF size;
    QPointF fraction;
    qreal scaleFactor;
    bool operator==(const DrawingKey &o) const
    {
        return size == o.size && fraction == o.fraction && scaleFactor == o.scaleFactor && nameText == o.nameText;
    }
};

size_t qHash(const DrawingKey &c, size_t seed = 0)
{
    return qHashMulti(seed, c.nameText, c.size.width(), c.size.height(), c.fraction.x(), c.fraction.y(), c.scaleFactor);
}

// Room around a shape in its picture, for the smoothing of its edges.
constexpr int kDrawingSlack = 2;

} // namespace

void drawSaved(QPainter &p, const QRectF &boxRect, const QString &nameText,
                      const std::function<void(QPainter &, const QRectF &)> &drawContent, const QColor &background)
{
    const bool opaque = background.isValid() && background.alpha() == 255;
    const QTransform &m = p.deviceTransform();
    const qreal scaleFactor = m.m11();
    // Only a shift, with the screen's even scale, can be copied pixel for pixel.
    if (m.type() > QTransform::TxScale || scaleFactor <= 0 || !qFuzzyCompare(scaleFactor, m.m22()) || boxRect.isEmpty()) {
        p.save();
        drawContent(p, boxRect);
        p.restore();
        return;
    }
    // Where the shape falls between device pixels is part of its look.
    const QPointF origin = m.map(boxRect.topLeft());
    const QPointF fraction(origin.x() - std::floor(origin.x()), origin.y() - std::floor(origin.y()));
    // Kilobytes of pictures kept: a few hundred small shapes.
    static QCache<DrawingKey, QImage> savedList(4096);
    DrawingKey keyName{opaque ? nameText + u'|' + QString::number(background.rgba(), 16) : nameText, boxRect.size(), fraction, scaleFactor};
    const QImage *image = savedList.object(keyName);
    if (!image) {
        const QSize size(int(std::ceil(boxRect.width() * scaleFactor + fraction.x())) + 2 * kDrawingSlack,
                            int(std::ceil(boxRect.height() * scaleFactor + fraction.y())) + 2 * kDrawingSlack);
        auto *newWindow = new QImage(size, QImage::Format_ARGB32_Premultiplied);
        newWindow->fill(opaque ? background : QColor(Qt::transparent));
        QPainter q(newWindow);
        q.setRenderHint(QPainter::Antialiasing);
        q.translate(kDrawingSlack + fraction.x(), kDrawingSlack + fraction.y());
        q.scale(scaleFactor, scaleFactor);
        drawContent(q, QRectF(QPointF(0, 0), boxRect.size()));
        q.end();
        newWindow->setDevicePixelRatio(scaleFactor);
        const int cost = std::max<qsizetype>(1, newWindow->sizeInBytes() / 1024);
        if (cost > savedList.maxCost()) {
            delete newWindow;
            p.save();
            drawContent(p, boxRect);
            p.restore();
            return;
        }
        savedList.insert(keyName, newWindow, cost);
        image = savedList.object(keyName);
    }
    p.drawImage(boxRect.topLeft() - (fraction + QPointF(kDrawingSlack, kDrawingSlack)) / scaleFactor, *image);
}

void roundedBox(QPainter &p, const QRectF &boxRect, double radiusX, double radiusY, const QColor &colour)
{
    // Whole numbers only: formatting a real number costs more than the copy saves.
    const QString nameText = QStringLiteral("box|") + QString::number(qRound(radiusX * 64)) + u'|'
                         + QString::number(qRound(radiusY * 64)) + u'|' + QString::number(colour.rgba64().toArgb32());
    drawSaved(p, boxRect, nameText, [&](QPainter &q, const QRectF &r) {
        q.setPen(Qt::NoPen);
        q.setBrush(colour);
        q.drawRoundedRect(r, radiusX, radiusY);
    });
}

void drawIcon(QPainter &p, const QRectF &boxRect, const QString &nameText, int size, const QColor &colour)
{
    const QPen dayBefore = p.pen();
    p.setPen(colour);
    drawTextIn(p, Icon::font(size), boxRect, Qt::AlignCenter, Icon::glyph(nameText));
    p.setPen(dayBefore);
}

namespace {

QVariantAnimation *newAnimation(QWidget *owner, double *progress, int ms, QEasingCurve curve)
{
    auto *a = new QVariantAnimation(owner);
    a->setStartValue(0.0);
    a->setEndValue(1.0);
    a->setDuration(ms);
    a->setEasingCurve(curve);
    QObject::connect(a, &QVariantAnimation::valueChanged, owner, [owner, progress](const QVariant &v) {
        *progress = v.toDouble();
        owner->update();
    });
    return a;
}

// The room kept between two labels of the horizontal axis.
constexpr double kSlackBetweenLabels = 6;
// Room on either side of a label's text inside its box: a glyph's ink may reach past
// its advance (the hook of a "J", a Tamil vowel sign), and the box must hold all of it.
constexpr double kLabelMargin = 2;

// Where every `stepKey`-th of `candidates` lands, each label centred under its point as
// far as the widget allows: the first and last are pushed in from the edges rather than
// cut, and one wider than the whole widget is cut with an ellipsis.
QList<AxisXLabel> placeLabels(const QList<AxisXLabel> &candidates, const QList<double> &centres,
                                    const QList<double> &widths, qsizetype stepKey, const QRectF &area)
{
    QList<AxisXLabel> out;
    const auto placeItem = [&](qsizetype k) {
        AxisXLabel r = candidates[k];
        double w = widths[k];
        if (w > area.width()) {
            w = area.width();
            r.clipped = true;
        }
        const double leftEdge = std::clamp(centres[k] - w / 2, area.left(), area.right() - w);
        r.boxRect = QRectF(leftEdge, r.boxRect.top(), w, r.boxRect.height());
        return r;
    };
    const auto fits = [&](const AxisXLabel &r) {
        return out.isEmpty() || out.last().boxRect.right() + kSlackBetweenLabels <= r.boxRect.left();
    };
    for (qsizetype k = 0; k < candidates.size(); k += stepKey)
        out.append(placeItem(k));
    // The latest point matters most on a time axis: it is added when thinning left it
    // out and it has room.
    if (const qsizetype last = candidates.size() - 1; last > 0 && last % stepKey != 0) {
        const AxisXLabel r = placeItem(last);
        if (fits(r))
            out.append(r);
    }
    return out;
}

bool ifOverlap(const QList<AxisXLabel> &axisLabels)
{
    for (qsizetype i = 1; i < axisLabels.size(); ++i) {
        if (axisLabels[i - 1].boxRect.right() + kSlackBetweenLabels > axisLabels[i].boxRect.left())
            return true;
    }
    return false;
}

} // namespace

QList<AxisXLabel> layOutAxisXLabels(const QRectF &area, const QRectF &box, const AxisX &x, int points,
                                         const std::function<double(int)> &centreOf, const QFont &baseFont)
{
    if (!x.label || points <= 0 || area.width() <= 0)
        return {};
    QList<AxisXLabel> candidates;
    QList<double> centres, widths;
    const int pollInterval = std::max(1, x.pollInterval);
    for (int i = 0; i < points; i += pollInterval) {
        const QString t = x.label(i);
        if (t.isEmpty())
            continue;
        candidates.append({i, t, QRectF(0, box.bottom() + 4, 0, std::max(0.0, x.band - 4.0)), false});
        centres.append(centreOf(i));
        widths.append(std::ceil(measuredTextWidth(baseFont, t)) + 2 * kLabelMargin);
    }
    // Labels that would touch are thinned out (every second one, every third, ...), so
    // long month names in a narrow chart never run into each other.
    for (qsizetype stepKey = 1;; ++stepKey) {
        QList<AxisXLabel> axisLabels = placeLabels(candidates, centres, widths, stepKey, area);
        if (axisLabels.size() <= 1 || !ifOverlap(axisLabels))
            return axisLabels;
    }
}

namespace {

// A hint bubble in the theme's tooltip colours with white text, drawn by the chart
// itself: Qt's own tool tip takes the application palette, white on both themes.
void styleBubble(QLabel *bubble, bool dark)
{
    const QColor fill = tipFill(dark);
    bubble->setStyleSheet(QStringLiteral("QLabel { background: %1; color: white; border: 1px solid rgba(255,255,255,40);"
                                         " border-radius: 6px; padding: 4px 8px; font-size: 12px; }")
                              .arg(fill.name()));
}

// Lays `text` in `bubble` above `at` inside the chart, kept within its edges.
void placeBubble(QWidget *chart, QLabel *bubble, const QString &text, QPoint at)
{
    styleBubble(bubble, Palette::isDarkTheme(chart));
    bubble->setText(text);
    bubble->setMaximumWidth(std::max(80, chart->width() - 8));
    bubble->setWordWrap(true);
    bubble->adjustSize();
    const QRect area = chart->rect().adjusted(4, 4, -4, -4);
    QRect r(QPoint(at.x() - bubble->width() / 2, at.y() - bubble->height() - 8), bubble->size());
    r.moveLeft(std::clamp(r.left(), area.left(), std::max(area.left(), area.right() - r.width())));
    r.moveTop(std::clamp(r.top(), area.top(), std::max(area.top(), area.bottom() - r.height())));
    bubble->setGeometry(r);
    bubble->show();
    bubble->raise();
}

// The pointer's hint bubble of a chart: a child that goes when the pointer leaves.
class PointerTip : public QLabel
{
public:
    explicit PointerTip(QWidget *chart) : QLabel(chart)
    {
        setObjectName(QStringLiteral("chartTip"));
        setTextFormat(Qt::PlainText);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        hide();
        chart->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == parent() && (event->type() == QEvent::Leave || event->type() == QEvent::Hide))
            hide();
        return QLabel::eventFilter(watched, event);
    }
};

// The keyboard's way through a chart's hints; a child of the chart. The hint shows in a
// bubble inside the chart, not as a tool tip: Qt takes a tool tip away at the next key.
class HintsReader : public QObject
{
public:
    explicit HintsReader(QWidget *chart) : QObject(chart), m_chart(chart)
    {
        setObjectName(QStringLiteral("chartKeyboardHints"));
        m_bubble = new QLabel(chart);
        m_bubble->setObjectName(QStringLiteral("chartKeyboardHint"));
        m_bubble->setTextFormat(Qt::PlainText);
        m_bubble->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_bubble->hide();
        chart->installEventFilter(this);
    }
    std::function<QStringList()> tooltipLines;
    std::function<QPoint(int)> where;
    int currentArea = -1;

    void show()
    {
        const QStringList d = tooltipLines ? tooltipLines() : QStringList();
        if (d.isEmpty())
            return;
        currentArea = std::clamp(currentArea, 0, int(d.size()) - 1);
        placeBubble(m_chart, m_bubble, d[currentArea], where ? where(currentArea) : m_chart->rect().center());
        // A screen reader hears the point through the chart's description.
        m_chart->setAccessibleDescription(d[currentArea]);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_chart)
            return false;
        switch (event->type()) {
        case QEvent::FocusIn:
            show();
            return false;
        case QEvent::FocusOut:
            m_bubble->hide();
            return false;
        case QEvent::KeyPress: {
            auto *k = static_cast<QKeyEvent *>(event);
            const int n = tooltipLines ? int(tooltipLines().size()) : 0;
            if (n == 0 || (k->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
                return false;
            int forType = currentArea;
            switch (k->key()) {
            case Qt::Key_Left:
            case Qt::Key_Up: forType = std::max(0, currentArea - 1); break;
            case Qt::Key_Right:
            case Qt::Key_Down: forType = std::min(n - 1, currentArea + 1); break;
            case Qt::Key_Home: forType = 0; break;
            case Qt::Key_End: forType = n - 1; break;
            default: return false;
            }
            currentArea = forType;
            show();
            k->accept();
            return true;
        }
        default:
            return false;
        }
    }

private:
    QWidget *m_chart;
    QLabel *m_bubble;
};

HintsReader *readerOf(const QWidget *chart)
{
    return chart ? chart->findChild<HintsReader *>(QStringLiteral("chartKeyboardHints"), Qt::FindDirectChildrenOnly)
                   : nullptr;
}

} // namespace

void readByKeyboard(QWidget *chart, std::function<QStringList()> tooltipLines, std::function<QPoint(int)> where)
{
    if (!chart)
        return;
    HintsReader *reader = readerOf(chart);
    if (!reader)
        reader = new HintsReader(chart);
    reader->tooltipLines = std::move(tooltipLines);
    reader->where = std::move(where);
    reader->currentArea = -1;
    const bool has = reader->tooltipLines && !reader->tooltipLines().isEmpty();
    if (has) {
        QPointer<HintsReader> guard(reader);
        KeyboardAccess::makeActivatable(chart, [guard] {
            if (guard)
                guard->show();
        }, QAccessible::Chart);
    } else {
        chart->setFocusPolicy(Qt::NoFocus);
    }
}

int keyboardHint(const QWidget *chart)
{
    const HintsReader *reader = readerOf(chart);
    return reader ? reader->currentArea : -1;
}

namespace {

template<typename ChartType>
int keepType(QWidget *stale, QWidget *newOne)
{
    int kept = 0;
    const QList<ChartType *> newDays = newOne->findChildren<ChartType *>();
    for (ChartType *fresco : newDays) {
        if (fresco->objectName().isEmpty())
            continue;
        ChartType *old = stale->findChild<ChartType *>(fresco->objectName());
        QWidget *place = fresco->parentWidget();
        if (!old || !place)
            continue;
        // Out of the old block's layout first; the new one then takes it in the rebuild's place.
        if (QWidget *dayBefore = old->parentWidget(); dayBefore && dayBefore->layout())
            dayBefore->layout()->removeWidget(old);
        bool swapped = false;
        if (place->layout()) {
            if (QLayoutItem *item = place->layout()->replaceWidget(fresco, old)) {
                delete item;
                swapped = true;
            }
        } else if (place->metaObject()->indexOfMethod("swapBody(QWidget*,QWidget*)") >= 0) {
            // A card that places its body itself.
            QMetaObject::invokeMethod(place, "swapBody", Qt::DirectConnection, Q_RETURN_ARG(bool, swapped),
                                      Q_ARG(QWidget *, fresco), Q_ARG(QWidget *, old));
        }
        if (!swapped)
            continue;
        old->takeOver(*fresco);
        old->show();
        fresco->hide();
        fresco->deleteLater();
        ++kept;
    }
    return kept;
}

} // namespace

int keepCharts(QWidget *stale, QWidget *newOne)
{
    if (!stale || !newOne || stale == newOne)
        return 0;
    return keepType<LinesChart>(stale, newOne) + keepType<Donut>(stale, newOne)
           + keepType<BarsChart>(stale, newOne);
}

double barShare(int valor, int maxValue, double proporcao)
{
    if (proporcao >= 0)
        return proporcao;
    return maxValue == 0 ? 0.0 : double(valor) / double(maxValue);
}

void copyMeasures(QWidget &target, const QWidget &source)
{
    target.setMinimumSize(source.minimumSize());
    target.setMaximumSize(source.maximumSize());
    target.setSizePolicy(source.sizePolicy());
    target.setAccessibleName(source.accessibleName());
    target.setAccessibleDescription(source.accessibleDescription());
    if (source.testAttribute(Qt::WA_SetFont))
        target.setFont(source.font());
    if (source.testAttribute(Qt::WA_SetPalette))
        target.setPalette(source.palette());
}

void start(QVariantAnimation *&a, QWidget *owner, double *progress, int ms)
{
    if (a)
        a->stop();
    const int d = durationText(ms);
    if (d <= 0) {
        *progress = 1.0;
        return;
    }
    if (!a)
        a = newAnimation(owner, progress, d, QEasingCurve::Linear);
    *progress = 0.0;
    a->setDuration(d);
    a->start();
}

QRectF boxRect(const QRect &r, const AxisY &y, const AxisX &x)
{
    return QRectF(r).adjusted(y.band, 6, -6, -x.band);
}

QFont axisXFont(const QFont &base, const AxisX &x)
{
    QFont f = base;
    f.setPixelSize(int(x.textPixelSize));
    return f;
}

void drawAxes(QPainter &p, const QRectF &box, double minValue, double maxValue, const AxisY &y,
                   const QList<AxisXLabel> &labelsX, const AxisX &x, QColor grade, QColor text,
                   double areaHeight)
{
    QFont f = p.font();
    f.setPixelSize(10);
    p.setFont(f);
    const double span = maxValue - minValue;
    if (span > 0 && y.stepKey > 0) {
        const double first = std::ceil(minValue / y.stepKey - 1e-9) * y.stepKey;
        for (double v = first; v <= maxValue + 1e-9; v += y.stepKey) {
            const double py = box.bottom() - (v - minValue) / span * box.height();
            p.setPen(QPen(grade, 1));
            p.drawLine(QPointF(box.left(), std::round(py) + 0.5), QPointF(box.right(), std::round(py) + 0.5));
            if (y.label) {
                const QString t = y.label(v);
                if (!t.isEmpty()) {
                    p.setPen(text);
                    // The top label stays inside the widget instead of losing its upper half.
                    const double topEdge = std::clamp(py - 8, 0.0, std::max(0.0, areaHeight - 16));
                    drawTextIn(p, f, QRectF(0, topEdge, y.band - 6, 16), Qt::AlignRight | Qt::AlignVCenter, t);
                }
            }
        }
    }
    if (!labelsX.isEmpty()) {
        const QFont fx = axisXFont(p.font(), x);
        p.setFont(fx);
        p.setPen(text);
        for (const AxisXLabel &r : labelsX) {
            drawTextIn(p, fx, r.boxRect, Qt::AlignHCenter | Qt::AlignTop, r.text,
                          r.clipped ? r.boxRect.width() : -1.0);
        }
    }
}

QColor tipFill(bool dark)
{
    return dark ? QColor::fromRgba(0xFF27272A) : QColor(Qt::black);
}

void tip(QWidget *w, QMouseEvent *e, const QStringList &tooltipLines, int i)
{
    auto *bubble = w->findChild<PointerTip *>(QStringLiteral("chartTip"), Qt::FindDirectChildrenOnly);
    if (i < 0 || i >= tooltipLines.size()) {
        if (bubble)
            bubble->hide();
        return;
    }
    if (!bubble)
        bubble = new PointerTip(w);
    placeBubble(w, bubble, tooltipLines[i], e->position().toPoint());
}

} // namespace ChartKit
