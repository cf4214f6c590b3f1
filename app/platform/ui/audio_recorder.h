#pragma once

#include <QCoroTask>
#include <QString>

#include <functional>
#include <memory>

// Records the default microphone into an AAC file (".m4a").
class AudioRecorder
{
public:
    virtual ~AudioRecorder() = default;
    // False when the machine has no microphone.
    virtual bool available() const = 0;
    // Completes once sound is being written to `path`; throws std::runtime_error when
    // recording cannot begin.
    virtual QCoro::Task<void> start(QString path) = 0;
    // Ends the recording and completes when the file is closed; answers its path.
    virtual QCoro::Task<QString> stop() = 0;
    virtual bool isRecording() const = 0;

    // A fresh recorder for one recording; tests install a factory of fakes.
    static std::unique_ptr<AudioRecorder> create();
    using Factory = std::function<std::unique_ptr<AudioRecorder>()>;
    // Empty restores the Qt Multimedia recorder.
    static void setFactory(Factory factory);
};

class QtAudioRecorder : public AudioRecorder
{
public:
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
    struct Parts;
    std::unique_ptr<Parts> m;
};
