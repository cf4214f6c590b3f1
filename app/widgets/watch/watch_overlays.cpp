/*
 * Puts short-lived layers over the watch display: a notice card, an option picker and a busy veil.
 * Each finds the display through dialOf() and becomes its child. The picker reports through
 * finish(), and ScreenEnd turns that signal into something a coroutine can await, so
 * abrirSeletor() reads like a plain call returning the chosen value or an empty one. The picker
 * answers first and fades afterwards as a picture, so its caller does not wait for the animation.
 * Picker and veil filter events on the whole application while they live and take the filter off
 * when destroyed.
 */
#include "widgets/watch/watch_overlays.h"

#include "l10n/l10n.h"
#include "platform/haptics.h"
#include "widgets/common/adaptive_panel_modal.h"
#include "widgets/common/icon.h"
#include "widgets/watch/backdrop_blur.h"
#include "widgets/watch/chip_do_pulso.h"
#include "widgets/watch/entrada_em_cascata.h"
#include "widgets/watch/janela_do_mostrador.h"
#include "widgets/watch/pulso_label.h"
#include "widgets/watch/titulo_de_face.h"
#include "widgets/watch/watch_kit.h"

#include <QAccessible>
#include <QApplication>
#include <QCoreApplication>
#include <QDateTime>
#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QTextLayout>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <qcorotimer.h>

#include <cmath>
#include <functional>

using namespace OrvelaWatch;

// The search starts at the context itself and climbs to the nearest widget marked as a display.
// Without a mark the whole window serves, and a null context gives null, which callers must check.
QWidget *dialOf(QWidget *context)
{
    for (QWidget *w = context; w; w = w->parentWidget())
        if (w->property("watchDisplay").toBool())
            return w;
    return context ? context->window() : nullptr;
}

// ---------------------------------------------------------------- WatchOverlayScreen

WatchOverlayScreen::WatchOverlayScreen(QWidget *display) : QWidget(display)
{
    setGeometry(display->rect());
    // Child widgets do not follow their parent's size by themselves, so the display's resize
    // events are watched.
    display->installEventFilter(this);
}

bool WatchOverlayScreen::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

// The first answer counts and later calls do nothing. The flag is set before the signal, so a slot
// that calls back in here cannot send a second one.
void WatchOverlayScreen::finish(const QVariant &result)
{
    if (m_finished)
        return;
    m_finished = true;
    emit finishedWith(result);
}

// What the awaiter and the two signal handlers share. The handlers hold it weakly, so once the
// ScreenEnd is gone a late signal finds nothing and does nothing.
struct ScreenEnd::Situation
{
    bool end = false;
    QVariant fitResult;
    // Stays null until a coroutine suspends, which is how wrapUp() knows whether there is anyone
    // to wake.
    std::coroutine_handle<> waiting;
    QMetaObject::Connection a, b;

    // Records the first ending, whether an answer or the screen's destruction, and cuts both
    // connections so that the other cannot replace the result.
    static void wrapUp(const std::shared_ptr<Situation> &e, const QVariant &r)
    {
        if (e->end)
            return;
        e->end = true;
        e->fitResult = r;
        QObject::disconnect(e->a);
        QObject::disconnect(e->b);
        // The resume is queued, not called directly: the signal is sent from inside the screen, in
        // closeNow() for instance, which still has its picture, focus and deletion to see to.
        // Resuming here would run the caller's code in the middle of that.
        if (const auto h = e->waiting)
            QMetaObject::invokeMethod(QCoreApplication::instance(), [h] { h.resume(); }, Qt::QueuedConnection);
    }
};

ScreenEnd::ScreenEnd(WatchOverlayScreen *screenRect) : m_state(std::make_shared<Situation>())
{
    // With no screen there is nothing to wait for: the await completes at once with an empty
    // result.
    if (!screenRect) {
        m_state->end = true;
        return;
    }
    const std::weak_ptr<Situation> weak = m_state;
    m_state->a = QObject::connect(screenRect, &WatchOverlayScreen::finishedWith, [weak](const QVariant &r) {
        if (auto e = weak.lock())
            Situation::wrapUp(e, r);
    });
    // A screen destroyed without an answer, for instance along with its display, counts as an
    // empty one. Without this connection the coroutine would stay suspended for good.
    m_state->b = QObject::connect(screenRect, &QObject::destroyed, [weak] {
        if (auto e = weak.lock())
            Situation::wrapUp(e, QVariant());
    });
}

// True when the ending came before the await; the coroutine then goes on without suspending.
bool ScreenEnd::await_ready() const noexcept
{
    return m_state->end;
}

// There is room for one waiter, so a ScreenEnd is to be awaited by one coroutine only.
void ScreenEnd::await_suspend(std::coroutine_handle<> awaiting) noexcept
{
    m_state->waiting = awaiting;
}

QVariant ScreenEnd::await_resume()
{
    return m_state->fitResult;
}

// ---------------------------------------------------------------- avisoRapido

namespace {

// Read each time a notice opens, so a change affects later notices and not one already showing.
std::chrono::milliseconds g_noticeDuration{1900};

// A centred card with a badge and wrapped text. It lets touches through to the faces, and its
// lines and height are worked out once, in the constructor.
class NoticeCard : public QWidget
{
public:
    NoticeCard(QWidget *display, const QString &text, bool ok) : QWidget(display), m_text(text), m_ok(ok)
    {
        setObjectName(QStringLiteral("watchToast"));
        setAccessibleName(text);
        setProperty("ok", ok);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        const int w = 152;
        const QFontMetricsF fm(corpo(11.5));
        m_lines = lines(text, w - 32);
        // From the top: 16 of padding, the 26 px badge, a gap of 9, the lines at 1.25 times the
        // font height, then 14 below. One line of a font 14 px high needs 17.5, rounded up to 18,
        // so the card is 83 px high. paintEvent() repeats these offsets and must change with them.
        const int h = 16 + 26 + 9 + int(std::ceil(m_lines.size() * fm.height() * 1.25)) + 14;
        resize(w, h);
        // The position has to be set before the picture is cropped, because geometry() decides
        // which part of the blurred display lies behind the card.
        move((display->width() - w) / 2, (display->height() - h) / 2);
        // The card sits over the faces: take their picture now, before it shows.
        m_background = blurredBackground(display, 12).copy(geometry());
        if (withoutMotion()) {
            m_v = 1;
        } else {
            auto *anim = new QVariantAnimation(this);
            anim->setDuration(300);
            anim->setStartValue(0.0);
            anim->setEndValue(1.0);
            connect(anim, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
                m_v = entryCurve(v.toReal());
                update();
            });
            // The animation frees itself after its 300 ms, and as a child it also goes if the card
            // is destroyed sooner.
            anim->start(QAbstractAnimation::DeleteWhenStopped);
        }
        show();
        raise();
        // The card never takes the focus, so a screen reader is told of it by an alert, sent once
        // the card is visible.
        QAccessibleEvent alert(this, QAccessible::Alert);
        QAccessible::updateAccessibility(&alert);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setOpacity(m_v);
        // Grows from 88% to full size; the two translations keep the centre in place. At m_v = 0.5
        // the factor is 0.94.
        const qreal s = 0.88 + 0.12 * m_v;
        const QPointF c = QRectF(rect()).center();
        p.translate(c);
        p.scale(s, s);
        p.translate(-c);
        const QColor accent = m_ok ? green() : orange();
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath shape;
        shape.addRoundedRect(r, 22, 22);
        p.save();
        // Clips the square picture to the rounded corners. The clip is dropped again before the
        // border, which would otherwise lose its outer half.
        p.setClipPath(shape);
        p.drawImage(QPointF(0, 0), m_background);
        p.restore();
        p.fillPath(shape, noticeCard());
        QColor border = accent;
        border.setAlphaF(0.35f);
        p.setPen(QPen(border, 1));
        p.drawPath(shape);
        // The badge: an accent circle with its glow.
        const QPointF at(width() / 2.0, 16 + 13);
        QRadialGradient glow(at, 13 + 14);
        QColor g = accent;
        g.setAlphaF(0.45f);
        // The glow holds its tint up to 0.45 of 27 px, about 12 px, which lies just under the 13
        // px disc. Only the fading part shows around it.
        glow.setColorAt(0.45, g);
        glow.setColorAt(1, Qt::transparent);
        p.setPen(Qt::NoPen);
        p.setBrush(glow);
        p.drawEllipse(at, 27, 27);
        p.setBrush(accent);
        p.drawEllipse(at, 13, 13);
        Icon::paint(p, QRectF(at.x() - 8, at.y() - 8, 16, 16),
                    m_ok ? QStringLiteral("check") : QStringLiteral("priority_high"), 16, Qt::black);
        p.setFont(corpo(11.5));
        p.setPen(branco(0.95));
        const QFontMetricsF fm(corpo(11.5));
        qreal y = 16 + 26 + 9;
        for (const QString &line : m_lines) {
            p.drawText(QRectF(16, y, width() - 32, fm.height() * 1.25), Qt::AlignCenter, line);
            y += fm.height() * 1.25;
        }
    }

private:
    // Breaks at word ends, and inside a word only when it is wider than the line. Trimming drops
    // the space left at a break, which would push the centred text off the middle.
    static QStringList lines(const QString &text, int width)
    {
        QStringList out;
        QTextLayout layout(text, corpo(11.5));
        QTextOption o;
        o.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(o);
        layout.beginLayout();
        for (QTextLine l = layout.createLine(); l.isValid(); l = layout.createLine()) {
            l.setLineWidth(width);
            out << text.mid(l.textStart(), l.textLength()).trimmed();
        }
        layout.endLayout();
        return out;
    }

    QString m_text;
    bool m_ok;
    QStringList m_lines;
    QImage m_background;
    qreal m_v = 0;
};

} // namespace

std::chrono::milliseconds noticeDuration()
{
    return g_noticeDuration;
}

void setNoticeDuration(std::chrono::milliseconds ms)
{
    g_noticeDuration = ms;
}

// The text is taken by value because the coroutine outlives the call. Notices do not queue: a
// second call lays its own card over the first.
QCoro::Task<void> avisoRapido(QWidget *context, QString text, bool ok)
{
    QWidget *display = dialOf(context);
    if (!display)
        co_return;
    // The display may be destroyed during the wait and take the card with it. The pointer is then
    // null and the delete does nothing.
    QPointer<QWidget> card = new NoticeCard(display, text, ok);
    co_await QCoro::sleepFor(g_noticeDuration);
    delete card.data();
}

// ---------------------------------------------------------------- SelectionScreen

namespace {

// The back chevron at the picker's left edge.
class Back : public QAbstractButton
{
public:
    explicit Back(QWidget *parent) : QAbstractButton(parent)
    {
        setObjectName(QStringLiteral("watchPickerBack"));
        setAccessibleName(L10n::tr("Back"));
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        // The touch area is 34 by 62 px around a 22 px icon, to give a finger more to hit.
        resize(6 + 22 + 6, 20 + 22 + 20);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        Icon::paint(p, QRectF(6, 20, 22, 22), QStringLiteral("chevron_left"), 22,
                    hasFocus() ? orange() : branco(0.35));
    }
};

// The search includes w itself and ends before `stop`. A null w gives null, so a point with no
// child under it counts as no chip.
QWidget *ancestorChip(QWidget *w, QWidget *stop)
{
    for (; w && w != stop; w = w->parentWidget())
        if (qobject_cast<ChipDoPulso *>(w))
            return w;
    return nullptr;
}

// How far in the picker is at v (0 gone, 1 at rest): drawn at opacity v and scaled
// about its centre from 0.92 to 1.0.
void paintInTransition(QPainter &painter, const QRectF &area, qreal v, const std::function<void()> &paintShadow)
{
    painter.save();
    painter.setOpacity(painter.opacity() * v);
    const qreal k = SelectionScreen::scaleIn(v);
    // At v = 0.5 the factor is 0.96, so an area 200 px wide is drawn 192 px wide about the same
    // centre.
    painter.translate(area.center());
    painter.scale(k, k);
    painter.translate(-area.center());
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    paintShadow();
    painter.restore();
}

// The picker on its way in: the whole page (its blurred background and its options as
// they cascade in) drawn as one picture.
class Entering : public QGraphicsEffect
{
public:
    explicit Entering(QObject *parent) : QGraphicsEffect(parent) {}
    void setProgressValue(qreal v)
    {
        m_v = v;
        update();
    }

protected:
    void draw(QPainter *painter) override
    {
        QPoint offset;
        const QPixmap pixmap = sourcePixmap(Qt::LogicalCoordinates, &offset);
        // The size is taken in logical pixels. On a screen with pixel ratio 2 the raw pixmap size
        // would be double and the scaling centre would land on the page's far corner.
        paintInTransition(*painter, QRectF(offset, pixmap.deviceIndependentSize()), m_v,
                         [&] { painter->drawPixmap(offset, pixmap); });
    }

private:
    qreal m_v = 0;
};

// The picker on its way out, once it has answered: its last picture, fading and
// shrinking over the faces. It takes no touches and no keys; the faces below are
// live again at once.
class Leaving : public QWidget
{
public:
    Leaving(QWidget *display, const QPixmap &snapshot, const QRect &where, qreal de, int ms)
        : QWidget(display), m_snapshot(snapshot), m_v(de)
    {
        setObjectName(QStringLiteral("watchPickerLeaving"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        setGeometry(where);
        setProperty("visivel", m_v);
        // Runs the entrance backwards, from `de` down to 0 through the same curve: the picture
        // stays nearly whole at first and vanishes fastest at the end.
        auto *anim = new QVariantAnimation(this);
        anim->setDuration(ms);
        anim->setStartValue(de);
        anim->setEndValue(0.0);
        connect(anim, &QVariantAnimation::valueChanged, this, [this](const QVariant &t) {
            m_v = entryCurve(t.toReal());
            setProperty("visivel", m_v);
            update();
        });
        connect(anim, &QVariantAnimation::finished, this, [this] {
            hide();
            deleteLater();
        });
        show();
        raise();
        anim->start();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        paintInTransition(p, QRectF(rect()), m_v, [&] { p.drawPixmap(QPointF(0, 0), m_snapshot); });
    }

private:
    QPixmap m_snapshot;
    qreal m_v;
};

} // namespace

// Builds the page, starts its entrance and takes the keyboard. The title, context and options sit
// in one scrolling column, with the back button outside it so that it stays put.
SelectionScreen::SelectionScreen(QWidget *display, QString titulo, std::optional<QString> contexto,
                             QList<OpcaoDoPulso> opcoes, std::optional<QString> vazio)
    : WatchOverlayScreen(display)
{
    setObjectName(QStringLiteral("watchPicker"));
    setAccessibleName(titulo);
    setFocusPolicy(Qt::StrongFocus);
    // Read before setFocus() below moves the focus; closeNow() gives it back to this widget.
    m_keyboardBefore = display->focusWidget();
    // The faces stay visible behind, blurred and darkened.
    m_background = blurredBackground(display, 14);

    // Margins follow the shorter side: a display 200 px across gets 26 px left and right and 32 px
    // above and below.
    const int side = std::min(width(), height());
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(int(0.13 * side), int(0.16 * side), int(0.13 * side), int(0.16 * side));
    m_window = new JanelaDoMostrador(0.2, this);
    outer->addWidget(m_window);

    auto *content = new QWidget;
    content->setAttribute(Qt::WA_TranslucentBackground);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // This stretch and the one at the end centre a column shorter than the window.
    column->addStretch(1);
    column->addWidget(new TituloDeFace(titulo, content));
    if (contexto) {
        column->addSpacing(6);
        auto *ctx = new PulsoLabel(*contexto, corpo(10.5), branco(0.5), Qt::AlignHCenter, 2, content);
        ctx->setObjectName(QStringLiteral("watchPickerContext"));
        column->addWidget(ctx);
    }
    column->addSpacing(10);
    if (!opcoes.isEmpty()) {
        QList<QWidget *> chips;
        for (const OpcaoDoPulso &o : opcoes) {
            ChipDoPulso::Fields c;
            c.rotulo = o.rotulo;
            c.detalhe = o.detalhe;
            c.icone = o.icone;
            c.seta = o.seta;
            c.marcado = o.marcado;
            // Copied for the handler, which runs long after the loop and its option are gone.
            const QVariant valor = o.valor;
            c.aoTocar = [this, valor] {
                if (auto h = Haptics::instance())
                    h->selectionClick();
                pick(valor);
            };
            chips << new ChipDoPulso(c);
        }
        auto *cascade = new EntradaEmCascata(45, content);
        cascade->setChildren(chips, true);
        column->addWidget(cascade);
    } else {
        column->addSpacing(18);
        auto *empty = new PulsoLabel(vazio.value_or(QStringLiteral("—")), corpo(12), branco(0.6), Qt::AlignHCenter,
                                        3, content);
        empty->setObjectName(QStringLiteral("watchPickerEmpty"));
        column->addWidget(empty);
        column->addSpacing(18);
    }
    column->addStretch(1);
    m_window->setWidget(content);

    // Created after the scrolling window, so it is stacked above it and gets the touches at the
    // left edge.
    auto *back = new Back(this);
    back->move(0, (height() - back->height()) / 2);
    connect(back, &QAbstractButton::clicked, this, [this] { sair(); });

    // The page comes in over 300 ms as its options cascade in; under reduced motion it
    // stands at once.
    if (const int ms = Motion::duration(kEntryMs); ms > 0) {
        auto *entryFade = new Entering(this);
        setGraphicsEffect(entryFade);
        m_anim = new QVariantAnimation(this);
        m_anim->setDuration(ms);
        m_anim->setStartValue(0.0);
        m_anim->setEndValue(1.0);
        connect(m_anim, &QVariantAnimation::valueChanged, this, [this, entryFade](const QVariant &t) {
            // Both values are kept: m_visible is what the eye sees, while m_t is the linear time
            // from which closeNow() works out how long the way out lasts.
            m_t = t.toReal();
            m_visible = entryCurve(m_t);
            entryFade->setProgressValue(m_visible);
        });
        connect(m_anim, &QVariantAnimation::finished, this, [this] {
            // At rest: no effect left to re-render the page on every paint.
            setGraphicsEffect(nullptr);
            // Deleted later because this runs inside the animation's own signal. Clearing the
            // pointer keeps closeNow() from deleting it a second time.
            m_anim->deleteLater();
            m_anim = nullptr;
        });
        m_anim->start();
    } else {
        m_t = 1;
        m_visible = 1;
    }
    show();
    raise();
    setFocus(Qt::OtherFocusReason);
    // The children get mouse events before the page does. Watching the application lets a drag
    // that begins on a chip scroll the list or leave the page.
    qApp->installEventFilter(this);
}

SelectionScreen::~SelectionScreen()
{
    qApp->removeEventFilter(this);
}

// Follows gestures that begin on a child of the page. Events pass through until the pointer has
// moved more than 8 px; from then on moves and the release are withheld, so a drag cannot end as a
// tap on an option.
bool SelectionScreen::eventFilter(QObject *watched, QEvent *event)
{
    const auto type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease)
        return false;
    // A filter on the application also sees objects that are not widgets, and widgets outside this
    // page; both are left alone.
    auto *w = qobject_cast<QWidget *>(watched);
    if (!w || w == this || !isAncestorOf(w))
        return false; // presses on the page itself go through its own handlers
    auto *me = static_cast<QMouseEvent *>(event);
    if (type == QEvent::MouseButtonPress) {
        if (me->button() != Qt::LeftButton)
            return false;
        m_pressed = true;
        m_dragging = false;
        m_start = m_last = me->globalPosition();
        m_lastMs = QDateTime::currentMSecsSinceEpoch();
        m_speed = 0;
        m_initialScroll = m_window->verticalScrollBar()->value();
        m_chipUnder = ancestorChip(w, this);
        // The press goes through, since it may still turn out to be a tap on the chip.
        return false;
    }
    if (!m_pressed)
        return false;
    const QPointF d = me->globalPosition() - m_start;
    if (type == QEvent::MouseMove) {
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        // At least 1 ms, so two moves within the same millisecond do not divide by zero. The speed
        // is signed and comes from the last move alone: 6 px to the right in 16 ms is 375 px/s.
        const qint64 dt = std::max<qint64>(1, now - m_lastMs);
        m_speed = (me->globalPosition().x() - m_last.x()) * 1000.0 / dt;
        m_last = me->globalPosition();
        m_lastMs = now;
        // The distance counts in any direction: 6 px across and 6 px down make about 8.5 and start
        // a drag. It stays a drag even if the pointer returns to where it began.
        if (!m_dragging && std::hypot(d.x(), d.y()) > 8) {
            m_dragging = true;
            // The chip has had the press but will see neither the later moves nor the release, so
            // it has to be told that the touch is over.
            if (auto *chip = qobject_cast<ChipDoPulso *>(m_chipUnder.data()))
                chip->cancelTouch();
        }
        // Measured from the scroll value at the press, so rounding does not add up: from 40,
        // dragging 15 px upwards gives 55. The scroll bar keeps the value within its range.
        if (m_dragging && std::abs(d.y()) > std::abs(d.x()))
            m_window->verticalScrollBar()->setValue(m_initialScroll - int(d.y()));
        return m_dragging;
    }
    // Release.
    m_pressed = false;
    if (!m_dragging)
        return false;
    // All three conditions must hold. A drag 60 px right and 20 px down at 375 px/s leaves; the
    // same path ending at 100 px/s does not.
    if (d.x() > 0 && std::abs(d.x()) > std::abs(d.y()) && m_speed > 250)
        sair();
    // The drag's release is swallowed whether or not the page left. Touching the page is still
    // valid after sair(), because closeNow() only schedules the deletion.
    return true;
}

void SelectionScreen::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.drawImage(QPointF(0, 0), m_background);
    // The veil's alpha is 183 of 255, which leaves the blurred faces at a little over a quarter of
    // their brightness.
    p.fillRect(rect(), QColor(0, 0, 0, int(0.72 * 255)));
}

void SelectionScreen::pick(const QVariant &valor)
{
    closeNow(valor);
}

// Leaving without a choice answers with an empty value, the same result as a picker destroyed
// early.
void SelectionScreen::sair()
{
    closeNow(QVariant());
}

// Every way out passes through here. The answer goes first, then the picture takes over, the focus
// returns, and the page hides and is deleted.
void SelectionScreen::closeNow(const QVariant &result)
{
    if (isFinished())
        return;
    finish(result);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // The answer is given and the page leaves the faces (and the keyboard) at once; what
    // the eye sees fade out over 180 ms is its picture, from wherever its way in stood.
    const int ms = int(std::lround(Motion::duration(kExitMs) * m_t));
    // The way out is shortened by how far in the page was: closing at half time turns 180 ms into
    // 90. With reduced motion, or before the first tick, ms is 0 and the page simply disappears.
    if (ms > 0 && parentWidget() && isVisible()) {
        delete m_anim;
        m_anim = nullptr;
        // The effect is removed before grab(), so the picture is taken at full size and opacity.
        // Leaving applies the fade and scale itself, and they would otherwise count twice.
        setGraphicsEffect(nullptr);
        new Leaving(parentWidget(), grab(), geometry(), m_t, ms);
    }
    // The keyboard goes back where it was (the chip that opened the picker), not on
    // along the watch's controls or off the watch.
    QWidget *focused = window()->focusWidget();
    // The focus is handed back only if it is still on the page or inside it; if it has moved
    // elsewhere it is left there.
    if (m_keyboardBefore && m_keyboardBefore->isVisible() && (focused == this || isAncestorOf(focused)))
        m_keyboardBefore->setFocus(Qt::OtherFocusReason);
    hide();
    // Not deleted on the spot, since this often runs inside a click handler of one of the page's
    // own children.
    deleteLater();
}

qreal SelectionScreen::scaleIn(qreal visible)
{
    return 0.92 + 0.08 * visible;
}

// Handles presses on the page's own surface, which the filter leaves alone. They fill the same
// fields, so a gesture is judged by the same thresholds wherever it starts.
void SelectionScreen::mousePressEvent(QMouseEvent *e)
{
    m_pressed = true;
    m_dragging = false;
    m_start = m_last = e->globalPosition();
    m_lastMs = QDateTime::currentMSecsSinceEpoch();
    m_speed = 0;
    m_initialScroll = m_window->verticalScrollBar()->value();
    e->accept();
}

// The same sums as in eventFilter(), without a chip to cancel. Once a drag has begun, only moves
// that are more vertical than horizontal scroll.
void SelectionScreen::mouseMoveEvent(QMouseEvent *e)
{
    if (!m_pressed)
        return;
    const QPointF d = e->globalPosition() - m_start;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const qint64 dt = std::max<qint64>(1, now - m_lastMs);
    m_speed = (e->globalPosition().x() - m_last.x()) * 1000.0 / dt;
    m_last = e->globalPosition();
    m_lastMs = now;
    if (!m_dragging && std::hypot(d.x(), d.y()) > 8)
        m_dragging = true;
    if (m_dragging && std::abs(d.y()) > std::abs(d.x()))
        m_window->verticalScrollBar()->setValue(m_initialScroll - int(d.y()));
}

void SelectionScreen::mouseReleaseEvent(QMouseEvent *e)
{
    // Also ends here when the filter has already closed the gesture and the release travels up
    // from a child.
    if (!m_pressed)
        return;
    m_pressed = false;
    const QPointF d = e->globalPosition() - m_start;
    if (!m_dragging) {
        // A tap that hit no option leaves.
        if (!ancestorChip(childAt(e->position().toPoint()), this))
            sair();
        return;
    }
    // A swipe to the right that is still moving fast leaves; slower ones, left swipes
    // and vertical drags do not.
    if (d.x() > 0 && std::abs(d.x()) > std::abs(d.y()) && m_speed > 250)
        sair();
}

// Key_Back is the system back key on Android. Other keys go on to the base class.
void SelectionScreen::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Escape || e->key() == Qt::Key_Back) {
        e->accept();
        sair();
        return;
    }
    WatchOverlayScreen::keyPressEvent(e);
}

// The arguments are taken by value because the coroutine outlives the call. An empty result means
// that nothing was chosen or that there was no display.
QCoro::Task<QVariant> abrirSeletor(QWidget *context, QList<OpcaoDoPulso> opcoes, QString titulo,
                                   std::optional<QString> contexto, std::optional<QString> vazio)
{
    QWidget *display = dialOf(context);
    if (!display)
        co_return QVariant();
    auto *screenRect = new SelectionScreen(display, titulo, contexto, opcoes, vazio);
    // Connected before control returns to the event loop, so no answer can be missed. After the
    // await the screen may already be deleted, and screenRect must not be used.
    ScreenEnd end(screenRect);
    const QVariant result = co_await end;
    co_return QVariant(result);
}

// ---------------------------------------------------------------- veil

namespace {

// The turning arc: 1.7 radians of a sweep from transparent to opaque orange.
class SpinningArc : public QWidget
{
public:
    explicit SpinningArc(QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("watchSpinnerArc"));
        resize(34, 34);
        m_anim = new QVariantAnimation(this);
        m_anim->setDuration(900);
        m_anim->setStartValue(0.0);
        m_anim->setEndValue(360.0);
        // Repeats without end; 0 and 360 degrees look the same, so the restart does not show.
        m_anim->setLoopCount(-1);
        connect(m_anim, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
            m_angle = v.toReal();
            update();
        });
        // Under reduced motion the arc is still drawn but stands still.
        if (!withoutMotion())
            m_anim->start();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Inset by 2 px so that the 2.5 px pen, which reaches 1.25 px beyond its line, is not cut
        // at the edge.
        const QRectF box = QRectF(rect()).adjusted(2, 2, -2, -2);
        p.translate(box.center());
        p.rotate(m_angle);
        p.translate(-box.center());
        // Qt's conical gradient turns counter-clockwise; mirrored, it sweeps clockwise
        // from transparent at angle 0 to opaque after a full turn.
        QConicalGradient g(box.center(), 0);
        g.setColorAt(0, orange());
        g.setColorAt(1, orange(0));
        p.setPen(QPen(QBrush(g), 2.5, Qt::SolidLine, Qt::RoundCap));
        // Qt counts arcs in sixteenths of a degree, negative for clockwise: 1.7 radians is about
        // 97.4 degrees, so the span is -1558. That is some 27% of the turn, so the arc ends at
        // roughly 0.27 of full opacity.
        p.drawArc(box, 0, -int(1.7 * 180 / M_PI * 16));
    }

private:
    QVariantAnimation *m_anim;
    qreal m_angle = 0;
};

// Darkens the display and blocks input to it while work is running. It gives no answer of its own
// and stays up until it is deleted.
class Spinning : public WatchOverlayScreen
{
public:
    explicit Spinning(QWidget *display) : WatchOverlayScreen(display)
    {
        setObjectName(QStringLiteral("watchBusyVeil"));
        setAccessibleName(L10n::tr("Loading"));
        auto *arc = new SpinningArc(this);
        arc->move((width() - arc->width()) / 2, (height() - arc->height()) / 2);
        m_arc = arc;
        m_display = display;
        setFocusPolicy(Qt::StrongFocus);
        show();
        raise();
        // Keys go to the focused widget, wherever the veil stands: a chip that kept
        // the focus under it would start a second action on Space. Every key and touch
        // meant for the display is held while the veil is up.
        qApp->installEventFilter(this);
    }
    ~Spinning() override { qApp->removeEventFilter(this); }

    // Withholds keys, mouse, touch and wheel from the display and everything in it except the veil
    // itself. Widgets elsewhere in the application keep working.
    bool eventFilter(QObject *watched, QEvent *e) override
    {
        switch (e->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::Wheel: {
            auto *w = qobject_cast<QWidget *>(watched);
            if (w && w != this && !isAncestorOf(w) && m_display && (w == m_display || m_display->isAncestorOf(w)))
                return true;
            break;
        }
        default:
            break;
        }
        // The remaining events go to the base class, which resizes the veil along with the
        // display.
        return WatchOverlayScreen::eventFilter(watched, e);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(0, 0, 0, int(0.55 * 255)));
    }
    // Keeps the arc in the middle when the veil's size changes.
    void resizeEvent(QResizeEvent *) override
    {
        if (m_arc)
            m_arc->move((width() - m_arc->width()) / 2, (height() - m_arc->height()) / 2);
    }
    // The veil takes every touch and key so nothing under it runs meanwhile.
    void mousePressEvent(QMouseEvent *e) override { e->accept(); }
    void mouseReleaseEvent(QMouseEvent *e) override { e->accept(); }
    void keyPressEvent(QKeyEvent *e) override { e->accept(); }

private:
    QWidget *m_arc = nullptr;
    QPointer<QWidget> m_display;
};

} // namespace

// The caller takes the veil down by deleting the returned widget. It is also a child of the
// display and goes with it, so the pointer must not be assumed valid after a wait.
QWidget *showVeil(QWidget *context)
{
    QWidget *display = dialOf(context);
    if (!display)
        return nullptr;
    auto *veil = new Spinning(display);
    veil->setFocus(Qt::OtherFocusReason);
    return veil;
}
