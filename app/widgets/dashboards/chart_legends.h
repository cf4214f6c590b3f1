#pragma once

#include <QColor>
#include <QList>
#include <QPair>
#include <QWidget>

namespace Dashboards {

// A wrapping row of legend entries: a round dot in its colour and the label.
class PointsLegend : public QWidget
{
    Q_OBJECT
public:
    PointsLegend(const QList<QPair<QString, QColor>> &entries, QColor textColour, int drawDot, double textPixelSize,
                    int spaceX, int spaceY, QWidget *parent = nullptr);
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int widthPx) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {0, 0}; }
    const QList<QPair<QString, QColor>> &entries() const { return m_entries; }
    // The opaque surface the legend lies on, when known: its labels are then copied
    // from pictures after their first paint.
    void setBackground(const QColor &background) { m_background = background; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int layOut(int widthPx, QList<QRect> *boxes) const;
    QList<QPair<QString, QColor>> m_entries;
    QColor m_text;
    QColor m_background;
    int m_point;
    int m_spaceX, m_spaceY;
};

} // namespace Dashboards
