#pragma once

#include <QCoroTask>
#include <QObject>

class QDialog;

// The answer of a dialog shown with open(): the code it finished with, or Rejected when
// it goes without finishing (hidden, or deleted with its window), so whoever waits for
// it is never left waiting.
QCoro::Task<int> dialogResult(QDialog *dialog);

namespace detail {

// Says once how a dialog ended. It is no child of the dialog: it outlives a dialog that
// is deleted, to say so.
class DialogEnd : public QObject
{
    Q_OBJECT
public:
    explicit DialogEnd(QDialog *dialog);

Q_SIGNALS:
    void ended(int result);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void end(int result);
    bool m_ended = false;
};

} // namespace detail
