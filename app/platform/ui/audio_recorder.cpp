#include "platform/ui/audio_recorder.h"

#include "platform/ui/media_module.h"

#include <stdexcept>

namespace {
AudioRecorder::Factory &recorderFactorySlot()
{
    static AudioRecorder::Factory factory;
    return factory;
}

// Where the media module is missing: no microphone can be used, as on a machine that
// has none.
class UnavailableRecorder : public AudioRecorder
{
public:
    bool available() const override { return false; }
    QCoro::Task<void> start(QString) override
    {
        throw std::runtime_error("Recording is not available on this computer");
        // Never reached, but it makes this function a coroutine, so the exception is kept in the
        // task and surfaces when awaited, not at the call.
        co_return;
    }
    QCoro::Task<QString> stop() override { co_return QString(); }
    bool isRecording() const override { return false; }
};
} // namespace

std::unique_ptr<AudioRecorder> AudioRecorder::create()
{
    if (recorderFactorySlot())
        return recorderFactorySlot()();
    if (auto recorder = MediaModule::createAudioRecorder())
        return recorder;
    return std::make_unique<UnavailableRecorder>();
}

void AudioRecorder::setFactory(Factory factory)
{
    recorderFactorySlot() = std::move(factory);
}
