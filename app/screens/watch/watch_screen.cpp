#include "screens/watch/watch_screen.h"

#include "l10n/l10n.h"
#include "providers/auth_provider.h"
#include "screens/watch/watch_app.h"
#include "services/ui/router/root_navigator.h"
#include "widgets/common/icon.h"
#include "widgets/watch/watch_device.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

namespace {

// The watch acts in the session of the navigator that shows it.
WatchApp::Ambient watchAmbient(RootNavigator *nav)
{
    WatchApp::Ambient ambient;
    ambient.session = nav ? qobject_cast<AuthProvider *>(nav->session()) : nullptr;
    return ambient;
}

} // namespace

WatchScreen::WatchScreen(RootNavigator *nav, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("watchScreen"));
    m_app = new WatchApp(watchAmbient(nav), this);
}

void WatchScreen::resizeEvent(QResizeEvent *)
{
    m_app->setGeometry(rect());
}

WatchPreviewScreen::WatchPreviewScreen(RootNavigator *nav, QWidget *parent) : QWidget(parent), m_nav(nav)
{
    setObjectName(QStringLiteral("watchPreview"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_stage = new WatchAmbience(accent(), this);
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("watchPreviewTitle"));
    m_title->setTextFormat(Qt::PlainText);
    m_title->setAlignment(Qt::AlignCenter);
    QFont tf = m_title->font();
    tf.setPixelSize(18);
    tf.setBold(true);
    tf.setLetterSpacing(QFont::AbsoluteSpacing, -0.2);
    m_title->setFont(tf);
    m_title->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    m_subtitle = new QLabel(this);
    m_subtitle->setObjectName(QStringLiteral("watchPreviewSubtitle"));
    m_subtitle->setTextFormat(Qt::PlainText);
    m_subtitle->setAlignment(Qt::AlignCenter);
    m_subtitle->setWordWrap(true);
    QFont sf = m_subtitle->font();
    sf.setPixelSize(13); // 12.5 px rounds up: pixel sizes are whole
    m_subtitle->setFont(sf);
    m_subtitle->setStyleSheet(QStringLiteral("color: rgba(255,255,255,140); background: transparent;"));

    m_back = new QPushButton(this);
    m_back->setObjectName(QStringLiteral("wayBackButton"));
    m_back->setFixedSize(40, 40);
    m_back->setCursor(Qt::PointingHandCursor);
    m_back->setIcon(QIcon(Icon::pixmap(QStringLiteral("arrow_back"), 20, Qt::white, devicePixelRatioF())));
    m_back->setIconSize(QSize(20, 20));
    m_back->setStyleSheet(QStringLiteral(
        "QPushButton { background: rgba(255,255,255,20); border: none; border-radius: 20px; }"
        "QPushButton:hover { background: rgba(255,255,255,36); }"
        "QPushButton:focus { border: 2px solid rgba(240,94,27,200); }"));
    connect(m_back, &QPushButton::clicked, this, [this] { back(); });

    m_app = new WatchApp(watchAmbient(nav));
    m_device = new WatchDevice(m_app, accent(), this);
    // The watch app is a window of its own inside the device: an Escape that none of its
    // controls takes (no picker open) ends there, and leaves the page from there.
    m_app->installEventFilter(this);
    retranslate();
}

void WatchPreviewScreen::retranslate()
{
    m_title->setText(L10n::tr("Wear OS preview"));
    m_subtitle->setText(L10n::tr("The exact watch screen, live. Drag to scroll, tap to refresh."));
    m_back->setToolTip(L10n::tr("Back"));
    m_back->setAccessibleName(L10n::tr("Back"));
    m_device->setAccessibleName(L10n::tr("Watch"));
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
    m_window = window();
    if (m_window && m_window != this)
        m_window->installEventFilter(this);
    // A root change leaves nothing focused once its event is over; the watch's faces
    // take the keys after that, not while the navigator is still changing pages.
    QMetaObject::invokeMethod(this, [self = QPointer<WatchPreviewScreen>(this)] {
        if (self && self->isVisible() && !self->focusWidget())
            self->m_device->setFocus(Qt::OtherFocusReason);
    }, Qt::QueuedConnection);
}

void WatchPreviewScreen::hideEvent(QHideEvent *e)
{
    if (m_window)
        m_window->removeEventFilter(this);
    m_window = nullptr;
    QWidget::hideEvent(e);
}

bool WatchPreviewScreen::eventFilter(QObject *watched, QEvent *event)
{
    if ((watched == m_window || watched == m_app) && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
            key->accept();
            back();
            return true;
        }
        // The navigator drops the keyboard once it has changed pages: a key that then
        // reaches the window (other than Tab, which goes round the page) is for the
        // watch, which takes the keyboard from here on.
        const bool tab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
        const bool plain = !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
        if (watched == m_window && plain && !tab && !QApplication::focusWidget() && isVisible()) {
            m_device->setFocus(Qt::OtherFocusReason);
            QCoreApplication::sendEvent(m_device, key);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void WatchPreviewScreen::back()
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
        back();
        return;
    }
    QWidget::keyPressEvent(e);
}

void WatchPreviewScreen::resizeEvent(QResizeEvent *)
{
    m_stage->setGeometry(rect());
    m_stage->lower();
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    m_back->move(rtl ? width() - 8 - m_back->width() : 8, 8);
    const int top = 18;
    m_title->setGeometry(24, top, width() - 48, 24);
    const int subH = m_subtitle->heightForWidth(width() - 48);
    m_subtitle->setGeometry(24, top + 24 + 4, width() - 48, std::max(18, subH));
    // The watch takes all the height below, scaled as one piece.
    const int below = m_subtitle->geometry().bottom() + 1 + 14;
    m_device->setGeometry(24, below, std::max(0, width() - 48), std::max(0, height() - below - 6));
}

void WatchPreviewScreen::paintEvent(QPaintEvent *)
{
    // The stage paints the whole page.
}

QWidget *createWatchPage(bool watchBuild, RootNavigator &nav)
{
    if (watchBuild)
        return new WatchScreen(&nav);
    return new WatchPreviewScreen(&nav);
}
