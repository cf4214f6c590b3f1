/*
 * Records voice messages from the default microphone into a file through one capture session that
 * lives as long as the object. The constructor wires input, session and recorder and fixes the
 * format; start and stop then only drive the recorder and suspend their coroutine until its state
 * follows. Failures to begin reach the caller as exceptions from start, while stop answers the
 * path of the file.
 */
#include "platform/media/qt_audio_recorder.h"

#include "platform/ui/media_player.h"

#include <QAudioDevice>
#include <QAudioInput>
#include <QCoroSignal>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QMediaFormat>
#include <QMediaRecorder>
#include <QTimer>
#include <QUrl>

#include <stdexcept>

namespace {
// Bounds the wait in start and in stop, counted in 50 ms steps: 10000 / 50 gives at most 200
// rounds. A state change that ends a step early still counts as 50, so the real wait can be
// shorter.
constexpr int kStartLimitMs = 10000;
} // namespace

struct QtAudioRecorder::Parts
{
    // Members are destroyed in reverse order, so the recorder, and the input it owns as a child,
    // go while the session still exists.
    QMediaCaptureSession session;
    QAudioInput *input = nullptr;
    QMediaRecorder recorder;
    QString path;
};

// The comma expression runs ensureMediaBackend before Parts creates the first multimedia object.
QtAudioRecorder::QtAudioRecorder() : m((ensureMediaBackend(), std::make_unique<Parts>()))
{
    if (!QMediaDevices::audioInputs().isEmpty()) {
        m->input = new QAudioInput(&m->recorder);
        m->session.setAudioInput(m->input);
    }
    m->session.setRecorder(&m->recorder);
    // Voice messages: AAC (the LC profile the encoders make by default) at a constant
    // 128 kbit/s, 44.1 kHz, two channels, in an MPEG-4 audio file.
    QMediaFormat format(QMediaFormat::Mpeg4Audio);
    format.setAudioCodec(QMediaFormat::AudioCodec::AAC);
    m->recorder.setMediaFormat(format);
    m->recorder.setQuality(QMediaRecorder::HighQuality);
    m->recorder.setEncodingMode(QMediaRecorder::ConstantBitRateEncoding);
    m->recorder.setAudioBitRate(kVoiceBitRate);
    m->recorder.setAudioSampleRate(kVoiceSampleRate);
    m->recorder.setAudioChannelCount(kVoiceChannels);
}

QtAudioRecorder::~QtAudioRecorder()
{
    if (m->recorder.recorderState() != QMediaRecorder::StoppedState)
        m->recorder.stop();
}

QtAudioRecorder::Settings QtAudioRecorder::settings() const
{
    return {m->recorder.mediaFormat().fileFormat() == QMediaFormat::Mpeg4Audio
                && m->recorder.mediaFormat().audioCodec() == QMediaFormat::AudioCodec::AAC,
            m->recorder.audioBitRate(), m->recorder.audioSampleRate(), m->recorder.audioChannelCount(),
            m->recorder.encodingMode() == QMediaRecorder::ConstantBitRateEncoding};
}

bool QtAudioRecorder::available() const
{
    // The input is chosen once, in the constructor: a microphone plugged in later needs a new
    // recorder object.
    return m->input != nullptr;
}

bool QtAudioRecorder::isRecording() const
{
    return m->recorder.recorderState() == QMediaRecorder::RecordingState;
}

QCoro::Task<void> QtAudioRecorder::start(QString path)
{
    if (!m->input)
        throw std::runtime_error("No microphone was found");
    m->path = path;
    m->recorder.setOutputLocation(QUrl::fromLocalFile(path));
    QString error;
    // Ends the connection when the coroutine finishes or throws, since the lambda writes to the
    // local error. Connecting before record() also catches an error raised inside that call.
    QObject guard;
    QObject::connect(&m->recorder, &QMediaRecorder::errorOccurred, &guard,
                     [&error](QMediaRecorder::Error, const QString &text) {
                         error = text.isEmpty() ? QStringLiteral("Recording failed") : text;
                     });
    m->recorder.record();
    // Recording has begun once the state says so, or failed with an error.
    for (int waited = 0; error.isEmpty() && !isRecording() && waited < kStartLimitMs; waited += 50)
        co_await qCoro(&m->recorder, &QMediaRecorder::recorderStateChanged, std::chrono::milliseconds(50));
    if (!error.isEmpty())
        throw std::runtime_error(error.toStdString());
    if (!isRecording())
        throw std::runtime_error("Recording did not begin");
}

QCoro::Task<QString> QtAudioRecorder::stop()
{
    if (m->recorder.recorderState() != QMediaRecorder::StoppedState) {
        m->recorder.stop();
        for (int waited = 0; m->recorder.recorderState() != QMediaRecorder::StoppedState && waited < kStartLimitMs;
             waited += 50)
            co_await qCoro(&m->recorder, &QMediaRecorder::recorderStateChanged, std::chrono::milliseconds(50));
    }
    // The backend may write to another location than the one requested, so its answer wins; the
    // path given to start is the fallback.
    const QString actual = m->recorder.actualLocation().toLocalFile();
    co_return actual.isEmpty() ? QString(m->path) : actual;
}
