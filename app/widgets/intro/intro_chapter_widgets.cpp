#include "widgets/intro/intro_chapter_widgets.h"

#include "platform/reduced_motion.h"
#include "widgets/common/icon.h"
#include "widgets/common/theme.h"
#include "widgets/intro/cinematic_scene.h"

#include <QDateTime>
#include <QEasingCurve>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QTextLayout>
#include <QVariantAnimation>
#include <QWheelEvent>

#include <cmath>
#include <tuple>

namespace IntroUi {

namespace {

QColor withAlpha(QColor c, double alpha)
{
    c.setAlphaF(float(std::clamp(alpha, 0.0, 1.0)));
    return c;
}

QFont pixelFont(const char *family, double px, QFont::Weight weight, double spacing = 0)
{
    QFont f(QString::fromLatin1(family));
    f.setPixelSize(std::max(1, int(std::lround(px))));
    f.setWeight(weight);
    if (spacing != 0)
        f.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
    return f;
}

// Lines of a paragraph wrapped at `width`, spaced by `lineHeight` px.
struct Paragraph
{
    std::vector<std::pair<QString, double>> lines; // text, baseline offset
    double height = 0;
};

Paragraph wrap(const QString &text, const QFont &f, double width, double lineHeight)
{
    Paragraph out;
    QTextLayout layout(text, f);
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    const QFontMetricsF fm(f);
    double y = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        const double baseline = y + (lineHeight - fm.height()) / 2 + fm.ascent();
        out.lines.emplace_back(text.mid(line.textStart(), line.textLength()).trimmed(), baseline);
        y += lineHeight;
    }
    layout.endLayout();
    out.height = y;
    return out;
}

} // namespace

void paintGrid(QPainter &p, const QRectF &area, double offset)
{
    const int w = int(std::ceil(area.width()));
    const int h = int(std::ceil(area.height()));
    if (w <= 0 || h <= 0)
        return;
    static QImage cached;
    static double cachedOffset = std::nan("");
    if (cached.size() != QSize(w, h) || cachedOffset != offset) {
        cached = QImage(w, h, QImage::Format_ARGB32_Premultiplied);
        cached.fill(Qt::transparent);
        QPainter g(&cached);
        g.setPen(QPen(QColor(255, 255, 255, int(0.07 * 255)), 1));
        constexpr double step = 58;
        const double first = std::fmod(offset, step) - step;
        for (double x = first; x < w + step; x += step)
            g.drawLine(QPointF(x, 0), QPointF(x, h));
        for (double y = 0; y < h + step; y += step)
            g.drawLine(QPointF(0, y), QPointF(w, y));
        // Seen at the top right, gone towards the bottom left.
        const QPointF centre(w / 2.0 + 0.55 * w / 2.0, h / 2.0 - 0.55 * h / 2.0);
        QRadialGradient mask(centre, 1.15 * std::min(w, h));
        mask.setColorAt(0.0, Qt::black);
        mask.setColorAt(0.25, Qt::black);
        mask.setColorAt(1.0, Qt::transparent);
        g.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        g.fillRect(cached.rect(), mask);
        cachedOffset = offset;
    }
    p.drawImage(area.topLeft(), cached);
}

QImage phonePicture(double a, const QColor &c, const QString &icon, QRectF *bodyRect)
{
    const double margin = 90;
    const QSizeF body(a, 2.1 * a);
    QImage image(QSize(int(std::ceil(body.width() + 2 * margin)), int(std::ceil(body.height() + 2 * margin))),
                 QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    const QRectF bodyR(margin, margin, body.width(), body.height());
    if (bodyRect)
        *bodyRect = bodyR;

    // The glow: a blurred silhouette, made once per width and tinted each time. The blur
    // runs at a quarter of the size and is scaled up: a wide blur of a smooth shape looks
    // the same, and the first frame of the first page no longer waits on a full-size one.
    static QImage glowMask;
    static double glowWidth = -1;
    if (glowWidth != a) {
        constexpr int kScale = 4;
        const QSize small((image.width() + kScale - 1) / kScale, (image.height() + kScale - 1) / kScale);
        QImage silhouette(small, QImage::Format_ARGB32_Premultiplied);
        silhouette.fill(Qt::transparent);
        {
            QPainter s(&silhouette);
            s.setRenderHint(QPainter::Antialiasing);
            s.setPen(Qt::NoPen);
            s.setBrush(Qt::white);
            s.scale(1.0 / kScale, 1.0 / kScale);
            s.drawRoundedRect(bodyR.adjusted(-4, -4, 4, 4), 0.13 * a + 4, 0.13 * a + 4);
        }
        constexpr double kSigma = 30.0 / kScale;
        const int pad = int(std::ceil(3 * kSigma));
        glowMask = CinematicScene::blurred(silhouette, kSigma)
                       .copy(pad, pad, small.width(), small.height())
                       .scaled(small * kScale, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                       .copy(0, 0, image.width(), image.height());
        glowWidth = a;
    }
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    {
        QImage glow = glowMask;
        QPainter g(&glow);
        g.setCompositionMode(QPainter::CompositionMode_SourceIn);
        g.fillRect(glow.rect(), withAlpha(c, 0.18));
        g.end();
        p.drawImage(0, 0, glow);
    }

    const double corner = 0.13 * a;
    QLinearGradient shell(bodyR.topLeft(), bodyR.bottomRight());
    shell.setColorAt(0, QColor(0x3F, 0x3F, 0x46));
    shell.setColorAt(1, QColor(0x12, 0x12, 0x14));
    p.setPen(QPen(QColor(255, 255, 255, int(0.16 * 255)), 1));
    p.setBrush(shell);
    p.drawRoundedRect(bodyR.adjusted(0.5, 0.5, -0.5, -0.5), corner, corner);

    const QRectF screen = bodyR.adjusted(0.022 * a, 0.022 * a, -0.022 * a, -0.022 * a);
    QLinearGradient glass(screen.topLeft(), screen.bottomLeft());
    glass.setColorAt(0, withAlpha(c, 0.20));
    glass.setColorAt(0.45, QColor(0x0A, 0x0A, 0x0B));
    glass.setColorAt(1, QColor(0x0A, 0x0A, 0x0B));
    p.setPen(Qt::NoPen);
    p.setBrush(glass);
    p.drawRoundedRect(screen, 0.86 * corner, 0.86 * corner);

    const QRectF inner = screen.adjusted(0.09 * a, 0.14 * a, -0.09 * a, -0.14 * a);
    double y = inner.top();
    p.setBrush(Qt::black);
    p.drawRoundedRect(QRectF(inner.center().x() - 0.12 * a, y, 0.24 * a, 0.055 * a), 0.03 * a, 0.03 * a);
    y += 0.055 * a + 0.16 * a;
    Icon::paint(p, QRectF(inner.left(), y, 0.17 * a, 0.17 * a), icon, int(std::lround(0.17 * a)), c);
    y += 0.17 * a + 0.11 * a;
    p.setBrush(QColor(255, 255, 255, int(0.14 * 255)));
    for (double w : {0.62, 0.86, 0.44}) {
        p.drawRoundedRect(QRectF(inner.left(), y, w * a, 0.045 * a), 0.03 * a, 0.03 * a);
        y += 0.045 * a + 0.055 * a;
    }
    y += 0.06 * a;
    p.setBrush(withAlpha(c, 0.85));
    p.drawRoundedRect(QRectF(inner.left(), y, inner.width(), 0.13 * a), 0.035 * a, 0.035 * a);
    return image;
}

// ---- ChapterView

ChapterView::ChapterView(int index, QWidget *parent) : QWidget(parent), m_index(index)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ChapterView::setChapter(const IntroChapters::Chapter &chapter, const QString &languageCode)
{
    m_chapter = chapter;
    setObjectName(QStringLiteral("cap-%1-%2").arg(m_index).arg(languageCode));
    setAccessibleName(chapter.eyebrow + QStringLiteral(": ") + QString(chapter.title).replace(QLatin1Char('\n'), QLatin1Char(' ')));
    setAccessibleDescription(chapter.body);
    update();
}

void ChapterView::setPage(double page)
{
    if (page == m_page)
        return;
    m_page = page;
    update();
}

bool ChapterView::low() const
{
    return IntroChapters::isLowScreen(window()->height());
}

int ChapterView::titleSize() const
{
    return low() ? 26 : 36;
}

int ChapterView::iconSize() const
{
    return low() ? 22 : 29;
}

void ChapterView::paintEvent(QPaintEvent *)
{
    const double d = IntroChapters::distance(m_page, m_index);
    const double v = IntroChapters::inView(m_page, m_index);
    if (v <= 0)
        return;
    const bool isLow = low();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setClipRect(rect());
    const QColor accent = QColor::fromRgba(m_chapter.accent);

    const double marginV = isLow ? 8 : 0;
    const double left = 24;
    const double contentWidth = std::max(40.0, std::min(560.0, width() - 48.0));
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const double x0 = rtl ? width() - 24 - contentWidth : left;

    const int iconPx = iconSize();
    const double tilePad = isLow ? 11 : 15;
    const double tile = iconPx + 2 * tilePad;
    const double gap1 = isLow ? 18 : 30;
    const QFont eyebrowFont = pixelFont(kBodyFontFamily, 11, QFont::DemiBold, 2.2);
    const double eyebrowH = QFontMetricsF(eyebrowFont).height();
    const double gap2 = isLow ? 9 : 14;
    const QFont titleFont = pixelFont(kDisplayFontFamily, titleSize(), QFont::Bold, -1.3);
    const QStringList titleLines = m_chapter.title.split(QLatin1Char('\n'));
    const double titleLine = 1.04 * titleSize();
    const double gap3 = isLow ? 11 : 18;
    const double bodyPx = isLow ? 13 : 14.5;
    QFont bodyFont = pixelFont(kBodyFontFamily, bodyPx, QFont::Normal);
    bodyFont.setPixelSize(int(std::lround(bodyPx)));
    const Paragraph body = wrap(m_chapter.body, bodyFont, contentWidth, bodyPx * (isLow ? 1.45 : 1.62));
    const double total = tile + gap1 + eyebrowH + gap2 + titleLines.size() * titleLine + gap3 + body.height;
    const double available = height() - 2 * marginV;
    // Centred when it fits; otherwise it starts at the top and the rest is clipped.
    double y = marginV + std::max(0.0, (available - total) / 2);
    const double dir = rtl ? -1 : 1;

    // Icon tile, scaled from its leading centre.
    {
        p.save();
        p.setOpacity(v);
        const QRectF r(x0 + (rtl ? contentWidth - tile : 0) - dir * 150 * d, y, tile, tile);
        const QPointF pivot(rtl ? r.right() : r.left(), r.center().y());
        const double s = 0.86 + 0.14 * v;
        p.translate(pivot);
        p.scale(s, s);
        p.translate(-pivot);
        p.setPen(QPen(withAlpha(accent, 0.28), 1));
        p.setBrush(withAlpha(accent, 0.13));
        p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 15, 15);
        Icon::paint(p, r, m_chapter.icon, iconPx, accent);
        p.restore();
    }
    y += tile + gap1;

    auto lineRect = [&](double shift, double h) {
        return QRectF(x0 - dir * shift * d, y, contentWidth, h);
    };
    const Qt::Alignment start = (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;

    // Eyebrow: dot and upper-cased label.
    {
        p.save();
        p.setOpacity(v);
        const QRectF r = lineRect(110, eyebrowH);
        const double dotX = rtl ? r.right() - 2.5 : r.left() + 2.5;
        p.setPen(Qt::NoPen);
        p.setBrush(accent);
        p.drawEllipse(QPointF(dotX, r.center().y()), 2.5, 2.5);
        p.setFont(eyebrowFont);
        p.setPen(kGrey);
        p.drawText(r.adjusted(rtl ? 0 : 14, 0, rtl ? -14 : 0, 0), start, m_chapter.eyebrow.toUpper());
        p.restore();
    }
    y += eyebrowH + gap2;

    // Title lines, each sliding at its own speed.
    p.save();
    p.setOpacity(v);
    p.setFont(titleFont);
    p.setPen(Qt::white);
    for (int k = 0; k < titleLines.size(); ++k) {
        p.drawText(lineRect(82 - 16 * k, titleLine), start, titleLines[k]);
        y += titleLine;
    }
    p.restore();
    y += gap3;

    // Body.
    p.save();
    p.setOpacity(v * v);
    p.setFont(bodyFont);
    p.setPen(kGrey);
    const QRectF bodyR = lineRect(42, body.height);
    for (const auto &[text, baseline] : body.lines) {
        const double w = QFontMetricsF(bodyFont).horizontalAdvance(text);
        const double x = rtl ? bodyR.right() - w : bodyR.left();
        p.drawText(QPointF(x, bodyR.top() + baseline), text);
    }
    p.restore();
}

// ---- ChapterPager

ChapterPager::ChapterPager(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("introPager"));
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::OpenHandCursor);
    for (int i = 0; i < IntroChapters::kCount; ++i)
        m_views.push_back(new ChapterView(i, this));
}

void ChapterPager::setPage(double page)
{
    page = std::clamp(page, 0.0, double(IntroChapters::kCount - 1));
    if (page == m_page)
        return;
    m_page = page;
    place();
    Q_EMIT pageChanged(m_page);
}

void ChapterPager::place()
{
    for (ChapterView *view : m_views) {
        const double offset = (view->index() - m_page) * width();
        const int x = int(std::lround(layoutDirection() == Qt::RightToLeft ? -offset : offset));
        view->setGeometry(x, 0, width(), height());
        view->setPage(m_page);
        view->setVisible(std::abs(view->index() - m_page) < 1.0);
    }
}

void ChapterPager::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place();
}

bool ChapterPager::isAnimating() const
{
    return m_animation != nullptr;
}

void ChapterPager::animateTo(int target, int ms)
{
    target = std::clamp(target, 0, IntroChapters::kCount - 1);
    if (m_animation) {
        m_animation->stop();
        m_animation->deleteLater();
        m_animation = nullptr;
    }
    if (ReducedMotion::instance()->enabled() || ms <= 0) {
        setPage(target);
        return;
    }
    auto *animation = new QVariantAnimation(this);
    animation->setObjectName(QStringLiteral("introPagerAnimation"));
    animation->setStartValue(m_page);
    animation->setEndValue(double(target));
    animation->setDuration(ms);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    connect(animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &v) { setPage(v.toDouble()); });
    connect(animation, &QVariantAnimation::finished, this, [this, animation, target] {
        setPage(target);
        if (m_animation == animation)
            m_animation = nullptr;
        animation->deleteLater();
    });
    m_animation = animation;
    animation->start();
}

void ChapterPager::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    if (m_animation) {
        m_animation->stop();
        m_animation->deleteLater();
        m_animation = nullptr;
    }
    m_dragging = true;
    m_dragStartX = event->position().x();
    m_dragStartPage = m_page;
    setCursor(Qt::ClosedHandCursor);
}

void ChapterPager::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragging || width() <= 0)
        return;
    const double dir = layoutDirection() == Qt::RightToLeft ? -1 : 1;
    setPage(m_dragStartPage - dir * (event->position().x() - m_dragStartX) / width());
}

void ChapterPager::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_dragging)
        return QWidget::mouseReleaseEvent(event);
    m_dragging = false;
    setCursor(Qt::OpenHandCursor);
    // A pull of a fifth of the page is enough to turn it.
    const double moved = m_page - m_dragStartPage;
    int target = int(std::lround(m_dragStartPage));
    if (moved > 0.2)
        target = int(std::ceil(m_page));
    else if (moved < -0.2)
        target = int(std::floor(m_page));
    animateTo(target, 300);
}

void ChapterPager::wheelEvent(QWheelEvent *event)
{
    const QPoint delta = event->angleDelta();
    const int amount = std::abs(delta.x()) > std::abs(delta.y()) ? -delta.x() : -delta.y();
    if (amount == 0)
        return;
    event->accept();
    // One page per gesture: a trackpad sends a stream of small steps.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (now - m_lastWheel < 350)
        return;
    m_lastWheel = now;
    const int current = int(std::lround(m_page));
    animateTo(current + (amount > 0 ? 1 : -1), 520);
}

void ChapterPager::keyPressEvent(QKeyEvent *event)
{
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    int step = 0;
    if (event->key() == Qt::Key_Right || event->key() == Qt::Key_PageDown)
        step = rtl && event->key() == Qt::Key_Right ? -1 : 1;
    else if (event->key() == Qt::Key_Left || event->key() == Qt::Key_PageUp)
        step = rtl && event->key() == Qt::Key_Left ? 1 : -1;
    if (step == 0)
        return QWidget::keyPressEvent(event);
    event->accept();
    animateTo(int(std::lround(m_page)) + step, 520);
}

// ---- ChapterProgress

ChapterProgress::ChapterProgress(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("introProgress"));
    setFixedHeight(3);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void ChapterProgress::setState(double page, const QColor &accent)
{
    m_page = page;
    m_accent = accent;
    const int shown = IntroChapters::indexAt(page) + 1;
    // A screen reader hears the name again whenever it is set: only a new one is.
    const QString name = QStringLiteral("%1 / %2").arg(shown).arg(IntroChapters::kCount);
    if (name != accessibleName())
        setAccessibleName(name);
    update();
}

void ChapterProgress::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const int n = IntroChapters::kCount;
    const double bar = (width() - 5.0 * (n - 1)) / n;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    for (int i = 0; i < n; ++i) {
        const double x = rtl ? width() - (i + 1) * bar - i * 5.0 : i * (bar + 5.0);
        const QRectF r(x, 0, bar, 3);
        p.setBrush(kTrack);
        p.drawRoundedRect(r, 2, 2);
        const double share = IntroChapters::progressShare(m_page, i);
        if (share > 0) {
            p.setBrush(m_accent);
            const double w = bar * share;
            p.drawRoundedRect(QRectF(rtl ? r.right() - w : r.left(), 0, w, 3), 2, 2);
        }
    }
}

// ---- ActionButton

ActionButton::ActionButton(Kind kind, const QString &objectName, QWidget *parent)
    : QAbstractButton(parent), m_kind(kind), m_accent(Qt::white)
{
    setObjectName(objectName);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    QFont f = pixelFont(kBodyFontFamily, 15, QFont::DemiBold);
    setFont(f);
}

void ActionButton::setLabel(const QString &text)
{
    if (text == this->text() && text == accessibleName())
        return;
    setText(text);
    setAccessibleName(text);
    update();
}

void ActionButton::setAccent(const QColor &accent)
{
    m_accent = accent;
    update();
}

void ActionButton::setReveal(double share)
{
    m_reveal = std::clamp(share, 0.0, 1.0);
    setFixedHeight(int(std::lround(kHeight * m_reveal)));
    // Nothing to reach while it is absent.
    setFocusPolicy(m_reveal > 0 ? Qt::StrongFocus : Qt::NoFocus);
    setVisible(m_reveal > 0);
    update();
}

QSize ActionButton::sizeHint() const
{
    return {200, int(std::lround(kHeight * m_reveal))};
}

void ActionButton::enterEvent(QEnterEvent *event)
{
    update();
    QAbstractButton::enterEvent(event);
}

void ActionButton::leaveEvent(QEvent *event)
{
    update();
    QAbstractButton::leaveEvent(event);
}

void ActionButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(m_kind == Kind::outlined ? m_reveal : 1.0);
    // The full-size button, clipped to the revealed height.
    const QRectF r(0.5, 0.5, width() - 1.0, kHeight - 1.0);
    const bool hot = underMouse() || isDown();
    if (m_kind == Kind::filled) {
        p.setPen(Qt::NoPen);
        p.setBrush(hot ? QColor(0xE4, 0xE4, 0xE7) : QColor(Qt::white));
        p.drawRoundedRect(r, 9, 9);
        p.setPen(Qt::black);
    } else {
        p.setPen(QPen(withAlpha(m_accent, 0.55), 1));
        p.setBrush(hot ? QColor(255, 255, 255, 18) : QColor(Qt::transparent));
        p.drawRoundedRect(r, 9, 9);
        p.setPen(Qt::white);
    }
    if (hasFocus()) {
        p.save();
        p.setPen(QPen(m_kind == Kind::filled ? m_accent : QColor(Qt::white), 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(r.adjusted(1.5, 1.5, -1.5, -1.5), 8, 8);
        p.restore();
    }
    p.setFont(font());
    p.drawText(QRectF(0, 0, width(), kHeight), Qt::AlignCenter, text());
}

// ---- PhoneLayer

PhoneLayer::PhoneLayer(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("intro-aparelho"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
}

void PhoneLayer::setState(double page, double floatValue, const QColor &accent, const QString &icon)
{
    m_page = page;
    m_float = floatValue;
    m_accent = accent;
    m_icon = icon;
    update();
}

double PhoneLayer::opacity() const
{
    return (1 - IntroChapters::endingShare(m_page)) * 0.42;
}

double PhoneLayer::phoneWidth() const
{
    const QWidget *w = window();
    return 0.62 * std::min(w->width(), w->height());
}

namespace {

// The phone's drawing changes only with the accent (while paging); the float only moves
// it. One picture is kept, with the rectangle of the phone's body in it.
struct PhonePicture
{
    QImage picture;
    QRectF body;
    std::tuple<double, QRgb, QString> key;
};

const PhonePicture &phonePictureFor(double width, const QColor &accent, const QString &icon)
{
    static PhonePicture kept;
    const auto key = std::make_tuple(width, accent.rgba(), icon);
    if (kept.picture.isNull() || kept.key != key) {
        kept.picture = phonePicture(width, accent, icon, &kept.body);
        kept.key = key;
    }
    return kept;
}

} // namespace

void PhoneLayer::setFloat(double floatValue)
{
    if (floatValue == m_float)
        return;
    const QRect before = drawnArea();
    m_float = floatValue;
    const QRect after = drawnArea();
    if (!before.isEmpty() || !after.isEmpty())
        update(before.united(after));
}

QTransform PhoneLayer::placement(double a, const QRectF &body) const
{
    const bool low = IntroChapters::isLowScreen(window()->height());
    const double phi = 2 * M_PI * m_float;
    const double ry = (m_page - IntroChapters::indexAt(m_page)) * 0.6 - 0.34 + 0.045 * std::sin(phi);
    const double rx = 0.13 + 0.035 * std::cos(0.8 * phi);
    const double rz = -0.05 + 0.02 * std::sin(0.6 * phi);

    // Rotation about z, then x, then y; then a perspective of depth factor 0.0011.
    auto mul = [](const std::array<double, 9> &A, const std::array<double, 9> &B) {
        std::array<double, 9> C{};
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                for (int k = 0; k < 3; ++k)
                    C[size_t(i * 3 + j)] += A[size_t(i * 3 + k)] * B[size_t(k * 3 + j)];
        return C;
    };
    const std::array<double, 9> Ry{std::cos(ry), 0, std::sin(ry), 0, 1, 0, -std::sin(ry), 0, std::cos(ry)};
    const std::array<double, 9> Rx{1, 0, 0, 0, std::cos(rx), -std::sin(rx), 0, std::sin(rx), std::cos(rx)};
    const std::array<double, 9> Rz{std::cos(rz), -std::sin(rz), 0, std::sin(rz), std::cos(rz), 0, 0, 0, 1};
    const auto R = mul(Ry, mul(Rx, Rz));
    constexpr double depth = 0.0011;
    const QTransform projection(R[0], R[3], depth * R[6], R[1], R[4], depth * R[7], 0, 0, 1);

    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const double top = (low ? 0.04 : 0.10) * height();
    const double left = rtl ? -0.48 * a : width() - 0.52 * a;
    const QPointF centre(left + a / 2, top + 1.05 * a + 12 * std::sin(phi));
    return QTransform::fromTranslate(-body.center().x(), -body.center().y()) * projection
           * QTransform::fromTranslate(centre.x(), centre.y());
}

QRect PhoneLayer::drawnArea() const
{
    if (opacity() <= 0.001 || !window())
        return {};
    const double a = phoneWidth();
    const PhonePicture &kept = phonePictureFor(a, m_accent, m_icon);
    // A pixel of room for the smoothed edges.
    return placement(a, kept.body).mapRect(QRectF(kept.picture.rect())).toAlignedRect().adjusted(-2, -2, 2, 2)
        & rect();
}

void PhoneLayer::paintEvent(QPaintEvent *)
{
    const double alpha = opacity();
    if (alpha <= 0.001)
        return;
    const double a = phoneWidth();
    const PhonePicture &kept = phonePictureFor(a, m_accent, m_icon);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setOpacity(alpha);
    p.setTransform(placement(a, kept.body));
    p.drawImage(0, 0, kept.picture);
}

} // namespace IntroUi
