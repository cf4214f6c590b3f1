#pragma once

#include <QPixmap>
#include <QPointer>
#include <QWidget>

class QVariantAnimation;

// A change of the root navigator's top page drawn as the sliding page transition: going
// forward the new page slides in from the right edge over the old one, which draws back
// by a third of the width; going back the leaving page slides out to the right and
// uncovers the one below, which comes back from a third of the width to the left.
//
// The slide only draws. The pages themselves stand in their places the whole time: the
// page that came (or was uncovered) is shown, laid out and reachable by keys, clicks
// and screen readers from the first moment, and the page that went is deleted as it
// would be without a slide. What moves is a picture of the page that went, taken
// before it went, and a picture of the other page taken anew for every frame, so what
// that page does meanwhile (a spinner, a list that arrives) is seen as it slides. The
// slide lets every click through, never takes the keyboard, and deletes itself at its
// end.
class RootPageSlide : public QWidget
{
    Q_OBJECT
public:
    enum class Direction { Forward, Back };

    // `before`: the page that went, as it last looked; `page`: the one now on top. The
    // slide covers `host` and starts at once.
    RootPageSlide(QWidget *host, const QPixmap &before, QWidget *page, Direction direction, int ms);

    // Ends the slide where it would end (the pages as they are) and deletes it later.
    void finish();
    bool running() const { return !m_finished; }

    Direction direction() const { return m_direction; }
    // How far the slide has come, on its curve: 0 at the start, 1 at the end.
    qreal progress() const { return m_progress; }
    QVariantAnimation *animation() const { return m_run; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void step(qreal progress);

    QPixmap m_before;
    QPixmap m_now;
    QPointer<QWidget> m_page;
    Direction m_direction;
    QVariantAnimation *m_run;
    qreal m_progress = 0.0;
    bool m_finished = false;
};
