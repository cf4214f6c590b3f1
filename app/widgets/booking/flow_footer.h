#pragma once

#include "widgets/booking/flow_primary_button.h"

#include <QWidget>

#include <functional>

class QLabel;

// The footer of a flow step: an optional note at the left and the step's button. The
// button works only with an action and while not busy.
class FlowFooter : public QWidget
{
    Q_OBJECT
public:
    FlowFooter(const QString &label, std::function<void()> action, const QString &hint = {},
               QWidget *parent = nullptr);

    void setAction(std::function<void()> action);
    void setBusy(bool busy);
    void setHint(const QString &hint);
    bool busy() const { return m_busy; }
    FlowPrimaryButton *button() const { return m_button; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void refresh();

    QLabel *m_hint;
    FlowPrimaryButton *m_button;
    std::function<void()> m_action;
    bool m_busy = false;
};
