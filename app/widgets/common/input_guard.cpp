#include "widgets/common/input_guard.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>
#include <QWheelEvent>

namespace InputGuard {
namespace {

// A drop-down or a spin box that Qt lets take the focus from a wheel turned over it.
bool wheelTaking(const QWidget *w)
{
    return (qobject_cast<const QComboBox *>(w) || qobject_cast<const QAbstractSpinBox *>(w))
        && w->focusPolicy() == Qt::WheelFocus;
}

// The widget that would take a wheel meant for the page: a closed drop-down or a spin
// box (the date and time fields are spin boxes) that the user has not focused.
QWidget *wheelTaker(QObject *watched)
{
    auto *w = qobject_cast<QWidget *>(watched);
    if (!w || w->hasFocus())
        return nullptr;
    if (auto *combo = qobject_cast<QComboBox *>(w))
        return combo->view() && combo->view()->isVisible() ? nullptr : combo;
    if (qobject_cast<QAbstractSpinBox *>(w))
        return w;
    return nullptr;
}

class Guard : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Polish) {
            if (auto *text = qobject_cast<QTextEdit *>(watched))
                text->setTabChangesFocus(true);
            else if (auto *plain = qobject_cast<QPlainTextEdit *>(watched))
                plain->setTabChangesFocus(true);
            else if (auto *view = qobject_cast<QAbstractItemView *>(watched))
                view->setTabKeyNavigation(false); // a calendar's days, a table's cells: arrows move there
            else if (auto *field = qobject_cast<QWidget *>(watched); field && wheelTaking(field))
                // Qt hands a real wheel's focus to a field that takes focus by wheel before
                // any filter sees the event, so the field would always count as focused and
                // turn. Clicks and Tab still focus it.
                field->setFocusPolicy(Qt::StrongFocus);
            return false;
        }
        if (event->type() != QEvent::Wheel)
            return false;
        QWidget *taker = wheelTaker(watched);
        if (!taker || !taker->parentWidget())
            return false;
        // Handed to the holders, innermost first, until one uses it (the scroll area's
        // view); the field itself never sees it. Qt passes a wheel event it did not
        // make on to nobody, so the walk up is done here.
        auto *wheel = static_cast<QWheelEvent *>(event);
        const QPointF global = wheel->globalPosition();
        for (QWidget *holder = taker->parentWidget(); holder; holder = holder->parentWidget()) {
            QWheelEvent moved(holder->mapFromGlobal(global), global, wheel->pixelDelta(), wheel->angleDelta(),
                              wheel->buttons(), wheel->modifiers(), wheel->phase(), wheel->inverted(),
                              wheel->source(), wheel->pointingDevice());
            moved.accept();
            QApplication::sendEvent(holder, &moved);
            if (moved.isAccepted() || holder->isWindow())
                break;
        }
        return true;
    }
};

QPointer<Guard> &installed()
{
    static QPointer<Guard> g;
    return g;
}

} // namespace

void install()
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || installed())
        return;
    auto *g = new Guard(app);
    g->setObjectName(QStringLiteral("inputGuard"));
    app->installEventFilter(g);
    installed() = g;
}

} // namespace InputGuard

static void orvelaInputGuardAtStart()
{
    if (qobject_cast<QApplication *>(QCoreApplication::instance()))
        InputGuard::install();
}
Q_COREAPP_STARTUP_FUNCTION(orvelaInputGuardAtStart)
