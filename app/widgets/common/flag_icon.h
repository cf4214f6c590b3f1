#pragma once

#include <QColor>
#include <QImage>
#include <QWidget>

// A small painted flag for a language: the height is 0.7 of the width and the corners
// are rounded by 2.5. Codes without a flag show the code in capitals instead.
class FlagIcon : public QWidget
{
    Q_OBJECT
public:
    explicit FlagIcon(const QString &code, qreal width = 20, QWidget *parent = nullptr);

    QString code() const { return m_code; }
    void setCode(const QString &code);
    qreal flagWidth() const { return m_width; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    static constexpr qreal kAspect = 0.7;
    static constexpr qreal kCornerRadius = 2.5;

    // Paints the flag of `code` filling `box`. `textColor` serves codes without a flag.
    static void paint(QPainter &painter, const QRectF &box, const QString &code,
                      const QColor &textColor = QColor(0xFF71717A));

    // The flag on a transparent image of width × 0.7 width logical pixels.
    static QImage render(const QString &code, qreal width, qreal devicePixelRatio = 1.0,
                         const QColor &textColor = QColor(0xFF71717A));

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_code;
    qreal m_width;
};
