#pragma once

// What every watch screen shares: the palette and text styles, the tappable chip, the
// face title, the countdown pill, the face viewport that fades at its edges, the
// staggered entrance of a face's parts and the ambient dust behind the faces.

#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <QPointer>
#include <QScrollArea>
#include <QWidget>

#include <utility>

#include <functional>
#include <optional>

class QGraphicsOpacityEffect;
class QTimer;
class QVariantAnimation;
class QVBoxLayout;

namespace OrvelaWatch {

inline constexpr QRgb kOrange = 0xFFF55324;
inline constexpr QRgb kGreen = 0xFF34D399;
inline constexpr QRgb kBlue = 0xFF60A5FA;

QColor orange(qreal alpha = 1.0);
QColor green(qreal alpha = 1.0);
QColor blue(qreal alpha = 1.0);
QColor branco(qreal alpha);
QColor trilho();
QColor realce();
QColor noticeCard();

// Body text; sizes are pixels and may be fractional.
QFont corpo(qreal size, int peso = QFont::Normal);
// Figures and times.
QFont numero(qreal size, int peso = QFont::Medium);
// Face titles: 10 px bold with wide letter spacing.
QFont titulo();

// The curve the watch's entrances share: Cubic(0.16, 1.0, 0.3, 1.0).
qreal entryCurve(qreal t);

// Reduced motion: entrances jump to their end.
bool withoutMotion();

} // namespace OrvelaWatch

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

private:
    void setPressed(bool on);

    Fields m_fields;
    bool m_pressed = false;
    qreal m_press = 0; // 0 idle .. 1 pressed
    QVariantAnimation *m_anim = nullptr;
};

// A face title: upper case, orange, with a short graded rule under it.
class TituloDeFace : public QWidget
{
    Q_OBJECT
public:
    explicit TituloDeFace(const QString &text, QWidget *parent = nullptr);
    QString text() const { return m_text; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString m_text;
};

// The orange capsule of a countdown ("45m").
class PilulaDeContagem : public QWidget
{
    Q_OBJECT
public:
    explicit PilulaDeContagem(const QString &text, QWidget *parent = nullptr);
    QString text() const { return m_text; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString m_text;
};

// A vertically scrolling viewport whose top and bottom `fade` of the height fade out.
class JanelaDoMostrador : public QScrollArea
{
    Q_OBJECT
public:
    explicit JanelaDoMostrador(qreal fade = 0.2, QWidget *parent = nullptr);
    // How deep the top and the bottom fade (0 to 1) with the scroll at `valor` of
    // `maxValue`, for a band of `band` pixels.
    static std::pair<qreal, qreal> intensities(int valor, int maxValue, qreal band);

protected:
    void resizeEvent(QResizeEvent *) override;

private:
    QWidget *m_veil = nullptr;
};

// A column whose children enter one after another, `step` ms apart: each fades in
// while it slides up 10 px, over 300 ms.
class EntradaEmCascata : public QWidget
{
    Q_OBJECT
public:
    explicit EntradaEmCascata(int stepMs = 45, QWidget *parent = nullptr);
    // Replaces the children; `animate` plays the entrance for the new ones.
    void setChildren(const QList<QWidget *> &childWidgets, bool animate);
    QList<QWidget *> childWidgets() const;

private:
    int m_step;
    QVBoxLayout *m_column;
};

// The slow rise of faint motes behind the faces; nothing under reduced motion.
class PoeiraAmbiente : public QWidget
{
    Q_OBJECT
public:
    explicit PoeiraAmbiente(QWidget *parent = nullptr);
    qreal wavePhase() const { return m_phase; }
    void setPhase(qreal t);

protected:
    void paintEvent(QPaintEvent *) override;
    void showEvent(QShowEvent *) override;
    void hideEvent(QHideEvent *) override;

private:
    qreal m_phase = 0;
    QVariantAnimation *m_cycle = nullptr;
};

// Paints the dust at phase t into `size` (for the widget and for tests).
void paintDust(QPainter &p, const QSizeF &size, qreal t);
