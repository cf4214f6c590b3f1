#pragma once

#include "platform/ui/image_picker.h"

#include <QObject>
#include <QString>

namespace fakes {

// An image picker that answers with what the test set: a path, nothing (the user
// backed out), or a failure of the platform. With `hold` the answer waits until the
// test calls release(), as a chooser left open would.
class FakeImagePicker : public QObject, public ImagePicker
{
    Q_OBJECT
public:
    std::optional<QString> answer;
    QString failure;   // non-empty: the picker fails with this text
    bool hold = false;
    int calls = 0;

    QCoro::Task<std::optional<QString>> pickImage(QPointer<QWidget> parent) override;
    void release() { Q_EMIT released(); }

Q_SIGNALS:
    void released();
};

} // namespace fakes
