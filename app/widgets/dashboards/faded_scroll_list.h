#pragma once

#include <QWidget>

#include <functional>

class QScrollArea;

namespace Dashboards {

// A vertical list without a scroll bar whose top and bottom edges fade into the card.
class FadedScrollList : public QWidget
{
    Q_OBJECT
public:
    FadedScrollList(bool dark, int quantidade, const std::function<QWidget *(int)> &construirItem,
                    int espaco = 6, QWidget *parent = nullptr);
    int quantidade() const { return m_amount; }
    QScrollArea *area() const { return m_area; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    int m_amount;
    QScrollArea *m_area;
    QWidget *m_top;
    QWidget *m_base;
};

} // namespace Dashboards
