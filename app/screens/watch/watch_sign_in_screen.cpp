/*
 * Signs the watch in by pairing: it asks the service for a short code, shows it with a countdown,
 * and polls until another device approves it or it expires. A timer drives the polling. An
 * approved poll carries a cookie, which goes to the auth provider to restore the session. The
 * error text, the code and the entering flag are the shared state, and the visible content is
 * derived from the first two. The requests are coroutines that can outlive the widget, so they
 * hold a guarded pointer to it and check that before touching members after a wait.
 */
#include "screens/watch/watch_sign_in_screen.h"

#include "app_start.h"
#include "l10n/l10n.h"
#include "providers/auth_provider.h"
#include "widgets/watch/watch_kit.h"
#include "services/api_service.h"
#include "utils/error_message.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QSvgRenderer>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The button's style sheet spells the same colour as #F55324; change the two together.
const QColor kSignInOrange(0xF5, 0x53, 0x24);

// The white brand mark, 20 px high.
class WhiteMark : public QWidget
{
public:
    explicit WhiteMark(QWidget *parent) : QWidget(parent)
    {
        setFixedHeight(20);
        setAttribute(Qt::WA_TranslucentBackground);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // Static, so the SVG is parsed once, at the first paint, and shared by later ones. If it
        // cannot be read, the widget paints nothing but keeps its 20 px of height.
        static QSvgRenderer renderer(QString::fromLatin1(OrvelaWatch::kMarkAsset));
        if (!renderer.isValid())
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // An SVG without a size of its own counts as a 20 by 20 square, which also keeps the
        // division below away from zero. A 60 by 30 mark at height 20 becomes 40 wide, and in a
        // widget 100 wide it starts at x = 30.
        const QSizeF natural = renderer.defaultSize().isEmpty() ? QSizeF(20, 20) : QSizeF(renderer.defaultSize());
        const qreal w = natural.width() * height() / natural.height();
        renderer.render(&p, QRectF((width() - w) / 2.0, 0, w, height()));
    }
};

QLabel *textLabel(QWidget *parent, const QString &name, int px, QFont::Weight weight, const QColor &color)
{
    auto *l = new QLabel(parent);
    l->setObjectName(name);
    // Plain text, because the notice shows error messages, and markup inside one must not be
    // interpreted.
    l->setTextFormat(Qt::PlainText);
    l->setAlignment(Qt::AlignCenter);
    l->setWordWrap(true);
    QFont f = l->font();
    f.setPixelSize(px);
    f.setWeight(weight);
    l->setFont(f);
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, color);
    l->setPalette(pal);
    // The app's theme colours every label through its style sheet, which a palette
    // does not override: the watch's own colours are set the same way.
    l->setStyleSheet(QStringLiteral("QLabel { color: rgba(%1, %2, %3, %4); background: transparent; }")
                         .arg(color.red())
                         .arg(color.green())
                         .arg(color.blue())
                         .arg(color.alpha()));
    return l;
}

} // namespace

// Builds the column, then asks for the first code. The content pass and the request come last,
// since they use the labels, the button and the timer made above. The timer is only set up here;
// it starts when a code arrives.
WatchSignInScreen::WatchSignInScreen(AuthProvider *auth, QWidget *parent, int pollMs)
    : QWidget(parent), m_auth(auth), m_pollMs(pollMs)
{
    setObjectName(QStringLiteral("watchSignIn"));

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("watchSignInScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The page is black edge to edge, the scrolled column included.
    QPalette black = scroll->palette();
    black.setColor(QPalette::Window, Qt::black);
    black.setColor(QPalette::Base, Qt::black);
    scroll->setPalette(black);
    scroll->viewport()->setPalette(black);
    scroll->viewport()->setAutoFillBackground(true);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);

    // Made without a parent: the scroll area takes ownership in setWidget below.
    m_column = new QWidget;
    m_column->setObjectName(QStringLiteral("watchSignInColumn"));
    m_column->setPalette(black);
    m_column->setAutoFillBackground(true);
    auto *col = new QVBoxLayout(m_column);
    col->setContentsMargins(26, 16, 26, 16);
    col->setSpacing(0);
    // This stretch and its twin at the end centre the column when the display is taller than the
    // content; on a shorter one the column scrolls.
    col->addStretch(1);
    m_mark = new WhiteMark(m_column);
    col->addWidget(m_mark);
    col->addSpacing(12);
    m_instruction = textLabel(m_column, QStringLiteral("watchSignInHint"), 12, QFont::Normal, QColor(255, 255, 255, 178));
    col->addWidget(m_instruction);
    col->addSpacing(10);
    m_codeLabel = textLabel(m_column, QStringLiteral("watchSignInCode"), 30, QFont::Bold, Qt::white);
    QFont cf = m_codeLabel->font();
    cf.setLetterSpacing(QFont::AbsoluteSpacing, 4);
    m_codeLabel->setFont(cf);
    col->addWidget(m_codeLabel);
    col->addSpacing(8);
    m_count = textLabel(m_column, QStringLiteral("watchSignInCountdown"), 13, QFont::DemiBold, kSignInOrange);
    col->addWidget(m_count);

    m_notice = textLabel(m_column, QStringLiteral("watchSignInNotice"), 13, QFont::Normal, Qt::white);
    col->addWidget(m_notice);
    col->addSpacing(14);
    m_button = new QPushButton(m_column);
    m_button->setObjectName(QStringLiteral("watchSignInButton"));
    m_button->setCursor(Qt::PointingHandCursor);
    m_button->setFixedHeight(48);
    m_button->setStyleSheet(QStringLiteral(
        "QPushButton { background: #F55324; color: white; border: none; border-radius: 24px;"
        " padding: 0 22px; font-weight: 600; font-size: 14px; }"
        "QPushButton:hover { background: #FF6A3D; }"
        "QPushButton:focus { border: 2px solid white; }"));
    col->addWidget(m_button, 0, Qt::AlignHCenter);
    col->addStretch(1);
    scroll->setWidget(m_column);

    connect(m_button, &QPushButton::clicked, this, [this] { AppStart::runDetached(_pedirCodigo()); });

    m_timer = new QTimer(this);
    m_timer->setInterval(m_pollMs);
    connect(m_timer, &QTimer::timeout, this, &WatchSignInScreen::_perguntar);

    _conteudo();
    AppStart::runDetached(_pedirCodigo());
}

WatchSignInScreen::~WatchSignInScreen()
{
    // Requests still out are not cancelled here; when they resume, their guarded pointer is null
    // and they return.
    m_timer->stop();
}

bool WatchSignInScreen::asking() const
{
    return m_timer->isActive();
}

QString WatchSignInScreen::count(int seconds)
{
    // The countdown can step below zero, which shows as 0:00. Minutes do not roll over into hours:
    // 125 gives 2:05 and 3600 gives 60:00.
    seconds = std::max(0, seconds);
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

// Drops the current code and fetches a new one. With the code cleared first, ticks do nothing and
// late replies for the old code are discarded while the request is out.
QCoro::Task<void> WatchSignInScreen::_pedirCodigo()
{
    QPointer<WatchSignInScreen> self(this);
    m_error.reset();
    m_code.reset();
    m_entering = false;
    _conteudo();
    std::optional<QString> code;
    std::optional<QString> secret;
    int remaining = 0;
    bool failed = false;
    try {
        const QJsonObject reply = co_await ApiService::instance().askWatchCode();
        const QJsonValue c = reply.value(QStringLiteral("codigo"));
        const QJsonValue s = reply.value(QStringLiteral("segredo"));
        const QJsonValue v = reply.value(QStringLiteral("validadeMs"));
        // A code without its secret, or a lifetime that is not a number, is a broken reply.
        if ((!c.isUndefined() && !c.isNull() && !c.isString()) || (!s.isUndefined() && !s.isNull() && !s.isString())
            || (!v.isUndefined() && !v.isDouble()))
            failed = true;
        if (c.isString())
            code = c.toString();
        if (s.isString())
            secret = s.toString();
        // A reply without a lifetime gets the default. The clamp keeps the conversion to int in
        // range, and fractions of a second are cut: 90500 ms becomes 90, shown as 1:30.
        const double ms = v.isDouble() ? v.toDouble() : double(kDefaultValidityMs);
        remaining = int(std::clamp(ms, -1e9, 1e9) / 1000.0);
    } catch (...) {
        // Only noted here: the screen may be gone, so members wait for the check below.
        failed = true;
    }
    if (!self)
        co_return;
    if (failed) {
        m_error = L10n::tr("Could not reach the server.");
        _conteudo();
        co_return;
    }
    m_code = code;
    m_secret = secret;
    m_remaining = remaining;
    // The first poll goes out one full interval after the code is shown.
    m_timer->start();
    _conteudo();
}

// One tick: counts down, then either polls or lets the code expire. It does not wait for the
// previous poll, so several can be under way at once.
void WatchSignInScreen::_perguntar()
{
    if (!m_code || !m_secret || m_entering)
        return;
    if (m_remaining > 0) {
        // The step is two seconds whatever the timer's interval, so the countdown matches real
        // time only at 2000 ms. From 5 it goes to 3 and 1, polling at both, then to -1, where the
        // code expires without another poll.
        m_remaining -= 2;
        _conteudo();
    }
    if (m_remaining > 0) {
        AppStart::runDetached(ask(*m_code, *m_secret));
        return;
    }
    stopAsking();
    m_code.reset();
    _conteudo();
}

// Takes the code and secret by value: the copies live in the coroutine while the members may be
// reset during the wait.
QCoro::Task<void> WatchSignInScreen::ask(QString code, QString secret)
{
    QPointer<WatchSignInScreen> self(this);
    QJsonObject reply;
    try {
        reply = co_await ApiService::instance().askPairing(code, secret);
    } catch (...) {
        // A failed poll is retried by the next tick.
        co_return;
    }
    // The screen may have gone, or moved on to another code, while this one was asked.
    if (!self || self->m_code != code || self->m_entering)
        co_return;
    const QString currentState = reply.value(QStringLiteral("estado")).toString();
    const QJsonValue cookie = reply.value(QStringLiteral("cookie"));
    // An approval without a usable cookie is not accepted, and polling goes on, as it does for a
    // state not handled here.
    if (currentState == u"aprovado" && cookie.isString() && !cookie.toString().isEmpty()) {
        // Stopped before entering, so no tick runs during the sign-in. The screen may be gone when
        // enter returns, so nothing after it may touch members.
        stopAsking();
        co_await enter(cookie.toString());
    } else if (currentState == u"expirado") {
        stopAsking();
        m_code.reset();
        _conteudo();
    }
}

QCoro::Task<void> WatchSignInScreen::enter(QString cookie)
{
    QPointer<WatchSignInScreen> self(this);
    // From here on, replies of overlapping polls are ignored, so one approval cannot start two
    // sign-ins. The flag stays set after a success and is cleared on failure or by a new code
    // request.
    m_entering = true;
    // The code is spent: nothing else goes out for it.
    m_secret.reset();
    _conteudo();
    std::exception_ptr failure;
    try {
        // Thrown inside the try so that a missing provider takes the same path as a failed
        // sign-in.
        if (!m_auth)
            throw std::runtime_error("no sign-in provider");
        co_await m_auth->restoreSessionFromCookie(cookie);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || !failure)
        co_return;
    // The approval is used up; the way on is a new code.
    m_entering = false;
    m_code.reset();
    m_error = mensagemDeErro(failure);
    _conteudo();
}

void WatchSignInScreen::stopAsking()
{
    m_timer->stop();
}

// Derives the view from the state: an error wins over a code, and with neither the code counts as
// expired. Call it after changing the error, the code or the remaining time; it also emits
// changed() on each call.
void WatchSignInScreen::_conteudo()
{
    const bool withError = m_error.has_value();
    const bool withCode = !withError && m_code.has_value();
    for (QWidget *w : std::initializer_list<QWidget *>{m_mark, m_instruction, m_codeLabel, m_count})
        w->setVisible(withCode);
    m_notice->setVisible(!withCode);
    m_button->setVisible(!withCode);
    // Set before the code label, whose accessible name starts with this text.
    m_instruction->setText(L10n::tr("Open Orvela Scheduler on your phone and enter"));
    if (withCode) {
        m_codeLabel->setText(*m_code);
        // The code is spaced out so that a screen reader spells it: 4821 is given as "4 8 2 1".
        m_codeLabel->setAccessibleName(m_instruction->text() + u' ' + QStringList(m_code->split(QString(), Qt::SkipEmptyParts)).join(u' '));
        m_count->setText(count(m_remaining));
        m_count->setAccessibleName(m_count->text());
    } else {
        m_notice->setText(withError ? *m_error : L10n::tr("The code expired."));
        m_button->setText(withError ? L10n::tr("Try again") : L10n::tr("New code"));
        m_button->setAccessibleName(m_button->text());
        m_notice->setAccessibleName(m_notice->text());
    }
    setAccessibleName(L10n::tr("Watch sign-in"));
    emit changed();
}

void WatchSignInScreen::changeEvent(QEvent *e)
{
    // Only the texts are redone; the code, its countdown and the polling carry on.
    if (e->type() == QEvent::LanguageChange)
        _conteudo();
    QWidget::changeEvent(e);
}

void WatchSignInScreen::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
}

void WatchSignInScreen::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
}
