/*
 * Puts an icon in the desktop's tray and turns closing the window into hiding it. iniciar stores
 * the window, then builds icon, menu and event filter once; eventFilter catches the close, and a
 * click or the menu's first entry leads back through showWindow. The unread count reaches the tool
 * tip whether it arrives before or after the icon exists.
 */
#include "services/ui/tray_service.h"

#include "l10n/l10n.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QMenu>
#include <QPainter>
#include <QSystemTrayIcon>
#include <QWidget>

namespace {

constexpr QColor kBrand(0xF0, 0x5E, 0x1B);

QIcon trayIcon(const QWidget *window)
{
    if (window && !window->windowIcon().isNull())
        return window->windowIcon();
    QPixmap pixmap(32, 32);
    // A new QPixmap holds undefined pixels, so it is cleared before the disc is drawn.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(kBrand);
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QRectF(2, 2, 28, 28));
    return QIcon(pixmap);
}

} // namespace

TrayService &TrayService::instance()
{
    static TrayService *service = new TrayService;
    return *service;
}

QCoro::Task<void> TrayService::iniciar(QWidget *window)
{
    _window = window;
    // A second call ends here with just the stored window changed. Without a tray the quit setting
    // below stays untouched.
    if (_icon || !QSystemTrayIcon::isSystemTrayAvailable())
        co_return;

    _icon = new QSystemTrayIcon(trayIcon(window), this);
    // setContextMenu takes no ownership, so the window, as the menu's parent, deletes it.
    auto *menu = new QMenu(window);
    menu->setObjectName(QStringLiteral("trayMenu"));
    QAction *open = menu->addAction(L10n::tr("Show window"));
    open->setObjectName(QStringLiteral("trayOpenAction"));
    connect(open, &QAction::triggered, this, &TrayService::showWindow);
    QAction *quit = menu->addAction(L10n::tr("Quit"));
    quit->setObjectName(QStringLiteral("trayQuitAction"));
    connect(quit, &QAction::triggered, qApp, &QCoreApplication::quit);
    _icon->setContextMenu(menu);
    connect(_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) {
        if (r == QSystemTrayIcon::Trigger || r == QSystemTrayIcon::DoubleClick)
            showWindow();
    });
    _icon->setToolTip(toolTip());
    _icon->show();

    // Hiding is not closing: the app keeps running in the tray until "Quit".
    QApplication::setQuitOnLastWindowClosed(false);
    if (window)
        window->installEventFilter(this);
}

void TrayService::atualizarNaoLidos(int naoLidos)
{
    // Negative counts become 0, so -3 shows the plain name.
    _naoLidos = std::max(0, naoLidos);
    if (_icon)
        _icon->setToolTip(toolTip());
}

QString TrayService::toolTip() const
{
    // The product name is the same in every language.
    const QString name = QStringLiteral("Orvela Scheduler");
    return _naoLidos > 0 ? name + QStringLiteral(" (%1)").arg(_naoLidos) : name;
}

bool TrayService::eventFilter(QObject *watched, QEvent *event)
{
    if (_icon && watched == _window && event->type() == QEvent::Close) {
        // The ignore tells Qt to refuse the close; returning true then keeps the event from the
        // window's own handler.
        event->ignore();
        _window->hide();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void TrayService::showWindow()
{
    if (!_window)
        return;
    // A hidden or minimized window has to be shown before raising and activating it can bring it
    // forward.
    _window->showNormal();
    _window->raise();
    _window->activateWindow();
}
