/*
 * Counts each pick, waits if held, then reads the outcome, so both fields may be set during the
 * wait; failure wins over answer.
 */
#include "support/fakes/fake_image_picker.h"

#include <QCoro/QCoroSignal>

#include <stdexcept>

namespace fakes {

QCoro::Task<std::optional<QString>> FakeImagePicker::pickImage(QPointer<QWidget>)
{
    ++calls;
    if (hold) {
        auto released = qCoro(this, &FakeImagePicker::released);
        co_await std::move(released);
    }
    if (!failure.isEmpty())
        throw std::runtime_error(failure.toStdString());
    co_return answer;
}

} // namespace fakes
