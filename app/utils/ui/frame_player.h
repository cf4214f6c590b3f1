#pragma once

#include "utils/ui/picture_download.h"

#include <QImage>
#include <QObject>
#include <QTimer>

// Plays a moving picture's frames on the window's thread, each for as long as the picture
// asks (the frames themselves were decoded on a worker). A still picture, and any
// picture while the user asks for reduced motion, stays on its first frame.
class FramePlayer : public QObject
{
    Q_OBJECT
public:
    explicit FramePlayer(QObject *parent = nullptr);

    // Starts from the first frame; plays when there is more than one.
    void setFrames(PictureDownload::Frames frames);
    QImage current() const { return m_frames.images.value(m_index); }
    int index() const { return m_index; }
    int frameCount() const { return int(m_frames.images.size()); }
    bool playing() const { return m_timer.isActive(); }

    // Whether pictures should move now: not while the user asks for reduced motion.
    static bool motionAllowed();

Q_SIGNALS:
    // Another frame is current.
    void advanced();

private:
    void step();
    void scheduleCurrent();

    PictureDownload::Frames m_frames;
    int m_index = 0;
    // Whole runs through the frames completed.
    int m_runs = 0;
    QTimer m_timer;
};
