#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

#include "l10n/l10n.h"

class FilmClock;
class SoundPlayer;

// The brand film that opens the program, laid over the whole window: painted from the
// film time alone (CinematicScene), with one sound. Without a controller it runs its
// own 3110 ms clock once the first frame is drawn and reports the end through
// `onDone`, once; with one it only shows the controller's time (the GIF export).
//
// A click anywhere, or Escape, skips: the sound stops and the film runs to its end in
// 420 ms. The film takes every pointer event until it has all but dissolved. With
// reduced motion it does not run and reports its end right after the first frame.
class CinematicIntro : public QWidget
{
    Q_OBJECT
public:
    CinematicIntro(std::function<void()> onDone, FilmClock *controller = nullptr,
                   bool mute = false, QWidget *parent = nullptr);
    ~CinematicIntro() override;

    static constexpr const char *kSoundAsset = "sounds/intro-reveal.wav";
    static constexpr const char *kAccessibleName = ORV_TR_NOOP("Intro film");
    static constexpr const char *kSkipHint = ORV_TR_NOOP("Click or press Escape to skip");

    FilmClock *filme() const { return _filme; }
    bool controllerIsOurs() const { return _controllerEhNosso; }
    bool closed() const { return _encerrado; }
    bool mute() const { return m_mute; }
    // Whether pointer input still stops at the film.
    bool holdsInput() const;

    // The skip: what a click does.
    void skip();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void startIntro();
    void closeSession();
    void onTime();
    double shorterSide() const;

    std::function<void()> m_onDone;
    FilmClock *_filme;
    bool _controllerEhNosso;
    bool m_mute;
    bool _encerrado = false;
    bool m_firstFrameDrawn = false;
    std::unique_ptr<SoundPlayer> _som;
    QPointer<QWidget> m_keyWindow;
};
