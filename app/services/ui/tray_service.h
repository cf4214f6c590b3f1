#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>

class QSystemTrayIcon;
class QWidget;

// The tray icon. Where the desktop has a tray, the icon shows the unread count and
// closing the main window only hides it there; without a tray nothing is added and
// closing the window ends the app as usual.
class TrayService : public QObject
{
    Q_OBJECT
public:
    static TrayService &instance();

    // Adds the icon for `window` when the desktop has a tray.
    QCoro::Task<void> iniciar(QWidget *window);
    void atualizarNaoLidos(int naoLidos);

    bool isActive() const { return _icon != nullptr; }
    int naoLidos() const { return _naoLidos; }
    QString toolTip() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TrayService() = default;
    void showWindow();

    QPointer<QWidget> _window;
    QSystemTrayIcon *_icon = nullptr;
    int _naoLidos = 0;
};
