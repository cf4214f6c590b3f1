#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

class QVariantAnimation;

// A short painted scene driven by one progress value t from 0 to 1. Everything it
// draws is a function of t, so `definirProgresso` can put it at any instant. After its
// first frame it runs forward over its duration (scaled by the shell's motion scale),
// or, when the platform asks for reduced motion, ends at once without running. Its end
// callback runs exactly once, whatever ends it first.
class CenaAnimada : public QWidget
{
    Q_OBJECT
public:
    CenaAnimada(int duracaoMs, std::function<void()> aoEncerrar, QWidget *parent = nullptr);

    double progresso() const { return m_t; }
    int duracaoMs() const { return m_duracaoMs; }
    bool encerrado() const { return m_encerrado; }
    bool rodando() const;

    // Puts the scene at `t` (clamped) and does what that instant does.
    void definirProgresso(double t);
    // Stops the scene where it is and calls the end callback (once).
    void encerrar();

protected:
    // The scene is about to run (not called under reduced motion).
    virtual void aoIniciar() {}
    // Every new progress value, before the repaint.
    virtual void aoAvancar(double) {}
    void showEvent(QShowEvent *event) override;

private:
    void iniciar();

    int m_duracaoMs;
    std::function<void()> m_aoEncerrar;
    QPointer<QVariantAnimation> m_animacao;
    double m_t = 0;
    bool m_agendado = false;
    bool m_encerrado = false;
};
