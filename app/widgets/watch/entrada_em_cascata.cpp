/*
 * Stacks widgets in a column and starts each one's entrance a step after the one before.
 * setChildren wraps every child in a OneOfEach holder; the holder's timer starts an animation,
 * whose values pass through entryCurve into an EntryItem effect that paints the child faded and
 * shifted. When the animation ends the effect is removed and the child paints normally.
 */
#include "widgets/watch/entrada_em_cascata.h"

#include "widgets/common/icon.h"
#include "widgets/watch/watch_kit.h"

#include <QGraphicsEffect>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

using namespace OrvelaWatch;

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
    // Room for the lowest position of the shifted picture; without these 10 px its bottom would be
    // cut off during the slide.
    QRectF boundingRectFor(const QRectF &rect) const override { return rect.adjusted(0, 0, 0, 10); }

protected:
    void draw(QPainter *painter) override
    {
        QPoint offset;
        const QPixmap pixmap = sourcePixmap(Qt::LogicalCoordinates, &offset);
        painter->save();
        // Multiplies into the painter's own opacity instead of replacing it. At m_v = 0.5 the
        // picture is half as opaque and 5 px low.
        painter->setOpacity(painter->opacity() * m_v);
        painter->drawPixmap(offset + QPointF(0, 10 * (1 - m_v)), pixmap);
        painter->restore();
    }

private:
    // Starts at 0, so a child waiting for its delay is invisible but already takes up its place in
    // the layout.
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
        // Copied once: a later change to the child's accessible name does not reach the holder.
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
            // setGraphicsEffect(nullptr) has deleted the effect, so the pointer must not outlive
            // it.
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
    // takeAt hands over the layout item but not its widget, so the two are disposed of separately.
    // The holder is hidden at once because deleteLater only acts when control is back in the event
    // loop.
    while (QLayoutItem *item = m_column->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    int i = 0;
    // With a step of 45 the delays are 0, 45, 90 ms and so on, in list order.
    for (QWidget *child : childWidgets)
        m_column->addWidget(new OneOfEach(child, m_step * i++, animate, this));
}

// Looks through each holder to the widget given to setChildren, which is the holder's only direct
// child that is a QWidget.
QList<QWidget *> EntradaEmCascata::childWidgets() const
{
    QList<QWidget *> out;
    for (int i = 0; i < m_column->count(); ++i)
        if (QWidget *holder = m_column->itemAt(i)->widget())
            if (QWidget *child = holder->findChild<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
                out << child;
    return out;
}
