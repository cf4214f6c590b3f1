#include "platform/ui/dialog_result.h"

#include "widgets/common/focus_keeper.h"

#include <QApplication>
#include <QCoroFuture>
#include <QDialog>
#include <QEvent>
#include <QFuture>
#include <QPointer>
#include <QPromise>
#include <QTimer>
#include <QWindow>

#include <functional>
#include <memory>
#include <utility>

namespace {

// A dialog that finishes hides first and then says how; one hidden without finishing
// (its window closed over it) has said nothing by the next turn of the event loop.
class HiddenWithoutAnswer : public QObject
{
public:
    HiddenWithoutAnswer(QDialog *dialog, std::function<void(int)> tell)
        : QObject(dialog), m_dialog(dialog), m_tell(std::move(tell))
    {
        dialog->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Hide) {
            QTimer::singleShot(0, this, [this] {
                if (!m_dialog->isVisible())
                    m_tell(QDialog::Rejected);
            });
        }
        return false;
    }

private:
    QDialog *m_dialog;
    std::function<void(int)> m_tell;
};

// How long the window waits for the desktop to hand it the keyboard back once the
// chooser over it has closed.
constexpr int kHandBackWaitMs = 3000;
constexpr int kHandBackLookMs = 50;

// Whether `w` can have the keyboard back.
bool takesKeyboard(const QWidget *w)
{
    return w && w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus);
}

// Makes the window under a closed chooser the active one again, with the keyboard back
// on the control that opened the chooser. The desktop gives the focus back to the window
// when the chooser goes, but the toolkit can miss that hand-over (it arrives while the
// chooser's pop-up, the list of names matching what was typed, is still closing): the
// window then holds the desktop's focus yet counts as inactive, and no key reaches any
// of its controls until it is minimised and restored. The window also asks to come
// forward, in case the desktop gave the focus to something else.
class WindowHandBack : public QObject
{
public:
    WindowHandBack(QWidget *window, QWidget *opener) : QObject(window), m_window(window), m_opener(opener)
    {
        connect(qApp, &QGuiApplication::focusWindowChanged, this, &WindowHandBack::look, Qt::QueuedConnection);
        m_looks.setInterval(kHandBackLookMs);
        connect(&m_looks, &QTimer::timeout, this, &WindowHandBack::look);
        m_looks.start();
        QTimer::singleShot(kHandBackWaitMs, this, [this] {
            if (!m_waitingForOpener)
                deleteLater();
        });
        window->raise();
        window->activateWindow();
        look();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_opener && (event->type() == QEvent::EnabledChange || event->type() == QEvent::Show)) {
            QTimer::singleShot(0, this, [this] {
                if (!takesKeyboard(m_opener))
                    return;
                // Unless the user has taken the keyboard elsewhere meanwhile.
                if (QApplication::focusWidget() == m_parkedOn.data() && QApplication::activeWindow() == m_window)
                    m_opener->setFocus(Qt::OtherFocusReason);
                deleteLater();
            });
        }
        return false;
    }

private:
    void look()
    {
        if (m_done || !m_window || !m_window->isVisible() || m_window->isMinimized()) {
            finish();
            return;
        }
        // Neither while a pop-up is still open (the toolkit gives the keyboard back to
        // the window itself when the last one closes) nor while the focus is elsewhere.
        if (QApplication::activePopupWidget() || QGuiApplication::modalWindow())
            return;
        if (QApplication::activeWindow() == m_window) {
            // Handed back as it should be: the window's own focus stands.
            finish();
            return;
        }
        if (QGuiApplication::focusWindow() != m_window->windowHandle())
            return;
        // Where the window meant its keyboard to be; the toolkit takes the next control
        // when that one can no longer take it.
        const bool meantPlaceKept = takesKeyboard(m_window->focusWidget());
        QApplication::setActiveWindow(m_window);
        placeKeyboard(meantPlaceKept);
        finish();
    }

    void placeKeyboard(bool meantPlaceKept)
    {
        if (takesKeyboard(m_opener)) {
            m_opener->setFocus(Qt::OtherFocusReason);
            return;
        }
        if (m_opener && m_opener->isVisible() && !m_opener->isEnabled()) {
            // The control is busy with what was chosen (a picture being sent): the
            // keyboard waits on the panel that holds it, where no key presses anything,
            // and goes back to the control once it is ready.
            QWidget *layer = FocusKeeper::layerOf(m_opener);
            if (layer && layer != m_window && layer->isVisible())
                layer->setFocus(Qt::OtherFocusReason);
            m_parkedOn = QApplication::focusWidget();
            m_waitingForOpener = true;
            m_opener->installEventFilter(this);
            QTimer::singleShot(FocusKeeper::waitForLostPlace(), this, [this] { deleteLater(); });
            return;
        }
        // The control went with its panel: whoever keeps the keyboard for the panel gives
        // it back to what opened the panel; the next control the toolkit chose meanwhile
        // must not hold it.
        if (!meantPlaceKept) {
            QWidget *focus = QApplication::focusWidget();
            if (focus && focus->window() == m_window)
                focus->clearFocus();
        }
    }

    void finish()
    {
        if (m_done)
            return;
        m_done = true;
        m_looks.stop();
        if (!m_waitingForOpener)
            deleteLater();
    }

    QPointer<QWidget> m_window;
    QPointer<QWidget> m_opener;
    QPointer<QWidget> m_parkedOn;
    QTimer m_looks;
    bool m_done = false;
    bool m_waitingForOpener = false;
};

} // namespace

QCoro::Task<int> dialogResult(QDialog *dialog)
{
    auto promise = std::make_shared<QPromise<int>>();
    promise->start();
    const QFuture<int> ended = promise->future();
    // Told once: the first of the answer, the deletion and the silent hide.
    auto tell = [promise, told = std::make_shared<bool>(false)](int result) {
        if (std::exchange(*told, true))
            return;
        promise->addResult(result);
        promise->finish();
    };
    QObject::connect(dialog, &QDialog::finished, tell);
    QObject::connect(dialog, &QObject::destroyed, [tell] { tell(QDialog::Rejected); });
    new HiddenWithoutAnswer(dialog, tell);
    // The window the dialog stands over, and the control of it that had the keyboard (the
    // one that opened the dialog): both get the keyboard back once the dialog is over.
    QWidget *under = dialog->parentWidget() ? dialog->parentWidget()->window() : nullptr;
    const QPointer<QWidget> window(under);
    const QPointer<QWidget> opener(under ? under->focusWidget() : nullptr);
    const int result = co_await ended;
    if (window && window->isVisible())
        new WindowHandBack(window, opener);
    co_return result;
}
