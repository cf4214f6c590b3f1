#pragma once

#include <QMap>
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>

class QAbstractButton;

// Pages stacked vertically, one shown at a time, without a last page. Pages come from
// a factory; the current page and its two neighbours are built ahead of scrolling, and
// pages scrolled away stay alive (up to a few) so paging never rebuilds them. Pages
// move by the wheel, by dragging with the mouse, or by animateTo().
class VerticalPager : public QWidget
{
    Q_OBJECT

public:
    using Factory = std::function<QWidget *(int page)>;
    // Brings a kept page up to date when what it shows has changed; the factory builds
    // new pages complete.
    using Refresher = std::function<void(QWidget *page, int index)>;

    VerticalPager(int initialPage, int maxPage, Factory factory, Refresher refresher, QWidget *parent = nullptr);

    int currentPage() const { return m_current; }
    QWidget *page(int index) const { return m_pages.value(index); }
    QList<QWidget *> alivePages() const { return m_pages.values(); }
    // Runs the refresher over every page kept alive.
    void refreshAll();

    void jumpTo(int page);
    // Shows `page` at once like jumpTo, but first lets `focusIn` put the keyboard focus
    // on the page while the page it leaves is still shown, so the focus never falls
    // out of the pager in between (a screen reader would read that detour).
    void jumpWithFocus(int page, const std::function<void(QWidget *)> &focusIn);
    void animateTo(int page, int durationMs = 320);

    static constexpr int kKeepAlive = 7;

Q_SIGNALS:
    void pageChanged(int page);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *ensure(int index);
    void placePages();
    void settle(int page);
    void trim();
    void watch(QWidget *w);

    Factory m_factory;
    Refresher m_refresher;
    int m_maxPage;
    int m_current;
    qreal m_position; // fractional page shown at the top
    QMap<int, QWidget *> m_pages;
    QVariantAnimation m_animation;
    // Mouse drag
    bool m_pressed = false;
    bool m_dragging = false;
    qreal m_pressY = 0;
    qreal m_pressPosition = 0;
    QPointer<QAbstractButton> m_pressedButton;
    int m_wheelAccum = 0;
};
