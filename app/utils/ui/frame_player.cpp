#include "utils/ui/frame_player.h"

#include "platform/reduced_motion.h"

namespace {

// Pictures that ask for no delay at all, or next to none, were made for viewers that
// show each frame a tenth of a second; played as asked they would flicker.
constexpr int kShortestDelayMs = 20;
constexpr int kDelayForNoneMs = 100;

} // namespace

FramePlayer::FramePlayer(QObject *parent) : QObject(parent)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &FramePlayer::step);
}

bool FramePlayer::motionAllowed()
{
    const auto layer = ReducedMotion::instance();
    return !layer || !layer->enabled();
}

void FramePlayer::setFrames(PictureDownload::Frames frames)
{
    m_timer.stop();
    m_frames = std::move(frames);
    m_index = 0;
    m_runs = 0;
    if (m_frames.images.size() > 1 && motionAllowed())
        scheduleCurrent();
}

void FramePlayer::scheduleCurrent()
{
    const int asked = m_frames.delaysMs.value(m_index);
    m_timer.start(asked < kShortestDelayMs ? kDelayForNoneMs : asked);
}

void FramePlayer::step()
{
    // Asked for meanwhile: back to the first frame, and still.
    if (!motionAllowed()) {
        if (m_index != 0) {
            m_index = 0;
            Q_EMIT advanced();
        }
        return;
    }
    int next = m_index + 1;
    if (next >= m_frames.images.size()) {
        ++m_runs;
        // A picture that plays a set number of times rests on its last frame.
        if (m_frames.loops >= 0 && m_runs > m_frames.loops)
            return;
        next = 0;
    }
    m_index = next;
    Q_EMIT advanced();
    scheduleCurrent();
}
