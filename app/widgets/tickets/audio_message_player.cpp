/*
 * Shows an audio attachment as a bubble with a play button, waveform, times and, for attached
 * files, a download button. A press of play only asks the player; the player's signals then write
 * m_playing, m_position and m_fetching, and refresh() carries those fields to the child widgets.
 * The player exists only from the first press on, and its signals are connected before it gets a
 * source. Saving the file runs apart from playback, as a coroutine that may outlive the widget.
 */
#include "widgets/tickets/audio_message_player.h"

#include "l10n/l10n.h"
#include "services/tickets/ui/playback_watch.h"
#include "services/tickets/attachment_download.h"
#include "services/tickets/media_rules.h"
#include "utils/error_message.h"
#include "widgets/common/theme.h"
#include "widgets/common/toast_notification.h"
#include "widgets/tickets/media_controls.h"

#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

// A message without a duration starts with a total of 0. No audio is opened here: the labels and
// the waveform show what the message itself says until the first press of play.
AudioMessagePlayer::AudioMessagePlayer(QString fileUrl, QString fileName, std::optional<int> durationMs,
                                       bool ownMessage, bool dark, QWidget *parent)
    : QWidget(parent), m_url(std::move(fileUrl)), m_name(std::move(fileName)),
      m_duration(durationMs.value_or(0)), m_own(ownMessage), m_dark(dark)
{
    setObjectName(QStringLiteral("audioMessagePlayer"));
    // The rounded box is drawn by paintEvent(), so no style sheet background is wanted behind it.
    setAttribute(Qt::WA_StyledBackground, false);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(8, 8, 12, 8);
    row->setSpacing(10);

    m_play = new RoundIconButton(40, this);
    m_play->setObjectName(QStringLiteral("audioPlayButton"));
    m_play->setIconSize(24);
    connect(m_play, &QAbstractButton::clicked, this, &AudioMessagePlayer::_togglePlayPause);
    row->addWidget(m_play, 0, Qt::AlignVCenter);

    auto *column = new QVBoxLayout;
    column->setSpacing(2);
    // The view gets a seed made from the file name, not the audio, so the bars can be drawn before
    // anything is fetched.
    m_wave = new WaveformView(waveformSeed(), kBars, 2.0, this);
    m_wave->setObjectName(QStringLiteral("audioWaveform"));
    m_wave->setFixedHeight(32);
    m_wave->setMinimumWidth(120);
    column->addWidget(m_wave);
    auto *times = new QHBoxLayout;
    QFont small(QString::fromLatin1(kBodyFontFamily));
    small.setPixelSize(11);
    m_positionLabel = new QLabel(this);
    m_positionLabel->setObjectName(QStringLiteral("audioPosition"));
    m_durationLabel = new QLabel(this);
    m_durationLabel->setObjectName(QStringLiteral("audioDuration"));
    for (QLabel *l : {m_positionLabel, m_durationLabel}) {
        l->setFont(small);
        l->setTextFormat(Qt::PlainText);
    }
    times->addWidget(m_positionLabel);
    times->addStretch();
    times->addWidget(m_durationLabel);
    column->addLayout(times);
    row->addLayout(column, 1);

    // For a voice recording m_download stays null, which is why refresh() and retranslate() test
    // it before use.
    if (!media::isVoiceRecordingName(m_name)) {
        m_download = new RoundIconButton(32, this);
        m_download->setObjectName(QStringLiteral("audioDownloadButton"));
        m_download->setIconName(QStringLiteral("download"));
        m_download->setIconSize(18);
        connect(m_download, &QAbstractButton::clicked, this, [this] { _downloadAudio(); });
        row->addWidget(m_download, 0, Qt::AlignVCenter);
    }
    setMinimumHeight(56);
    retranslate();
    refresh();
}

// The connected lambdas write to members of this class, and those are gone before the base class
// destructors delete child objects. Disconnecting first keeps a late signal from reaching them.
AudioMessagePlayer::~AudioMessagePlayer()
{
    // Events of a player going away with the view find nobody.
    if (m_player)
        m_player->disconnect(this);
}

qint64 AudioMessagePlayer::waveformSeed() const
{
    return media::waveformSeed(m_name);
}

double AudioMessagePlayer::progress() const
{
    return media::progress(m_position, m_duration);
}

QString AudioMessagePlayer::positionText() const
{
    return media::formatDuration(m_position);
}

QString AudioMessagePlayer::durationText() const
{
    return media::formatDuration(m_duration);
}

void AudioMessagePlayer::setDark(bool dark)
{
    m_dark = dark;
    refresh();
}

// The one place where the fields reach the child widgets: a handler changes its fields first and
// calls this after. The hourglass needs m_fetching without m_playing, so loading that goes on
// during playback leaves the pause icon in place.
void AudioMessagePlayer::refresh()
{
    const QColor fg = m_dark ? QColor(Qt::white) : QColor(Qt::black);
    const QColor bg = m_dark ? QColor(Qt::black) : QColor(Qt::white);
    m_play->setColours(fg, bg);
    if (m_fetching && !m_playing) {
        // The note is still on its way from the network; it plays once it is here.
        m_play->setIconName(QStringLiteral("hourglass_empty"));
        m_play->setAccessibleName(L10n::tr(QStringLiteral("Loading")));
    } else {
        m_play->setIconName(m_playing ? QStringLiteral("pause") : QStringLiteral("play_arrow"));
        m_play->setAccessibleName(m_playing ? L10n::tr(QStringLiteral("Pause")) : L10n::tr(QStringLiteral("Play")));
    }
    m_play->setToolTip(m_play->accessibleName());
    m_wave->setColour(fg);
    m_wave->setProgress(progress());
    const QString timeColour = m_dark ? QStringLiteral("rgba(255,255,255,179)") : QStringLiteral("rgba(0,0,0,138)");
    for (QLabel *l : {m_positionLabel, m_durationLabel})
        l->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(timeColour));
    m_positionLabel->setText(positionText());
    m_durationLabel->setText(durationText());
    if (m_download) {
        QColor tint = fg;
        tint.setAlphaF(0.1);
        m_download->setColours(tint, fg);
        m_download->setEnabled(!m_downloading);
    }
    update();
}

// Ends with refresh() because the play button's name and tooltip depend on the state and are set
// there.
void AudioMessagePlayer::retranslate()
{
    setAccessibleName(L10n::trArgs(QStringLiteral("Audio: %s"), {m_name}));
    if (m_download) {
        m_download->setAccessibleName(L10n::tr(QStringLiteral("Download audio")));
        m_download->setToolTip(m_download->accessibleName());
    }
    // The times are heard by their values ("01:05"); what they are is their description.
    m_positionLabel->setAccessibleDescription(L10n::tr(QStringLiteral("Elapsed time")));
    m_durationLabel->setAccessibleDescription(L10n::tr(QStringLiteral("Total time")));
    refresh();
}

void AudioMessagePlayer::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

void AudioMessagePlayer::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor box;
    if (m_dark)
        box = m_own ? QColor(0xFF2F2F2F) : QColor(0xFF222222);
    else
        box = m_own ? QColor(Qt::white) : QColor(0xFFE5E5E5);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 16, 16);
    p.fillPath(path, box);
}

// Runs once for a player, straight after it is made and before setSource(), so that what the
// player reports while opening the source is already heard.
void AudioMessagePlayer::_setupAudioPlayer()
{
    connect(m_player, &MediaPlayer::positionChanged, this, [this](qint64 ms) {
        m_position = ms;
        refresh();
    });
    connect(m_player, &MediaPlayer::stateChanged, this, [this](MediaPlayer::State state) {
        m_playing = state == MediaPlayer::State::playing;
        // Whatever state is reported, the wait for the network is over.
        m_fetching = false;
        if (state == MediaPlayer::State::completed) {
            // Back to the start, so the next press plays the note again from 0. The fields are set
            // after the seek, so a signal sent during it cannot leave an older position on show.
            m_player->seek(0);
            m_position = 0;
            m_playing = false;
        }
        refresh();
    });
    connect(m_player, &MediaPlayer::failed, this, &AudioMessagePlayer::playbackFailed);
    // A player that says it plays but never moves cannot play here: say so and stop it.
    PlaybackWatch::watch(m_player, this, [this] {
        if (m_player)
            m_player->stop();
        playbackFailed();
    });
    connect(m_player, &MediaPlayer::loadingProgress, this, [this] {
        // Progress may be reported many times; only the first report changes the icon.
        if (m_fetching)
            return;
        m_fetching = true;
        refresh();
    });
    // Open: whatever the player says next ends the wait.
    connect(m_player, &MediaPlayer::durationChanged, this, [this] {
        m_fetching = false;
        refresh();
    });
}

// Shared by the player's own failure, the playback watch and a refused address. Both flags are
// cleared so the button returns to the play icon and not to the pause or hourglass one.
void AudioMessagePlayer::playbackFailed()
{
    m_playing = false;
    m_fetching = false;
    refresh();
    ToastNotification::show(this, L10n::tr(QStringLiteral("Error playing audio")));
}

// The first press makes the player and starts it; later ones choose between pause and play by
// m_playing, which changes when the player reports it and not here. A press during the wait for
// the network therefore calls play() again.
void AudioMessagePlayer::_togglePlayPause()
{
    if (!m_player) {
        m_player = MediaPlayer::create(this);
        _setupAudioPlayer();
        const QUrl url(m_url);
        // An address needs a scheme: "notes/a.ogg" parses as a valid relative URL but has none, so
        // it is refused before the player sees it.
        if (!url.isValid() || url.scheme().isEmpty()) {
            playbackFailed();
            return;
        }
        m_player->setSource(url);
        m_player->play();
        return;
    }
    if (m_playing)
        m_player->pause();
    else
        m_player->play();
}

QCoro::Task<void> AudioMessagePlayer::_downloadAudio()
{
    if (m_downloading)
        co_return;
    // The widget may be deleted while the download is awaited. This pointer lives in the coroutine
    // and turns null then, so it is tested after the wait before any member is touched.
    QPointer<AudioMessagePlayer> self(this);
    m_downloading = true;
    refresh();
    const QString name = m_name;
    try {
        // Not tied to this bubble: a new message rebuilds the chat's bubbles, and that
        // must not stop a save the user asked for.
        const QString written = co_await downloadAttachment(m_url, name);
        if (!self)
            co_return;
        // The name of the file written, which differs from the sender's when one of
        // that name was there already.
        ToastNotification::show(this, L10n::trArgs(QStringLiteral("Downloading %s"), {QFileInfo(written).fileName()}));
    } catch (const std::exception &e) {
        if (!self)
            co_return;
        // A refused or failed download is said, with its reason.
        ToastNotification::show(this,
                                L10n::tr(QStringLiteral("Failed to download audio")) + QStringLiteral(": ")
                                    + mensagemDeErro(e),
                                ToastType::error);
    }
    if (!self)
        co_return;
    // Reached after success and after a caught failure alike, so the button is enabled again in
    // both cases.
    m_downloading = false;
    refresh();
}
