#pragma once

#include "platform/ui/sound_player.h"

#include <QStringList>

#include <memory>
#include <stdexcept>

namespace fakes {

// Every player the code creates writes into one shared log: "play:<asset>", "stop",
// "release". With `failing` set, play and stop throw (a machine without sound).
struct SoundLog
{
    QStringList calls;
    bool failing = false;
    int created = 0;
    int count(const QString &call) const { return int(calls.count(call)); }
};

class FakeSoundPlayer : public SoundPlayer
{
public:
    explicit FakeSoundPlayer(std::shared_ptr<SoundLog> log) : m_log(std::move(log)) { ++m_log->created; }
    ~FakeSoundPlayer() override { m_log->calls << QStringLiteral("release"); }
    void play(const QString &asset) override
    {
        m_log->calls << QStringLiteral("play:") + asset;
        if (m_log->failing)
            throw std::runtime_error("no audio output");
    }
    void stop() override
    {
        m_log->calls << QStringLiteral("stop");
        if (m_log->failing)
            throw std::runtime_error("no audio output");
    }

    // Installs a factory of fakes writing into a fresh log and returns that log.
    static std::shared_ptr<SoundLog> install()
    {
        auto log = std::make_shared<SoundLog>();
        SoundPlayer::setFactory([log] { return std::make_unique<FakeSoundPlayer>(log); });
        return log;
    }

private:
    std::shared_ptr<SoundLog> m_log;
};

} // namespace fakes
