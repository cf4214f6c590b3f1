#include "widgets/watch/watch_kit.h"

#include "l10n/l10n.h"
#include "platform/haptics.h"
#include "platform/reduced_motion.h"
#include "widgets/common/icon.h"
#include "widgets/common/theme.h"

#include <QAccessibleWidget>
#include <QEasingCurve>
#include <QFocusEvent>
#include <QGraphicsEffect>
#include <QGraphicsOpacityEffect>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollBar>
#include <QTextLayout>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <cmath>
#include <random>

namespace OrvelaWatch {

QColor orange(qreal alpha)
{
    QColor c = QColor::fromRgb(kOrange);
    c.setAlphaF(float(alpha));
    return c;
}

QColor green(qreal alpha)
{
    QColor c = QColor::fromRgb(kGreen);
    c.setAlphaF(float(alpha));
    return c;
}

QColor blue(qreal alpha)
{
    QColor c = QColor::fromRgb(kBlue);
    c.setAlphaF(float(alpha));
    return c;
}

QColor branco(qreal alpha)
{
    QColor c(Qt::white);
    c.setAlphaF(float(std::clamp(alpha, 0.0, 1.0)));
    return c;
}

QColor trilho()
{
    return branco(0.07);
}

QColor realce()
{
    return branco(0.14);
}

QColor noticeCard()
{
    QColor c = QColor::fromRgb(0xFF16161A);
    c.setAlphaF(0.92f);
    return c;
}

namespace {
QFont base(qreal size, int peso)
{
    QFont f(QString::fromLatin1(kBodyFontFamily));
    // Pixel sizes keep the watch's proportions whatever the screen's dpi.
    f.setPixelSize(std::max(1, int(std::lround(size))));
    f.setWeight(QFont::Weight(peso));
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}
} // namespace

QFont corpo(qreal size, int peso)
{
    return base(size, peso);
}

QFont numero(qreal size, int peso)
{
    return base(size, peso);
}

QFont titulo()
{
    QFont f = base(10, QFont::Bold);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 1.8);
    return f;
}

qreal entryCurve(qreal t)
{
    static const QEasingCurve curve = [] {
        QEasingCurve c(QEasingCurve::BezierSpline);
        c.addCubicBezierSegment(QPointF(0.16, 1.0), QPointF(0.3, 1.0), QPointF(1.0, 1.0));
        return c;
    }();
    return curve.valueForProgress(std::clamp(t, 0.0, 1.0));
}

bool withoutMotion()
{
    const auto layer = ReducedMotion::instance();
    return layer && layer->enabled();
}

} // namespace OrvelaWatch

using namespace OrvelaWatch;

// ---------------------------------------------------------------- PulsoLabel

namespace {
// A painted label is read as text, as a QLabel is.
QAccessibleInterface *paintedLabelAccessible(const QString &, QObject *object)
{
    if (auto *label = qobject_cast<PulsoLabel *>(object))
        return new QAccessibleWidget(label, QAccessible::StaticText);
    return nullptr;
}
} // namespace

PulsoLabel::PulsoLabel(const QString &text, const QFont &font, const QColor &colour, Qt::Alignment align,
                             int maxLines, QWidget *parent)
    : QWidget(parent), m_text(text), m_font(font), m_colour(colour), m_align(align), m_maxLines(std::max(1, maxLines))
{
    static const bool factory = [] {
        QAccessible::installFactory(paintedLabelAccessible);
        return true;
    }();
    Q_UNUSED(factory);
    setAttribute(Qt::WA_TranslucentBackground);
    setAccessibleName(text);
    QSizePolicy sp(QSizePolicy::Preferred, QSizePolicy::Preferred);
    sp.setHeightForWidth(true);
    setSizePolicy(sp);
}

void PulsoLabel::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    setAccessibleName(text);
    updateGeometry();
    update();
}

void PulsoLabel::setColour(const QColor &colour)
{
    m_colour = colour;
    update();
}

void PulsoLabel::setShrinkToFit(bool on)
{
    m_shrink = on;
    updateGeometry();
    update();
}

qreal PulsoLabel::lineHeight(const QFont &font) const
{
    return QFontMetricsF(font).height() * 1.1;
}

QFont PulsoLabel::fontFor(int width) const
{
    if (!m_shrink || width <= 0)
        return m_font;
    QFont f = m_font;
    const qreal natural = QFontMetricsF(f).horizontalAdvance(m_text);
    if (natural <= width)
        return f;
    f.setPixelSize(std::max(6, int(std::floor(f.pixelSize() * width / natural))));
    return f;
}

QList<PulsoLabel::Line> PulsoLabel::linesFor(int width, const QFont &font) const
{
    QList<Line> lines;
    if (m_text.isEmpty() || width <= 0)
        return lines;
    const QFontMetricsF fm(font);
    QTextLayout layout(m_text, font);
    QTextOption option;
    option.setWrapMode(m_maxLines > 1 ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    int consumed = 0;
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        const bool last = lines.size() + 1 == m_maxLines;
        if (last) {
            const QString rest = m_text.mid(consumed).simplified();
            const QString elided = fm.elidedText(rest, Qt::ElideRight, width);
            lines << Line{elided, fm.horizontalAdvance(elided)};
            break;
        }
        const QString part = m_text.mid(line.textStart(), line.textLength()).trimmed();
        consumed = line.textStart() + line.textLength();
        lines << Line{part, fm.horizontalAdvance(part)};
    }
    layout.endLayout();
    return lines;
}

QSize PulsoLabel::sizeHint() const
{
    const QFontMetricsF fm(m_font);
    const int w = int(std::ceil(fm.horizontalAdvance(m_text))) + 2;
    return {w, int(std::ceil(lineHeight(m_font)))};
}

QSize PulsoLabel::minimumSizeHint() const
{
    return {10, int(std::ceil(lineHeight(m_font)))};
}

int PulsoLabel::heightForWidth(int width) const
{
    const QFont f = fontFor(width);
    const int n = std::max<int>(1, int(linesFor(width, f).size()));
    return int(std::ceil(n * lineHeight(f)));
}

void PulsoLabel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QFont f = fontFor(width());
    p.setFont(f);
    p.setPen(m_colour);
    const QList<Line> lines = linesFor(width(), f);
    const qreal lh = lineHeight(f);
    const QFontMetricsF fm(f);
    qreal y = (height() - lh * lines.size()) / 2;
    for (const Line &l : lines) {
        qreal x = 0;
        if (m_align & Qt::AlignHCenter)
            x = (width() - l.width) / 2;
        else if (m_align & Qt::AlignRight)
            x = width() - l.width;
        p.drawText(QPointF(x, y + (lh - fm.height()) / 2 + fm.ascent()), l.text);
        y += lh;
    }
}

// ---------------------------------------------------------------- ChipDoPulso

namespace {
constexpr int kChipPadX = 12;
constexpr int kChipPadY = 9;
constexpr qreal kChipGap = 2.5;
constexpr int kDetailMax = 78;
} // namespace

ChipDoPulso::ChipDoPulso(Fields fieldValues, QWidget *parent) : QAbstractButton(parent), m_fields(std::move(fieldValues))
{
    setObjectName(QStringLiteral("watchChip"));
    setText(m_fields.rotulo);
    QString name = m_fields.rotulo;
    if (m_fields.detalhe)
        name += QStringLiteral(", ") + m_fields.spokenDetail.value_or(*m_fields.detalhe);
    setAccessibleName(name);
    setSizePolicy(m_fields.compacto ? QSizePolicy::Fixed : QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_anim = new QVariantAnimation(this);
    m_anim->setDuration(180);
    m_anim->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_anim, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_press = v.toReal();
        update();
    });
    if (m_fields.aoTocar) {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        connect(this, &QAbstractButton::pressed, this, [this] { setPressed(true); });
        connect(this, &QAbstractButton::released, this, [this] { setPressed(false); });
        // Queued: the tap's work may rebuild the face this chip sits on.
        connect(this, &QAbstractButton::clicked, this, [this] {
            QMetaObject::invokeMethod(this, [this] { if (m_fields.aoTocar) m_fields.aoTocar(); },
                                      Qt::QueuedConnection);
        });
    } else {
        // Without an action the chip is a picture: no press, no focus.
        setEnabled(false);
        setFocusPolicy(Qt::NoFocus);
    }
}

void ChipDoPulso::setPressed(bool on)
{
    if (on == m_pressed)
        return;
    m_pressed = on;
    m_anim->stop();
    if (withoutMotion()) {
        m_press = on ? 1 : 0;
        update();
        return;
    }
    m_anim->setStartValue(m_press);
    m_anim->setEndValue(on ? 1.0 : 0.0);
    m_anim->start();
}

void ChipDoPulso::cancelTouch()
{
    setDown(false);
    setPressed(false);
}

void ChipDoPulso::focusInEvent(QFocusEvent *e)
{
    QAbstractButton::focusInEvent(e);
    update();
}

void ChipDoPulso::focusOutEvent(QFocusEvent *e)
{
    QAbstractButton::focusOutEvent(e);
    update();
}

QSize ChipDoPulso::sizeHint() const
{
    const QFontMetricsF label(corpo(12, QFont::DemiBold));
    const QFontMetricsF detail(numero(10.5));
    qreal w = kChipPadX * 2 + label.horizontalAdvance(m_fields.rotulo);
    if (m_fields.cor)
        w += 7 + 8;
    else if (m_fields.icone)
        w += 13 + 8;
    if (m_fields.detalhe)
        w += 6 + std::min<qreal>(kDetailMax, detail.horizontalAdvance(*m_fields.detalhe));
    if (m_fields.marcado)
        w += 5 + 13;
    else if (m_fields.seta)
        w += 3 + 15;
    const int h = int(std::ceil(label.height() + kChipPadY * 2 + kChipGap * 2));
    return {int(std::ceil(w)), h};
}

QSize ChipDoPulso::minimumSizeHint() const
{
    return {m_fields.compacto ? sizeHint().width() : 60, sizeHint().height()};
}

void ChipDoPulso::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QRectF r = QRectF(rect()).adjusted(0.5, kChipGap + 0.5, -0.5, -kChipGap - 0.5);
    // The chip shrinks a little under the finger.
    const qreal scale = 1.0 - 0.03 * m_press;
    p.translate(r.center());
    p.scale(scale, scale);
    p.translate(-r.center());

    const qreal radius = r.height() / 2;
    QLinearGradient fill(r.topLeft(), r.bottomRight());
    const auto mix = [](const QColor &a, const QColor &b, qreal t) {
        return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t), float(a.greenF() + (b.greenF() - a.greenF()) * t),
                                float(a.blueF() + (b.blueF() - a.blueF()) * t),
                                float(a.alphaF() + (b.alphaF() - a.alphaF()) * t));
    };
    fill.setColorAt(0, mix(trilho(), realce(), m_press));
    fill.setColorAt(1, mix(branco(0.04), branco(0.14), m_press));
    p.setBrush(fill);
    p.setPen(QPen(m_fields.marcado ? branco(0.5) : (hasFocus() ? orange(0.8) : branco(0.08)), 1));
    p.drawRoundedRect(r, radius, radius);

    qreal x = r.left() + kChipPadX;
    qreal right = r.right() - kChipPadX;
    const qreal cy = r.center().y();
    if (m_fields.cor) {
        const QColor c = *m_fields.cor;
        QRadialGradient glow(QPointF(x + 3.5, cy), 7);
        QColor g = c;
        g.setAlphaF(0.5f * c.alphaF());
        glow.setColorAt(0, g);
        glow.setColorAt(1, Qt::transparent);
        p.setPen(Qt::NoPen);
        p.setBrush(glow);
        p.drawEllipse(QPointF(x + 3.5, cy), 7, 7);
        p.setBrush(c);
        p.drawEllipse(QPointF(x + 3.5, cy), 3.5, 3.5);
        x += 7 + 8;
    } else if (m_fields.icone) {
        Icon::paint(p, QRectF(x, cy - 6.5, 13, 13), *m_fields.icone, 13, branco(0.75));
        x += 13 + 8;
    }
    if (m_fields.marcado) {
        Icon::paint(p, QRectF(right - 13, cy - 6.5, 13, 13), QStringLiteral("check"), 13, orange());
        right -= 13 + 5;
    } else if (m_fields.seta) {
        Icon::paint(p, QRectF(right - 15, cy - 7.5, 15, 15), QStringLiteral("chevron_right"), 15, branco(0.35));
        right -= 15 + 3;
    }
    if (m_fields.detalhe) {
        const QFont f = numero(10.5);
        const QFontMetricsF fm(f);
        const qreal avail = std::max<qreal>(0, std::min<qreal>(kDetailMax, right - x - 30));
        const QString d = fm.elidedText(*m_fields.detalhe, Qt::ElideRight, avail);
        const qreal w = fm.horizontalAdvance(d);
        p.setFont(f);
        p.setPen(branco(0.55));
        p.drawText(QRectF(right - w, r.top(), w + 1, r.height()), Qt::AlignVCenter | Qt::AlignRight, d);
        right -= w + 6;
    }
    const QFont lf = corpo(12, QFont::DemiBold);
    const QFontMetricsF lfm(lf);
    p.setFont(lf);
    p.setPen(Qt::white);
    const QString label = lfm.elidedText(m_fields.rotulo, Qt::ElideRight, std::max<qreal>(0, right - x));
    p.drawText(QRectF(x, r.top(), std::max<qreal>(0, right - x), r.height()), Qt::AlignVCenter | Qt::AlignLeft, label);
}

// ---------------------------------------------------------------- TituloDeFace

TituloDeFace::TituloDeFace(const QString &text, QWidget *parent) : QWidget(parent), m_text(text)
{
    setObjectName(QStringLiteral("watchFaceTitle"));
    setAccessibleName(text);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QSize TituloDeFace::sizeHint() const
{
    const QFontMetricsF fm(titulo());
    return {int(std::ceil(fm.horizontalAdvance(m_text.toUpper()))) + 4, int(std::ceil(fm.height())) + 5 + 1};
}

void TituloDeFace::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QFont f = titulo();
    const QFontMetricsF fm(f);
    p.setFont(f);
    p.setPen(orange());
    const QString t = fm.elidedText(m_text.toUpper(), Qt::ElideRight, width());
    p.drawText(QRectF(0, 0, width(), fm.height()), Qt::AlignCenter, t);
    const qreal y = fm.height() + 5;
    QLinearGradient g(width() / 2.0 - 15, 0, width() / 2.0 + 15, 0);
    g.setColorAt(0, orange(0));
    g.setColorAt(0.5, orange(0.55));
    g.setColorAt(1, orange(0));
    p.fillRect(QRectF(width() / 2.0 - 15, y, 30, 1), g);
}

// ---------------------------------------------------------------- PilulaDeContagem

PilulaDeContagem::PilulaDeContagem(const QString &text, QWidget *parent) : QWidget(parent), m_text(text)
{
    setObjectName(QStringLiteral("watchCountdown"));
    setAccessibleName(text);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize PilulaDeContagem::sizeHint() const
{
    const QFontMetricsF fm(numero(10, QFont::Bold));
    return {int(std::ceil(fm.horizontalAdvance(m_text))) + 14 + 2, int(std::ceil(fm.height())) + 4 + 2};
}

void PilulaDeContagem::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setBrush(orange(0.16));
    p.setPen(QPen(orange(0.35), 1));
    p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    p.setFont(numero(10, QFont::Bold));
    p.setPen(orange());
    p.drawText(r, Qt::AlignCenter, m_text);
}

// ---------------------------------------------------------------- JanelaDoMostrador

namespace {

// The dial behind every viewport is black, so fading the content out at both ends is
// a black veil that thins from the edge to `fade` of the height. It is painted over
// the content instead of masking it: nested graphics effects garble text when Qt
// renders them into one another.
// Fades what is scrolled under the edges. An edge fades only as far as there is
// content beyond it: at rest the title at the top stands in full, and the band deepens
// over the first band's height of scrolling.
class EdgeVeil : public QWidget
{
public:
    EdgeVeil(qreal fade, QScrollBar *bar, QWidget *parent) : QWidget(parent), m_fade(fade), m_bar(bar)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_TranslucentBackground);
        connect(bar, &QScrollBar::valueChanged, this, qOverload<>(&QWidget::update));
        connect(bar, &QScrollBar::rangeChanged, this, qOverload<>(&QWidget::update));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const auto [top, bottom] = JanelaDoMostrador::intensities(m_bar->value(), m_bar->maximum(), m_fade * height());
        if (top <= 0 && bottom <= 0)
            return;
        QPainter p(this);
        QLinearGradient g(0, 0, 0, height());
        g.setColorAt(0, QColor(0, 0, 0, int(255 * top)));
        g.setColorAt(m_fade, QColor(0, 0, 0, 0));
        g.setColorAt(1 - m_fade, QColor(0, 0, 0, 0));
        g.setColorAt(1, QColor(0, 0, 0, int(255 * bottom)));
        p.fillRect(rect(), g);
    }

private:
    qreal m_fade;
    QScrollBar *m_bar;
};

} // namespace

JanelaDoMostrador::JanelaDoMostrador(qreal fade, QWidget *parent) : QScrollArea(parent)
{
    setObjectName(QStringLiteral("watchFaceViewport"));
    // A Tab stop of its own (the keys scroll it): named, as the watch app is rebuilt in
    // a new language.
    setAccessibleName(L10n::tr(QStringLiteral("Watch screen")));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(true);
    setAttribute(Qt::WA_TranslucentBackground);
    QPalette clear = palette();
    clear.setColor(QPalette::Base, Qt::transparent);
    clear.setColor(QPalette::Window, Qt::transparent);
    setPalette(clear);
    setAutoFillBackground(false);
    viewport()->setPalette(clear);
    viewport()->setAutoFillBackground(false);
    viewport()->setAttribute(Qt::WA_TranslucentBackground);
    m_veil = new EdgeVeil(fade, verticalScrollBar(), this);
}

std::pair<qreal, qreal> JanelaDoMostrador::intensities(int valor, int maxValue, qreal band)
{
    if (band <= 0)
        return {0, 0};
    const qreal top = std::clamp(qreal(valor) / band, 0.0, 1.0);
    const qreal bottom = std::clamp(qreal(maxValue - valor) / band, 0.0, 1.0);
    return {top, bottom};
}

void JanelaDoMostrador::resizeEvent(QResizeEvent *e)
{
    QScrollArea::resizeEvent(e);
    m_veil->setGeometry(viewport()->geometry());
    m_veil->raise();
}

// ---------------------------------------------------------------- EntradaEmCascata

namespace {

// Draws its widget at opacity v, moved down by 10 × (1 − v) px: the entrance moves
// the picture, never the layout, so nothing around it jumps.
class EntryItem : public QGraphicsEffect
{
public:
    explicit EntryItem(QObject *parent) : QGraphicsEffect(parent) {}
    void setProgressValue(qreal v)
    {
        m_v = v;
        update();
    }
    QRectF boundingRectFor(const QRectF &rect) const override { return rect.adjusted(0, 0, 0, 10); }

protected:
    void draw(QPainter *painter) override
    {
        QPoint offset;
        const QPixmap pixmap = sourcePixmap(Qt::LogicalCoordinates, &offset);
        painter->save();
        painter->setOpacity(painter->opacity() * m_v);
        painter->drawPixmap(offset + QPointF(0, 10 * (1 - m_v)), pixmap);
        painter->restore();
    }

private:
    qreal m_v = 0;
};

// Holds one child and plays its entrance once, after its delay.
class OneOfEach : public QWidget
{
public:
    OneOfEach(QWidget *child, int delayMs, bool animate, QWidget *parent) : QWidget(parent)
    {
        child->setParent(this);
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(child);
        setAccessibleName(child->accessibleName());
        if (!animate || withoutMotion())
            return;
        m_effect = new EntryItem(this);
        setGraphicsEffect(m_effect);
        auto *timer = new QTimer(this);
        timer->setSingleShot(true);
        connect(timer, &QTimer::timeout, this, [this] { start(); });
        timer->start(delayMs);
    }

private:
    void start()
    {
        auto *anim = new QVariantAnimation(this);
        anim->setDuration(300);
        anim->setStartValue(0.0);
        anim->setEndValue(1.0);
        connect(anim, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
            if (m_effect)
                m_effect->setProgressValue(entryCurve(value.toReal()));
        });
        connect(anim, &QVariantAnimation::finished, this, [this] {
            // Done: no effect left to re-render the child on every paint.
            setGraphicsEffect(nullptr);
            m_effect = nullptr;
        });
        anim->start(QAbstractAnimation::DeleteWhenStopped);
    }

    EntryItem *m_effect = nullptr;
};

} // namespace

EntradaEmCascata::EntradaEmCascata(int stepMs, QWidget *parent) : QWidget(parent), m_step(stepMs)
{
    setAttribute(Qt::WA_TranslucentBackground);
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
}

void EntradaEmCascata::setChildren(const QList<QWidget *> &childWidgets, bool animate)
{
    while (QLayoutItem *item = m_column->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    int i = 0;
    for (QWidget *child : childWidgets)
        m_column->addWidget(new OneOfEach(child, m_step * i++, animate, this));
}

QList<QWidget *> EntradaEmCascata::childWidgets() const
{
    QList<QWidget *> out;
    for (int i = 0; i < m_column->count(); ++i)
        if (QWidget *holder = m_column->itemAt(i)->widget())
            if (QWidget *child = holder->findChild<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
                out << child;
    return out;
}

// ---------------------------------------------------------------- PoeiraAmbiente

void paintDust(QPainter &p, const QSizeF &size, qreal t)
{
    // Re-seeded on every paint: the motes keep their places without being stored.
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> uni(0.0, 1.0);
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 14; ++i) {
        const double x = uni(rng);
        const double start = uni(rng);
        const double speed = uni(rng);
        const double sz = uni(rng);
        const double progress = start + (0.5 + 0.5 * speed) * t;
        const double pr = progress - std::floor(progress);
        p.setBrush(branco(0.09 * std::sin(M_PI * pr)));
        const double r = 0.4 + 1.2 * sz;
        p.drawEllipse(QPointF(x * size.width(), (1 - pr) * size.height()), r, r);
    }
}

PoeiraAmbiente::PoeiraAmbiente(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("watchDust"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
}

void PoeiraAmbiente::setPhase(qreal t)
{
    // The motes rise a few pixels a second: ten repaints a second are plenty, and each
    // one also repaints the faces above.
    if (std::abs(t - m_phase) < 0.002)
        return;
    m_phase = t;
    update();
}

void PoeiraAmbiente::showEvent(QShowEvent *)
{
    if (withoutMotion())
        return;
    if (!m_cycle) {
        m_cycle = new QVariantAnimation(this);
        m_cycle->setDuration(50000);
        m_cycle->setStartValue(0.0);
        m_cycle->setEndValue(1.0);
        m_cycle->setLoopCount(-1);
        connect(m_cycle, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) { setPhase(v.toReal()); });
    }
    m_cycle->start();
}

void PoeiraAmbiente::hideEvent(QHideEvent *)
{
    if (m_cycle)
        m_cycle->pause();
}

void PoeiraAmbiente::paintEvent(QPaintEvent *)
{
    if (withoutMotion())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintDust(p, size(), m_phase);
}
