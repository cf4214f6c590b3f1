#pragma once

#include <QPointer>
#include <QWidget>

class QFrame;
class QVBoxLayout;
class QVariantAnimation;

// A non-modal dialog drawn over the whole top-level window of a context widget: a dim
// scrim that swallows clicks and a centred card. It lives on the window, not on the
// context, so it can be closed after the view that opened it is gone; it follows the
// window's size. Interim stand-in for the overlay of the root navigator.
class OverlayDialog : public QWidget
{
    Q_OBJECT

public:
    explicit OverlayDialog(QWidget *context);

    // Shows the overlay on top of everything else in the window.
    void open();
    // Hides and deletes the overlay; emits finished() once.
    void dismiss();

Q_SIGNALS:
    void finished();

protected:
    QFrame *card() const { return m_card; }
    QVBoxLayout *cardLayout() const { return m_cardLayout; }

    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    // Enter that a field let pass presses the dialog's default button.
    void keyPressEvent(QKeyEvent *event) override;

private:
    void fitWindow();

    QFrame *m_card = nullptr;
    QVBoxLayout *m_cardLayout = nullptr;
    bool m_done = false;
};

// A circular busy indicator.
class BusyRing : public QWidget
{
    Q_OBJECT

public:
    explicit BusyRing(QWidget *parent = nullptr);
    QSize sizeHint() const override { return {40, 40}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QVariantAnimation *m_spin = nullptr;
    qreal m_angle = 0;
};

// A card with a busy ring and a line of text that the user cannot dismiss; only the
// code that opened it closes it.
class WaitingOverlay : public OverlayDialog
{
    Q_OBJECT

public:
    WaitingOverlay(QWidget *context, const QString &text);
};

// A title, a message and one button that closes it.
class MessageOverlay : public OverlayDialog
{
    Q_OBJECT

public:
    MessageOverlay(QWidget *context, const QString &title, const QString &message);

    // Opens an error dialog over the context's window; none when the context is gone.
    static QPointer<MessageOverlay> showError(QWidget *context, const QString &message);

protected:
    void keyPressEvent(QKeyEvent *event) override;
};
