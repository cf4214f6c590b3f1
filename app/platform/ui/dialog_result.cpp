#include "platform/ui/dialog_result.h"

#include <QCoroFuture>
#include <QDialog>
#include <QEvent>
#include <QFuture>
#include <QPromise>
#include <QTimer>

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
    co_return co_await ended;
}
