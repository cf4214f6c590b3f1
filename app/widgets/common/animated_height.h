#pragma once

#include <QWidget>

class QVariantAnimation;
class ValueTransition;

// Lays out again, at once, every shown ancestor of `widget` that has a layout, from the
// nearest up to the window or to a level without a layout (a scroll area's viewport,
// told at once too): a widget whose size changes on every frame of an animation then
// never shows one frame with its neighbours squeezed into the old room.
void relayoutUpwards(QWidget *widget);

// A box that holds one content at the content's height and, when that height changes
// (the content shows, hides or grows), moves its own height to the new one over `ms`
// with ease-out cubic. The content keeps its full height at the box's top and the box
// clips it; a hidden content leaves an empty box that closes. `gap` is room above
// the content that comes and goes with it (the gap to what stands above), so a closed
// box takes no room at all. Under reduced motion the box takes its new height at once.
class AnimatedHeight : public QWidget
{
    Q_OBJECT
public:
    AnimatedHeight(QWidget *content, int ms, int gap, QWidget *parent = nullptr);

    // Looks at the content now and moves toward its height. The box also does this by
    // itself when the content asks for another size.
    void refreshNow();

    QWidget *content() const { return m_content; }
    // The height the box moves to at its width.
    int targetHeight() const;
    // The change in progress, if any (its duration is `ms`).
    QVariantAnimation *anim() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    int targetFor(int w) const;
    void placeChildren();

    QWidget *m_content;
    int m_gap;
    ValueTransition *m_step;
    int m_de = 0;
    int m_targetSeen = -1;
};
