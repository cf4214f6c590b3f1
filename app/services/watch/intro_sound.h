#pragma once

#include <QString>

#include <memory>

// The short sound under the watch's logo film. Either call may fail; callers ignore
// failures, and the film runs silent.
class IntroSound
{
public:
    virtual ~IntroSound() = default;
    virtual void play(const QString &asset) = 0;
    virtual void stop() = 0;

    static std::shared_ptr<IntroSound> instance();
    // Null restores the default layer.
    static void setInstance(std::shared_ptr<IntroSound> layer);
};

// This build carries no audio back end, so the film plays silent.
class SilentIntroSound : public IntroSound
{
public:
    void play(const QString &) override {}
    void stop() override {}
};
