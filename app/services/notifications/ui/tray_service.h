#pragma once

#include "platform/ui/tray.h"

#include <QByteArray>
#include <QCoroTask>
#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;

// Hands the operating system's desktop toasts (the freedesktop service, else the tray's
// messages) and the opening of a clicked toast's notification to the desktop notification
// service. The start-up calls it before the notifications are set up; tests do not, so
// they get the layer they set or none.
void attachSystemDesktopToasts();

// The app's icon in the notification area. Its tooltip and menu show the unread count;
// a click brings the main window back, and closing the main window only hides it until
// the menu's "Quit". Without a tray (or when the icon cannot be set up) the app runs
// without one and the close button closes the window as usual.
class TrayService : public QObject
{
    Q_OBJECT
public:
    static TrayService &instance();

    // Sets up the icon for the main window once.
    QCoro::Task<void> iniciar(QWidget *window);
    // The newest unread count of the notification hub.
    void atualizarNaoLidos(int unread);
    void mostrarJanela();

    static QString dicaDaBandeja(int unread);
    static QList<TrayMenuItem> menuFor(int unread);

    bool isStarted() const { return m_started; }
    bool isActive() const { return m_started; }
    bool preventsClose() const { return m_blockClose; }
    int unread() const { return _naoLidos; }

    // The bytes of the icon file (the art is drawn by the app); tests make it fail.
    void setIconSource(std::function<QByteArray()> source) { m_iconSource = std::move(source); }
    // How "Quit" ends the app once the tray has let go of the window (tests replace it).
    void setQuitter(std::function<void()> quitter) { m_quitter = std::move(quitter); }
    void resetForTesting();

    // The drawn icon as an .ico file: one 32×32 PNG image in the ICO container.
    static QByteArray drawIcon();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TrayService();
    void onEvent(const TrayEvent &event);
    void assembleMenu();
    void leaveForReal();

    QPointer<QWidget> m_window;
    bool m_started = false;
    bool m_blockClose = false;
    int _naoLidos = 0;
    std::function<QByteArray()> m_iconSource;
    std::function<void()> m_quitter;
};
