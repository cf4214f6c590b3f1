#include "services/ui/router/root_page_slide.h"

#include <QEasingCurve>
#include <QLinearGradient>
#include <QPainter>
#include <QVariantAnimation>

namespace {

// The soft edge the sliding page casts on the page under it.
constexpr int kShadowWidth = 12;
constexpr int kShadowAlpha = 48;

} // namespace

RootPageSlide::RootPageSlide(QWidget *host, const QPixmap &before, QWidget *page, Direction direction, int ms)
    : QWidget(host)
    , m_before(before)
    , m_page(page)
    , m_direction(direction)
    , m_run(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("rootPageSlide"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Every pixel is drawn each frame, so nothing under it needs painting meanwhile.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(host->rect());
    m_run->setObjectName(QStringLiteral("rootPageSlideAnimation"));
    m_run->setDuration(ms);
    m_run->setStartValue(0.0);
    m_run->setEndValue(1.0);
    m_run->setEasingCurve(QEasingCurve::InOutCubic);
    connect(m_run, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) { step(value.toReal()); });
    connect(m_run, &QVariantAnimation::finished, this, &RootPageSlide::finish);
    step(0.0);
    if (m_finished)
        return;
    show();
    m_run->start();
}

void RootPageSlide::step(qreal progress)
{
    if (m_finished)
        return;
    // A page that went meanwhile (built anew for a language or a role, or out of sight
    // with the window) ends the slide.
    if (!m_page || !m_page->isVisible()) {
        finish();
        return;
    }
    m_progress = progress;
    // A forward slide starts with the new page entirely past the right edge: nothing of
    // it to draw yet (and its layout may still be on its way).
    const bool pageSeen = m_direction == Direction::Back || progress > 0.0;
    if (pageSeen && m_page->size() == size())
        m_now = m_page->grab();
    update();
}

void RootPageSlide::finish()
{
    if (m_finished)
        return;
    m_finished = true;
    m_run->stop();
    hide();
    deleteLater();
}

void RootPageSlide::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    const int w = width();
    // The page on top, its left edge at `edge`, over the page under it shifted by `under`.
    const auto draw = [&](const QPixmap &below, int under, const QPixmap &above, int edge) {
        if (!below.isNull())
            painter.drawPixmap(QPoint(under, 0), below);
        if (edge >= w)
            return;
        if (edge > 0) {
            QLinearGradient shade(edge - kShadowWidth, 0, edge, 0);
            shade.setColorAt(0.0, QColor(0, 0, 0, 0));
            shade.setColorAt(1.0, QColor(0, 0, 0, kShadowAlpha));
            painter.fillRect(QRect(edge - kShadowWidth, 0, kShadowWidth, height()), shade);
        }
        if (!above.isNull())
            painter.drawPixmap(QPoint(edge, 0), above);
    };
    if (m_direction == Direction::Forward)
        draw(m_before, -qRound(m_progress * w / 3.0), m_now, qRound((1.0 - m_progress) * w));
    else
        draw(m_now, -qRound((1.0 - m_progress) * w / 3.0), m_before, qRound(m_progress * w));
}
