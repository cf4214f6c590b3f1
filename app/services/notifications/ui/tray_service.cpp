#include "services/notifications/ui/tray_service.h"

#include "app_start.h"
#include "l10n/l10n.h"
#include "platform/standard_folders.h"
#include "platform/ui/desktop_toasts.h"
#ifndef Q_OS_WIN
#include "platform/ui/freedesktop_toasts.h"
#endif
#include "platform/ui/window_forward.h"
#include "services/notifications/desktop_notification_service.h"
#include "widgets/notifications/notification_bell.h"

#include <QApplication>
#include <QBuffer>
#include <QCloseEvent>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>
#include <QtEndian>

#include <stdexcept>

namespace {

#ifndef Q_OS_WIN
// The picture beside the text of a desktop notification: the tray's icon as a PNG (the
// icon file holds one PNG after its 22-byte header). Empty when it cannot be written.
QString notificationIconPath()
{
    const QByteArray ico = TrayService::drawIcon();
    const QString folder = StandardFolders::instance()->applicationSupport();
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return {};
    const QString path = QDir(folder).filePath(QStringLiteral("notification.png"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(ico.mid(22)) != ico.size() - 22)
        return {};
    return path;
}
#endif

// Desktop notifications go to the freedesktop notification service when the session
// bus has one (one that does not answer leaves the tray), else to the tray's messages,
// which on Windows are the system's toasts.
std::shared_ptr<DesktopToasts> makeSystemDesktopToasts()
{
#ifndef Q_OS_WIN
    if (FreedesktopToasts::available())
        return makeFirstWorkingDesktopToasts(
            {std::make_shared<FreedesktopToasts>(QDBusConnection::sessionBus(), FreedesktopToasts::kServiceName,
                                                 notificationIconPath()),
             makeTrayDesktopToasts()});
#endif
    return makeTrayDesktopToasts();
}

const QString kProductName = QStringLiteral("Orvela Scheduler");

QString countText(int n)
{
    return n < 100 ? QString::number(n) : QStringLiteral("99+");
}

QString newNotifications(int n)
{
    if (n == 1)
        return L10n::tr(QStringLiteral("1 new notification"));
    return L10n::trArgs(QStringLiteral("%s new notifications"), {countText(n)});
}

} // namespace

void attachSystemDesktopToasts()
{
    // One layer per process, as there is one desktop: a later start-up in the same
    // process (tests start the program again) keeps the layer already set up.
    static const std::shared_ptr<DesktopToasts> system = makeSystemDesktopToasts();
    // A click on a toast opens its notification.
    DesktopNotificationService::instance().attach(system, [](const QString &path,
                                                             const std::optional<QString> &forRole) {
        AppStart::runDetached(abrirCaminhoDoAviso(path, forRole));
    });
}

TrayService &TrayService::instance()
{
    static auto *service = new TrayService;
    return *service;
}

TrayService::TrayService() = default;

void TrayService::resetForTesting()
{
    if (m_window)
        m_window->removeEventFilter(this);
    m_window = nullptr;
    m_started = false;
    m_blockClose = false;
    _naoLidos = 0;
    m_iconSource = {};
    m_quitter = {};
}

QString TrayService::dicaDaBandeja(int unread)
{
    // The product name is the same in every language.
    if (unread < 1)
        return kProductName;
    return kProductName + QStringLiteral(" — ") + newNotifications(unread);
}

QList<TrayMenuItem> TrayService::menuFor(int unread)
{
    QList<TrayMenuItem> items{{QStringLiteral("abrir"), L10n::tr(QStringLiteral("Open Orvela Scheduler"))}};
    if (unread > 0)
        items.append({QStringLiteral("avisos"), newNotifications(unread)});
    items.append({QString(), QString(), true, false});
    items.append({QStringLiteral("sair"), L10n::tr(QStringLiteral("Quit"))});
    return items;
}

QByteArray TrayService::drawIcon()
{
    constexpr int kSize = 32;
    QImage image(kSize, kSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        // A rounded green tile with a white calendar sheet and its two rings.
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x10, 0xB9, 0x81));
        p.drawRoundedRect(QRectF(1, 1, 30, 30), 7, 7);
        p.setBrush(Qt::white);
        p.drawRoundedRect(QRectF(7, 9, 18, 16), 3, 3);
        p.setBrush(QColor(0x10, 0xB9, 0x81));
        p.drawRect(QRectF(7, 13, 18, 2));
        p.setBrush(Qt::white);
        p.drawRoundedRect(QRectF(11, 6, 3, 6), 1.5, 1.5);
        p.drawRoundedRect(QRectF(18, 6, 3, 6), 1.5, 1.5);
        p.setBrush(QColor(0x10, 0xB9, 0x81));
        p.drawEllipse(QRectF(17, 18, 4, 4));
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");

    // ICONDIR (6 bytes) + one ICONDIRENTRY (16 bytes), then the PNG itself.
    QByteArray ico(22, '\0');
    auto put16 = [&](int at, quint16 v) { qToLittleEndian<quint16>(v, ico.data() + at); };
    auto put32 = [&](int at, quint32 v) { qToLittleEndian<quint32>(v, ico.data() + at); };
    put16(2, 1); // type: icon
    put16(4, 1); // one image
    ico[6] = char(kSize);
    ico[7] = char(kSize);
    put16(10, 1);  // colour planes
    put16(12, 32); // bits per pixel
    put32(14, quint32(png.size()));
    put32(18, 22);
    return ico + png;
}

QCoro::Task<void> TrayService::iniciar(QWidget *window)
{
    if (m_started)
        co_return;
    m_started = true;
    m_window = window;

    const auto tray = Tray::instance();
    tray->setListener([this](const TrayEvent &event) { onEvent(event); });
    if (window)
        window->installEventFilter(this);
    m_blockClose = true;

    try {
        const QByteArray bytes = m_iconSource ? m_iconSource() : drawIcon();
        if (bytes.isEmpty())
            throw std::runtime_error("the tray icon is empty");
        const QString folder = StandardFolders::instance()->applicationSupport();
        QDir().mkpath(folder);
        const QString path = QDir::toNativeSeparators(folder + QStringLiteral("/tray.ico"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()
            || !file.flush())
            throw std::runtime_error(("cannot write " + path + ": " + file.errorString()).toStdString());
        file.close();
        tray->setIcon(path);
        tray->setToolTip(dicaDaBandeja(_naoLidos));
        assembleMenu();
    } catch (const std::exception &e) {
        qDebug().noquote() << QStringLiteral("[bandeja] indisponível: ") + QString::fromUtf8(e.what());
        m_started = false;
        m_blockClose = false;
    }
}

void TrayService::atualizarNaoLidos(int unread)
{
    if (!m_started || unread == _naoLidos)
        return;
    _naoLidos = unread;
    try {
        Tray::instance()->setToolTip(dicaDaBandeja(_naoLidos));
        assembleMenu();
    } catch (const std::exception &e) {
        qDebug().noquote() << QStringLiteral("[bandeja] ") + QString::fromUtf8(e.what());
    }
}

void TrayService::assembleMenu()
{
    Tray::instance()->setMenu(menuFor(_naoLidos));
}

void TrayService::onEvent(const TrayEvent &event)
{
    switch (event.kind) {
    case TrayEvent::Kind::leftDown:
        mostrarJanela();
        break;
    case TrayEvent::Kind::rightDown:
        Tray::instance()->popUpMenu();
        break;
    case TrayEvent::Kind::buttonUp:
        break;
    case TrayEvent::Kind::messageClicked:
        trayToastClicked();
        break;
    case TrayEvent::Kind::menuItem:
        if (event.menuKey == QLatin1String("abrir") || event.menuKey == QLatin1String("avisos"))
            mostrarJanela();
        else if (event.menuKey == QLatin1String("sair"))
            leaveForReal();
        break;
    }
}

void TrayService::mostrarJanela()
{
    if (!m_window)
        return;
    bringWindowForward(m_window);
}

void TrayService::leaveForReal()
{
    m_blockClose = false;
    try {
        Tray::instance()->destroy();
    } catch (...) {
    }
    m_started = false;
    if (m_quitter) {
        m_quitter();
        return;
    }
    if (m_window)
        m_window->close();
    QCoreApplication::quit();
}

bool TrayService::eventFilter(QObject *watched, QEvent *event)
{
    if (m_blockClose && watched == m_window && event->type() == QEvent::Close) {
        event->ignore();
        m_window->hide();
        return true;
    }
    return QObject::eventFilter(watched, event);
}
