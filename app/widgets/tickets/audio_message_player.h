#pragma once

#include "platform/ui/media_player.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class QLabel;
class RoundIconButton;
class WaveformView;

// An audio attachment inside a chat bubble: play/pause, a waveform that fills as it
// plays, elapsed and total time, and (for attached files, not voice recordings) a
// download button. The player is made at the first press of play.
class AudioMessagePlayer : public QWidget
{
    Q_OBJECT
public:
    static inline constexpr int kBars = 40;

    AudioMessagePlayer(QString fileUrl, QString fileName, std::optional<int> durationMs, bool ownMessage,
                       bool dark, QWidget *parent = nullptr);
    ~AudioMessagePlayer() override;

    qint64 waveformSeed() const;
    bool playing() const { return m_playing; }
    qint64 position() const { return m_position; }
    double progress() const;
    QString positionText() const;
    QString durationText() const;
    MediaPlayer *player() const { return m_player; }
    RoundIconButton *playButton() const { return m_play; }
    RoundIconButton *downloadButton() const { return m_download; }
    WaveformView *waveform() const { return m_wave; }
    bool downloading() const { return m_downloading; }
    bool fetching() const { return m_fetching; }

    void setDark(bool dark);

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void _togglePlayPause();
    void _setupAudioPlayer();
    QCoro::Task<void> _downloadAudio();
    void refresh();
    void retranslate();
    void playbackFailed();

    QString m_url;
    QString m_name;
    qint64 m_duration;
    bool m_own;
    bool m_dark;
    QPointer<MediaPlayer> m_player;
    bool m_playing = false;
    qint64 m_position = 0;
    bool m_downloading = false;
    // The player is copying the note from the network before it can play.
    bool m_fetching = false;
    RoundIconButton *m_play = nullptr;
    RoundIconButton *m_download = nullptr;
    WaveformView *m_wave = nullptr;
    QLabel *m_positionLabel = nullptr;
    QLabel *m_durationLabel = nullptr;
};
