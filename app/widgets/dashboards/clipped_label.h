#pragma once

#include <QColor>
#include <QWidget>

namespace Dashboards {

// One line of text cut with an ellipsis to the width it is given.
class ClippedLabel : public QWidget
{
    Q_OBJECT
public:
    ClippedLabel(const QString &text, const QFont &baseFont, const QColor &colour, QWidget *parent = nullptr,
                  Qt::Alignment textAlignment = Qt::AlignLeft | Qt::AlignVCenter);
    void setButtonText(const QString &text);
    QString text() const { return m_text; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
    QColor m_colour;
    Qt::Alignment m_alignment;
};

} // namespace Dashboards
