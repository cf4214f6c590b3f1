#pragma once

// The watch's sign-in page ("/watch/entrar"): it asks the service for a six-character
// code, shows it with a countdown, and asks every two seconds whether someone signed
// in on the desktop approved it; the approval brings a session of that account, which
// the sign-in provider takes over. The pairing secret that goes with each code is held
// here only and never shown.

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class AuthProvider;
class QLabel;
class QPushButton;
class QTimer;

class WatchSignInScreen : public QWidget
{
    Q_OBJECT
public:
    // `pollMs` is the period of the poll (tests shorten it); the count still falls by
    // two seconds a tick.
    explicit WatchSignInScreen(AuthProvider *auth, QWidget *parent = nullptr, int pollMs = kPollMs);
    ~WatchSignInScreen() override;

    static constexpr int kPollMs = 2000;
    static constexpr int kValidadePadraoMs = 300000;

    std::optional<QString> codigo() const { return m_codigo; }
    int restante() const { return m_restante; }
    std::optional<QString> erro() const { return m_erro; }
    bool perguntando() const;
    bool entrando() const { return m_entrando; }
    // "4:58": whole minutes, a colon, seconds in two digits.
    static QString contagem(int seconds);

    // Asks for a new code (start-up, "New code", "Try again").
    QCoro::Task<void> _pedirCodigo();
    // One tick of the poll.
    void _perguntar();

Q_SIGNALS:
    // The state shown changed.
    void mudou();

protected:
    void paintEvent(QPaintEvent *) override;
    void changeEvent(QEvent *) override;
    void resizeEvent(QResizeEvent *) override;

private:
    QCoro::Task<void> perguntar(QString codigo, QString segredo);
    QCoro::Task<void> entrar(QString cookie);
    void pararDePerguntar();
    void _conteudo();

    QPointer<AuthProvider> m_auth;
    std::optional<QString> m_codigo;
    std::optional<QString> m_segredo;
    int m_restante = 0;
    std::optional<QString> m_erro;
    bool m_entrando = false;
    int m_pollMs;
    QTimer *m_timer = nullptr;

    QWidget *m_coluna = nullptr;
    QWidget *m_marca = nullptr;
    QLabel *m_instrucao = nullptr;
    QLabel *m_codigoLabel = nullptr;
    QLabel *m_contagem = nullptr;
    QLabel *m_aviso = nullptr;
    QPushButton *m_botao = nullptr;
};
