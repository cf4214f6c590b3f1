#pragma once

#include <QWidget>

namespace BookingPanels {

// One initials chip of the attendee stack (kept for tests to read).
class InitialsChip : public QWidget
{
    Q_OBJECT
public:
    InitialsChip(const QString &text, QColor colour, QColor ring, bool solid, QWidget *parent = nullptr);
    QString text() const { return m_text; }
    QColor colour() const { return m_colour; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
    QColor m_colour;
    QColor m_ring;
    bool m_solid;
};

} // namespace BookingPanels
