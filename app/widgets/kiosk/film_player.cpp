#include "widgets/kiosk/film_player.h"

#include "platform/ui/media_module.h"

#include <QTimer>

namespace {

FilmPlayer::Factory &filmFactory()
{
    static FilmPlayer::Factory f;
    return f;
}

// Where the media module is missing: the film fails to open, and the wall shows what it
// shows for a film that cannot play.
class UnavailableFilmPlayer : public FilmPlayer
{
public:
    using FilmPlayer::FilmPlayer;
    void open(const QUrl &) override
    {
        QTimer::singleShot(0, this, [this] { Q_EMIT failed(); });
    }
    void start() override {}
    qint64 position() const override { return 0; }
    qint64 duration() const override { return 0; }
    QImage frame() const override { return {}; }
};

} // namespace

std::unique_ptr<FilmPlayer> createMultimediaFilmPlayer(QObject *parent)
{
    return std::unique_ptr<FilmPlayer>(MediaModule::createFilmPlayer(parent));
}

FilmPlayer *FilmPlayer::create(QObject *parent)
{
    if (filmFactory())
        return filmFactory()(parent);
    if (FilmPlayer *player = MediaModule::createFilmPlayer(parent))
        return player;
    return new UnavailableFilmPlayer(parent);
}

void FilmPlayer::setFactory(Factory f)
{
    filmFactory() = std::move(f);
}
