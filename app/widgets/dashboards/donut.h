#pragma once

#include <QColor>
#include <QList>
#include <QWidget>

class QVariantAnimation;

namespace ChartKit {

struct DonutSection
{
    double valor = 0;
    QColor colour;
};

// A ring of sections in proportion to their values, `pollInterval` pixels apart along
// the ring. `holeRatio` is the hole's radius as a share of the outer radius.
class Donut : public QWidget
{
    Q_OBJECT
public:
    explicit Donut(QWidget *parent = nullptr);
    void assign(QList<DonutSection> sections, double holeRatio, double minRadius, double maxRadius,
                 double radiusPerSide);
    // The outer radius drawn for the current size.
    double radius() const;
    const QList<DonutSection> &sections() const { return m_sections; }
    // One text per section, shown while the pointer is over it.
    // From the keyboard the chart is then a Tab stop whose arrows step through the texts
    // (`readByKeyboard`).
    void setHints(const QStringList &tooltipLines);
    // Takes the data and look of `isOther`: with the same sections, each moves from its
    // share to the new one; otherwise the ring is swept again.
    void takeOver(const Donut &isOther);
    // The section values drawn now, mid-change included.
    QList<double> shownValues() const;
    QVariantAnimation *anim() const { return m_animation; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    QList<DonutSection> m_sections;
    QList<DonutSection> m_previous;
    double m_gap = 0.44;
    double m_min = 24, m_max = 130;
    double m_margin = 6;
    QStringList m_hints;
    double m_progress = 1.0;
    QVariantAnimation *m_animation = nullptr;
};

} // namespace ChartKit
