#pragma once

#include "widgets/intro/chapter_view.h"

#include <QPointer>
#include <QWidget>
#include <QVariantAnimation>

#include <vector>

namespace IntroUi {

// The pager: one chapter per page, dragged or wheeled sideways, snapping to a chapter.
// A Tab stop: the arrow keys and Page Up/Down turn the pages, and while the keyboard is
// on it the app's focus ring shows round it.
class ChapterPager : public QWidget
{
    Q_OBJECT
public:
    explicit ChapterPager(QWidget *parent = nullptr);
    double page() const { return m_page; }
    void setPage(double page);
    // Runs to `target` (a chapter) in `ms` with an ease-out cubic curve; at once with
    // reduced motion.
    void animateTo(int target, int ms);
    bool isAnimating() const;
    QVariantAnimation *animation() const { return m_animation; }
    const std::vector<ChapterView *> &views() const { return m_views; }
    // Whether the keyboard's focus ring shows round the pager now.
    bool showsFocusRing() const { return m_keyRing && hasFocus(); }

Q_SIGNALS:
    void pageChanged(double page);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void place();
    std::vector<ChapterView *> m_views;
    double m_page = 0;
    QPointer<QVariantAnimation> m_animation;
    bool m_dragging = false;
    double m_dragStartX = 0;
    double m_dragStartPage = 0;
    qint64 m_lastWheel = 0;
    bool m_keyRing = false;
};

} // namespace IntroUi
