#pragma once

#include <QColor>
#include <QFont>
#include <QWidget>

// A painted text: plain text only, elided on its last allowed line.
class PulsoLabel : public QWidget
{
    Q_OBJECT
public:
    PulsoLabel(const QString &text, const QFont &font, const QColor &colour,
                  Qt::Alignment align = Qt::AlignHCenter, int maxLines = 1, QWidget *parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString &text);
    QColor colour() const { return m_colour; }
    void setColour(const QColor &colour);
    // Scales the font down (never up) so one line fits the width.
    void setShrinkToFit(bool on);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    struct Line
    {
        QString text;
        qreal width;
    };
    QList<Line> linesFor(int width, const QFont &font) const;
    QFont fontFor(int width) const;
    qreal lineHeight(const QFont &font) const;

    QString m_text;
    QFont m_font;
    QColor m_colour;
    Qt::Alignment m_align;
    int m_maxLines;
    bool m_shrink = false;
};
