#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <chrono>
#include <optional>

#include "widgets/intro/cinematic_intro.h"
#include "widgets/intro/film_clock.h"

class QAbstractButton;

namespace detail {
class LoopRuler;
class LoopStatus;
} // namespace detail

// "/intro-loop": a review page that plays the intro film over and over, with a ruler
// of its key moments, pause, replay and a GIF export (button or the U key) into the
// downloads folder. Its texts are fixed Portuguese working labels.
class IntroLoopScreen : public QWidget
{
    Q_OBJECT
public:
    explicit IntroLoopScreen(QWidget *parent = nullptr);
    ~IntroLoopScreen() override;

    int lap() const { return _volta; }
    bool paused() const { return _pausado; }
    bool isRecording() const { return _gravando; }
    double progresso() const { return _progresso; }
    std::optional<QString> mensagem() const { return _mensagem; }
    // The intro of the current lap (none while paused or recording).
    CinematicIntro *loopIntro() const { return m_loopIntro; }
    // The square the recording captures (none when not recording).
    QWidget *frameWidget() const { return _moldura; }
    FilmClock *recording() const { return _gravacao; }

    // The black stage between two laps.
    void setPauseBetweenLaps(std::chrono::milliseconds pause) { m_pauseBetweenLaps = pause; }
    static constexpr std::chrono::milliseconds kPauseBetweenLaps{900};

    // The record button and the U key. Completes when the recording is over.
    QCoro::Task<void> record();
    void togglePause();
    void repeat();

    // The ruler's first line, as shown.
    QString rulerLine() const;

    static constexpr int kFrameSize = 640;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void nextLap();
    void newLap();
    void layoutChildren();
    void refresh();

    int _volta = 0;
    bool _pausado = false;
    bool _gravando = false;
    QPointer<FilmClock> _gravacao;
    double _progresso = 0.0;
    std::optional<QString> _mensagem;
    QPointer<QWidget> _moldura;
    QPointer<CinematicIntro> m_loopIntro;
    std::chrono::milliseconds m_pauseBetweenLaps = kPauseBetweenLaps;

    detail::LoopRuler *_regua;
    detail::LoopStatus *m_status;
    QAbstractButton *m_pauseButton;
    QAbstractButton *m_replayButton;
    QAbstractButton *m_recordButton;
};
