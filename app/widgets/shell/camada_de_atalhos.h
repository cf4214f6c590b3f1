#pragma once

#include "utils/commands.h"
#include "widgets/common/adaptive_panel_modal.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

class QPainter;

// Goes to a location of the app (the router's "go").
using Navigate = std::function<void(const QString &location)>;

// The key cap: a key's text in a small rounded box.
class KeyCap : public QWidget
{
    Q_OBJECT
public:
    KeyCap(const QString &text, bool dark, QWidget *parent = nullptr);
    QSize sizeHint() const override;

    static QFont baseFont();
    static QSize sizeFor(const QString &text);
    // Paints a key cap whose right edge is `right`, centred on `centreY`.
    static QRect paintShadow(QPainter &painter, int right, int centreY, const QString &text,
                        bool dark);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
    bool m_dark;
};

// The list of shortcuts, as a dialog on the overlay; "Close", Escape or the barrier
// close it.
class ShortcutsHelp : public ModalOverlay
{
    Q_OBJECT
public:
    ShortcutsHelp(QWidget *host, const QList<Comando> &visibleSet);

protected:
    QRect cardGeometry(const QSize &area) const override;
    void paintBackdrop(QPainter &painter, const QRect &cardRect) override;

private:
    bool m_dark;
};

// Shows the shortcut list; completes when it closes.
QCoro::Task<> openHelp(QWidget *context, QList<Comando> visibleSet);

// The keyboard-shortcut layer of a window. While someone is signed in it binds Ctrl+K
// (command palette), Shift+/ (this list of shortcuts) and the shortcut of every command
// the active role may use. It watches key presses that reach the window, so a focused
// control that uses a key (a text field taking a typed "?") keeps it. Keys reach it
// whatever holds the focus inside the top-level window, even nothing at all.
class CamadaDeAtalhos : public QObject
{
    Q_OBJECT
public:
    CamadaDeAtalhos(QWidget *window, Navigate navigate, QObject *parent = nullptr);

    // The signed-in user's active role as its wire name; empty when no one is signed
    // in. Call it whenever the session changes: the bindings follow at once.
    void setActiveRole(const QString &roleKey);
    QString activeRole() const { return m_activeRole; }
    const QList<CommandLink> &links() const { return m_links; }

    // The page shown, by its location: on the public screens (the wall TV and the
    // lobby kiosk) nothing is bound, so a passer-by reaches no command and no way off
    // the screen. The lobby's shared account has no bindings anywhere.
    void setLocation(const QString &location);
    static bool isPublicScreen(const QString &location);
    // Whether the bindings act now (someone signed in, off the public screens).
    bool active() const;

    // What Ctrl+K and "?" open; replaceable so the shell can add its own behaviour.
    void setOpenPalette(std::function<void()> openWindow) { m_openPalette = std::move(openWindow); }
    void setOpenHelp(std::function<void()> openWindow) { m_openHelp = std::move(openWindow); }

    // Acts on a key press as the layer would; true when a binding took it.
    bool handleKey(int key, Qt::KeyboardModifiers modifiers);

Q_SIGNALS:
    void activated(ShortcutAction shortcutAction, const QString &routeKey);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void watchTopLevel();

    QPointer<QWidget> m_window;
    QPointer<QWidget> m_topLevel;
    Navigate m_navigate;
    QString m_activeRole;
    bool m_onPublicScreen = false;
    QList<CommandLink> m_links;
    std::function<void()> m_openPalette;
    std::function<void()> m_openHelp;
};
