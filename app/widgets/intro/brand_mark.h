#pragma once

#include <QWidget>

namespace LandingUi {

// The white brand mark at a given height.
class BrandMark : public QWidget
{
public:
    BrandMark(int height, QWidget *parent = nullptr);
    void setMarkHeight(int height);

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace LandingUi
