#pragma once

// What opens on top of the watch faces, always inside the watch display: the short
// toast, the full-screen option picker and the veil with a turning arc that covers
// the watch while a request runs.

#include <QCoroTask>
#include <QImage>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <chrono>
#include <coroutine>
#include <memory>
#include <optional>

class JanelaDoMostrador;
class QVariantAnimation;

// The watch display that holds `context` (the nearest widget marked "watchDisplay"),
// else its window: overlays of the watch never spill over the desktop around it.
QWidget *dialOf(QWidget *context);

// A layer that covers the whole watch display and follows its size.
class WatchOverlayScreen : public QWidget
{
    Q_OBJECT
public:
    explicit WatchOverlayScreen(QWidget *display);

Q_SIGNALS:
    // Emitted once, with the result (empty for none).
    void finishedWith(const QVariant &result);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void finish(const QVariant &result);
    bool isFinished() const { return m_finished; }

private:
    bool m_finished = false;
};

// Awaits a layer's end; a destroyed layer ends with an empty result. Resumes queued,
// never inside the layer's own signal or destructor.
class ScreenEnd
{
public:
    explicit ScreenEnd(WatchOverlayScreen *screenRect);
    bool await_ready() const noexcept;
    void await_suspend(std::coroutine_handle<> awaiting) noexcept;
    QVariant await_resume();

    struct Situation;

private:
    std::shared_ptr<Situation> m_state;
};

// ---- Short toast

// How long a toast stays (1.9 s); tests shorten it.
std::chrono::milliseconds noticeDuration();
void setNoticeDuration(std::chrono::milliseconds ms);

// Centres a toast card on the watch display, waits and removes it; completes when it
// is gone. Green with a check mark when `ok`, orange with an exclamation mark else.
QCoro::Task<void> avisoRapido(QWidget *context, QString text, bool ok = true);

// ---- Option picker

struct OpcaoDoPulso
{
    QVariant valor;
    QString rotulo;
    std::optional<QString> detalhe;
    std::optional<QString> icone;
    bool marcado = false;
    bool seta = false;
};

class SelectionScreen : public WatchOverlayScreen
{
    Q_OBJECT
public:
    SelectionScreen(QWidget *display, QString titulo, std::optional<QString> contexto, QList<OpcaoDoPulso> opcoes,
                  std::optional<QString> vazio);
    ~SelectionScreen() override;

    // How long the page takes to come in and to leave; both follow the entrance curve.
    static constexpr int kEntryMs = 300;
    static constexpr int kExitMs = 180;
    // The page's scale when it shows at `visible` (0 to 1) of its way in.
    static qreal scaleIn(qreal visible);

    // Leaves without a choice.
    void sair();
    void pick(const QVariant &valor);
    // How far in the page stands (1 at rest), and its way in while it plays (for tests).
    qreal visible() const { return m_visible; }
    QVariantAnimation *entry() const { return m_anim; }

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *) override;
    void mouseMoveEvent(QMouseEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;
    void keyPressEvent(QKeyEvent *) override;
    // A drag that starts on an option scrolls the list (the option then does not tap).
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void closeNow(const QVariant &result);

    QImage m_background;
    // The control of the watch that had the keyboard before the picker opened.
    QPointer<QWidget> m_keyboardBefore;
    JanelaDoMostrador *m_window = nullptr;
    QVariantAnimation *m_anim = nullptr;
    // The way in's progress (0 to 1) and what the curve makes of it.
    qreal m_t = 0;
    qreal m_visible = 0;
    QPointF m_start;
    QPointF m_last;
    qint64 m_lastMs = 0;
    qreal m_speed = 0;
    int m_initialScroll = 0;
    bool m_dragging = false;
    bool m_pressed = false;
    QPointer<QWidget> m_chipUnder;
};

// Opens the picker on the watch display of `context`; completes with the chosen
// option's value, or an empty value when the user leaves it.
QCoro::Task<QVariant> abrirSeletor(QWidget *context, QList<OpcaoDoPulso> opcoes, QString titulo,
                                   std::optional<QString> contexto = std::nullopt,
                                   std::optional<QString> vazio = std::nullopt);

// ---- Spinner veil

// Shows the veil over the watch display of `context`; deleting it removes it.
QWidget *showVeil(QWidget *context);

// Runs `tarefa` under the veil. The veil is gone before the caller sees the result
// or the failure, which passes on unchanged.
template<typename T>
QCoro::Task<T> comEspera(QWidget *context, QCoro::Task<T> tarefa)
{
    struct Remove
    {
        QPointer<QWidget> veil;
        ~Remove() { delete veil.data(); }
    } remove{showVeil(context)};
    if constexpr (std::is_void_v<T>)
        co_await std::move(tarefa);
    else
        co_return co_await std::move(tarefa);
}
