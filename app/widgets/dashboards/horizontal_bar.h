#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>

class QVariantAnimation;

namespace ChartKit {

// One labelled horizontal bar: label (at least 104 wide, more in a wide card), track, 10,
// value (30 wide, bold).
// The fill grows to its share when first shown and moves when the share changes.
class HorizontalBar : public QWidget
{
    Q_OBJECT
public:
    HorizontalBar(const QString &label, double share, const QString &valorTexto,
                    const QColor &colour, bool dark, QWidget *parent = nullptr);
    void assign(const QString &label, double share, const QString &valorTexto, const QColor &colour);

    double share() const { return m_share; }
    // The share the fill shows now (mid-animation included).
    double shownValue() const { return m_shown; }
    // A row that takes the place of one already on the page: when first shown its fill
    // moves from what the old row showed instead of growing from zero.
    void continueOf(double shownValue) { m_start = shownValue; }
    // The width of the fill for a track `widthPx` wide: at least 3, at most the track.
    static double fillWidth(double share, double widthPx);
    QString valorTexto() const { return m_value; }
    QString label() const { return m_label; }
    QColor colour() const { return m_colour; }

    QSize sizeHint() const override { return {220, 20}; }
    QSize minimumSizeHint() const override { return {150, 16}; }
    // Whether the label is cut to its column; it then shows whole as a tooltip, this text.
    bool clippedLabel() const;
    QString labelHint() const;
    // The label column for a bar this wide: 104, or 38% of a wider bar up to 190. Every
    // bar of a card has the card's width, so their tracks still line up.
    static int labelWidth(int widthPx);
    // The value column: 30 wide, wider for a longer value (money with its count) rather
    // than running over the bar. Rows side by side in one body share the widest, so their
    // tracks keep one length and their values one right edge.
    int naturalValueWidth() const;
    int valueWidth() const;
    // Where the track lies in the row.
    QRectF trackRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool event(QEvent *event) override;

private:
    void animateTo(double targetValue);
    QFont labelFont() const;
    QFont valueFont() const;

    QString m_label;
    double m_share = 0;
    double m_shown = 0;
    QString m_value;
    QColor m_colour;
    bool m_dark;
    bool m_shownOnce = false;
    double m_start = 0;
    QVariantAnimation *m_animation = nullptr;
};

} // namespace ChartKit
