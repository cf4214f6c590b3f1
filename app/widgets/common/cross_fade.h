#pragma once

#include <QPixmap>
#include <QPointer>
#include <QWidget>

class QVariantAnimation;

// A short hand-over from one content to the next inside `host`: a painted layer shows
// the old content fading out (ease-in cubic) while the new one fades in (ease-out cubic)
// and, if asked, rises from a share of its height or grows from a share of its size.
// The real new content stays hidden under the layer until the end, so nothing is drawn
// twice; then the layer goes. Under reduced motion (or a zero motion scale) nothing is
// painted at all and the new content shows at once. Timing comes from Motion, so tests
// put the layer at any instant through its animation (`animacao()->setCurrentTime`).
class CrossFade : public QWidget
{
    Q_OBJECT
public:
    struct Entrada
    {
        double subida = 0;    // share of its height the new content rises from (0.1 = a tenth)
        double crescerDe = 1; // share of its size the new content grows from (0.9 = 90 %)
        double lateral = 0;   // share of its width the new content comes in from the right, and the old leaves by
        // The host's height moves from the old content's to the new one's over the same
        // time (ease-out cubic); both are drawn from the top, clipped by the host.
        bool altura = false;
    };

    // `antigo` is what `host` showed before the change (a null pixmap for nothing);
    // `novo` is the content now shown in `host`. Returns the layer, or null when the
    // change shows at once. A layer already playing in `host` ends first.
    static CrossFade *tocar(QWidget *host, const QPixmap &antigo, QWidget *novo, Entrada entrada, int ms);
    // What `w` shows now, for the next hand-over (null when it is not on screen).
    static QPixmap retrato(QWidget *w);

    double progresso() const { return m_t; }
    // With `altura`: the host's height at the start and at the end.
    int alturaInicial() const { return m_alturaDe; }
    int alturaFinal() const { return m_alturaPara; }
    // The host's height at progress t.
    int alturaEm(double t) const;
    QVariantAnimation *animacao() const;
    // The layer playing in `host`, if any.
    static CrossFade *em(QWidget *host);

    // Ends the hand-over now: the layer goes and the new content shows.
    void terminar();

    // The opacities and offsets at progress t, for painting and tests.
    static double opacidadeDoAntigo(double t);
    static double opacidadeDoNovo(double t);

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    CrossFade(QWidget *host, const QPixmap &antigo, const QPixmap &novo, QPoint posNovo, Entrada entrada);
    void definir(double t);
    void soltarAltura();

    QPixmap m_antigo;
    QPixmap m_novo;
    QPoint m_posNovo;
    Entrada m_entrada;
    QPointer<QWidget> m_alvo;
    QPointer<QVariantAnimation> m_animacao;
    double m_t = 0;
    bool m_terminado = false;
    // The host's own height limits, given back at the end.
    QPointer<QWidget> m_host;
    bool m_segurandoAltura = false;
    int m_alturaDe = 0;
    int m_alturaPara = 0;
    int m_minimaAntes = 0;
    int m_maximaAntes = QWIDGETSIZE_MAX;
};
