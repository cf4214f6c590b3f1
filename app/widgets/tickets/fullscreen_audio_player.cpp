#include "widgets/tickets/fullscreen_audio_player.h"

#include "l10n/l10n.h"
#include "services/tickets/media_rules.h"
#include "widgets/common/spinner.h"
#include "widgets/tickets/media_controls.h"

#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <cmath>

namespace {
// The card paints its own rounded dark face.
class AudioCard : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 20, 20);
        p.fillPath(path, QColor(0xFF2F2F2F));
    }
};
} // namespace

FullscreenAudioPlayer::FullscreenAudioPlayer(QString fileUrl, QString fileName, QWidget *parent)
    : QWidget(parent), m_url(std::move(fileUrl)), m_name(std::move(fileName))
{
    setObjectName(QStringLiteral("fullscreenAudioPlayer"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);

    m_spinner = new Spinner(Qt::white, this, 36);
    m_spinner->setObjectName(QStringLiteral("fullscreenAudioLoading"));
    outer->addWidget(m_spinner, 0, Qt::AlignCenter);

    m_card = new AudioCard(this);
    m_card->setObjectName(QStringLiteral("fullscreenAudioCard"));
    auto *shadow = new QGraphicsDropShadowEffect(m_card);
    shadow->setBlurRadius(30);
    shadow->setOffset(0, 10);
    shadow->setColor(QColor(0, 0, 0, 110));
    m_card->setGraphicsEffect(shadow);
    auto *col = new QVBoxLayout(m_card);
    col->setContentsMargins(24, 24, 24, 24);
    col->setSpacing(0);

    m_title = new QLabel(m_card);
    m_title->setObjectName(QStringLiteral("fullscreenAudioTitle"));
    m_title->setTextFormat(Qt::PlainText);
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setWordWrap(true);
    QFont titleFont = m_title->font();
    titleFont.setPixelSize(18);
    titleFont.setWeight(QFont::DemiBold);
    m_title->setFont(titleFont);
    m_title->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    col->addWidget(m_title);
    col->addSpacing(32);

    m_play = new RoundIconButton(80, m_card);
    m_play->setObjectName(QStringLiteral("fullscreenAudioPlayButton"));
    m_play->setIconSize(44);
    m_play->setColours(Qt::white, Qt::black);
    connect(m_play, &QAbstractButton::clicked, this, &FullscreenAudioPlayer::_togglePlayPause);
    col->addWidget(m_play, 0, Qt::AlignHCenter);
    col->addSpacing(32);

    m_wave = new WaveformView(media::waveformSeed(m_name), kBars, 3.0, m_card);
    m_wave->setObjectName(QStringLiteral("fullscreenAudioWaveform"));
    m_wave->setFixedHeight(60);
    m_wave->setColour(Qt::white);
    col->addWidget(m_wave);
    col->addSpacing(16);

    m_seek = new SeekBar(m_card);
    m_seek->setObjectName(QStringLiteral("fullscreenAudioSeekBar"));
    connect(m_seek, &SeekBar::moved, this, [this](double v) {
        if (m_player)
            m_player->seek(seekTarget(m_duration, v));
    });
    col->addWidget(m_seek);

    auto *times = new QHBoxLayout;
    m_positionLabel = new QLabel(m_card);
    m_positionLabel->setObjectName(QStringLiteral("fullscreenAudioPosition"));
    m_durationLabel = new QLabel(m_card);
    m_durationLabel->setObjectName(QStringLiteral("fullscreenAudioDuration"));
    QFont timeFont = m_positionLabel->font();
    timeFont.setPixelSize(14);
    timeFont.setWeight(QFont::Medium);
    for (QLabel *l : {m_positionLabel, m_durationLabel}) {
        l->setFont(timeFont);
        l->setTextFormat(Qt::PlainText);
        l->setStyleSheet(QStringLiteral("color: rgba(255,255,255,179); background: transparent;"));
    }
    times->setContentsMargins(16, 0, 16, 0);
    times->addWidget(m_positionLabel);
    times->addStretch();
    times->addWidget(m_durationLabel);
    col->addLayout(times);

    outer->addWidget(m_card);
    m_card->hide();

    retranslate();
    _initAudioPlayer();
}

FullscreenAudioPlayer::~FullscreenAudioPlayer()
{
    // Playback ends with the view; its last events find nobody.
    if (m_player) {
        m_player->disconnect(this);
        m_player->pause();
    }
}

qint64 FullscreenAudioPlayer::seekTarget(qint64 durationMs, double value)
{
    return qint64(std::round(double(durationMs) * value));
}

double FullscreenAudioPlayer::progress() const
{
    return media::progress(m_position, m_duration);
}

QString FullscreenAudioPlayer::positionText() const
{
    return media::formatDuration(m_position);
}

QString FullscreenAudioPlayer::durationText() const
{
    return media::formatDuration(m_duration);
}

void FullscreenAudioPlayer::_initAudioPlayer()
{
    m_player = MediaPlayer::create(this);
    connect(m_player, &MediaPlayer::positionChanged, this, [this](qint64 ms) {
        m_position = ms;
        refresh();
    });
    connect(m_player, &MediaPlayer::durationChanged, this, [this](qint64 ms) {
        m_duration = ms;
        endLoading();
    });
    connect(m_player, &MediaPlayer::stateChanged, this, [this](MediaPlayer::State state) {
        m_playing = state == MediaPlayer::State::playing;
        if (state == MediaPlayer::State::completed) {
            m_player->seek(0);
            m_position = 0;
            m_playing = false;
        }
        refresh();
    });
    // A source that cannot be played shows the card with zero times.
    connect(m_player, &MediaPlayer::failed, this, [this] { endLoading(); });
    const QUrl url(m_url);
    if (!url.isValid() || url.scheme().isEmpty()) {
        endLoading();
        return;
    }
    m_player->setSource(url);
    MediaTimers::schedule(std::chrono::milliseconds(kLoadingLimitMs), this, [this] {
        if (m_loading)
            endLoading();
    });
}

void FullscreenAudioPlayer::endLoading()
{
    m_loading = false;
    refresh();
}

void FullscreenAudioPlayer::_togglePlayPause()
{
    if (!m_player)
        return;
    if (m_playing)
        m_player->pause();
    else
        m_player->play();
}

void FullscreenAudioPlayer::refresh()
{
    m_spinner->setVisible(m_loading);
    m_card->setVisible(!m_loading);
    m_play->setIconName(m_playing ? QStringLiteral("pause") : QStringLiteral("play_arrow"));
    m_play->setAccessibleName(m_playing ? L10n::tr(QStringLiteral("Pause")) : L10n::tr(QStringLiteral("Play")));
    m_play->setToolTip(m_play->accessibleName());
    m_wave->setProgress(progress());
    m_seek->setValue(progress());
    m_positionLabel->setText(positionText());
    m_durationLabel->setText(durationText());
}

void FullscreenAudioPlayer::retranslate()
{
    setAccessibleName(L10n::trArgs(QStringLiteral("Audio: %s"), {m_name}));
    // At most two lines, cut with an ellipsis.
    const QFontMetrics fm(m_title->font());
    const int w = std::max(100, m_card->width() - 48);
    QString shown = m_name;
    if (fm.horizontalAdvance(m_name) > 2 * w)
        shown = fm.elidedText(m_name, Qt::ElideRight, 2 * w - fm.averageCharWidth() * 2);
    m_title->setText(shown);
    m_title->setToolTip(m_name);
    m_seek->setAccessibleName(L10n::tr(QStringLiteral("Playback position")));
    m_positionLabel->setAccessibleName(L10n::tr(QStringLiteral("Elapsed time")));
    m_durationLabel->setAccessibleName(L10n::tr(QStringLiteral("Total time")));
    refresh();
}

void FullscreenAudioPlayer::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

void FullscreenAudioPlayer::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    retranslate();
}

void FullscreenAudioPlayer::paintEvent(QPaintEvent *)
{
}
