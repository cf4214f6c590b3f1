#pragma once

#include <QPointer>
#include <QPushButton>
#include <QWidget>

class QVariantAnimation;

// The primary button of a flow footer: filled green; while busy a small spinner takes
// the place of the label and presses are ignored.
class FlowPrimaryButton : public QPushButton
{
    Q_OBJECT
public:
    explicit FlowPrimaryButton(QWidget *parent = nullptr);
    void setBusy(bool busy);
    bool isBusy() const { return m_busy; }
    // A pill that leads on to the next step: a forward arrow after the label. While busy
    // the spinner takes the arrow's place and the label stays.
    void setLeadsOn(bool leadsOn);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_busy = false;
    bool m_leadsOn = false;
    double m_angle = 0;
    QPointer<class QVariantAnimation> m_spin;
};
