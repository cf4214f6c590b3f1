#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QWidget>

#include <utility>
#include <functional>
#include <optional>

class QVariantAnimation;

// The watch's tappable capsule: an optional dot or icon, the label, an optional detail,
// and a check mark (chosen) or a chevron (leads further).
class ChipDoPulso : public QAbstractButton
{
    Q_OBJECT
public:
    struct Fields
    {
        QString rotulo;
        std::optional<QString> detalhe;
        // What a screen reader says for the detail when its signs read badly ("→ 16:00").
        std::optional<QString> spokenDetail;
        std::optional<QColor> cor;
        std::optional<QString> icone;
        bool seta = false;
        bool marcado = false;
        bool compacto = false;
        std::function<void()> aoTocar;
    };

    explicit ChipDoPulso(Fields fieldValues, QWidget *parent = nullptr);

    const Fields &fieldValues() const { return m_fields; }
    bool isPressed() const { return m_pressed; }
    // A drag took the touch over: no tap on release.
    void cancelTouch();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;
    void focusInEvent(QFocusEvent *) override;
    void focusOutEvent(QFocusEvent *) override;
    void resizeEvent(QResizeEvent *) override;

private:
    void setPressed(bool on);

    Fields m_fields;
    bool m_pressed = false;
    qreal m_press = 0; // 0 idle .. 1 pressed
    QVariantAnimation *m_anim = nullptr;
};
