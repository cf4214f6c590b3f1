#pragma once

// The day ring behind the watch faces: the working day from 07:00 (place 0, down-left)
// over the top to 21:00 (place 1, down-right), today's items as marks, the day's
// progress up to now and a tick at the current time.

#include <QList>
#include <QWidget>

class QPainter;

struct RimMark
{
    double fracao = 0; // place on the ring, 0..1
    bool passou = false;
    bool operator==(const RimMark &) const = default;
};

struct AroDoDia
{
    QList<RimMark> itens;
    double agora = 0;        // place of the current time
    double abertura = 0;     // opening animation, 0..1
    double visibilidade = 1; // 1 on the Now face, 0 a page away
    double energia = 0;      // phase of the energy loop; 0 while it is stopped

    bool operator==(const AroDoDia &) const = default;

    // Angle on screen, clockwise from the positive x axis, of a ring place.
    static double angleOf(double fracao) { return 135.0 + 270.0 * fracao; }
};

// Paints the ring into `area`. Never throws.
void paintAroDoDia(QPainter &p, const QRectF &area, const AroDoDia &rim);

class AroDoDiaWidget : public QWidget
{
    Q_OBJECT
public:
    explicit AroDoDiaWidget(QWidget *parent = nullptr);
    const AroDoDia &rim() const { return m_rim; }
    // Repaints only when something the picture depends on changed.
    void setRim(const AroDoDia &rim);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    AroDoDia m_rim;
};
