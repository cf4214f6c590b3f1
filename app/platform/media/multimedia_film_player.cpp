#include "platform/media/multimedia_film_player.h"

#include "app_start.h"
#include "services/media_cache.h"

#include <QApplication>
#include <QHash>
#include <QMediaPlayer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QVideoFrame>
#include <QVideoSink>
#include <QCoroNetworkReply>

namespace {

class MultimediaFilmPlayer : public FilmPlayer
{
public:
    static constexpr int kCheckTimeoutMs = 10'000;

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
        // A frame is turned into a picture only when it is drawn: frames the screen
        // never paints (a hidden scene, paints folded together) cost no conversion.
        connect(m_sink, &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame &f) {
            m_videoFrame = f;
            m_frameStale = true;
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
    QImage frame() const override
    {
        if (m_frameStale) {
            m_frameStale = false;
            if (m_videoFrame.isValid())
                m_frame = m_videoFrame.toImage();
        }
        return m_frame;
    }
    void restart() override
    {
        if (m_opening || m_failed)
            return;
        m_player->stop();
        m_player->setPosition(0);
        m_player->play();
    }

private:
    // The venue's film is copied once and played for days: each opening asks the
    // service, with the tag of the copy, whether its film is still the same (HEAD with
    // If-None-Match), and a changed film is downloaded again.
    static QHash<QString, QByteArray> &filmTags()
    {
        static QHash<QString, QByteArray> tags;
        return tags;
    }
    static QNetworkAccessManager *checker()
    {
        static QPointer<QNetworkAccessManager> nam;
        if (!nam)
            nam = new QNetworkAccessManager(qApp);
        return nam;
    }
    static QCoro::Task<void> checkCopy(QUrl url)
    {
        const QString key = url.toString(QUrl::FullyEncoded);
        QNetworkRequest request(url);
        request.setTransferTimeout(kCheckTimeoutMs);
        const QByteArray known = filmTags().value(key);
        if (!known.isEmpty())
            request.setRawHeader("If-None-Match", known);
        QNetworkReply *reply = checker()->head(request);
        co_await qCoro(reply).waitForFinished();
        reply->deleteLater();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (reply->error() != QNetworkReply::NoError || status != 200)
            co_return; // unchanged (304), or not to be told now: the copy stays
        const QByteArray tag = reply->rawHeader("ETag");
        if (tag != known) {
            MediaCache::forget(url);
            filmTags().insert(key, tag);
        }
    }

    QCoro::Task<void> openCopy(QUrl url)
    {
        QPointer<MultimediaFilmPlayer> self(this);
        co_await checkCopy(url);
        if (!self)
            co_return;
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
    QVideoFrame m_videoFrame;
    mutable QImage m_frame;
    mutable bool m_frameStale = false;
    bool m_initialised = false;
    bool m_starting = false;
    bool m_failed = false;
    bool m_opening = false;
    bool m_playWhenOpen = false;
};

} // namespace

FilmPlayer *newMultimediaFilmPlayer(QObject *parent)
{
    return new MultimediaFilmPlayer(parent);
}
