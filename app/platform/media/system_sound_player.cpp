/*
 * Plays bundled sounds through one sound effect, created by the first play that passes both checks
 * and reused afterwards. Failures are thrown from play, while stop does nothing if no effect
 * exists yet.
 */
#include "platform/media/system_sound_player.h"

#include <QAudioDevice>
#include <QFile>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>

#include <stdexcept>

struct SystemSoundPlayer::Private
{
    // Made on the first play only: a player that never plays opens no audio device.
    std::unique_ptr<QSoundEffect> effect;
};

SystemSoundPlayer::SystemSoundPlayer() : d(std::make_unique<Private>()) {}

SystemSoundPlayer::~SystemSoundPlayer()
{
    if (d->effect)
        d->effect->stop();
}

void SystemSoundPlayer::play(const QString &asset)
{
    // The same resource needs two spellings: "ding.wav" becomes ":/assets/ding.wav" for QFile and
    // "qrc:/assets/ding.wav" for the effect's URL.
    const QString path = QStringLiteral(":/assets/") + asset;
    if (!QFile::exists(path))
        throw std::runtime_error("sound asset missing: " + asset.toStdString());
    if (QMediaDevices::audioOutputs().isEmpty())
        throw std::runtime_error("no audio output on this machine");
    if (!d->effect) {
        d->effect = std::make_unique<QSoundEffect>();
        d->effect->setSource(QUrl(QStringLiteral("qrc") + path));
    }
    d->effect->play();
}

void SystemSoundPlayer::stop()
{
    if (d->effect)
        d->effect->stop();
}
