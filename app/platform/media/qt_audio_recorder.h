/*
 * Declares the recorder and its fixed voice settings, keeping the Qt Multimedia types out of the
 * header.
 */
#pragma once

#include "platform/ui/audio_recorder.h"

// Qt Multimedia's recorder, set for voice messages.
class QtAudioRecorder : public AudioRecorder
{
public:
    // In bits per second: 128000 / 8 is 16000 bytes, so a minute takes about 960 kB.
    static constexpr int kVoiceBitRate = 128000;
    static constexpr int kVoiceSampleRate = 44100;
    static constexpr int kVoiceChannels = 2;
    // What the recorder was set to write.
    struct Settings
    {
        bool aacInMpeg4 = false;
        int bitRate = 0;
        int sampleRate = 0;
        int channels = 0;
        bool constantBitRate = false;
    };

    QtAudioRecorder();
    Settings settings() const;
    ~QtAudioRecorder() override;
    bool available() const override;
    QCoro::Task<void> start(QString path) override;
    QCoro::Task<QString> stop() override;
    bool isRecording() const override;

private:
    // Incomplete here, so the destructor must be defined in the source file, where unique_ptr can
    // delete it.
    struct Parts;
    std::unique_ptr<Parts> m;
};
