#include "widgets/kiosk/film_player.h"

#include "app_start.h"
#include "services/media_cache.h"

#include <QMediaPlayer>
#include <QPointer>
#include <QVideoFrame>
#include <QVideoSink>

namespace {

FilmPlayer::Factory &factory()
{
    static FilmPlayer::Factory f;
    return f;
}

class MultimediaFilmPlayer : public FilmPlayer
{
public:
    explicit MultimediaFilmPlayer(QObject *parent)
        : FilmPlayer(parent), m_player(new QMediaPlayer(this)), m_sink(new QVideoSink(this))
    {
        m_player->setVideoSink(m_sink);
        connect(m_player, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus s) {
            if (s == QMediaPlayer::InvalidMedia)
                fail();
            else if (!m_initialised && (s == QMediaPlayer::LoadedMedia || s == QMediaPlayer::BufferedMedia)) {
                m_initialised = true;
                Q_EMIT initialised();
            }
        });
        connect(m_player, &QMediaPlayer::errorOccurred, this, [this](QMediaPlayer::Error e, const QString &) {
            if (e != QMediaPlayer::NoError)
                fail();
        });
        connect(m_player, &QMediaPlayer::playbackStateChanged, this, [this](QMediaPlayer::PlaybackState s) {
            if (s == QMediaPlayer::PlayingState && m_starting) {
                m_starting = false;
                Q_EMIT playing();
            }
        });
        connect(m_player, &QMediaPlayer::positionChanged, this, &FilmPlayer::progressChanged);
        connect(m_player, &QMediaPlayer::durationChanged, this, &FilmPlayer::progressChanged);
        connect(m_sink, &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame &f) {
            m_frame = f.toImage();
            Q_EMIT frameChanged();
        });
    }

    ~MultimediaFilmPlayer() override
    {
        // Stop before the sink goes, so no late frame reaches a half-destroyed player.
        m_player->stop();
        m_player->setVideoSink(nullptr);
    }

    void open(const QUrl &url) override
    {
        // A platform without a multimedia backend reports itself unavailable at once.
        if (!m_player->isAvailable()) {
            QMetaObject::invokeMethod(this, [this] { fail(); }, Qt::QueuedConnection);
            return;
        }
        if (url.isLocalFile() || url.scheme() == QLatin1String("qrc")) {
            m_player->setSource(url);
            return;
        }
        // The backend opens a stream inside setSource, on this thread: the wall would
        // stand still until the server answered. The film is copied to the disk first.
        m_opening = true;
        AppStart::runDetached(openCopy(url));
    }

    void start() override
    {
        m_starting = true;
        m_player->setLoops(QMediaPlayer::Infinite);
        if (m_opening) {
            m_playWhenOpen = true;
            return;
        }
        m_player->play();
    }

    qint64 position() const override { return m_player->position(); }
    qint64 duration() const override { return m_player->duration(); }
    QImage frame() const override { return m_frame; }

private:
    QCoro::Task<void> openCopy(QUrl url)
    {
        QPointer<MultimediaFilmPlayer> self(this);
        QString path;
        try {
            path = co_await MediaCache::localCopy(url, this, MediaCache::kPlaybackCap);
        } catch (...) {
            if (self)
                fail();
            co_return;
        }
        if (!self)
            co_return;
        m_opening = false;
        m_player->setSource(QUrl::fromLocalFile(path));
        if (m_playWhenOpen)
            m_player->play();
    }

    void fail()
    {
        if (m_failed)
            return;
        m_failed = true;
        Q_EMIT failed();
    }

    QMediaPlayer *m_player;
    QVideoSink *m_sink;
    QImage m_frame;
    bool m_initialised = false;
    bool m_starting = false;
    bool m_failed = false;
    bool m_opening = false;
    bool m_playWhenOpen = false;
};

} // namespace

std::unique_ptr<FilmPlayer> createMultimediaFilmPlayer(QObject *parent)
{
    return std::make_unique<MultimediaFilmPlayer>(parent);
}

FilmPlayer *FilmPlayer::create(QObject *parent)
{
    if (factory())
        return factory()(parent);
    return createMultimediaFilmPlayer(parent).release();
}

void FilmPlayer::setFactory(Factory f)
{
    factory() = std::move(f);
}
