/*
 * Plays the intro film in an endless loop on a black page and can record the same film into a GIF.
 * newLap() builds a film whose end calls nextLap(), which waits a moment, raises the lap number
 * and calls newLap() again. The flags for pause and recording decide whether newLap() creates a
 * film at all, so state is changed first and newLap() called after it. record() takes the loop
 * away, steps a second film through fixed frame times, encodes each picture, saves the file and
 * restarts the loop. refresh() carries the shared state into the ruler, the status box and the
 * buttons.
 */
#include "screens/intro/intro_loop_screen.h"

#include "app_start.h"
#include "l10n/l10n.h"
#include "services/intro/gif_encoder.h"
#include "services/intro/intro_film.h"
#include "services/intro/landing_rules.h"
#include "utils/download_file.h"
#include "widgets/common/icon.h"
#include "widgets/intro/cinematic_intro.h"
#include "widgets/intro/film_clock.h"

#include <QAbstractButton>
#include <QDebug>
#include <QFileInfo>
#include <QCoroTimer>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

#include <cmath>

namespace detail {

namespace {

// A recording stopped for a reason already worded for the user.
struct ExportFailure
{
    // Inserted into the text of IntroExport::failedMessage() by the handler in record().
    QString text;
};

constexpr QColor kGrey{0x9C, 0xA3, 0xAF};
constexpr QColor kBoxBorder{0x27, 0x27, 0x2A};

// One row of the ruler: a time in milliseconds from the film's start and its label in UTF-8, which
// is why readers go through QString::fromUtf8().
struct Moment
{
    int ms;
    const char *label;
};
// Rows are drawn in this order. The ruler highlights the row whose time equals 200, so changing
// that entry's time means changing the comparison in LoopRuler::paintEvent() too.
constexpr Moment kMoments[] = {{0, "palco preto"},
                               {60, "ataque"},
                               {200, "IMPACTO"},
                               {820, "fim do ring-out"},
                               {2050, "véu começa a dissolver"},
                               {3110, "fim"}};

// The figures of the ruler line up: the app's sans face draws digits at one width.
QFont pixelFont(int px, QFont::Weight weight, bool = false)
{
    QFont f;
    f.setPixelSize(px);
    f.setWeight(weight);
    return f;
}

// The translucent box of the page's panels.
void paintBox(QPainter &p, const QRectF &r)
{
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset below puts the one-pixel border on pixel centres, so it stays sharp and
    // inside the widget.
    p.setPen(QPen(kBoxBorder, 1));
    p.setBrush(QColor(0, 0, 0, int(0.65 * 255)));
    p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
}

constexpr int kPadX = 12;
constexpr int kPadY = 9;

} // namespace

// The timeline of the film's key moments under the lap line.
class LoopRuler : public QWidget
{
public:
    explicit LoopRuler(QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("introLoopRuler"));
        // Clicks over the ruler pass through to the widget beneath it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    // No layout manages this widget, so it resizes itself to the new text. The screen moves it
    // afterwards, because it is anchored by its bottom edge.
    void setHeadline(const QString &text)
    {
        m_headline = text;
        setAccessibleName(text);
        resize(sizeHint());
        update();
    }
    const QString &headline() const { return m_headline; }

    // Must agree with paintEvent(): a 52 px time column, a 10 px gap, then the label, which starts
    // at 62 px there. Labels are measured in DemiBold, the heaviest weight they are drawn in. Six
    // rows have five 2 px gaps between them.
    QSize sizeHint() const override
    {
        const QFontMetrics head(pixelFont(12, QFont::Bold, true));
        const QFontMetrics row(pixelFont(11, QFont::DemiBold));
        int width = head.horizontalAdvance(m_headline);
        for (const Moment &m : kMoments)
            width = std::max(width, 52 + 10 + row.horizontalAdvance(QString::fromUtf8(m.label)));
        const int rows = int(std::size(kMoments));
        const int height = head.height() + 8 + rows * row.height() + (rows - 1) * 2;
        return {width + 2 * kPadX, height + 2 * kPadY};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        paintBox(p, rect());
        const QFont headFont = pixelFont(12, QFont::Bold, true);
        const QFontMetrics head(headFont);
        p.setFont(headFont);
        p.setPen(Qt::white);
        int y = kPadY;
        p.drawText(QRect(kPadX, y, width() - 2 * kPadX, head.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   m_headline);
        y += head.height() + 8;
        for (const Moment &m : kMoments) {
            const bool impact = m.ms == 200;
            // Time and label use separate fonts because the highlighted row is Bold in the time
            // column but DemiBold in the label.
            const QFont timeFont = pixelFont(11, impact ? QFont::Bold : QFont::Normal, true);
            const QFont labelFont = pixelFont(11, impact ? QFont::DemiBold : QFont::Normal);
            const int h = QFontMetrics(labelFont).height();
            p.setFont(timeFont);
            p.setPen(impact ? QColor::fromRgba(IntroFilm::kAccent) : kGrey);
            p.drawText(QRect(kPadX, y, 52, h), Qt::AlignRight | Qt::AlignVCenter,
                       QString::number(m.ms) + QStringLiteral(" ms"));
            p.setFont(labelFont);
            p.setPen(impact ? QColor(Qt::white) : kGrey);
            p.drawText(QRect(kPadX + 62, y, width() - kPadX * 2 - 62, h), Qt::AlignLeft | Qt::AlignVCenter,
                       QString::fromUtf8(m.label));
            y += h + 2;
        }
    }

private:
    QString m_headline;
};

// The recording's progress, or the last recording's outcome.
class LoopStatus : public QWidget
{
public:
    explicit LoopStatus(QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("introLoopStatus"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAccessibleName(QString());
    }

    // Takes a fraction from 0 to 1: 0.254 reads as 25 percent and fills about a quarter of the
    // ring.
    void showProgress(double progress)
    {
        m_recording = true;
        m_progress = progress;
        m_text = L10n::trArgs(QStringLiteral("recording %s%"), {QString::number(std::lround(progress * 100))});
        settle();
    }
    // No message, or an empty one, hides the box through settle().
    void showMessage(const std::optional<QString> &message)
    {
        m_recording = false;
        m_text = message.value_or(QString());
        settle();
    }
    const QString &text() const { return m_text; }

    // The extra 14 + 10 px are the ring and its gap, the same step paintEvent() moves the text by.
    // The height never falls below 14 px of content, so the ring fits with a small font.
    QSize sizeHint() const override
    {
        const QFontMetrics fm(pixelFont(12, QFont::Normal));
        const int icon = m_recording ? 14 + 10 : 0;
        return {icon + fm.horizontalAdvance(m_text) + 2 * kPadX, std::max(14, fm.height()) + 2 * kPadY};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        paintBox(p, rect());
        int x = kPadX;
        if (m_recording) {
            // A 12 px circle inset by 1 px, so that its 2 px stroke fills the 14 px slot exactly.
            const QRectF ring(x + 1, (height() - 14) / 2.0 + 1, 12, 12);
            p.setPen(QPen(QColor(255, 255, 255, 40), 2));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(ring);
            p.setPen(QPen(QColor::fromRgba(IntroFilm::kAccent), 2, Qt::SolidLine, Qt::RoundCap));
            // Qt counts arcs in sixteenths of a degree, anticlockwise from three o'clock. Starting
            // at 90 * 16 puts the start at the top, and the negative span runs clockwise: progress
            // 0.25 gives -1440, a quarter turn.
            p.drawArc(ring, 90 * 16, -int(std::lround(m_progress * 360 * 16)));
            x += 14 + 10;
        }
        p.setFont(pixelFont(12, QFont::Normal));
        p.setPen(Qt::white);
        p.drawText(QRect(x, 0, width() - x - kPadX, height()), Qt::AlignLeft | Qt::AlignVCenter, m_text);
    }

private:
    // Applies a text change. The resize has to come before the move, since the box is aligned by
    // its right edge and the move uses the new width.
    void settle()
    {
        setAccessibleName(m_text);
        setVisible(!m_text.isEmpty());
        resize(sizeHint());
        if (parentWidget())
            move(parentWidget()->width() - 16 - width(), 72);
        update();
    }

    bool m_recording = false;
    double m_progress = 0;
    QString m_text;
};

namespace {

// A round icon button of the page's top-right row.
class LoopButton : public QAbstractButton
{
public:
    LoopButton(const QString &objectName, QWidget *parent) : QAbstractButton(parent)
    {
        setObjectName(objectName);
        setFixedSize(40, 40);
        setCursor(Qt::PointingHandCursor);
        // Tab can reach the button but a click does not focus it, so the page keeps the keyboard
        // and the U key goes on working after a click.
        setFocusPolicy(Qt::TabFocus);
    }
    // The tip also serves as the accessible name, as the button shows only an icon.
    void setLook(const QString &icon, const QString &tip)
    {
        m_icon = icon;
        setToolTip(tip);
        setAccessibleName(tip);
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const bool on = isEnabled();
        p.setPen(Qt::NoPen);
        // White at 18 percent under the pointer or while pressed, 10 percent at rest and 4 percent
        // when disabled.
        p.setBrush(QColor(255, 255, 255, int((on ? (underMouse() || isDown() ? 0.18 : 0.10) : 0.04) * 255)));
        p.drawEllipse(rect());
        if (hasFocus()) {
            p.setPen(QPen(QColor::fromRgba(IntroFilm::kAccent), 2));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
        }
        Icon::paint(p, QRectF(10, 10, 20, 20), m_icon, 20,
                    on ? QColor(Qt::white) : QColor(255, 255, 255, int(0.3 * 255)));
    }
    void enterEvent(QEnterEvent *e) override
    {
        // The fill depends on underMouse(), so entering and leaving each ask for a repaint.
        update();
        QAbstractButton::enterEvent(e);
    }
    void leaveEvent(QEvent *e) override
    {
        update();
        QAbstractButton::leaveEvent(e);
    }

private:
    QString m_icon;
};

} // namespace

} // namespace detail

using detail::ExportFailure;
using detail::LoopButton;

IntroLoopScreen::IntroLoopScreen(QWidget *parent)
    : QWidget(parent), _regua(new detail::LoopRuler(this)), m_status(new detail::LoopStatus(this)),
      m_pauseButton(new LoopButton(QStringLiteral("introLoopPauseButton"), this)),
      m_replayButton(new LoopButton(QStringLiteral("introLoopReplayButton"), this)),
      m_recordButton(new LoopButton(QStringLiteral("introLoopRecordButton"), this))
{
    setObjectName(QStringLiteral("introLoopScreen"));
    setAccessibleName(L10n::tr("Intro loop"));
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(false);
    connect(m_pauseButton, &QAbstractButton::clicked, this, &IntroLoopScreen::togglePause);
    connect(m_replayButton, &QAbstractButton::clicked, this, &IntroLoopScreen::repeat);
    connect(m_recordButton, &QAbstractButton::clicked, this, [this] { AppStart::runDetached(record()); });
    // Comes last because it starts the first lap and also refreshes the ruler, status box and
    // buttons created above.
    newLap();
}

IntroLoopScreen::~IntroLoopScreen() = default;

// While recording, the length is frames times the delay, with the factor 10 turning centiseconds
// into milliseconds. Otherwise the lap is shown counted from one: a stored 0 reads as "volta 1".
QString IntroLoopScreen::rulerLine() const
{
    // The export's own texts follow the user's language; the lap line is the review's
    // working label.
    if (_gravando)
        return L10n::trArgs(QStringLiteral("recording · %s frames · %s ms"),
                            {QString::number(IntroExport::kFrames),
                             QString::number(IntroExport::kFrames * IntroExport::kDelayCentiseconds * 10)});
    return QStringLiteral("volta ") + QString::number(_volta + 1)
           + QStringLiteral(" · total %1 ms · U grava GIF").arg(IntroFilm::kDurationMs);
}

// Replaces the current film according to the flags. While paused or recording it only removes the
// old one, so a pause drops the film instead of freezing it.
void IntroLoopScreen::newLap()
{
    // Every lap is a fresh film: its own clock, sound and end.
    if (m_loopIntro) {
        // Hidden at once because deleteLater() leaves the widget alive until the event loop gets
        // to it.
        m_loopIntro->hide();
        m_loopIntro->deleteLater();
        m_loopIntro = nullptr;
    }
    if (!_pausado && !_gravando) {
        QPointer<IntroLoopScreen> self(this);
        m_loopIntro = new CinematicIntro([self] { if (self) self->nextLap(); }, nullptr, false, this);
        m_loopIntro->setObjectName(QStringLiteral("introLoopFilm-%1").arg(_volta));
        m_loopIntro->setGeometry(rect());
        m_loopIntro->show();
    }
    // Also needed for stacking: the new film is the topmost child until layoutChildren() raises
    // the controls above it.
    refresh();
}

// Called when a film ends. The flags are read when the timer fires, not here, because a pause or a
// recording may begin during the gap between laps.
void IntroLoopScreen::nextLap()
{
    QPointer<IntroLoopScreen> self(this);
    QTimer::singleShot(m_pauseBetweenLaps, this, [self] {
        if (!self || self->_pausado || self->_gravando)
            return;
        ++self->_volta;
        self->newLap();
    });
}

// Only resuming counts as a new lap: paused on "volta 3", the label stays there and becomes "volta
// 4" when the film starts again from its beginning.
void IntroLoopScreen::togglePause()
{
    if (_gravando)
        return;
    _pausado = !_pausado;
    if (!_pausado)
        ++_volta;
    newLap();
}

// Also ends a pause, since newLap() would create no film otherwise.
void IntroLoopScreen::repeat()
{
    if (_gravando)
        return;
    _pausado = false;
    ++_volta;
    newLap();
}

// Brings every control in line with the current state. The casts hold because the constructor
// creates all three buttons as LoopButton. Layout comes after the texts, whose lengths set the
// sizes of the ruler and the status box.
void IntroLoopScreen::refresh()
{
    _regua->setHeadline(rulerLine());
    static_cast<LoopButton *>(m_pauseButton)
        ->setLook(_pausado ? QStringLiteral("play_arrow") : QStringLiteral("pause"),
                  _pausado ? QStringLiteral("Retomar") : QStringLiteral("Pausar"));
    static_cast<LoopButton *>(m_replayButton)->setLook(QStringLiteral("replay"), QStringLiteral("Repetir agora"));
    static_cast<LoopButton *>(m_recordButton)->setLook(QStringLiteral("gif"), L10n::tr(QStringLiteral("Record a GIF (U key)")));
    for (QAbstractButton *b : {m_pauseButton, m_replayButton, m_recordButton})
        b->setEnabled(!_gravando);
    if (_gravando)
        m_status->showProgress(_progresso);
    else
        m_status->showMessage(_mensagem);
    layoutChildren();
    update();
}

// Places everything by hand, on each resize and after each refresh, since the page has no layout
// object.
void IntroLoopScreen::layoutChildren()
{
    if (m_loopIntro)
        m_loopIntro->setGeometry(rect());
    if (_moldura) {
        const QRect square(width() / 2 - kFrameSize / 2, height() / 2 - kFrameSize / 2, kFrameSize, kFrameSize);
        // A window smaller than the square cuts it (and the export then says so).
        _moldura->setGeometry(square.intersected(rect()));
        for (QWidget *child : _moldura->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            child->setGeometry(_moldura->rect());
    }
    _regua->resize(_regua->sizeHint());
    _regua->move(20, height() - 20 - _regua->height());
    // Runs from right to left in steps of 48 px: on an 800 px wide page record sits at 744, replay
    // at 696 and pause at 648.
    int x = width() - 16 - 40;
    for (QAbstractButton *b : {m_recordButton, m_replayButton, m_pauseButton}) {
        b->move(x, 16);
        x -= 40 + 8;
    }
    m_status->move(width() - 16 - m_status->width(), 72);
    // Keeps the controls above the loop film and the capture square, which are created later and
    // would otherwise cover them.
    for (QWidget *w : std::initializer_list<QWidget *>{_regua, m_pauseButton, m_replayButton, m_recordButton, m_status})
        w->raise();
}

void IntroLoopScreen::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // This black is what shows between laps and during a pause, when no film covers the page.
    p.fillRect(rect(), Qt::black);
}

void IntroLoopScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutChildren();
}

void IntroLoopScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    setFocus(Qt::OtherFocusReason);
}

void IntroLoopScreen::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    // The page holds the keyboard from the start, so U records at once: the route
    // change that brought it drops the focus to nothing once the page is up, and the
    // page takes it back. Focus moved to one of its buttons, or a window put in front,
    // is left where it went.
    QPointer<IntroLoopScreen> self(this);
    // Deferred to the next turn of the event loop, so the check sees where the focus ended up
    // rather than the change in progress.
    QTimer::singleShot(0, this, [self] {
        if (self && self->isVisible() && !self->window()->focusWidget())
            self->setFocus(Qt::OtherFocusReason);
    });
}

void IntroLoopScreen::keyPressEvent(QKeyEvent *event)
{
    // Auto-repeat is left out so that holding U does not start another recording as soon as one
    // ends.
    if (event->key() == Qt::Key_U && !event->isAutoRepeat()) {
        event->accept();
        AppStart::runDetached(record());
        return;
    }
    QWidget::keyPressEvent(event);
}

// Runs on the event loop and suspends at each co_await, during which the page may be destroyed.
// For that reason self is tested after every wait before a member is touched. Failures become a
// message on the page and do not leave the coroutine from the try block.
QCoro::Task<void> IntroLoopScreen::record()
{
    if (_gravando)
        co_return;
    QPointer<IntroLoopScreen> self(this);
    _gravacao = new FilmClock(IntroFilm::kDurationMs, this);
    // Set before the first suspension, so a second call returns at once, and before newLap(),
    // which would otherwise start another loop film.
    _gravando = true;
    _mensagem.reset();
    _progresso = 0.0;
    auto *square = new QWidget(this);
    square->setObjectName(QStringLiteral("introCaptureSquare"));
    square->setAttribute(Qt::WA_StyledBackground);
    square->setStyleSheet(QStringLiteral("background: black;"));
    _moldura = square;
    // The film's end callback is empty because the number of frames, not the film, decides when
    // recording stops. It draws from the clock that the loop below sets.
    auto *film = new CinematicIntro([] {}, _gravacao, true, square);
    film->setObjectName(QStringLiteral("introRecordingFilm-%1").arg(_volta));
    newLap(); // takes the loop away and lays out the square
    square->show();
    film->show();
    layoutChildren();

    try {
        // The square is laid out and drawn once before the first capture.
        co_await QCoro::sleepFor(std::chrono::milliseconds(1));
        if (!self)
            co_return;
        GifEncoder encoder;
        bool lost = false;
        for (int i = 0; i < IntroExport::kFrames; ++i) {
            if (!self)
                co_return;
            // The time comes from the frame's index, not from elapsed time, so slow encoding does
            // not shift which moments are captured. The short wait after it gives the event loop a
            // turn, in which a resize or the closing of the page can arrive.
            self->_gravacao->setValue(IntroExport::frameTime(i));
            co_await QCoro::sleepFor(std::chrono::milliseconds(1));
            if (!self)
                co_return;
            // Without the square there is nothing to capture: the loop ends, no file is written
            // and no message is set, but the cleanup at the end still runs.
            QWidget *frame = self->_moldura;
            if (!frame) {
                lost = true;
                break;
            }
            // Checked for every frame because the window can be resized in the middle of a
            // recording, and layoutChildren() then clips the square.
            if (frame->size() != QSize(kFrameSize, kFrameSize))
                throw ExportFailure{L10n::trArgs(QStringLiteral("the window cuts the frame to %s × %s px; %s × %s are needed"),
                                                 {QString::number(frame->width()), QString::number(frame->height()),
                                                  QString::number(kFrameSize), QString::number(kFrameSize)})};
            // Four bytes per pixel leave no padding at the end of a row, so the encoder can be
            // given the bits with just a width and a height.
            QImage picture(kFrameSize, kFrameSize, QImage::Format_RGBA8888);
            picture.fill(Qt::black);
            // Renders the square and its children only. The ruler and buttons are siblings, so
            // they stay out of the GIF even where they overlap it.
            frame->render(&picture);
            encoder.addFrame(picture.constBits(), kFrameSize, kFrameSize, IntroExport::kDelayCentiseconds);
            // Counts finished frames, so the last one brings it to 1.0 and the status stays at 100
            // percent while the file is finished and saved.
            self->_progresso = double(i + 1) / IntroExport::kFrames;
            self->refresh();
        }
        if (!lost) {
            // An empty result means there are no bytes to save, and the user gets a message of its
            // own for that.
            if (const auto bytes = encoder.finish()) {
                // The export is the app's own file: a second export replaces the first.
                const QString path = co_await replaceDownload(QString::fromLatin1(IntroExport::kFileName), *bytes);
                // The file is already saved by now; if the page has gone meanwhile, only the
                // message is dropped. The name shown is taken from the returned path.
                if (self)
                    self->_mensagem = IntroExport::doneMessage(QFileInfo(path).fileName(), bytes->size());
            } else if (self) {
                self->_mensagem = IntroExport::noFileMessage();
            }
        }
    } catch (const ExportFailure &failure) {
        // ExportFailure does not derive from std::exception, so it needs its own handler to keep
        // its text.
        if (self)
            self->_mensagem = IntroExport::failedMessage(failure.text);
    } catch (const GifError &e) {
        // The encoder's own words are for a log; the user reads why in their language.
        qWarning().noquote() << "[IntroExport]" << e.what();
        if (self)
            self->_mensagem = IntroExport::failedMessage(L10n::tr(QStringLiteral("the GIF could not be encoded")));
    } catch (const FileSystemError &e) {
        qWarning().noquote() << "[IntroExport]" << e.what();
        if (self)
            self->_mensagem = IntroExport::failedMessage(L10n::tr(QStringLiteral("the file could not be saved")));
    } catch (const std::exception &e) {
        qWarning().noquote() << "[IntroExport]" << e.what();
        if (self)
            self->_mensagem = IntroExport::failedMessage(L10n::tr(QStringLiteral("unknown error")));
    } catch (...) {
        // Catches whatever is not a std::exception, so that the cleanup below is still reached and
        // the page does not stay locked in its recording state.
        if (self)
            self->_mensagem = IntroExport::failedMessage(L10n::tr(QStringLiteral("unknown error")));
    }
    if (!self)
        co_return;
    if (self->_moldura) {
        // The square is queued for deletion ahead of the clock, so the film inside it goes before
        // the clock it uses.
        self->_moldura->hide();
        self->_moldura->deleteLater();
    }
    if (self->_gravacao)
        self->_gravacao->deleteLater();
    self->_gravacao = nullptr;
    // Has to be cleared before newLap(), which starts no film while it is set. A pause made before
    // the recording is kept: the page then returns to its paused state, with the outcome in the
    // status box.
    self->_gravando = false;
    ++self->_volta;
    self->newLap();
}
