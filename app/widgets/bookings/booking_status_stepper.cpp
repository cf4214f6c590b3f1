#include "widgets/bookings/booking_status_stepper.h"

#include "l10n/l10n.h"
#include "widgets/common/adaptive_panel_modal.h"
#include "widgets/common/seen_gate.h"

#include <QApplication>
#include <QEasingCurve>
#include <QElapsedTimer>
#include <QEvent>
#include <QHash>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <QTimer>
#include <QVariantAnimation>

#include <cmath>
#include <vector>

namespace {
// Steps of the halo per pulse (2 s): 12 frames a second.
constexpr double kPulseSteps = 24.0;

QColor blend(const QColor &a, const QColor &b, double t)
{
    return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * t, a.greenF() + (b.greenF() - a.greenF()) * t,
                            a.blueF() + (b.blueF() - a.blueF()) * t, a.alphaF() + (b.alphaF() - a.alphaF()) * t);
}

// Every halo on screen pulses from one coarse clock: one timer for all of them, a dozen
// frames a second, running only while a halo is pulsing. Each frame repaints the halos
// alone, and all of them are in step. A member answers whether it goes on.
class PulseClock : public QObject
{
public:
    static PulseClock &instance()
    {
        static QPointer<PulseClock> clock;
        if (!clock)
            clock = new PulseClock(qApp);
        return *clock;
    }

    void join(QObject *who, std::function<bool(double)> onStep)
    {
        leave(who);
        m_members.push_back({who, std::move(onStep)});
        if (!m_timer.isActive())
            m_timer.start(interval());
    }

    void leave(QObject *who)
    {
        std::erase_if(m_members, [who](const Member &m) { return m.who == who; });
        if (m_members.empty())
            m_timer.stop();
    }

    // The length of one pulse (scaled with the shell's other motion).
    static int period() { return std::max(1, Motion::duration(StepRow::kPulseMs)); }

    // Where the pulse stands now: 0 to 1 over a period, eased in and out, in steps.
    double value() const
    {
        const int p = period();
        const double t = double(m_since.elapsed() % p) / p;
        const double eased = QEasingCurve(QEasingCurve::InOutQuad).valueForProgress(t);
        return std::round(eased * kPulseSteps) / kPulseSteps;
    }

private:
    explicit PulseClock(QObject *parent) : QObject(parent)
    {
        m_since.start();
        m_timer.setTimerType(Qt::CoarseTimer);
        connect(&m_timer, &QTimer::timeout, this, &PulseClock::tick);
    }

    static int interval() { return std::max(1, int(period() / kPulseSteps)); }

    void tick()
    {
        const double v = value();
        std::vector<QObject *> done;
        for (const Member &m : m_members)
            if (!m.onStep(v))
                done.push_back(m.who);
        for (QObject *who : done)
            leave(who);
    }

    struct Member
    {
        QObject *who;
        std::function<bool(double)> onStep;
    };
    std::vector<Member> m_members;
    QTimer m_timer;
    QElapsedTimer m_since;
};
} // namespace

StepRow::StepRow(const BookingReview::Steps &steps, bool dark, QWidget *parent)
    : QWidget(parent), _steps(steps), m_previous(steps), m_dark(dark)
{
    setObjectName(QStringLiteral("stepRow"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(L10n::tr(QStringLiteral("Booking progress")));
    m_entrance = 0.0;
    Motion::run(this, StepRow::kEntranceMs, 0.0, 1.0, QEasingCurve(QEasingCurve::OutElastic),
                [this](double v) { m_entrance = v; update(); });
    syncPulse();
}

void StepRow::setSteps(const BookingReview::Steps &steps)
{
    if (steps.current == _steps.current && steps.colour == _steps.colour && steps.labels == _steps.labels
        && steps.pulses == _steps.pulses && steps.still == _steps.still)
        return;
    // Blend from what is on screen now, even when a blend was still running.
    m_previous = _steps;
    _steps = steps;
    if (m_transitionAnim)
        m_transitionAnim->stop();
    m_transition = 0.0;
    m_transitionAnim = Motion::run(this, kTransitionMs, 0.0, 1.0, QEasingCurve(QEasingCurve::Linear),
                                  [this](double v) { m_transition = v; update(); });
    syncPulse();
    updateGeometry();
    update();
}

void StepRow::setDark(bool dark)
{
    m_dark = dark;
    update();
}

StepRow::~StepRow()
{
    // The watch goes first: nothing reports on this row while its base is torn down.
    delete m_seenWatch.data();
    if (m_pulseSeen)
        PulseClock::instance().leave(this);
}

void StepRow::syncPulse()
{
    if (_steps.pulses && !_steps.still) {
        if (!m_seenWatch) {
            // The halo moves only while someone can see it: an idle list of pending
            // bookings in a hidden page or a minimised window repaints nothing, and
            // under instant or reduced motion it stays still.
            m_seenWatch = Motion::whileSeen(this, this, [this](bool seen) { setPulseSeen(seen && _steps.pulses && !_steps.still); });
        } else {
            setPulseSeen(isVisible() && !window()->isMinimized() && Motion::duration(1000) > 0);
        }
    } else {
        setPulseSeen(false);
        setPulse(0.0);
    }
}

void StepRow::setPulseSeen(bool seen)
{
    if (seen == m_pulseSeen)
        return;
    m_pulseSeen = seen;
    if (!seen) {
        PulseClock::instance().leave(this);
        return;
    }
    // The halo repeats every pulse for as long as the row is seen; each frame repaints
    // the halo's own square alone, on the clock all halos share.
    PulseClock::instance().join(this, [this](double v) {
        setPulse(v);
        return true;
    });
}

void StepRow::setPulse(double value)
{
    if (value == m_pulse)
        return;
    m_pulse = value;
    update(haloRect());
}

QRect StepRow::haloRect() const
{
    if (_steps.current < 1 || _steps.current > 3)
        return {};
    const double slot = width() / 3.0;
    const double cx = slot * (_steps.current - 1) + slot / 2;
    const double cy = 4 + kCircle / 2 + 2;
    // The widest halo (1.3 times the circle and its rim) with a pixel for smoothing.
    const double r = kCircle / 2 * 1.3 + 1.5 + 1.5;
    return QRectF(cx - r, cy - r, 2 * r, 2 * r).toAlignedRect();
}

bool StepRow::isPulsing() const
{
    return _steps.pulses;
}

bool StepRow::isPulseRunning() const
{
    return m_pulseSeen;
}

bool StepRow::isTransitioning() const
{
    return m_transition < 1.0;
}

void StepRow::setTransitionProgressForTesting(double t)
{
    if (m_transitionAnim)
        m_transitionAnim->stop();
    m_transition = t;
    update();
}

QString StepRow::labelText(int i) const
{
    const QString source = _steps.labels.value(i);
    return _steps.translated.value(i, true) ? L10n::tr(source) : source;
}

QColor StepRow::grey() const
{
    return m_dark ? QColor(0x3F, 0x3F, 0x46) : QColor(0xD1, 0xD5, 0xDB);
}

QColor StepRow::colourUnder(const BookingReview::Steps &s, int i) const
{
    return i + 1 == s.current ? QColor::fromRgba(s.colour) : grey();
}

QColor StepRow::circleColour(int i) const
{
    if (m_transition >= 1.0)
        return colourUnder(_steps, i);
    return blend(colourUnder(m_previous, i), colourUnder(_steps, i), m_transition);
}

QColor StepRow::lineColour(int i) const
{
    // The line leading into the current step carries its colour.
    return i + 2 == _steps.current ? QColor::fromRgba(_steps.colour) : grey();
}

StepRow::LabelLayout StepRow::labelLayout(int i) const
{
    LabelLayout out;
    // Each step owns a third of the row; the labels may use it all but a small gap, so
    // longer translations (Tamil, Malayalam) keep their words whole.
    out.width = std::max(kLabelWidth, int(width() / 3.0) - 6);
    out.font = font();
    out.font.setBold(labelBold(i));
    const QString text = labelText(i);
    // Two lines at most, broken at blanks (or at the label's own line break); a word
    // wider than the slot, or a third line, shrinks the font a pixel at a time. Only a
    // label that still does not fit at the smallest size is cut with an ellipsis.
    for (int size = 11; size >= 7; --size) {
        out.font.setPixelSize(size);
        const QFontMetrics fm(out.font);
        QStringList lines;
        bool fits = true;
        for (const QString &part : text.split(u'\n')) {
            QString line;
            for (const QString &word : part.split(u' ', Qt::SkipEmptyParts)) {
                const QString longer = line.isEmpty() ? word : line + u' ' + word;
                if (fm.horizontalAdvance(longer) <= out.width) {
                    line = longer;
                    continue;
                }
                if (!line.isEmpty())
                    lines << line;
                line = word;
                fits = fits && fm.horizontalAdvance(word) <= out.width;
            }
            lines << line;
        }
        out.lines = lines;
        if (fits && lines.size() <= 2)
            return out;
    }
    // A word wider than the slot even at the smallest size (a long Tamil word on a
    // narrow card) is broken between two of its syllables rather than cut: the layout
    // breaks at grapheme boundaries, which keep each syllable whole.
    out.font.setPixelSize(8);
    QStringList lines;
    QTextLayout layout(QString(text).replace(u'\n', u' '), out.font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(out.width);
        lines << layout.text().mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    const QFontMetrics fm(out.font);
    if (lines.size() > 2)
        lines = {lines[0], fm.elidedText(lines.mid(1).join(u' '), Qt::ElideRight, out.width)};
    out.lines = lines;
    return out;
}

QSize StepRow::sizeHint() const
{
    return {3 * kLabelWidth + 40, 64};
}

QSize StepRow::minimumSizeHint() const
{
    return {3 * kLabelWidth, 64};
}

void StepRow::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        update();
    QWidget::changeEvent(event);
}

void StepRow::paintEvent(QPaintEvent *event)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double w = width();
    const double slot = w / 3.0;
    const double cy = 4 + kCircle / 2 + 2;
    auto centreX = [&](int i) { return slot * i + slot / 2; };

    for (int i = 0; i < 2; ++i) {
        const QRectF line(centreX(i) + kCircle / 2 + 4, cy - 1, slot - kCircle - 8, 2);
        p.fillRect(line, lineColour(i));
    }

    for (int i = 0; i < 3; ++i) {
        const bool current = i + 1 == _steps.current;
        const double scale = current ? 0.8 + 0.2 * m_entrance : 1.0;
        p.save();
        p.translate(centreX(i), cy);
        p.scale(scale, scale);
        const QColor c = circleColour(i);
        if (current && isPulsing()) {
            const double s = 1.0 + 0.3 * m_pulse;
            QColor halo = QColor::fromRgba(_steps.colour);
            halo.setAlphaF(0.6 * (1.0 - m_pulse));
            p.setPen(Qt::NoPen);
            p.setBrush(halo);
            const double r = kCircle / 2 * s + 1.5;
            p.drawEllipse(QPointF(0, 0), r, r);
        }
        p.setPen(QPen(c, 1.5));
        p.setBrush(c);
        p.drawEllipse(QPointF(0, 0), kCircle / 2, kCircle / 2);

        // A frame of the halo alone does not reach the labels: they are not laid out
        // again for it.
        const double labelTop = cy + (kCircle / 2 + 6) * scale;
        if (!event->region().intersects(QRectF(0, labelTop, w, height()).toAlignedRect())) {
            p.restore();
            continue;
        }
        const LabelLayout label = labelLayout(i);
        p.setFont(label.font);
        QColor text = current ? (m_dark ? QColor(Qt::white) : QColor(Qt::black))
                              : (m_dark ? QColor(0xA1, 0xA1, 0xAA) : QColor(0x6B, 0x72, 0x80));
        p.setPen(text);
        const QFontMetrics fm(label.font);
        double y = kCircle / 2 + 6;
        for (const QString &line : label.lines) {
            p.drawText(QRectF(-label.width / 2.0, y, label.width, fm.height()), Qt::AlignHCenter | Qt::AlignTop, line);
            y += fm.height();
        }
        p.restore();
    }
}

BookingStatusStepper::BookingStatusStepper(BookingStatus status, bool dark, QWidget *parent)
    : StepRow(BookingReview::bookingSteps(status), dark, parent), m_status(status)
{
    setObjectName(QStringLiteral("bookingStatusStepper"));
}

BookingStatusStepper *BookingStatusStepper::continuing(const QString &bookingId, BookingStatus status, bool dark,
                                                      QWidget *parent)
{
    // Keyed by the booking, so a stepper never blends from another booking's status.
    static QHash<QString, BookingStatus> shownLast;
    const auto before = shownLast.constFind(bookingId);
    auto *stepper = new BookingStatusStepper(before != shownLast.constEnd() ? *before : status, dark, parent);
    shownLast.insert(bookingId, status);
    stepper->setStatus(status);
    return stepper;
}

void BookingStatusStepper::setStatus(BookingStatus status)
{
    if (status == m_status)
        return;
    m_status = status;
    setSteps(BookingReview::bookingSteps(status));
}
