#pragma once

#include <QColor>
#include <QTransform>
#include <QWidget>

namespace IntroUi {

struct PhonePicture;

// The tilted phone at the right edge, floating and turning with the pager.
class PhoneLayer : public QWidget
{
    Q_OBJECT
public:
    explicit PhoneLayer(QWidget *parent = nullptr);
    void setState(double page, double floatValue, const QColor &accent, const QString &icon);
    // The float alone: only the part of the layer the phone covers, before and after,
    // is drawn again.
    void setFloat(double floatValue);
    // The part of the layer the phone is drawn in now (empty when it is not drawn).
    QRect drawnArea() const;
    double opacity() const;
    // Width of the phone (0.62 × the window's shorter side).
    double phoneWidth() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // Shows the phone: faded in when the layer is already on screen, at once otherwise.
    void reveal();

    // Where the phone's picture goes on the layer, for its body rectangle `body`, now or
    // at another point of the float.
    QTransform placement(double width, const QRectF &body) const;
    QTransform placement(double width, const QRectF &body, double floatValue) const;
    // The kept picture of the phone as it is now drawn (made again when it changes).
    const PhonePicture &picture() const;

    // How far the phone has faded in (0 while a start waits for its first frame).
    double m_reveal = 1;
    double m_page = 0;
    double m_float = 0;
    QColor m_accent;
    QString m_icon;
};

} // namespace IntroUi
