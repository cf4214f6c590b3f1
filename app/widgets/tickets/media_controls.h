#pragma once

#include "services/tickets/ui/media_timers.h"

#include <QAbstractButton>
#include <QColor>
#include <QList>
#include <QObject>
#include <QWidget>



// A round button drawing one icon of the icon font; reachable by keyboard, with a
// focus ring.
class RoundIconButton : public QAbstractButton
{
    Q_OBJECT
public:
    RoundIconButton(int diameter, QWidget *parent = nullptr);
    void setColours(const QColor &background, const QColor &icon);
    void setIconName(const QString &name);
    QString iconName() const { return m_icon; }
    void setIconSize(int size) { m_iconSize = size; update(); }
    QSize sizeHint() const override { return {m_diameter, m_diameter}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_diameter;
    int m_iconSize;
    QString m_icon;
    QColor m_background, m_iconColour;
};

// The decorative waveform of an audio clip: bar heights from the file name's seed,
// bars up to the progress drawn full, the rest faint. Repainted only when the progress
// changes.
class WaveformView : public QWidget
{
    Q_OBJECT
public:
    WaveformView(qint64 seed, int bars, double thickness, QWidget *parent = nullptr);
    void setColour(const QColor &colour);
    void setProgress(double progress);
    double progress() const { return m_progress; }
    const QList<double> &heights() const { return m_heights; }
    // Whether bar `i` is drawn in the full colour at the current progress.
    bool barIsPlayed(int i) const;
    // Horizontal centre of bar `i` in a width of `w`.
    double barX(int i, double w) const;
    int repaints() const { return m_repaints; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<double> m_heights;
    double m_thickness;
    double m_progress = 0.0;
    QColor m_colour = Qt::white;
    int m_repaints = 0;
};

// A seek bar: a track, a thumb and a halo around it while hovered or focused. The
// user's changes (mouse, arrows, Home/End) come out as `moved` with a value in 0..1.
class SeekBar : public QWidget
{
    Q_OBJECT
public:
    explicit SeekBar(QWidget *parent = nullptr);
    void setValue(double value); // clamped to 0..1; no signal
    double value() const { return m_value; }
    // What a screen reader says as the bar's value (the position as a time); the share
    // in per cent when none is set.
    void setValueText(const QString &text);
    QString valueText() const;
    // A screen reader's change of the value: as the user's own move.
    void moveTo(double value);
    void setColours(const QColor &played, const QColor &rest);

Q_SIGNALS:
    void moved(double value);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    double valueAt(double x) const;
    double m_value = 0.0;
    QString m_valueText;
    bool m_hover = false;
    QColor m_played = Qt::white;
    QColor m_rest = QColor(255, 255, 255, 77);
};
