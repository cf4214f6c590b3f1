#include "widgets/common/seen_gate.h"

#include "widgets/common/adaptive_panel_modal.h"

#include <QEvent>
#include <QPointer>

namespace Motion {

namespace {
// Watches a widget and its window; follows the widget when it (or a page holding it)
// moves to another window.
// Tells its callback whether the widget can be seen whenever that may have changed.
class SeenGate : public QObject
{
public:
    SeenGate(QWidget *widget, QObject *owner, std::function<void(bool)> onSeen)
        : QObject(owner), m_widget(widget), m_onSeen(std::move(onSeen))
    {
        widget->installEventFilter(this);
        watchWindow();
        sync();
    }

    bool eventFilter(QObject *, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::WindowStateChange:
        case QEvent::ParentChange:
            sync();
            break;
        default:
            break;
        }
        return false;
    }

private:
    void watchWindow()
    {
        QWidget *w = m_widget ? m_widget->window() : nullptr;
        if (w == m_window)
            return;
        if (m_window && m_window != m_widget)
            m_window->removeEventFilter(this);
        m_window = w;
        if (m_window && m_window != m_widget)
            m_window->installEventFilter(this);
    }

    void sync()
    {
        if (!m_widget || !m_onSeen)
            return;
        // The window is looked up each time: a widget built before its page was placed
        // had another top level then, and only its own parent change would tell.
        watchWindow();
        m_onSeen(m_widget->isVisible() && !(m_window && m_window->isMinimized()) && duration(1000) > 0);
    }

    QPointer<QWidget> m_widget;
    QPointer<QWidget> m_window;
    std::function<void(bool)> m_onSeen;
};
} // namespace

QObject *whileSeen(QWidget *widget, QObject *owner, std::function<void(bool)> onSeen)
{
    if (!widget || !owner || !onSeen)
        return nullptr;
    return new SeenGate(widget, owner, std::move(onSeen));
}

} // namespace Motion
