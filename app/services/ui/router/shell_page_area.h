#pragma once

#include "services/router/location.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>

class QAbstractAnimation;

// The page area of the signed-in shell: the nested stack of "/app" pages. Covered pages
// stay alive (and keep their state) but hidden. A new top page fades in while it slides
// from 3 % of the width (forward), leaves the same way on pop (reverse), and a page
// that replaces the top one cross-fades with it. The first page shows without a
// transition.
class ShellPageArea : public QWidget
{
    Q_OBJECT
public:
    explicit ShellPageArea(QWidget *parent = nullptr);

    struct Page
    {
        Location location;
        QPointer<QWidget> widget;
    };

    // Replaces the whole stack with one page (cross-fade).
    void setPage(const Location &location, QWidget *page);
    void pushPage(const Location &location, QWidget *page);
    // Returns false when only one page is left (nothing to pop).
    bool popPage();
    // Swaps the top page (cross-fade).
    void replaceTop(const Location &location, QWidget *page);
    // The top page stays and now stands for `location` (same route, new query values).
    void retargetTop(const Location &location);
    // Swaps a page in place, without a transition (used for rebuilds).
    void rebuildPage(int index, QWidget *page);

    const QList<Page> &pages() const { return m_pages; }
    QWidget *topPage() const;
    Location topLocation() const;

    // Ends running transitions at once in their final state.
    void finishTransitions();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void adopt(QWidget *page);
    void retire(QWidget *page);
    void crossFade(QWidget *from, QWidget *to);
    void run(QAbstractAnimation *animation, std::function<void()> done);

    QList<Page> m_pages;
    QList<QPair<QPointer<QAbstractAnimation>, std::function<void()>>> m_running;
};
