#include "screens/watch/watch_screen.h"

#include "l10n/l10n.h"
#include "screens/watch/watch_app.h"
#include "services/ui/router/root_navigator.h"
#include "widgets/common/icon.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadialGradient>

WatchScreen::WatchScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("watchScreen"));
    m_app = new WatchApp(this);
}

void WatchScreen::resizeEvent(QResizeEvent *)
{
    m_app->setGeometry(rect());
}

namespace {

// The round screen the watch app shows through: the app is clipped to the circle and
// a thin dark rim, painted over the edge, keeps that edge smooth.
class TelaRedonda : public QWidget
{
public:
    TelaRedonda(int diameter, QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("watchPreviewScreen"));
        setFixedSize(diameter + 24, diameter + 24);
    }
    void setApp(QWidget *app)
    {
        m_app = app;
        app->setParent(this);
        app->setGeometry(12, 12, width() - 24, height() - 24);
        app->setMask(QRegion(app->rect(), QRegion::Ellipse));
        m_borda = new Borda(this);
        m_borda->setGeometry(rect());
        m_borda->raise();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
        QRadialGradient g(r.center() - QPointF(r.width() * 0.2, r.height() * 0.25), r.width() * 0.7);
        g.setColorAt(0, QColor(0x3A, 0x3A, 0x40));
        g.setColorAt(1, QColor(0x12, 0x12, 0x16));
        p.setPen(QPen(QColor(255, 255, 255, 40), 1));
        p.setBrush(g);
        p.drawEllipse(r);
    }

private:
    class Borda : public QWidget
    {
    public:
        explicit Borda(QWidget *parent) : QWidget(parent)
        {
            setAttribute(Qt::WA_TransparentForMouseEvents);
            setAttribute(Qt::WA_TranslucentBackground);
        }

    protected:
        void paintEvent(QPaintEvent *) override
        {
            QPainter p(this);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(QPen(QColor(0x0C, 0x0C, 0x0F), 3));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(QRectF(rect()).adjusted(12, 12, -12, -12));
        }
    };

    QWidget *m_app = nullptr;
    Borda *m_borda = nullptr;
};

} // namespace

WatchPreviewScreen::WatchPreviewScreen(RootNavigator *nav, QWidget *parent) : QWidget(parent), m_nav(nav)
{
    setObjectName(QStringLiteral("watchPreview"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_titulo = new QLabel(this);
    m_titulo->setObjectName(QStringLiteral("watchPreviewTitle"));
    m_titulo->setTextFormat(Qt::PlainText);
    m_titulo->setAlignment(Qt::AlignCenter);
    QFont tf = m_titulo->font();
    tf.setPixelSize(18);
    tf.setBold(true);
    tf.setLetterSpacing(QFont::AbsoluteSpacing, -0.2);
    m_titulo->setFont(tf);
    m_titulo->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    m_subtitulo = new QLabel(this);
    m_subtitulo->setObjectName(QStringLiteral("watchPreviewSubtitle"));
    m_subtitulo->setTextFormat(Qt::PlainText);
    m_subtitulo->setAlignment(Qt::AlignCenter);
    m_subtitulo->setWordWrap(true);
    QFont sf = m_subtitulo->font();
    sf.setPixelSize(13);
    m_subtitulo->setFont(sf);
    m_subtitulo->setStyleSheet(QStringLiteral("color: rgba(255,255,255,140); background: transparent;"));

    m_voltar = new QPushButton(this);
    m_voltar->setObjectName(QStringLiteral("wayBackButton"));
    m_voltar->setFixedSize(40, 40);
    m_voltar->setCursor(Qt::PointingHandCursor);
    m_voltar->setIcon(QIcon(Icon::pixmap(QStringLiteral("arrow_back"), 20, Qt::white, devicePixelRatioF())));
    m_voltar->setIconSize(QSize(20, 20));
    m_voltar->setStyleSheet(QStringLiteral(
        "QPushButton { background: rgba(255,255,255,20); border: none; border-radius: 20px; }"
        "QPushButton:hover { background: rgba(255,255,255,36); }"
        "QPushButton:focus { border: 2px solid rgba(240,94,27,200); }"));
    connect(m_voltar, &QPushButton::clicked, this, [this] { voltar(); });

    auto *tela = new TelaRedonda(kTela, this);
    m_moldura = tela;
    m_app = new WatchApp;
    tela->setApp(m_app);
    retranslate();
}

void WatchPreviewScreen::retranslate()
{
    m_titulo->setText(L10n::tr("Wear OS preview"));
    m_subtitulo->setText(L10n::tr("The exact watch screen, live. Drag to scroll, tap to refresh."));
    m_voltar->setToolTip(L10n::tr("Back"));
    m_voltar->setAccessibleName(L10n::tr("Back"));
    setAccessibleName(L10n::tr("Wear OS preview"));
}

void WatchPreviewScreen::changeEvent(QEvent *e)
{
    if (e->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(e);
}

void WatchPreviewScreen::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    m_janela = window();
    if (m_janela && m_janela != this)
        m_janela->installEventFilter(this);
    // A root change leaves nothing focused once its event is over; the watch's faces
    // take the keys after that, not while the navigator is still changing pages.
    QMetaObject::invokeMethod(this, [self = QPointer<WatchPreviewScreen>(this)] {
        if (self && self->isVisible() && !self->focusWidget())
            self->m_app->setFocus(Qt::OtherFocusReason);
    }, Qt::QueuedConnection);
}

void WatchPreviewScreen::hideEvent(QHideEvent *e)
{
    if (m_janela)
        m_janela->removeEventFilter(this);
    m_janela = nullptr;
    QWidget::hideEvent(e);
}

bool WatchPreviewScreen::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_janela && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
            key->accept();
            voltar();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void WatchPreviewScreen::voltar()
{
    if (!m_nav)
        return;
    // Queued: going back deletes this page.
    QMetaObject::invokeMethod(m_nav, [nav = m_nav] {
        if (!nav)
            return;
        if (nav->rootDepth() > 1)
            nav->pop();
        else
            nav->go(QStringLiteral("/app"));
    }, Qt::QueuedConnection);
}

void WatchPreviewScreen::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
        e->accept();
        voltar();
        return;
    }
    QWidget::keyPressEvent(e);
}

void WatchPreviewScreen::resizeEvent(QResizeEvent *)
{
    m_voltar->move(8, 8);
    const int top = 18;
    m_titulo->setGeometry(24, top, width() - 48, 24);
    const int subH = m_subtitulo->heightForWidth(width() - 48);
    m_subtitulo->setGeometry(24, top + 24 + 4, width() - 48, std::max(18, subH));
    const int below = m_subtitulo->geometry().bottom() + 14;
    const int avail = height() - below - 6;
    m_moldura->move((width() - m_moldura->width()) / 2, below + std::max(0, (avail - m_moldura->height()) / 2));
}

void WatchPreviewScreen::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(0x05, 0x05, 0x07));
    // A soft stage light a little above the watch, warm with the brand's orange.
    const QPointF c(width() / 2.0, height() * 0.45);
    const qreal r = std::max(width(), height()) * 0.6;
    QRadialGradient g(c, r);
    g.setColorAt(0, QColor(0x1E, 0x16, 0x14));
    g.setColorAt(0.5, QColor(0x0C, 0x0A, 0x0B));
    g.setColorAt(1, QColor(0x05, 0x05, 0x07));
    p.fillRect(rect(), g);
}

QWidget *criarPaginaDoRelogio(bool watchBuild, RootNavigator &nav)
{
    if (watchBuild)
        return new WatchScreen;
    return new WatchPreviewScreen(&nav);
}
