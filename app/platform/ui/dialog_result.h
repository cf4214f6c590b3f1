#pragma once

#include <QCoroTask>

class QDialog;

// The answer of a dialog shown with open(): the code it finished with, or Rejected when
// it goes without finishing (hidden, or deleted with its window), so whoever waits for
// it is never left waiting. The waiter resumes from the event loop, never inside the
// dialog's signal or destructor. The window under the dialog is then made active again,
// with the keyboard on the control that had it.
QCoro::Task<int> dialogResult(QDialog *dialog);
