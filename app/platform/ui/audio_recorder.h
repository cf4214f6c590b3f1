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
    // Empty restores the Qt Multimedia recorder of the media module.
    static void setFactory(Factory factory);
};
