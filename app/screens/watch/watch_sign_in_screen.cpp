#include "screens/watch/watch_sign_in_screen.h"

#include "app_start.h"
#include "l10n/l10n.h"
#include "providers/auth_provider.h"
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

const QColor kLaranja(0xF5, 0x53, 0x24);

// The white brand mark, 20 px high.
class MarcaBranca : public QWidget
{
public:
    explicit MarcaBranca(QWidget *parent) : QWidget(parent)
    {
        setFixedHeight(20);
        setAttribute(Qt::WA_TranslucentBackground);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        static QSvgRenderer renderer(QStringLiteral(":/assets/logos/orvela-mark-w.svg"));
        if (!renderer.isValid())
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QSizeF natural = renderer.defaultSize().isEmpty() ? QSizeF(20, 20) : QSizeF(renderer.defaultSize());
        const qreal w = natural.width() * height() / natural.height();
        renderer.render(&p, QRectF((width() - w) / 2.0, 0, w, height()));
    }
};

QLabel *rotulo(QWidget *parent, const QString &name, int px, QFont::Weight weight, const QColor &color)
{
    auto *l = new QLabel(parent);
    l->setObjectName(name);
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

    m_coluna = new QWidget;
    m_coluna->setObjectName(QStringLiteral("watchSignInColumn"));
    m_coluna->setPalette(black);
    m_coluna->setAutoFillBackground(true);
    auto *col = new QVBoxLayout(m_coluna);
    col->setContentsMargins(26, 16, 26, 16);
    col->setSpacing(0);
    col->addStretch(1);
    m_marca = new MarcaBranca(m_coluna);
    col->addWidget(m_marca);
    col->addSpacing(12);
    m_instrucao = rotulo(m_coluna, QStringLiteral("watchSignInHint"), 12, QFont::Normal, QColor(255, 255, 255, 178));
    col->addWidget(m_instrucao);
    col->addSpacing(10);
    m_codigoLabel = rotulo(m_coluna, QStringLiteral("watchSignInCode"), 30, QFont::Bold, Qt::white);
    QFont cf = m_codigoLabel->font();
    cf.setLetterSpacing(QFont::AbsoluteSpacing, 4);
    m_codigoLabel->setFont(cf);
    col->addWidget(m_codigoLabel);
    col->addSpacing(8);
    m_contagem = rotulo(m_coluna, QStringLiteral("watchSignInCountdown"), 13, QFont::DemiBold, kLaranja);
    col->addWidget(m_contagem);

    m_aviso = rotulo(m_coluna, QStringLiteral("watchSignInNotice"), 13, QFont::Normal, Qt::white);
    col->addWidget(m_aviso);
    col->addSpacing(14);
    m_botao = new QPushButton(m_coluna);
    m_botao->setObjectName(QStringLiteral("watchSignInButton"));
    m_botao->setCursor(Qt::PointingHandCursor);
    m_botao->setFixedHeight(48);
    m_botao->setStyleSheet(QStringLiteral(
        "QPushButton { background: #F55324; color: white; border: none; border-radius: 24px;"
        " padding: 0 22px; font-weight: 600; font-size: 14px; }"
        "QPushButton:hover { background: #FF6A3D; }"
        "QPushButton:focus { border: 2px solid white; }"));
    col->addWidget(m_botao, 0, Qt::AlignHCenter);
    col->addStretch(1);
    scroll->setWidget(m_coluna);

    connect(m_botao, &QPushButton::clicked, this, [this] { AppStart::runDetached(_pedirCodigo()); });

    m_timer = new QTimer(this);
    m_timer->setInterval(m_pollMs);
    connect(m_timer, &QTimer::timeout, this, &WatchSignInScreen::_perguntar);

    _conteudo();
    AppStart::runDetached(_pedirCodigo());
}

WatchSignInScreen::~WatchSignInScreen()
{
    m_timer->stop();
}

bool WatchSignInScreen::perguntando() const
{
    return m_timer->isActive();
}

QString WatchSignInScreen::contagem(int seconds)
{
    seconds = std::max(0, seconds);
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QCoro::Task<void> WatchSignInScreen::_pedirCodigo()
{
    QPointer<WatchSignInScreen> self(this);
    m_erro.reset();
    m_codigo.reset();
    m_entrando = false;
    _conteudo();
    std::optional<QString> codigo;
    std::optional<QString> segredo;
    int restante = 0;
    bool falhou = false;
    try {
        const QJsonObject reply = co_await ApiService::instance().pedirCodigoDeRelogio();
        const QJsonValue c = reply.value(QStringLiteral("codigo"));
        const QJsonValue s = reply.value(QStringLiteral("segredo"));
        const QJsonValue v = reply.value(QStringLiteral("validadeMs"));
        // A code without its secret, or a lifetime that is not a number, is a broken reply.
        if ((!c.isUndefined() && !c.isNull() && !c.isString()) || (!s.isUndefined() && !s.isNull() && !s.isString())
            || (!v.isUndefined() && !v.isDouble()))
            falhou = true;
        if (c.isString())
            codigo = c.toString();
        if (s.isString())
            segredo = s.toString();
        const double ms = v.isDouble() ? v.toDouble() : double(kValidadePadraoMs);
        restante = int(std::clamp(ms, -1e9, 1e9) / 1000.0);
    } catch (...) {
        falhou = true;
    }
    if (!self)
        co_return;
    if (falhou) {
        m_erro = L10n::tr("Could not reach the server.");
        _conteudo();
        co_return;
    }
    m_codigo = codigo;
    m_segredo = segredo;
    m_restante = restante;
    m_timer->start();
    _conteudo();
}

void WatchSignInScreen::_perguntar()
{
    if (!m_codigo || !m_segredo || m_entrando)
        return;
    if (m_restante > 0) {
        m_restante -= 2;
        _conteudo();
    }
    if (m_restante > 0) {
        AppStart::runDetached(perguntar(*m_codigo, *m_segredo));
        return;
    }
    pararDePerguntar();
    m_codigo.reset();
    _conteudo();
}

QCoro::Task<void> WatchSignInScreen::perguntar(QString codigo, QString segredo)
{
    QPointer<WatchSignInScreen> self(this);
    QJsonObject reply;
    try {
        reply = co_await ApiService::instance().perguntarPareamento(codigo, segredo);
    } catch (...) {
        // A failed poll is retried by the next tick.
        co_return;
    }
    // The screen may have gone, or moved on to another code, while this one was asked.
    if (!self || self->m_codigo != codigo || self->m_entrando)
        co_return;
    const QString estado = reply.value(QStringLiteral("estado")).toString();
    const QJsonValue cookie = reply.value(QStringLiteral("cookie"));
    if (estado == u"aprovado" && cookie.isString() && !cookie.toString().isEmpty()) {
        pararDePerguntar();
        co_await entrar(cookie.toString());
    } else if (estado == u"expirado") {
        pararDePerguntar();
        m_codigo.reset();
        _conteudo();
    }
}

QCoro::Task<void> WatchSignInScreen::entrar(QString cookie)
{
    QPointer<WatchSignInScreen> self(this);
    m_entrando = true;
    // The code is spent: nothing else goes out for it.
    m_segredo.reset();
    _conteudo();
    std::exception_ptr falha;
    try {
        if (!m_auth)
            throw std::runtime_error("no sign-in provider");
        co_await m_auth->restoreSessionFromCookie(cookie);
    } catch (...) {
        falha = std::current_exception();
    }
    if (!self || !falha)
        co_return;
    // The approval is used up; the way on is a new code.
    m_entrando = false;
    m_codigo.reset();
    m_erro = mensagemDeErro(falha);
    _conteudo();
}

void WatchSignInScreen::pararDePerguntar()
{
    m_timer->stop();
}

void WatchSignInScreen::_conteudo()
{
    const bool comErro = m_erro.has_value();
    const bool comCodigo = !comErro && m_codigo.has_value();
    for (QWidget *w : std::initializer_list<QWidget *>{m_marca, m_instrucao, m_codigoLabel, m_contagem})
        w->setVisible(comCodigo);
    m_aviso->setVisible(!comCodigo);
    m_botao->setVisible(!comCodigo);
    m_instrucao->setText(L10n::tr("Open Orvela Scheduler on your phone and enter"));
    if (comCodigo) {
        m_codigoLabel->setText(*m_codigo);
        m_codigoLabel->setAccessibleName(m_instrucao->text() + u' ' + QStringList(m_codigo->split(QString(), Qt::SkipEmptyParts)).join(u' '));
        m_contagem->setText(contagem(m_restante));
        m_contagem->setAccessibleName(m_contagem->text());
    } else {
        m_aviso->setText(comErro ? *m_erro : L10n::tr("The code expired."));
        m_botao->setText(comErro ? L10n::tr("Try again") : L10n::tr("New code"));
        m_botao->setAccessibleName(m_botao->text());
        m_aviso->setAccessibleName(m_aviso->text());
    }
    setAccessibleName(L10n::tr("Watch sign-in"));
    emit mudou();
}

void WatchSignInScreen::changeEvent(QEvent *e)
{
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
