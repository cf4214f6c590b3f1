#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QDate>
#include <QPointer>

class QVariantAnimation;

// One day of the month or year view: a flat, painted button, so each day reaches the
// keyboard and the accessibility bus with its date and status as its name.
class DayCell : public QAbstractButton
{
    Q_OBJECT

public:
    enum class Size { month, year };

    struct Look
    {
        QDate day;
        QString label;       // translated status; empty for none
        QColor labelColour;
        QColor numberColour;
        bool bold = true;
        bool todayBar = false;   // month view: a faint bar under today's number
        bool selected = false;   // month view: larger number and an underline
        QColor bar;              // year view: the availability bar; invalid for none
        QString status;          // what a screen reader hears after the date
    };

    DayCell(Size size, QWidget *parent = nullptr);

    void setLook(const Look &look);
    const Look &look() const { return m_look; }
    QDate day() const { return m_look.day; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // How far the selection has played (0 to 1): the number's growth to 110 % over
    // 180 ms and the underline's growth to the full width over 300 ms.
    static inline constexpr int kGrowMs = 180;
    static inline constexpr int kUnderlineMs = 300;
    double growth() const { return m_grow; }
    double underlineProgress() const { return m_underline; }
    QVariantAnimation *numberAnimation() const;
    QVariantAnimation *underlineAnimation() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Size m_size;
    Look m_look;
    double m_grow = 0;
    double m_underline = 0;
    QPointer<QVariantAnimation> m_animNumber;
    QPointer<QVariantAnimation> m_animUnderline;
};
