#pragma once

#include "platform/ui/media_player.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class RoundIconButton;
class SeekBar;
class Spinner;
class WaveformView;

// The large player of an audio attachment opened full screen: a dark card with the
// file name, play/pause, a 50-bar waveform, a seek bar and the times. It loads its
// source at once (the total time comes from the player) and never starts by itself.
class FullscreenAudioPlayer : public QWidget
{
    Q_OBJECT
public:
    static inline constexpr int kBars = 50;
    static inline constexpr int kLoadingLimitMs = 2000;

    FullscreenAudioPlayer(QString fileUrl, QString fileName, QWidget *parent = nullptr);
    ~FullscreenAudioPlayer() override;

    bool loading() const { return m_loading; }
    bool playing() const { return m_playing; }
    qint64 position() const { return m_position; }
    qint64 duration() const { return m_duration; }
    double progress() const;
    MediaPlayer *player() const { return m_player; }
    RoundIconButton *playButton() const { return m_play; }
    SeekBar *seekBar() const { return m_seek; }
    WaveformView *waveform() const { return m_wave; }
    QString positionText() const;
    QString durationText() const;
    // What the card says when the sound cannot be played; empty while it can.
    QString noticeText() const;

    // The file name in at most two lines of `width`, the second cut with an ellipsis
    // when the name is longer, also a name without spaces.
    static QString twoLines(const QString &text, const QFont &font, int width);
    QString titleText() const;

    // What a change of the seek bar to `value` (0..1) asks of the player.
    static qint64 seekTarget(qint64 durationMs, double value);

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void _initAudioPlayer();
    void _togglePlayPause();
    void endLoading();
    void cannotPlay();
    void refresh();
    void retranslate();

    QString m_url;
    QString m_name;
    QPointer<MediaPlayer> m_player;
    bool m_playing = false;
    bool m_loading = true;
    qint64 m_position = 0;
    qint64 m_duration = 0;
    QLabel *m_notice = nullptr;
    QWidget *m_card = nullptr;
    Spinner *m_spinner = nullptr;
    QLabel *m_title = nullptr;
    RoundIconButton *m_play = nullptr;
    WaveformView *m_wave = nullptr;
    SeekBar *m_seek = nullptr;
    QLabel *m_positionLabel = nullptr;
    QLabel *m_durationLabel = nullptr;
};
