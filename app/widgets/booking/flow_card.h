#pragma once

#include <QWidget>

// The bordered card that groups fields inside a step.
class FlowCard : public QWidget
{
    Q_OBJECT
public:
    explicit FlowCard(QWidget *body, int spacing = 16, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
