/*
 * Plays one audio file in a card with a title, a play button, a waveform, a seek bar and two
 * times. The player's signals are what move the state: they set position, duration, playing and
 * loading, and refresh then copies these to the widgets. Clicks and seeks only give the player
 * orders, and the view changes when it reports back. Loading ends with the first duration, a
 * failure, an address that cannot be used or a time limit, whichever comes first.
 */
#include "widgets/tickets/fullscreen_audio_player.h"

#include "l10n/l10n.h"
#include "services/tickets/media_rules.h"
#include "services/tickets/ui/playback_watch.h"
#include "widgets/common/spinner.h"
#include "widgets/tickets/media_controls.h"

#include <QAccessible>
#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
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

// Returns at most two lines joined by a line break, for a label that does not wrap. The font and
// width must be those of the label, or the breaks fall in the wrong places.
QString FullscreenAudioPlayer::twoLines(const QString &text, const QFont &font, int width)
{
    // Broken between words where it can and anywhere where it must (a name without
    // spaces), then the second line cut with an ellipsis when more is left.
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine first = layout.createLine();
    if (!first.isValid()) {
        layout.endLayout();
        return text;
    }
    first.setLineWidth(width);
    QTextLine second = layout.createLine();
    if (second.isValid())
        second.setLineWidth(width);
    layout.endLayout();
    const QString head = text.mid(first.textStart(), first.textLength()).trimmed();
    if (!second.isValid())
        return head;
    // Takes everything after the first line and not just what the layout put on the second. The
    // cut is made by elidedText, which adds the ellipsis only when this rest is wider than the
    // line.
    const QString rest = text.mid(second.textStart()).trimmed();
    return head + QLatin1Char('\n') + QFontMetrics(font).elidedText(rest, Qt::ElideRight, width);
}

FullscreenAudioPlayer::FullscreenAudioPlayer(QString fileUrl, QString fileName, QWidget *parent)
    : QWidget(parent), m_url(std::move(fileUrl)), m_name(std::move(fileName))
{
    setObjectName(QStringLiteral("fullscreenAudioPlayer"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);

    m_spinner = new Spinner(Qt::white, this, 36);
    m_spinner->setObjectName(QStringLiteral("fullscreenAudioLoading"));
    // The spinner and the card share this layout, and refresh shows one and hides the other.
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
    // Laid out in two lines by twoLines, never wrapped again by the label.
    m_title->setWordWrap(false);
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

    // The bars are seeded from the file's name and not from its sound, so they can be drawn before
    // anything has loaded.
    m_wave = new WaveformView(media::waveformSeed(m_name), kBars, 3.0, m_card);
    m_wave->setObjectName(QStringLiteral("fullscreenAudioWaveform"));
    m_wave->setFixedHeight(60);
    m_wave->setColour(Qt::white);
    col->addWidget(m_wave);
    col->addSpacing(16);

    m_seek = new SeekBar(m_card);
    m_seek->setObjectName(QStringLiteral("fullscreenAudioSeekBar"));
    // Only the player is told. The bar's value and the elapsed time follow when it reports its new
    // position.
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

    m_notice = new QLabel(m_card);
    m_notice->setObjectName(QStringLiteral("fullscreenAudioNotice"));
    m_notice->setTextFormat(Qt::PlainText);
    m_notice->setAlignment(Qt::AlignCenter);
    m_notice->setWordWrap(true);
    m_notice->setStyleSheet(QStringLiteral("color: #FCA5A5; background: transparent; padding-top: 12px;"));
    m_notice->hide();
    col->addWidget(m_notice);

    // The card keeps its own height, the gaps above fixed, and stands in the middle of
    // whatever height the viewer gives it.
    m_card->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    outer->addStretch(1);
    outer->addWidget(m_card);
    outer->addStretch(1);
    m_card->hide();

    // Both calls end up in refresh, which touches the spinner, the card and the controls, so they
    // must stay after all of these are made. _initAudioPlayer can get there at once, when the
    // address is unusable.
    retranslate();
    _initAudioPlayer();
}

FullscreenAudioPlayer::~FullscreenAudioPlayer()
{
    // Playback ends with the view; its last events find nobody.
    if (m_player) {
        // Disconnecting has to come before the pause: a state change reported by the pause would
        // otherwise run refresh on a view that is being destroyed.
        m_player->disconnect(this);
        m_player->pause();
    }
}

// Turns a share of the duration into milliseconds, rounded to the nearest: 0.25 of 200000 is
// 50000. While the duration is still 0 the target is 0 too.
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

// The signals are connected before the source is set, so a duration or failure reported straight
// away is not missed.
void FullscreenAudioPlayer::_initAudioPlayer()
{
    m_player = MediaPlayer::create(this);
    connect(m_player, &MediaPlayer::positionChanged, this, [this](qint64 ms) {
        m_position = ms;
        refresh();
    });
    // A known duration is the sign that the file is ready, so this is what normally swaps the
    // spinner for the card.
    connect(m_player, &MediaPlayer::durationChanged, this, [this](qint64 ms) {
        m_duration = ms;
        endLoading();
    });
    connect(m_player, &MediaPlayer::stateChanged, this, [this](MediaPlayer::State state) {
        m_playing = state == MediaPlayer::State::playing;
        // At the end the player goes back to the start, so the next press of play begins again
        // from there. The position is set here as well, so the refresh below shows zero without
        // waiting for the player to report it.
        if (state == MediaPlayer::State::completed) {
            m_player->seek(0);
            m_position = 0;
            m_playing = false;
        }
        refresh();
    });
    // A source that cannot be played shows the card with zero times, and says so.
    connect(m_player, &MediaPlayer::failed, this, [this] {
        endLoading();
        cannotPlay();
    });
    // A player that says it plays but never moves cannot play here.
    PlaybackWatch::watch(m_player, this, [this] {
        if (m_player)
            m_player->stop();
        cannotPlay();
    });
    const QUrl url(m_url);
    // An address without a scheme, such as a bare "song.mp3", is valid to QUrl but is not passed
    // to the player. Loading ends here because no signal would come to end it.
    if (!url.isValid() || url.scheme().isEmpty()) {
        endLoading();
        return;
    }
    m_player->setSource(url);
    // Keeps the spinner from turning forever when the player reports neither a duration nor a
    // failure. A duration that comes later is still taken in.
    MediaTimers::schedule(std::chrono::milliseconds(kLoadingLimitMs), this, [this] {
        if (m_loading)
            endLoading();
    });
}

// May run more than once, as a failure can follow a duration and each new duration comes through
// here; a repeat just refreshes.
void FullscreenAudioPlayer::endLoading()
{
    m_loading = false;
    refresh();
}

// Playing is set to false here so that the button offers play again, whatever state the player
// last reported.
void FullscreenAudioPlayer::cannotPlay()
{
    m_playing = false;
    m_notice->setText(L10n::tr(QStringLiteral("Error playing audio")));
    m_notice->show();
    refresh();
    // Sent after the text is set and the label shown, so a screen reader that reacts to the alert
    // finds the message in place.
    QAccessibleEvent alert(m_notice, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
}

QString FullscreenAudioPlayer::titleText() const
{
    return m_title->text();
}

QString FullscreenAudioPlayer::noticeText() const
{
    // isHidden tells whether the label itself was hidden. isVisible would also be false while the
    // card or the window around it is not shown, and the message would seem to be missing.
    return m_notice->isHidden() ? QString() : m_notice->text();
}

void FullscreenAudioPlayer::_togglePlayPause()
{
    if (!m_player)
        return;
    // m_playing is not flipped here; it follows the player's stateChanged, so the icon shows what
    // the player does and not what was asked of it.
    if (m_playing)
        m_player->pause();
    else
        m_player->play();
}

// Derives the whole display from the fields and changes none of the playback state, so it can be
// called after any change and as often as needed.
void FullscreenAudioPlayer::refresh()
{
    m_spinner->setVisible(m_loading);
    m_card->setVisible(!m_loading);
    m_play->setIconName(m_playing ? QStringLiteral("pause") : QStringLiteral("play_arrow"));
    m_play->setAccessibleName(m_playing ? L10n::tr(QStringLiteral("Pause")) : L10n::tr(QStringLiteral("Play")));
    m_play->setToolTip(m_play->accessibleName());
    m_wave->setProgress(progress());
    m_seek->setValue(progress());
    // Gives the bar a value in times, such as "01:05 / 03:20", beside its bare share of the
    // length.
    m_seek->setValueText(positionText() + QStringLiteral(" / ") + durationText());
    m_positionLabel->setText(positionText());
    m_durationLabel->setText(durationText());
}

void FullscreenAudioPlayer::retranslate()
{
    setAccessibleName(L10n::trArgs(QStringLiteral("Audio: %s"), {m_name}));
    // The 48 is the card's left and right margins of 24. A view 400 wide leaves 352 for the title;
    // one 120 wide would leave 72, so the lower limit of 100 applies. That limit also covers a
    // view that has no real width yet.
    m_title->setText(twoLines(m_name, m_title->font(), std::max(100, width() - 48)));
    m_title->setToolTip(m_name);
    m_seek->setAccessibleName(L10n::tr(QStringLiteral("Playback position")));
    if (!m_notice->isHidden())
        m_notice->setText(L10n::tr(QStringLiteral("Error playing audio")));
    // The times are heard by their values ("01:05"); what they are is their description.
    m_positionLabel->setAccessibleDescription(L10n::tr(QStringLiteral("Elapsed time")));
    m_durationLabel->setAccessibleDescription(L10n::tr(QStringLiteral("Total time")));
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
    // The title's line breaks depend on the width, so they are worked out again on each resize.
    retranslate();
}

// Draws nothing of its own: the dark face belongs to the card.
void FullscreenAudioPlayer::paintEvent(QPaintEvent *)
{
}
