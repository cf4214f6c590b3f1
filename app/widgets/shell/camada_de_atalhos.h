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
class Tecla : public QWidget
{
    Q_OBJECT
public:
    Tecla(const QString &texto, bool escuro, QWidget *parent = nullptr);
    QSize sizeHint() const override;

    static QFont fonte();
    static QSize tamanho(const QString &texto);
    // Paints a key cap whose right edge is `right`, centred on `centreY`.
    static QRect pintar(QPainter &painter, int right, int centreY, const QString &texto,
                        bool escuro);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_texto;
    bool m_escuro;
};

// The list of shortcuts, as a dialog on the overlay; "Close", Escape or the barrier
// close it.
class AjudaDeAtalhos : public ModalOverlay
{
    Q_OBJECT
public:
    AjudaDeAtalhos(QWidget *host, const QList<Comando> &visiveis);

protected:
    QRect cardGeometry(const QSize &area) const override;
    void paintBackdrop(QPainter &painter, const QRect &cardRect) override;

private:
    bool m_escuro;
};

// Shows the shortcut list; completes when it closes.
QCoro::Task<> abrirAjuda(QWidget *context, QList<Comando> visiveis);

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
    void setPapelAtivo(const QString &papel);
    QString papelAtivo() const { return m_papel; }
    const QList<Vinculo> &vinculos() const { return m_vinculos; }

    // What Ctrl+K and "?" open; replaceable so the shell can add its own behaviour.
    void setAbrirPaleta(std::function<void()> abrir) { m_abrirPaleta = std::move(abrir); }
    void setAbrirAjuda(std::function<void()> abrir) { m_abrirAjuda = std::move(abrir); }

    // Acts on a key press as the layer would; true when a binding took it.
    bool tratar(int key, Qt::KeyboardModifiers modifiers);

Q_SIGNALS:
    void acionado(AcaoDeAtalho acao, const QString &rota);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void watchTopLevel();

    QPointer<QWidget> m_window;
    QPointer<QWidget> m_topLevel;
    Navigate m_navigate;
    QString m_papel;
    QList<Vinculo> m_vinculos;
    std::function<void()> m_abrirPaleta;
    std::function<void()> m_abrirAjuda;
};
