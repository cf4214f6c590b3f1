#include "screens/root_view.h"

#include "platform/single_instance.h"

#include "app_start.h"
#include "platform/reduced_motion.h"
#include "config/api_config.h"
#include "l10n/l10n.h"
#include "screens/rooms/room_booking_details_screen.h"
#include "services/media_cache.h"
#include "services/badges/guest_links.h"
#include "widgets/notifications/notifications_drawer.h"
#include "providers/auth_provider.h"
#include "providers/locale_provider.h"
#include "providers/theme_provider.h"
#include "providers/start_up_prefs.h"
#include "screens/waiting_screen.h"
#include "screens/bookings/booking_details_screen.h"
#include "services/sign_in/biometric_service.h"
#include "services/shell/ui/drawer_service.h"
#include "services/ui/router/root_navigator.h"
#include "services/ui/router/route_table.h"
#include "services/notifications/ui/tray_service.h"
#include "services/notifications/unified_notification_service.h"
#include "widgets/common/adaptive_panel.h"
#include "widgets/common/icon.h"
#include "widgets/shell/camada_de_atalhos.h"
#include "widgets/tickets/ticket_chat_view.h"
#include "widgets/common/toast_notification.h"
#include "widgets/intro/cinematic_intro.h"
#include "services/session_files.h"
#include "utils/ui/picture_download.h"

#include <QApplication>
#include <QDebug>
#include <QEasingCurve>
#include <QPainter>
#include <QVariantAnimation>
#include <QGuiApplication>
#include <QLabel>
#include <QUrl>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollArea>
#include <QCoreApplication>
#include <QStackedLayout>
#include <QVBoxLayout>

RootView::RootView(bool playIntro, QObject *localeProvider, QObject *themeProvider,
                   QWidget *parent, IntroFactory intro)
    : QWidget(parent), m_auth(new AuthProvider(this)), m_introFactory(std::move(intro)), _mostrarIntro(playIntro)
{
    setObjectName(QStringLiteral("rootView"));
    retranslate();
    auto *stack = new QStackedLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    m_waiting = new WaitingScreen(_mostrarIntro, this);
    stack->addWidget(m_waiting);

    connect(m_auth, &AuthProvider::changed, this, &RootView::rebuild);
    // The media copies of one user's attachments do not wait on the disk for the next,
    // nor their decoded pictures in memory.
    connect(m_auth, &AuthProvider::changed, this, [this] {
        if (!m_auth->currentUser()) {
            MediaCache::clear();
            PictureDownload::clearCache();
            SessionFiles::clear();
        }
    });
    // The user hears it when the machine cannot keep the session for the next start.
    connect(m_auth, &AuthProvider::sessionNotRemembered, this, [this] {
        QWidget *context = _router ? _router->overlayHost() : static_cast<QWidget *>(this);
        ToastNotification::show(context, L10n::tr(kNotRememberedMessage), ToastType::warning,
                                std::chrono::seconds(10));
    });
    if (auto *locale = qobject_cast<LocaleProvider *>(localeProvider))
        connect(locale, &LocaleProvider::localeChanged, this, &RootView::onLanguageChanged);
    else if (localeProvider)
        connect(localeProvider, SIGNAL(changed()), this, SLOT(onLanguageChanged()));
    if (auto *theme = qobject_cast<ThemeProvider *>(themeProvider)) {
        connect(theme, &ThemeProvider::themeModeChanged, this, &RootView::onThemeChanged);
        if (qApp)
            theme->applyTo(*qApp);
        m_drawnTheme = int(theme->themeMode());
    } else if (themeProvider) {
        connect(themeProvider, SIGNAL(changed()), this, SLOT(onThemeChanged()));
    }
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
            &RootView::onApplicationStateChanged);
    // The check may already be over (a biometric start decides without a request).
    rebuild();
}

RootView::~RootView() = default;

ShellContext RootView::shellContext(AuthProvider *auth)
{
    ShellContext shell;
    // A drawer may still be open while the provider goes; it then stands alone.
    QPointer<AuthProvider> provider(auth);
    shell.drawerContents[DrawerType::notifications] = [provider](const QString &, QScrollArea *,
                                                                  std::function<void()>) -> QWidget * {
        return new NotificationsDrawer(provider.data());
    };
    shell.drawerContents[DrawerType::bookingDetails] = [provider](const QString &id, QScrollArea *scroll,
                                                                   std::function<void()> close) -> QWidget * {
        auto viewer = [provider]() -> BookingDetails::Viewer {
            if (!provider || !provider->currentUser())
                return {};
            const User &u = *provider->currentUser();
            return {BookingDetails::nameOf(u.role()), u.id()};
        };
        return new BookingDetailsScreen(id, viewer, scroll, std::move(close));
    };
    shell.drawerContents[DrawerType::roomBookingDetails] = [provider](const QString &id, QScrollArea *scroll,
                                                                       std::function<void()> close) -> QWidget * {
        return new RoomBookingDetailsScreen(id, provider.data(), scroll, std::move(close));
    };
    // Drawer addresses open their drawer through the drawer service.
    shell.drawerOpener = DrawerService::routeOpener();
    // Every ticket host (drawer, ticket lists, ticket page) shows this conversation.
    shell.ticketChat = TicketChatView::chatBuilder();
    return shell;
}

void RootView::rebuild()
{
    if (!_router && !m_auth->isLoading())
        showRoutedApp();
}

void RootView::showRoutedApp()
{
    // The router listens to the provider itself from here on.
    RouterConfig config = appRouterConfig();
    config.shell = shellContext(m_auth);
    _router = new RootNavigator(m_auth, std::move(config), this);
    _router->setObjectName(QStringLiteral("rootNavigator"));
    auto *stack = static_cast<QStackedLayout *>(layout());
    stack->addWidget(_router);
    stack->setCurrentWidget(_router);
    if (m_waiting) {
        stack->removeWidget(m_waiting);
        m_waiting->deleteLater();
    }
    // A guest link the app was started with opens its public page (badge, attendee
    // page or event invitation), signed in or not.
    if (const auto route = GuestLinks::routeFromArguments(QCoreApplication::arguments()))
        openGuestRoute(*route);
    // So does one handed over by a later start of the program, now or while it runs.
    connect(IncomingLinks::instance(), &IncomingLinks::linkArrived, this, &RootView::openIncomingLinks);
    openIncomingLinks();

    // The shortcut layer sits above every routed page and follows the active role:
    // Ctrl+K opens the palette, "?" the list of shortcuts, the rest navigate.
    QPointer<RootNavigator> router(_router);
    auto *shortcuts = new CamadaDeAtalhos(this, [router](const QString &location) {
        if (router)
            router->go(location);
    });
    auto followRole = [this, shortcuts] {
        const auto &user = m_auth->currentUser();
        shortcuts->setActiveRole(user ? QString(json::WireNames<UserRole>::names[size_t(user->role())])
                                    : QString());
    };
    followRole();
    connect(m_auth, &AuthProvider::changed, shortcuts, followRole);
    shortcuts->setLocation(_router->currentLocation());
    connect(_router, &RootNavigator::locationChanged, shortcuts, &CamadaDeAtalhos::setLocation);

    if (_mostrarIntro) {
        if (m_introFactory) {
            QPointer<RootView> self(this);
            m_intro = m_introFactory(this, [self] {
                if (self)
                    self->introDone();
            });
            if (m_intro) {
                m_intro->setGeometry(rect());
                m_intro->raise();
                m_intro->show();
            }
        }
        if (!m_intro)
            _mostrarIntro = false; // no film in this build: nothing covers the pages
    }
    Q_EMIT routedAppShown(_router);
}

void RootView::openIncomingLinks()
{
    if (!_router)
        return;
    for (const QString &link : IncomingLinks::instance()->takePending())
        if (const auto route = GuestLinks::routeFor(link))
            openGuestRoute(*route);
}

void RootView::openGuestRoute(const QString &route)
{
    // Signed in, the guest's page goes over the app, so the person can step back to
    // where they were; a guest's page replaces whatever a signed-out window showed.
    // It comes to the front over an open drawer too, which waits under it.
    if (m_auth->isSignedIn() && _router->rootDepth() > 0)
        _router->pushOverOverlays(route);
    else
        _router->go(route);
}

void RootView::introDone()
{
    // Only a film that really played (to its end or skipped) counts as seen.
    StartUp::markIntroSeen(AppStart::installedVersion());
    _mostrarIntro = false;
    if (m_intro)
        m_intro->deleteLater();
    m_intro = nullptr;
}

void RootView::onApplicationStateChanged(Qt::ApplicationState state)
{
    if (state == Qt::ApplicationActive && m_auth->isSignedIn())
        AppStart::runDetached(m_auth->checkAuth(true));
}

void RootView::onLanguageChanged()
{
    retranslate();
    if (_router)
        _router->refresh();
    // Open panels are rebuilt too, so nothing stays in the old language.
    AdaptivePanel::rebuildForLanguage();
}

namespace {

// The window as it looked before a theme change, laid over the new look and fading out:
// the theme change animation.
class ThemeCrossFade : public QWidget
{
public:
    ThemeCrossFade(const QPixmap &before, QWidget *parent)
        : QWidget(parent), m_before(before), m_fade(new QVariantAnimation(this))
    {
        setObjectName(QStringLiteral("themeCrossFade"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        setGeometry(parent->rect());
        m_fade->setObjectName(QStringLiteral("themeCrossFadeAnimation"));
        m_fade->setDuration(RootView::kThemeAnimationMs);
        m_fade->setStartValue(1.0);
        m_fade->setEndValue(0.0);
        m_fade->setEasingCurve(QEasingCurve::Linear);
        connect(m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
            m_opacity = v.toReal();
            update();
        });
        connect(m_fade, &QVariantAnimation::finished, this, [this] {
            hide();
            deleteLater();
        });
        raise();
        show();
        m_fade->start();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setOpacity(m_opacity);
        p.drawPixmap(rect(), m_before);
    }

private:
    QPixmap m_before;
    QVariantAnimation *m_fade;
    qreal m_opacity = 1.0;
};

} // namespace

void RootView::startThemeCrossFade()
{
    if (!isVisible() || width() <= 0 || height() <= 0 || ReducedMotion::instance()->enabled())
        return;
    // A change during a fade starts from what is on screen now.
    if (auto *running = findChild<QWidget *>(QStringLiteral("themeCrossFade"), Qt::FindDirectChildrenOnly)) {
        running->hide();
        running->deleteLater();
    }
    new ThemeCrossFade(grab(), this);
}

void RootView::onThemeChanged()
{
    auto *theme = qobject_cast<ThemeProvider *>(sender());
    // The saved mode is told once at start even when it is the one already drawn: then
    // nothing is faded, styled again or rebuilt (a grab of the whole window and a new
    // style sheet for every widget, before the first frame).
    if (theme) {
        if (int(theme->themeMode()) == m_drawnTheme)
            return;
        m_drawnTheme = int(theme->themeMode());
    }
    startThemeCrossFade();
    if (theme && qApp)
        theme->applyTo(*qApp);
    update();
    if (_router) {
        _router->rebuildForTheme();
        _router->update();
    }
}

void RootView::retranslate()
{
    // The routed app's own title; the host window keeps the plain product name, which
    // is how the single-instance hand-over and the desktop find it.
    const QString title = L10n::tr("Orvela Scheduler | Enterprise Office Visit Scheduling System");
    setWindowTitle(title);
    setAccessibleName(title);
}

void RootView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_intro)
        m_intro->setGeometry(rect());
}

namespace StartUp {

bool deveTocarIntro(bool onlyOnce, const QString &version, StartUpPrefs &prefs)
{
    if (!onlyOnce)
        return true;
    try {
        return prefs.string(QLatin1String(StartUpPrefs::kIntroSeenKey)) != version;
    } catch (...) {
        return true;
    }
}

void markIntroSeen(const QString &version, StartUpPrefs &prefs)
{
    try {
        prefs.setValue(QLatin1String(StartUpPrefs::kIntroSeenKey), version);
    } catch (...) {
        // The film plays again next time; nothing else depends on it.
    }
}

void markIntroSeen(const QString &version)
{
    markIntroSeen(version, StartUpPrefs::instance());
}

bool deveTocarIntro(bool onlyOnce, const QString &version)
{
    return deveTocarIntro(onlyOnce, version, StartUpPrefs::instance());
}

QSize firstWindowSize(const QSize &available, const QSize &frame)
{
    if (!available.isValid() || available.isEmpty())
        return kWindowSize;
    return kWindowSize.boundedTo((available - frame).expandedTo(QSize(1, 1)));
}

QSize leastWindowSize(const QSize &available, const QSize &frame)
{
    return kMinimumWindowSize.boundedTo(firstWindowSize(available, frame));
}

QRect firstWindowGeometry(const QRect &available, const QMargins &frame)
{
    const QSize frameSize(frame.left() + frame.right(), frame.top() + frame.bottom());
    const QSize size = firstWindowSize(available.size(), frameSize);
    if (!available.isValid() || available.isEmpty())
        return QRect(QPoint(frame.left(), frame.top()), size);
    const QSize whole = size + frameSize;
    const QPoint outer(available.x() + (available.width() - whole.width()) / 2,
                       available.y() + (available.height() - whole.height()) / 2);
    return QRect(outer + QPoint(frame.left(), frame.top()), size);
}

namespace {

QMargins frameMarginsOf(const QWidget *window)
{
    const QRect inside = window->geometry();
    const QRect whole = window->frameGeometry();
    return QMargins(inside.left() - whole.left(), inside.top() - whole.top(), whole.right() - inside.right(),
                    whole.bottom() - inside.bottom());
}

// Size, least size and place of the window for the frame it has now.
void placeWindow(QWidget *window, const QMargins &frame)
{
    QScreen *screen = window->screen();
    const QRect available = screen ? screen->availableGeometry() : QRect();
    const QSize frameSize(frame.left() + frame.right(), frame.top() + frame.bottom());
    const QRect inside = firstWindowGeometry(available, frame);
    window->setMinimumSize(leastWindowSize(available.size(), frameSize));
    window->resize(inside.size());
    // A top-level widget's position is its frame's.
    if (screen)
        window->move(inside.topLeft() - QPoint(frame.left(), frame.top()));
}

// A window manager frames the window only once it is shown, so the first placing cannot
// count a title bar it does not know yet: on a screen with less room than the usual size
// the frame would push the window's bottom below the screen. The window is placed again,
// once, as soon as its frame is known; a window hidden before that (to the tray) keeps
// whatever it has by then.
class FrameFitter : public QObject
{
public:
    FrameFitter(QWidget *window, const QMargins &placedFor)
        : QObject(window)
        , m_window(window)
        , m_placedFor(placedFor)
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_window)
            return false;
        switch (event->type()) {
        case QEvent::Hide:
            done();
            break;
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Expose: {
            if (m_window->windowState() != Qt::WindowNoState) {
                done();
                break;
            }
            const QMargins frame = frameMarginsOf(m_window);
            if (frame.isNull() || frame == m_placedFor)
                break;
            QWidget *window = m_window;
            done();
            placeWindow(window, frame);
            break;
        }
        default:
            break;
        }
        return false;
    }

private:
    void done()
    {
        m_window->removeEventFilter(this);
        deleteLater();
    }

    QWidget *m_window;
    QMargins m_placedFor;
};

} // namespace

void prepararJanelaDoDesktop(QWidget *window)
{
    window->setWindowFlags((window->windowFlags() & ~Qt::FramelessWindowHint) | Qt::Window
                           | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                           | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    window->setWindowState(Qt::WindowNoState);
    QPalette palette = window->palette();
    palette.setColor(QPalette::Window, Qt::black);
    window->setPalette(palette);
    window->setAutoFillBackground(true);
    window->setWindowTitle(QString::fromLatin1(kWindowTitle));
    const QMargins frame = frameMarginsOf(window);
    placeWindow(window, frame);
    new FrameFitter(window, frame);
    window->show();
    window->raise();
    window->activateWindow();
}

namespace {

QCoro::Task<void> startTray(QPointer<QWidget> window)
{
    if (!window)
        co_return;
    co_await TrayService::instance().iniciar(window);
    QObject::connect(&UnifiedNotificationService::instance(), &UnifiedNotificationService::badgeChanged,
                     &TrayService::instance(), &TrayService::atualizarNaoLidos, Qt::UniqueConnection);
}

} // namespace

QCoro::Task<void> run(QWidget *window)
{
    QPointer<QWidget> target(window);
    // What the first page does not need waits until it is drawn.
    AppStart::holdUntilFirstFrame();
    try {
        AppStart::installUncaughtGuard();
        AppStart::installFrameworkMessageHook();
        if (!Icon::available())
            qWarning("[Icon] the icon font could not be loaded");
        // The biometric switch is read from the key/value store by the service itself.
        BiometricService::instance().setSwitchReader({});
        // The desktop's notification service and the tray are not part of the first page:
        // they are set up once it is drawn (a session bus with its thread, calls to the
        // desktop, a tray icon drawn and encoded).
        AppStart::afterFirstFrame([] {
            attachSystemDesktopToasts();
            AppStart::runDetached(UnifiedNotificationService::instance().initialize());
        });
        LocaleProvider::instance().load();
        if (!target)
            co_return;
        prepararJanelaDoDesktop(target);
        if (!ApiConfig::baseUrlAccepted()) {
            // Nothing would be sent to it anyway; say why instead of a sign-in that fails.
            qWarning().noquote() << "[Config] refused service address: plain http to a host that is not this computer";
            showDeclinedAddress(target);
            AppStart::firstFrameDrawn();
            co_return;
        }
        AppStart::afterFirstFrame([target] { AppStart::runDetached(startTray(target)); });
        const QString version = AppStart::installedVersion();
        const bool playIntro = deveTocarIntro(true, version);
        if (!target)
            co_return;
        // The brand film over the first page, with its sound; its end removes it.
        auto film = [](QWidget *parent, std::function<void()> done) -> QWidget * {
            return new CinematicIntro(std::move(done), nullptr, false, parent);
        };
        auto *view = new RootView(playIntro, &LocaleProvider::instance(), &ThemeProvider::instance(), target,
                                  film);
        auto *layout = target->layout();
        if (!layout) {
            layout = new QVBoxLayout(target);
            layout->setContentsMargins(0, 0, 0, 0);
        }
        layout->addWidget(view);
        view->show();
    } catch (...) {
        AppStart::logUncaught(std::current_exception());
        AppStart::firstFrameDrawn();
        // A start-up that failed before the window was prepared still shows it.
        if (target && !target->isVisible())
            target->show();
    }
}

void showDeclinedAddress(QWidget *window)
{
    auto *page = new QLabel(window);
    page->setObjectName(QStringLiteral("refusedAddressPage"));
    page->setText(L10n::tr(QString::fromLatin1(ApiConfig::kRefusedBaseUrl)));
    page->setAccessibleName(page->text());
    // Only where it points, never anything after the host.
    const QUrl refused(ApiConfig::baseUrl());
    page->setText(page->text() + QStringLiteral("\n\n")
                  + (refused.host().isEmpty() ? ApiConfig::baseUrl().left(80)
                                              : refused.scheme() + QStringLiteral("://") + refused.host()));
    page->setAccessibleDescription(page->text());
    page->setWordWrap(true);
    page->setAlignment(Qt::AlignCenter);
    page->setMargin(48);
    QFont font = page->font();
    font.setPixelSize(18);
    page->setFont(font);
    page->setStyleSheet(QStringLiteral("color: #F4F4F5; background: black;"));
    auto *layout = window->layout();
    if (!layout) {
        layout = new QVBoxLayout(window);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    layout->addWidget(page);
    page->show();
}

} // namespace StartUp
