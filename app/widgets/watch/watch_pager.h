#pragma once

// The watch's five faces side by side, one per width, paged by dragging (mouse, touch
// or pen), by a horizontal wheel or by the keys. A vertical drag scrolls the face under
// it instead. The page dots below the faces live here too.
//
// For the keyboard the pager is the dial itself: it holds the keyboard between the
// faces' controls, draws a ring round the display while it has it from the keys, turns
// the faces with Left, Right, Page Up and Page Down (also while a control on a face has
// the keyboard) and scrolls the face shown with Up and Down.

#include <QList>
#include <QPointer>
#include <QWidget>

class QAbstractScrollArea;
class QVariantAnimation;

class WatchPages : public QWidget
{
    Q_OBJECT
public:
    explicit WatchPages(QWidget *parent = nullptr);
    ~WatchPages() override;

    void addPage(QWidget *page);
    int count() const { return int(m_pages.size()); }
    QWidget *pageIndex(int i) const { return m_pages.value(i); }

    // The fractional page shown (0 = first).
    double position() const { return m_pos; }
    // The page the position rounds to.
    int currentArea() const { return m_current; }

    void animateTo(int page, int ms = 300);
    void goTo(int page);

Q_SIGNALS:
    void positionChanged(double position);
    void pageChanged(int page);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *) override;
    void keyPressEvent(QKeyEvent *) override;
    void wheelEvent(QWheelEvent *) override;
    void focusInEvent(QFocusEvent *) override;
    void focusOutEvent(QFocusEvent *) override;
    void paintEvent(QPaintEvent *) override;

public:
    // Whether the keyboard's ring shows round the dial now.
    bool showsFocusRing() const { return m_keyRing && hasFocus(); }

private:
    // Left, Right, Page Up and Page Down: the step they turn the faces by, 0 for other keys.
    static int pageStep(const QKeyEvent *key);
    void setKeyRing(bool on);
    void setPagerPosition(double pos);
    void placeChildren();
    void release();
    QAbstractScrollArea *scrollOf(QWidget *w) const;

    enum class PagerGesture { NoGesture, Pending, Horizontal, Vertical };

    QList<QWidget *> m_pages;
    double m_pos = 0;
    int m_current = 0;
    QVariantAnimation *m_anim;
    PagerGesture m_gesture = PagerGesture::NoGesture;
    QPointF m_start;
    double m_initialPos = 0;
    QPointer<QAbstractScrollArea> m_scroll;
    int m_initialScroll = 0;
    QPointer<QWidget> m_target;
    QPointF m_last;
    qint64 m_lastMs = 0;
    double m_speed = 0; // px/s, horizontal
    bool m_keyRing = false;
};

// Five dots: the shown face's larger and orange, Alerts orange also while unread.
class PagePoints : public QWidget
{
    Q_OBJECT
public:
    explicit PagePoints(int count, QWidget *parent = nullptr);
    void setPageState(int currentArea, bool unreadAlerts);
    QColor pointColour(int i) const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    int m_count;
    int m_current = 0;
    bool m_unread = false;
    QList<double> m_size; // animated diameters
    QList<double> m_orange; // animated 0 white .. 1 orange
    QVariantAnimation *m_anim;
    QList<double> m_fromSize, m_fromOrange;
};
