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
    bool closed() const { return m_closed; }
    void skip();

    static constexpr int kSceneDurationMs = 2800;
    // The sound under the film, an asset shipped in the program (PCM WAV, which plays
    // without a decoder plugin).
    static constexpr const char *kSoundAsset = "sounds/intro-reveal.wav";

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *) override;
    void keyPressEvent(QKeyEvent *) override;
    void showEvent(QShowEvent *) override;

private:
    void startIntro();
    void closeSession();
    void setProgressValue(qreal v);
    void stopSound();

    std::function<void()> m_onFinish;
    QVariantAnimation *m_filmAnimation;
    qreal m_v = 0;
    bool m_started = false;
    bool m_closed = false;
    std::shared_ptr<IntroSound> m_sound;
};

// Paints the film at value v into `size` (also for tests).
void paintIntro(QPainter &p, const QSizeF &size, qreal v);
