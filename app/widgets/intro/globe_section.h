#pragma once

#include <QWidget>

namespace LandingUi {

// Placeholder globe section: a wireframe globe with a few glowing points.
class GlobeSection : public QWidget
{
public:
    GlobeSection(bool showArcs, bool showPoints, QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_arcs;
    bool m_points;
};

} // namespace LandingUi
