#include "platform/ui/dialog_result.h"

#include <QCoroSignal>
#include <QDialog>
#include <QEvent>
#include <QPointer>
#include <QTimer>

namespace detail {

DialogEnd::DialogEnd(QDialog *dialog)
{
    connect(dialog, &QDialog::finished, this, [this](int result) { end(result); });
    connect(dialog, &QObject::destroyed, this, [this] { end(QDialog::Rejected); });
    dialog->installEventFilter(this);
}

bool DialogEnd::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Hide) {
        // A dialog that finishes hides first and then says how; one hidden without
        // finishing (its window closed over it) has said nothing by the next turn.
        QPointer<QObject> dialog(watched);
        QTimer::singleShot(0, this, [this, dialog] {
            if (dialog && !static_cast<QDialog *>(dialog.data())->isVisible())
                end(QDialog::Rejected);
        });
    }
    return false;
}

void DialogEnd::end(int result)
{
    if (m_ended)
        return;
    m_ended = true;
    Q_EMIT ended(result);
}

} // namespace detail

QCoro::Task<int> dialogResult(QDialog *dialog)
{
    auto *end = new detail::DialogEnd(dialog);
    const int result = co_await qCoro(end, &detail::DialogEnd::ended);
    end->deleteLater();
    co_return result;
}
