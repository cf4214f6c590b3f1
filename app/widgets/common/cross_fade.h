#pragma once

#include <QPixmap>
#include <QPointer>
#include <QWidget>

class QVariantAnimation;

// A short hand-over from one content to the next inside `host`: a painted layer shows
// the old content fading out (ease-in cubic) while the new one fades in (ease-out cubic)
// and, if asked, rises from a share of its height or grows from a share of its size.
// The real new content stays hidden under the layer until the end, so nothing is drawn
// twice; then the layer goes. Under reduced motion (or a zero motion scale) nothing is
// painted at all and the new content shows at once. Timing comes from Motion, so tests
// put the layer at any instant through its animation (`anim()->setCurrentTime`).
class CrossFade : public QWidget
{
    Q_OBJECT
public:
    struct EntryItem
    {
        double rise = 0;    // share of its height the new content rises from (0.1 = a tenth)
        double growOf = 1; // share of its size the new content grows from (0.9 = 90 %)
        double lateral = 0;   // share of its width the new content comes in from the right, and the old leaves by
        // The host's height moves from the old content's to the new one's over the same
        // time (ease-out cubic); both are drawn from the top, clipped by the host.
        bool height = false;
    };

    // `old` is what `host` showed before the change (a null pixmap for nothing);
    // `newOne` is the content now shown in `host`. Returns the layer, or null when the
    // change shows at once. A layer already playing in `host` ends first.
    static CrossFade *play(QWidget *host, const QPixmap &old, QWidget *newOne, EntryItem entry, int ms);
    // What `w` shows now, for the next hand-over (null when it is not on screen).
    static QPixmap portrait(QWidget *w);

    double progress() const { return m_t; }
    // With `height`: the host's height at the start and at the end.
    int initialHeight() const { return m_heightOf; }
    int finalHeight() const { return m_heightFor; }
    // The host's height at progress t.
    int heightIn(double t) const;
    QVariantAnimation *anim() const;
    // The layer playing in `host`, if any.
    static CrossFade *em(QWidget *host);

    // Ends the hand-over now: the layer goes and the new content shows.
    void finish();

    // The opacities and offsets at progress t, for painting and tests.
    static double oldOpacity(double t);
    static double newOpacity(double t);

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    CrossFade(QWidget *host, const QPixmap &old, const QPixmap &newOne, QPoint newPos, EntryItem entry);
    void assign(double t);
    void releaseHeight();

    QPixmap m_old;
    QPixmap m_new;
    QPoint m_newPos;
    EntryItem m_entry;
    QPointer<QWidget> m_target;
    QPointer<QVariantAnimation> m_animation;
    double m_t = 0;
    bool m_finished = false;
    // The host's own height limits, given back at the end.
    QPointer<QWidget> m_host;
    bool m_holdingHeight = false;
    int m_heightOf = 0;
    int m_heightFor = 0;
    int m_minBefore = 0;
    int m_maxBefore = QWIDGETSIZE_MAX;
};
