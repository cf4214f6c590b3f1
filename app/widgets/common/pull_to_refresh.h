#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

class QTimer;

// The round marker that comes down from the top edge while a list is pulled: its arc
// fills as the pull nears the point where letting go refreshes.
class PullIndicator : public QWidget
{
    Q_OBJECT
public:
    static inline constexpr int kSize = 36;
    explicit PullIndicator(QWidget *parent);
    void setProgress(double progress);   // 0..1 and beyond (ready)
    double progress() const { return m_progress; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double m_progress = 0.0;
};

// Pull-to-refresh over `area`: a drag down (or a wheel turned up) past the threshold
// while `atTop` holds reloads through `onRefresh`. Presses anywhere inside the area
// count, cards included; once a drag is a pull, the card under it no longer sees it.
class PullToRefresh : public QObject
{
    Q_OBJECT
public:
    static inline constexpr int kThreshold = 80;     // logical pixels of travel
    static inline constexpr int kStartSlop = 8;      // travel before a drag is a pull
    static inline constexpr int kWheelRestMs = 400;  // wheel pulls fade after this

    PullToRefresh(QWidget *area, std::function<bool()> atTop, std::function<void()> onRefresh);
    ~PullToRefresh() override;

    int pull() const { return m_pull; }
    PullIndicator *indicator() const { return m_indicator; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool inside(QObject *watched) const;
    void setPull(int pull);
    void release();

    QPointer<QWidget> m_area;
    std::function<bool()> m_atTop;
    std::function<void()> m_onRefresh;
    PullIndicator *m_indicator;
    QTimer *m_wheelRest;
    bool m_tracking = false;
    bool m_pulling = false;
    double m_startY = 0;
    int m_pull = 0;
};
