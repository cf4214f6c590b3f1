#pragma once

#include <QWidget>

#include <functional>
#include <memory>

class QVariantAnimation;

// The logo film over the watch each time it starts: 2800 ms, skippable by a tap.
// `aoTerminar` runs once, when the film ended or was skipped to its end.
class IntroSound;

class WatchIntro : public QWidget
{
    Q_OBJECT
public:
    explicit WatchIntro(std::function<void()> aoTerminar, QWidget *parent = nullptr);
    ~WatchIntro() override;

    qreal valor() const { return m_v; }
    bool encerrado() const { return m_encerrado; }
    void pular();

    static constexpr int kDuracaoMs = 2800;
    // The sound under the film, an asset shipped in the program (PCM WAV, which plays
    // without a decoder plugin).
    static constexpr const char *kSomAsset = "sounds/intro-reveal.wav";

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *) override;
    void keyPressEvent(QKeyEvent *) override;
    void showEvent(QShowEvent *) override;

private:
    void comecar();
    void encerrar();
    void setValor(qreal v);
    void pararSom();

    std::function<void()> m_aoTerminar;
    QVariantAnimation *m_filme;
    qreal m_v = 0;
    bool m_comecou = false;
    bool m_encerrado = false;
    std::shared_ptr<IntroSound> m_som;
};

// Paints the film at value v into `size` (also for tests).
void pintarIntro(QPainter &p, const QSizeF &size, qreal v);
