#include "screens/watch/watch_screen.h"

#include "l10n/l10n.h"
#include "screens/watch/watch_app.h"
#include "services/ui/router/root_navigator.h"
#include "widgets/common/icon.h"
#include "widgets/watch/watch_device.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

WatchScreen::WatchScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("watchScreen"));
    m_app = new WatchApp(this);
}

void WatchScreen::resizeEvent(QResizeEvent *)
{
    m_app->setGeometry(rect());
}

WatchPreviewScreen::WatchPreviewScreen(RootNavigator *nav, QWidget *parent) : QWidget(parent), m_nav(nav)
{
    setObjectName(QStringLiteral("watchPreview"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_palco = new WatchAmbience(acento(), this);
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
    sf.setPixelSize(13); // 12.5 px rounds up: pixel sizes are whole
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

    m_app = new WatchApp;
    m_aparelho = new WatchDevice(m_app, acento(), this);
    m_aparelho->setAccessibleName(L10n::tr("Watch"));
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
            self->m_aparelho->setFocus(Qt::OtherFocusReason);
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
    m_palco->setGeometry(rect());
    m_palco->lower();
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    m_voltar->move(rtl ? width() - 8 - m_voltar->width() : 8, 8);
    const int top = 18;
    m_titulo->setGeometry(24, top, width() - 48, 24);
    const int subH = m_subtitulo->heightForWidth(width() - 48);
    m_subtitulo->setGeometry(24, top + 24 + 4, width() - 48, std::max(18, subH));
    // The watch takes all the height below, scaled as one piece.
    const int below = m_subtitulo->geometry().bottom() + 1 + 14;
    m_aparelho->setGeometry(24, below, std::max(0, width() - 48), std::max(0, height() - below - 6));
}

void WatchPreviewScreen::paintEvent(QPaintEvent *)
{
    // The stage paints the whole page.
}

QWidget *criarPaginaDoRelogio(bool watchBuild, RootNavigator &nav)
{
    if (watchBuild)
        return new WatchScreen;
    return new WatchPreviewScreen(&nav);
}
